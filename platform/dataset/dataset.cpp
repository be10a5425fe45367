// TDataSet: open and close, the view with its filter and sort order,
// navigation, editing with the edit buffer, search, bookmarks and the
// notification of data sources.
//
// Map: cursor state; construction; fields; opening and closing; view;
// navigation; editing; search; values of fields; notification.
#include "platform/dataset/dataset.h"

#include "platform/dataset/cell_convert.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/filter_expression.h"
#include "platform/dataset/record_store.h"

#include <algorithm>
#include <cstring>
#include <numeric>

// ---- Cursor state ------------------------------------------------------------

struct DataSetCursor {
  std::vector<quint32> order;  // rows in their natural order (may hold removed ones)
  std::vector<quint32> view;   // rows shown, in order
  int pos = -1;                // index in view, -1 without a current row
  std::vector<Cell> edit;      // edit buffer, one cell per store column
  bool editing = false;
  quint32 editRow = 0;         // row being edited; 0 while inserting
  quint32 insertBefore = 0;    // Insert: the row the new one goes before
  std::vector<Cell> calc;      // values of calculated fields, by field index
  bool hasCalcFields = false;
  // When set, ActiveRow, ReadCell, CellIsNull and StoredValue read this raw stored row instead of
  // the current row or the edit buffer. Every setter saves the previous value and restores it, on
  // throw as well, so nested reads unwind correctly.
  const char *filterRow = nullptr;  // row under a filter or search
  // The parsed filter expression, shared and read-only; it is null when the filter text is blank,
  // and then the expression accepts every row.
  std::shared_ptr<const FilterExpression> filter;
  // Bound by RebuildView from the expression's field names. RowPassesFilter indexes it by the
  // number the expression passes to its callback.
  std::vector<TField *> filterFields;
  std::vector<TField *> sortFields;
  // For each field def index, the store column of the data field using that def, or -1 when no
  // data field uses it. PrepareStore fills it.
  std::vector<int> defColumns;
  // Both this and columnTypes are indexed by store column, in the order PrepareStore assigned the
  // columns.
  std::vector<TField *> columnFields;
  std::vector<TFieldType> columnTypes;
  // Built over the store's column kinds by PrepareStore. Open prepares the store only when this is
  // still null, and Close resets it.
  std::unique_ptr<RowWriter> writer;

  // Returns 0 when pos lies outside the view. RebuildView, Insert, ComputeCalcFields and the
  // bookmark calls all treat 0 as "no row".
  quint32 current() const { return pos >= 0 && pos < int(view.size()) ? view[size_t(pos)] : 0; }
};

namespace {

// Every error raised in this file goes through here as EDatabaseError. Being noreturn, it can end
// paths that would otherwise need a value.
[[noreturn]] void raise(const QString &text) { throw EDatabaseError(text); }

// Splits on ';' and trims each part, dropping empty and blank parts, so "A; ;B " gives {"A","B"}.
QStringList splitNames(const QString &names) {
  QStringList result;
  for (const QString &part : names.split(u';', Qt::SkipEmptyParts)) {
    const QString name = part.trimmed();
    if (!name.isEmpty()) result.append(name);
  }
  return result;
}

int compareCells(const Cell &a, const Cell &b) {
  // Nulls sort first. Null against 5 gives int(false) - int(true) = -1, and two nulls compare
  // equal.
  if (a.IsNull() || b.IsNull()) return int(!a.IsNull()) - int(!b.IsNull());
  if (a.kind == Cell::Text && b.kind == Cell::Text) {
    // The case-insensitive order decides first. The case-sensitive compare only breaks ties, so
    // "abc" and "ABC" still get a fixed order.
    const int c = a.text.compare(b.text, Qt::CaseInsensitive);
    return c ? c : a.text.compare(b.text, Qt::CaseSensitive);
  }
  if (a.kind == Cell::Bytes && b.kind == Cell::Bytes) return a.bytes.compare(b.bytes);
  // Numbers of either kind are compared as doubles, so an Int 2 and a Float 2.0 compare equal.
  const double x = a.kind == Cell::Int ? double(a.i) : a.f;
  const double y = b.kind == Cell::Int ? double(b.i) : b.f;
  return x < y ? -1 : (x > y ? 1 : 0);
}

// A search value against a field's cell, as Locate compares them.
bool cellMatches(const Cell &cell, TFieldType type, const Variant &key, TLocateOptions options) {
  // An empty or null key matches only a null cell, and a non-null key never matches a null cell.
  if (key.IsEmpty() || key.IsNull()) return cell.IsNull();
  if (cell.IsNull()) return false;
  // Text and binary fields compare as strings. With loPartialKey the key only needs to be a
  // prefix, so "Sm" matches "Smith".
  if (IsTextFieldType(type) || IsBinaryFieldType(type)) {
    const QString text = CellToString(cell, type);
    const QString wanted = key.ToString();
    const Qt::CaseSensitivity cs = options.Contains(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return options.Contains(loPartialKey) ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
  }
  // Other types compare as doubles. A text key is parsed by the field's type (date, boolean or
  // number), and any conversion error means "no match" rather than an exception.
  double wanted = 0.0;
  try {
    if (key.IsText()) {
      if (IsDateFieldType(type)) {
        TDateTime d;
        if (!TryTextToDateTime(key.ToString(), d)) return false;
        wanted = d;
      } else if (type == ftBoolean) {
        wanted = TextToCell(key.ToString(), ftBoolean).i;
      } else {
        wanted = TextToFloat(key.ToString());
      }
    } else if (type == ftBoolean) {
      wanted = key.ToBool() ? 1 : 0;
    } else {
      wanted = key.ToDouble();
    }
  } catch (const Exception &) {
    return false;
  }
  const double have = cell.kind == Cell::Int ? double(cell.i) : cell.f;
  // Booleans compare by truth only, so a stored 2 matches a key of true.
  if (type == ftBoolean) return (have != 0) == (wanted != 0);
  // Exact double equality; date keys compare through their TDateTime value.
  return have == wanted;
}

}  // namespace

// ---- Construction -----------------------------------------------------------

TDataSet::TDataSet(QObject *owner)
    : QObject(owner), store_(std::make_unique<RecordStore>()), cursor_(std::make_unique<DataSetCursor>()) {}

TDataSet::~TDataSet() {
  // Fields and data sources may outlive the dataset: cut their links
  // without running events.
  for (TField *field : fields_) field->dataSet_ = nullptr;
  // Fields are only unlinked here; each field's back pointer was already cleared just above.
  fields_.Clear();
  // Sources are cut through the friend member directly, so no detach call reaches back into this
  // object while it is being destroyed.
  for (TDataSource *source : dataSources_) source->dataSet_ = nullptr;
  dataSources_.clear();
}

// Taken from the Qt meta-object, so a subclass declaring Q_OBJECT reports its own class name.
QString TDataSet::ClassName() const { return QString::fromLatin1(metaObject()->className()); }

// ---- Fields -----------------------------------------------------------------

TField *TDataSet::FieldByName(const QString &name) const {
  // FindField gives null when the name is absent; this turns that into a "not found" error, so
  // callers never get null.
  TField *field = fields_.FindField(name);
  if (!field) raise(QStringLiteral("Field '%1' not found").arg(name));
  return field;
}

QStringList TDataSet::FieldNames() const {
  QStringList names;
  for (const TField *field : fields_) names.append(field->FieldName());
  return names;
}

void TDataSet::AttachField(TField *field) {
  // The back pointer is set before the field joins the list.
  field->dataSet_ = this;
  fields_.Add(field);
}

void TDataSet::DetachField(TField *field) {
  fields_.Remove(field);
  field->dataSet_ = nullptr;
  // A detached field gets column -1, so later reads return null cells instead of another field's
  // column.
  field->column_ = -1;
}

TFieldClass TDataSet::GetFieldClass(TFieldType type) const { return DefaultFieldClass(type); }

// Creates one field per def whose type has a field class, copies the def's name, type, size,
// precision and flags, and marks the fields as default ones. Close and a failed Open then delete
// them.
void TDataSet::CreateDefaultFields() {
  for (const TFieldDef &def : fieldDefs_) {
    const TFieldClass create = GetFieldClass(def.DataType);
    if (!create) continue;
    TField *field = create(this);
    field->SetFieldName(def.Name);
    field->SetDataType(def.DataType);
    field->SetSize(def.Size);
    field->SetPrecision(def.Precision);
    field->SetRequired(def.Required);
    field->SetReadOnly(def.ReadOnly);
    AttachField(field);
  }
  defaultFields_ = true;
}

void TDataSet::DestroyDefaultFields() {
  if (!defaultFields_) return;
  // Iterates a copy of the list, so the loop is unaffected if deleting a field changes fields_.
  const std::vector<TField *> doomed(fields_.begin(), fields_.end());
  for (TField *field : doomed) delete field;
  defaultFields_ = false;
}

// Gives data fields consecutive store columns in field order; calculated and lookup fields keep
// column -1. With fields A (data), C (calculated), B (data), A gets column 0 and B gets column 1,
// and kinds holds two entries. A data field with no matching def raises. Rows, view and position
// are reset, and the calc cells are sized to the field count.
void TDataSet::PrepareStore() {
  // Default fields are made only when no fields were attached beforehand.
  if (fields_.Count() == 0) CreateDefaultFields();
  DataSetCursor &c = *cursor_;
  c.defColumns.assign(size_t(fieldDefs_.Count()), -1);
  c.columnFields.clear();
  c.columnTypes.clear();
  c.hasCalcFields = false;
  std::vector<StorageKind> kinds;
  for (TField *field : fields_) {
    field->column_ = -1;
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkInternalCalc) c.hasCalcFields = true;
    if (field->FieldKind() != fkData) continue;
    const int def = fieldDefs_.IndexOf(field->FieldName());
    if (def < 0) raise(QStringLiteral("Field '%1' not found").arg(field->FieldName()));
    field->column_ = int(kinds.size());
    c.defColumns[size_t(def)] = field->column_;
    c.columnFields.push_back(field);
    c.columnTypes.push_back(field->DataType());
    kinds.push_back(StorageKindOf(field->DataType()));
  }
  store_->SetColumns(std::move(kinds));
  c.writer = std::make_unique<RowWriter>(store_->Kinds());
  c.order.clear();
  c.view.clear();
  c.pos = -1;
  c.calc.assign(size_t(fields_.Count()), Cell());
}

// The loaded row joins the natural order only; RebuildView or PullRows decides whether it enters
// the view.
quint32 TDataSet::LoadRow(char *row) {
  const quint32 id = store_->Load(row);
  cursor_->order.push_back(id);
  return id;
}

RowWriter &TDataSet::Writer() { return *cursor_->writer; }
const std::vector<int> &TDataSet::DefColumns() const { return cursor_->defColumns; }
// No bounds check: column must range from 0 to the column count minus one.
TFieldType TDataSet::ColumnType(int column) const { return cursor_->columnTypes[size_t(column)]; }
TField *TDataSet::ColumnField(int column) const { return cursor_->columnFields[size_t(column)]; }
const std::vector<quint32> &TDataSet::ViewRows() const { return cursor_->view; }

void TDataSet::ClearRows() {
  // The kinds are copied before the store is reset with them. Passing the same layout empties the
  // store but keeps its columns.
  const std::vector<StorageKind> kinds = store_->Kinds();
  store_->SetColumns(kinds);
  cursor_->order.clear();
  cursor_->view.clear();
  cursor_->pos = -1;
  eof_ = bof_ = true;
}

// ---- Opening and closing ----------------------------------------------------------

void TDataSet::Open() {
  // Opening an open dataset does nothing, and no events run.
  if (Active()) return;
  DoBeforeOpen();
  state_ = dsOpening;
  try {
    InternalOpen();
    // The store is prepared here only if InternalOpen has not already built the writer itself.
    if (!cursor_->writer) PrepareStore();
    cursor_->pos = -1;
    RebuildView();
    // Keeps fetching until some row passes the filter or no more rows come, so a filter that
    // rejects the whole first batch does not open as empty.
    while (cursor_->view.empty() && PullRows()) {
    }
    cursor_->pos = cursor_->view.empty() ? -1 : 0;
    bof_ = true;
    eof_ = cursor_->view.empty();
  } catch (...) {
    // On failure, state, store, writer and default fields are rolled back and the error is
    // rethrown; no after-events or data events run.
    state_ = dsInactive;
    InternalClose();
    store_->Clear();
    cursor_->writer.reset();
    DestroyDefaultFields();
    throw;
  }
  // Events run only after a successful open: state change, calc fields, AfterOpen, AfterScroll,
  // then one data-set change.
  SetState(dsBrowse);
  AfterRecordChange();
  DoAfterOpen();
  DoAfterScroll();
  DataEvent(deDataSetChange);
}

void TDataSet::Close() {
  if (!Active()) return;
  // A pending edit is cancelled here, not posted.
  if (cursor_->editing) CancelEditBuffer();
  DoBeforeClose();
  InternalClose();
  store_->Clear();
  DataSetCursor &c = *cursor_;
  c.order.clear();
  c.view.clear();
  c.pos = -1;
  c.writer.reset();
  // Column indexes are cleared so that reads through fields of a closed dataset give null cells.
  for (TField *field : fields_) field->column_ = -1;
  DestroyDefaultFields();
  eof_ = bof_ = true;
  modified_ = false;
  SetState(dsInactive);
  DoAfterClose();
  DataEvent(deDataSetChange);
}

// Posts or cancels any pending edit, reopens, then returns to the same record number without
// scroll hooks. On record 5 of 10 reopening with 8 rows, it moves to index 4. On record 9 with
// only 8 rows left, it stays on the first row. Events are held back while controls are disabled.
void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  const int recNo = RecNo();
  DisableControls();
  try {
    Close();
    Open();
  } catch (...) {
    EnableControls();
    throw;
  }
  // Record 1 needs no move because Open already sits on the first row.
  if (recNo > 1 && recNo <= RecordCount()) MoveTo(recNo - 1, false);
  EnableControls();
}

void TDataSet::CheckActive() const {
  if (!Active()) raise(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) raise(QStringLiteral("Cannot modify a read-only dataset"));
}

// ---- The view ---------------------------------------------------------------------

bool TDataSet::RowPassesFilter(quint32 row) {
  // With filtering off, every row passes, and neither the expression nor OnFilterRecord runs.
  if (!filtered_) return true;
  DataSetCursor &c = *cursor_;
  const char *saved = c.filterRow;
  // Points field reads at the candidate row, so the expression and the handler see that row rather
  // than the current row or the edit buffer.
  c.filterRow = store_->Row(row);
  bool accept = true;
  try {
    if (c.filter) {
      accept = c.filter->Evaluate(
          [&](int i) {
            TField *field = c.filterFields[size_t(i)];
            return CellToFilterValue(ReadCell(field), field->DataType());
          },
          filterOptions_.Contains(foCaseInsensitive));
    }
    // OnFilterRecord is asked only about rows the expression accepted. It runs in dsFilter state
    // and may set accept to false.
    if (accept && OnFilterRecord) {
      const TDataSetState saveState = state_;
      state_ = dsFilter;
      try {
        OnFilterRecord(this, accept);
      } catch (...) {
        state_ = saveState;
        throw;
      }
      state_ = saveState;
    }
  } catch (...) {
    c.filterRow = saved;
    throw;
  }
  c.filterRow = saved;
  return accept;
}

// Rebinds the filter and sort names to fields, prunes dead ids, refilters, sorts stably, and
// restores the cursor. The current row keeps its place if it is still shown; otherwise the old
// index is clamped. At pos 7 of 10 rows, with the current row now filtered out and 4 rows left,
// pos becomes 3.
void TDataSet::RebuildView() {
  DataSetCursor &c = *cursor_;
  const quint32 keep = c.current();
  const int oldPos = c.pos;
  // Bind the filter's names and the sort fields to the fields.
  c.filterFields.clear();
  // FieldByName throws on an unknown name, which is why the setters calling this roll back and
  // rebuild.
  if (filtered_ && c.filter)
    for (const QString &name : c.filter->FieldNames()) c.filterFields.push_back(FieldByName(name));
  c.sortFields.clear();
  for (const QString &name : splitNames(sortFields_)) c.sortFields.push_back(FieldByName(name));

  // Rows gone for good leave the natural order.
  c.order.erase(std::remove_if(c.order.begin(), c.order.end(),
                               [&](quint32 id) { return !store_->Row(id) && !store_->FindChange(id); }),
                c.order.end());
  // Ids kept only for their change entry stay in the natural order but never enter the view.
  c.view.clear();
  c.view.reserve(c.order.size());
  for (const quint32 id : c.order)
    if (store_->Row(id) && RowPassesFilter(id)) c.view.push_back(id);

  // Reads each sort key once per row into columns and then sorts a permutation of indexes, so no
  // cell is decoded inside a comparison. Fields without a store column, such as calculated ones,
  // sort as null.
  if (!c.sortFields.empty() && c.view.size() > 1) {
    std::vector<std::vector<Cell>> keys(c.sortFields.size());
    for (size_t k = 0; k < c.sortFields.size(); ++k) {
      keys[k].reserve(c.view.size());
      for (const quint32 id : c.view) keys[k].push_back(RowCell(store_->Row(id), c.sortFields[k]));
    }
    std::vector<quint32> index(c.view.size());
    std::iota(index.begin(), index.end(), 0u);
    // The first field whose cells differ decides. The sort is stable, so rows with equal keys keep
    // their natural order.
    std::stable_sort(index.begin(), index.end(), [&](quint32 a, quint32 b) {
      for (const auto &key : keys) {
        const int cmp = compareCells(key[a], key[b]);
        if (cmp) return cmp < 0;
      }
      return false;
    });
    std::vector<quint32> sorted(c.view.size());
    for (size_t i = 0; i < index.size(); ++i) sorted[i] = c.view[index[i]];
    c.view.swap(sorted);
  }

  c.pos = -1;
  if (keep) {
    const auto it = std::find(c.view.begin(), c.view.end(), keep);
    if (it != c.view.end()) c.pos = int(it - c.view.begin());
  }
  // Used only when the kept row is gone or there was none.
  if (c.pos < 0 && !c.view.empty()) c.pos = std::clamp(oldPos, 0, int(c.view.size()) - 1);
  eof_ = c.view.empty();
  // bof holds on the first row or an empty view, and eof only on an empty view.
  bof_ = c.view.empty() || c.pos == 0;
}

// The names are stored even while inactive and take effect at Open. If binding fails, the previous
// names are restored, the view is rebuilt with them, and the error is rethrown.
void TDataSet::SetSortFields(const QString &names) {
  if (names == sortFields_) return;
  const QString previous = sortFields_;
  sortFields_ = names;
  if (!Active()) return;
  CheckBrowseMode();
  try {
    RebuildView();
  } catch (...) {
    sortFields_ = previous;
    RebuildView();
    throw;
  }
  AfterRecordChange();
  DataEvent(deDataSetChange);
}

void TDataSet::SetFilter(const QString &filter) {
  std::shared_ptr<const FilterExpression> parsed;
  // Parsing happens before anything is assigned, so a parse error leaves both text and expression
  // unchanged.
  if (!filter.trimmed().isEmpty()) parsed = FilterExpression::Parse(filter);
  // A pending edit is posted under the filter it was made with: the new
  // filter's fields are resolved only when the view is rebuilt.
  if (Active() && filtered_) CheckBrowseMode();
  filterText_ = filter;
  cursor_->filter = parsed;
  // When inactive or unfiltered, the filter is only stored and is applied by a later rebuild.
  if (Active() && filtered_) {
    RebuildView();
    First();
    DataEvent(deDataSetChange);  // the rows shown changed
  }
}

// If the rebuild throws, filtering is switched off and the view is rebuilt unfiltered before the
// error is rethrown.
void TDataSet::SetFiltered(bool filtered) {
  if (filtered == filtered_) return;
  if (Active()) CheckBrowseMode();  // under the old filter state, as above
  filtered_ = filtered;
  if (!Active()) return;
  try {
    RebuildView();
  } catch (...) {
    filtered_ = false;
    RebuildView();
    throw;
  }
  First();
  DataEvent(deDataSetChange);  // the rows shown changed
}

// The options pick case sensitivity for the expression. Sources hear of the new view only through
// the scroll event from First.
void TDataSet::SetFilterOptions(TFilterOptions options) {
  if (options == filterOptions_) return;
  filterOptions_ = options;
  if (Active() && filtered_) {
    CheckBrowseMode();
    RebuildView();
    First();
  }
}

// ---- Navigation --------------------------------------------------------------------

int TDataSet::RecordCount() const { return Active() ? int(cursor_->view.size()) : 0; }

int TDataSet::RecNo() const {
  // Record numbers are 1-based. Insert state and an inactive dataset give -1, and an empty view
  // gives 0 (pos -1 plus 1).
  if (!Active() || state_ == dsInsert) return -1;
  return cursor_->pos + 1;
}

quint32 TDataSet::CurrentRow() const { return cursor_->current(); }

namespace {

// Points the fields at another row for one read; the cursor stays.
class ViewRowPeek {
 public:
  // Scoped peek: while it lives, field getters read the row at position, and the destructor
  // restores the previous row, even on throw. An out-of-range position is invalid and leaves reads
  // unchanged.
  ViewRowPeek(DataSetCursor &cursor, const RecordStore &store, int position)
      : cursor_(cursor), saved_(cursor.filterRow) {
    const bool inView = position >= 0 && position < int(cursor.view.size());
    valid_ = inView;
    // The edited current row reads its edit buffer as the fields do.
    if (inView && !(cursor.editing && position == cursor.pos)) cursor.filterRow = store.Row(cursor.view[size_t(position)]);
  }
  ~ViewRowPeek() { cursor_.filterRow = saved_; }
  bool valid() const { return valid_; }

 private:
  DataSetCursor &cursor_;
  const char *saved_;
  bool valid_ = false;
};

}  // namespace

// Reads a field of any shown row without moving the cursor or firing events. Out of range or
// inactive gives an empty Variant.
Variant TDataSet::ViewRowValue(int position, const TField *field) const {
  ViewRowPeek peek(*cursor_, *store_, position);
  return peek.valid() && Active() ? field->AsVariant() : Variant();
}

QString TDataSet::ViewRowText(int position, const TField *field, bool displayText) const {
  ViewRowPeek peek(*cursor_, *store_, position);
  if (!peek.valid() || !Active()) return QString();
  return displayText ? field->DisplayText() : field->Text();
}

// An out-of-range position or an inactive dataset reads as null.
bool TDataSet::ViewRowIsNull(int position, const TField *field) const {
  ViewRowPeek peek(*cursor_, *store_, position);
  return !peek.valid() || !Active() || field->IsNull();
}

// Clamps the position, so 12 with 10 rows lands on 9; an empty view gives -1. Scroll hooks run
// only with events, but sources always get deDataSetScroll.
void TDataSet::MoveTo(int position, bool events) {
  if (events) DoBeforeScroll();
  cursor_->pos = cursor_->view.empty() ? -1 : std::clamp(position, 0, int(cursor_->view.size()) - 1);
  AfterRecordChange();
  if (events) DoAfterScroll();
  DataEvent(deDataSetScroll);
}

// Moves to the row without hooks or data events; an id not in the view leaves the cursor where it
// is. Calc fields are still recomputed.
void TDataSet::SetCurrentRowQuiet(quint32 row) {
  const auto &view = cursor_->view;
  const auto it = std::find(view.begin(), view.end(), row);
  if (it != view.end()) cursor_->pos = int(it - view.begin());
  AfterRecordChange();
}

// bof is set even on an empty view; eof is set only then.
void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  MoveTo(0, true);
  bof_ = true;
  eof_ = cursor_->view.empty();
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  // Rows read as the cursor moves are all read first.
  do {
    cursor_->pos = int(cursor_->view.size()) - 1;
  } while (PullRows());
  MoveTo(int(cursor_->view.size()) - 1, true);
  eof_ = true;
  bof_ = cursor_->view.empty();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Returns the rows actually moved. With 5 rows at pos 1, MoveBy(10) and nothing more to fetch, it
// hops 3 to pos 4, the fetch fails, and the remaining 7 overshoot: it returns 3 with eof set.
int TDataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  DoBeforeScroll();
  int moved = 0;
  // Already at the end in that direction, nothing moves and no scroll event is sent, but both
  // scroll hooks still run.
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    eof_ = bof_ = false;
    // A move past the rows held passes every one of them: the cursor steps
    // to the last before more are fetched, so passed rows can be dropped.
    bool pulled = false;
    while (distance > 0 && cursor_->pos + distance - moved >= int(cursor_->view.size())) {
      const int hop = int(cursor_->view.size()) - 1 - cursor_->pos;
      cursor_->pos += hop;
      moved += hop;
      if (!PullRows()) break;
      pulled = true;
    }
    const int count = int(cursor_->view.size());
    const int rest = distance - moved;
    const int target = cursor_->pos + rest;
    // Overshooting stops on the last row with eof set, and undershooting stops on the first with
    // bof set. Moving -3 from pos 1 gives moved -1.
    if (target >= count) {
      moved += count - 1 - cursor_->pos;
      cursor_->pos = count - 1;
      eof_ = true;
    } else if (target < 0) {
      moved += -cursor_->pos;
      cursor_->pos = 0;
      bof_ = true;
    } else {
      moved += rest;
      cursor_->pos = target;
    }
    if (pulled) DropPassedLongRow();
    AfterRecordChange();
    DataEvent(deDataSetScroll);
  }
  DoAfterScroll();
  return moved;
}

// The row a pull kept as the first of the held rows, once passed, goes at
// once when it is long: a one-way set holds one long row, not two.
void TDataSet::DropPassedLongRow() {
  // Rows of 1,048,576 bytes or more count as long.
  constexpr quint32 kLongRowBytes = 1 << 20;
  DataSetCursor &c = *cursor_;
  // Acts only on a one-way set whose cursor has moved past the first held row, and only while that
  // row still heads both the order and the view.
  if (!uniDirectional_ || c.pos < 1 || c.order.empty() || c.view.empty() || c.view.front() != c.order.front()) return;
  const quint32 passed = c.order.front();
  const char *row = store_->Row(passed);
  quint32 size = 0;
  if (!row) return;
  std::memcpy(&size, row, sizeof size);  // a row starts with its size
  if (size < kLongRowBytes) return;
  // Passes false where Delete passes logChanges_.
  store_->Remove(passed, false);
  c.order.erase(c.order.begin());
  c.view.erase(c.view.begin());
  // The position moves back one, so the cursor stays on the same row.
  --c.pos;
}

void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  CheckBrowseMode();
  // Out-of-range numbers and the current number are ignored silently, without events.
  if (recNo < 1 || recNo > int(cursor_->view.size()) || recNo == cursor_->pos + 1) return;
  MoveTo(recNo - 1, true);
  eof_ = bof_ = false;
}

// One-way sets first discard the rows already passed. Newly fetched rows are filtered and appended
// at the view's end in natural order, without sorting. Returns false when FetchMoreRows reports no
// more rows.
bool TDataSet::PullRows() {
  DataSetCursor &c = *cursor_;
  if (uniDirectional_) DropPassedRows();
  const size_t from = c.order.size();
  if (!FetchMoreRows()) return false;
  for (size_t i = from; i < c.order.size(); ++i)
    if (RowPassesFilter(c.order[i])) c.view.push_back(c.order[i]);
  return true;
}

// Only the current row stays (moved, not copied: it may be long); it
// becomes the first of the held rows.
void TDataSet::DropPassedRows() {
  DataSetCursor &c = *cursor_;
  const quint32 current = c.current();
  RowBuffer keep = current ? store_->Take(current) : nullptr;
  store_->Clear();
  c.order.clear();
  c.view.clear();
  c.pos = -1;
  if (!keep) return;
  // The kept row is loaded back under the id Load returns, and it becomes the only entry in order
  // and view.
  const quint32 id = store_->Load(keep);
  c.order.push_back(id);
  c.view.push_back(id);
  c.pos = 0;
}

// ---- Bookmarks -----------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const { return Active() ? cursor_->current() : 0; }

// Bookmarks are row ids. One counts as valid only while its row is in the current view, so rows
// hidden by the filter are invalid.
bool TDataSet::BookmarkValid(TBookmark bookmark) const {
  if (!Active() || !bookmark) return false;
  const auto &view = cursor_->view;
  return std::find(view.begin(), view.end(), bookmark) != view.end();
}

void TDataSet::GotoBookmark(TBookmark bookmark) {
  CheckActive();
  CheckBrowseMode();
  const auto &view = cursor_->view;
  const auto it = std::find(view.begin(), view.end(), bookmark);
  // Both 0 and an id not in the view raise "Record not found".
  if (!bookmark || it == view.end()) raise(QStringLiteral("Record not found"));
  MoveTo(int(it - view.begin()), true);
  eof_ = bof_ = false;
}

// Compares by view position. An id not in the view takes position view.size(), after every shown
// row, so two unshown ids compare equal.
int TDataSet::CompareBookmarks(TBookmark a, TBookmark b) const {
  const auto &view = cursor_->view;
  const auto pa = std::find(view.begin(), view.end(), a) - view.begin();
  const auto pb = std::find(view.begin(), view.end(), b) - view.begin();
  return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---- Editing -------------------------------------------------------------------------

void TDataSet::SetState(TDataSetState state) {
  // Sources hear deUpdateState only on a real change of state.
  if (state == state_) return;
  state_ = state;
  DataEvent(deUpdateState);
}

// Holds one cell per store column: copied from the current row for Edit, all null for Append and
// Insert. The modified flag starts false.
void TDataSet::BeginEditBuffer(bool fromCurrent) {
  DataSetCursor &c = *cursor_;
  const int columns = store_->ColumnCount();
  c.edit.assign(size_t(columns), Cell());
  if (fromCurrent) {
    const RowReader reader = store_->Reader(c.current());
    for (int col = 0; col < columns; ++col) c.edit[size_t(col)] = reader.Read(col);
  }
  c.editing = true;
  modified_ = false;
}

// Sets state_ directly without an event; each caller sends deUpdateState itself where needed.
void TDataSet::CancelEditBuffer() {
  cursor_->edit.clear();
  cursor_->editing = false;
  cursor_->editRow = 0;
  modified_ = false;
  state_ = dsBrowse;
}

void TDataSet::Edit() {
  CheckActive();
  // Calling Edit while already editing or inserting does nothing, and an empty view turns Edit
  // into Insert.
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (cursor_->view.empty()) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  BeginEditBuffer(true);
  // Post replaces this row.
  cursor_->editRow = cursor_->current();
  SetState(dsEdit);
  ComputeCalcFields();
  DataEvent(deRecordChange);
  DoAfterEdit();
}

void TDataSet::Append() {
  CheckActive();
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
  BeginEditBuffer(false);
  cursor_->editRow = 0;
  // 0 places the new row at the end of the natural order.
  cursor_->insertBefore = 0;
  SetState(dsInsert);
  try {
    InternalInitRecord();
    DoOnNewRecord();
  } catch (...) {
    // If InitRecord or OnNewRecord throws, the buffer is dropped, state returns to browse, and
    // sources are told before the rethrow.
    CancelEditBuffer();
    DataEvent(deUpdateState);
    throw;
  }
  // Cleared after initialization, so defaults alone leave the row unmodified, and CheckBrowseMode
  // then cancels such a row instead of posting it.
  modified_ = false;
  ComputeCalcFields();
  DataEvent(deDataSetChange);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  CheckActive();
  // The row current before Append is captured. Append's handlers run with insertBefore still 0,
  // and it is set only afterwards.
  const quint32 before = cursor_->current();
  Append();
  cursor_->insertBefore = before;
}

void TDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) raise(QStringLiteral("Dataset not in edit or insert mode"));
  // Sources get deUpdateRecord before BeforePost runs.
  DataEvent(deUpdateRecord);
  DoBeforePost();
  // Only EDatabaseError reaches OnPostError. daRetry runs PostEditBuffer again, daAbort throws
  // EAbort, and any other action rethrows the original error.
  for (;;) {
    try {
      PostEditBuffer();
      break;
    } catch (const EDatabaseError &e) {
      if (!OnPostError) throw;
      TDataAction action = daFail;
      OnPostError(this, e, action);
      if (action == daRetry) continue;
      if (action == daAbort) throw EAbort(QString());
      throw;
    }
  }
  AfterRecordChange();
  DoAfterPost();
  DataEvent(deDataSetChange);
}

void TDataSet::PostEditBuffer() {
  DataSetCursor &c = *cursor_;
  // Every data field marked Required must hold a non-null cell, or posting stops before anything
  // is written.
  for (const TField *field : c.columnFields)
    if (field->Required() && c.edit[size_t(field->column_)].IsNull())
      raise(QStringLiteral("Field '%1' must have a value").arg(field->DisplayName()));
  const bool inserting = state_ == dsInsert;
  // An edit that changed nothing is cancelled instead of rewriting the same row.
  if (!inserting && !modified_) {
    CancelEditBuffer();
    DataEvent(deUpdateState);
    return;
  }
  RowWriter &writer = *c.writer;
  writer.Begin();
  for (int col = 0; col < store_->ColumnCount(); ++col) writer.Set(col, c.edit[size_t(col)]);
  RowBuffer row = writer.Finish();
  quint32 id = c.editRow;
  int viewPos = c.pos;
  if (inserting) {
    id = store_->Insert(row, logChanges_);
    // A new row goes before insertBefore in the natural order, or at the end. Its view slot is
    // insertBefore's index, or the end when that row is not shown.
    const auto at = c.insertBefore ? std::find(c.order.begin(), c.order.end(), c.insertBefore) : c.order.end();
    c.order.insert(at, id);
    if (c.insertBefore) {
      const auto v = std::find(c.view.begin(), c.view.end(), c.insertBefore);
      viewPos = int(v - c.view.begin());
    } else {
      viewPos = int(c.view.size());
    }
  } else {
    store_->Replace(id, row, logChanges_);
    // Without sorting, a row that still passes the filter keeps its view slot, so the entries need
    // no move.
    if (c.sortFields.empty() && RowPassesFilter(id)) {
      // Stays where it is: no need to move the view's entries.
      CancelEditBuffer();
      DataEvent(deUpdateState);
      return;
    }
    c.view.erase(c.view.begin() + c.pos);
  }
  // The edit buffer is dropped before placement, so the filter and sort below read the newly
  // stored row.
  CancelEditBuffer();
  if (RowPassesFilter(id)) {
    if (!c.sortFields.empty()) {
      // Binary search for the row's place by the sort order.
      int lo = 0, hi = int(c.view.size());
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        int cmp = 0;
        for (const TField *field : c.sortFields) {
          cmp = compareCells(RowCell(store_->Row(c.view[size_t(mid)]), field), RowCell(store_->Row(id), field));
          if (cmp) break;
        }
        if (cmp <= 0) lo = mid + 1;
        else hi = mid;
      }
      viewPos = lo;
    }
    c.view.insert(c.view.begin() + std::clamp(viewPos, 0, int(c.view.size())), id);
    c.pos = std::clamp(viewPos, 0, int(c.view.size()) - 1);
  } else {
    // A row the filter rejects leaves the view; the cursor keeps the nearest valid index.
    c.pos = c.view.empty() ? -1 : std::clamp(viewPos, 0, int(c.view.size()) - 1);
  }
  eof_ = c.view.empty();
  bof_ = c.view.empty();
  DataEvent(deUpdateState);
}

void TDataSet::Cancel() {
  // Cancel does nothing outside edit or insert. An inserted row is discarded and the cursor stays
  // where it was.
  if (state_ != dsEdit && state_ != dsInsert) return;
  DoBeforeCancel();
  CancelEditBuffer();
  DataEvent(deUpdateState);
  AfterRecordChange();
  DoAfterCancel();
  DataEvent(deDataSetChange);
}

// Sources get deCheckBrowseMode first, then a modified buffer is posted and an unmodified one
// cancelled. If Post throws, the dataset stays in edit state.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  if (modified_)
    Post();
  else
    Cancel();
}

void TDataSet::Delete() {
  CheckActive();
  // While inserting, Delete just discards the new row.
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (cursor_->view.empty()) raise(QStringLiteral("Cannot perform this operation on an empty dataset"));
  // While editing, pending changes are dropped without events before the row is deleted.
  if (state_ == dsEdit) CancelEditBuffer();
  CheckCanModify();
  DataEvent(deCheckBrowseMode);
  DoBeforeDelete();
  DoBeforeScroll();
  DataSetCursor &c = *cursor_;
  const quint32 id = c.current();
  store_->Remove(id, logChanges_);
  c.view.erase(c.view.begin() + c.pos);
  // The cursor keeps its index, or moves back one after deleting the last row: 5 rows at pos 4
  // leave pos 3.
  if (c.pos >= int(c.view.size())) c.pos = int(c.view.size()) - 1;
  eof_ = c.view.empty();
  bof_ = c.view.empty() || c.pos == 0;
  SetState(dsBrowse);
  AfterRecordChange();
  DoAfterDelete();
  DoAfterScroll();
  DataEvent(deDataSetChange);
}

// Insert state reports usInserted; otherwise the store's status for the current row is returned.
TUpdateStatus TDataSet::UpdateStatus() const {
  if (state_ == dsInsert) return usInserted;
  return store_->Status(cursor_->current());
}

void TDataSet::EnableControls() {
  // Only the call that brings the count to zero sends one data-set change; calls at zero do
  // nothing.
  if (disableCount_ > 0 && --disableCount_ == 0) DataEvent(deDataSetChange);
}

// ---- Search --------------------------------------------------------------------------

bool TDataSet::FindRow(const QString &keyFields, const TKeyValues &keyValues, TLocateOptions options,
                       quint32 &row) const {
  // Scans the view in order and returns the first row where every key field matches the value at
  // the same index. Empty names or a count mismatch give false, and unknown names throw.
  std::vector<TField *> fields;
  for (const QString &name : splitNames(keyFields)) fields.push_back(FieldByName(name));
  if (fields.empty() || int(fields.size()) != keyValues.Count()) return false;
  DataSetCursor &c = *cursor_;
  const char *saved = c.filterRow;
  bool found = false;
  for (const quint32 id : c.view) {
    // Field reads are pointed at each candidate in turn; the saved row is restored after the scan.
    c.filterRow = store_->Row(id);
    bool all = true;
    for (size_t k = 0; k < fields.size() && all; ++k)
      all = cellMatches(ReadCell(fields[k]), fields[k]->DataType(), keyValues[int(k)], options);
    if (all) {
      row = id;
      found = true;
      break;
    }
  }
  c.filterRow = saved;
  return found;
}

// BeforeScroll runs even when nothing is found, while AfterScroll and the scroll event follow only
// a successful move to the first match.
bool TDataSet::Locate(const QString &keyFields, const TKeyValues &keyValues, TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  DoBeforeScroll();
  quint32 row = 0;
  if (!FindRow(keyFields, keyValues, options, row)) return false;
  const auto &view = cursor_->view;
  cursor_->pos = int(std::find(view.begin(), view.end(), row) - view.begin());
  eof_ = bof_ = false;
  AfterRecordChange();
  DoAfterScroll();
  DataEvent(deDataSetScroll);
  return true;
}

// Reads without moving the cursor, using exact case-sensitive matching. Inactive or unmatched
// gives Null. One result name gives its typed value; several give their texts joined by ';', as in
// "Smith;42".
Variant TDataSet::Lookup(const QString &keyFields, const TKeyValues &keyValues, const QString &resultFields) {
  if (!Active()) return Variant::Null();
  quint32 row = 0;
  if (!FindRow(keyFields, keyValues, {}, row)) return Variant::Null();
  DataSetCursor &c = *cursor_;
  const char *saved = c.filterRow;
  c.filterRow = store_->Row(row);
  const QStringList names = splitNames(resultFields);
  Variant result;
  try {
    if (names.size() == 1) {
      result = FieldByName(names[0])->AsVariant();
    } else {
      QStringList texts;
      for (const QString &name : names) texts.append(FieldByName(name)->AsString());
      result = Variant(texts.join(u';'));
    }
  } catch (...) {
    c.filterRow = saved;
    throw;
  }
  c.filterRow = saved;
  return result;
}

// ---- Values of fields ------------------------------------------------------------------

const char *TDataSet::ActiveRow() const {
  // A peeked or filtered row wins; otherwise the current stored row is used, which is null when
  // there is none.
  const DataSetCursor &c = *cursor_;
  if (c.filterRow) return c.filterRow;
  return store_->Row(c.current());
}

Cell TDataSet::RowCell(const char *row, const TField *field) const {
  // A null row or a field without a store column yields a null cell.
  if (!row || field->column_ < 0) return Cell();
  return store_->ReaderOf(row).Read(field->column_);
}

// Gives the raw stored bytes of a data field's column. It returns false for non-data fields,
// fields without a column, and while the edit buffer is being read.
bool TDataSet::StoredValue(const TField *field, const char *&data, qsizetype &size, bool &wide) const {
  if (!cursor_ || field->FieldKind() != fkData || field->column_ < 0) return false;
  const DataSetCursor &c = *cursor_;
  if (!c.filterRow && c.editing) return false;
  const char *row = ActiveRow();
  return row && store_->ReaderOf(row).Stored(field->column_, data, size, wide);
}

Cell TDataSet::ReadCell(const TField *field) const {
  const DataSetCursor &c = *cursor_;
  switch (field->FieldKind()) {
    case fkCalculated:
    case fkInternalCalc: {
      // Calculated fields read the cells ComputeCalcFields filled, found by the field's index in
      // the list.
      const int index = fields_.IndexOf(field);
      return index >= 0 && index < int(c.calc.size()) ? c.calc[size_t(index)] : Cell();
    }
    case fkLookup: {
      TDataSet *source = field->LookupDataSet();
      if (!source || !source->Active()) return Cell();
      // Key values are read from this dataset, in KeyFields order, and matched in the lookup
      // dataset against LookupKeyFields on every read.
      std::vector<Variant> keys;
      for (const QString &name : splitNames(field->KeyFields())) {
        const TField *key = FieldByName(name);
        keys.push_back(CellToVariant(ReadCell(key), key->DataType()));
      }
      const Variant value = source->Lookup(field->LookupKeyFields(), TKeyValues(std::move(keys)),
                                           field->LookupResultField());
      return VariantToCell(value, field->DataType());
    }
    default:
      break;
  }
  if (field->column_ < 0) return Cell();
  // Without a peek, an edit in progress is read from the buffer rather than the stored row.
  if (!c.filterRow && c.editing) return c.edit[size_t(field->column_)];
  return RowCell(ActiveRow(), field);
}

bool TDataSet::CellIsNull(const TField *field) const {
  const DataSetCursor &c = *cursor_;
  const TFieldKind kind = field->FieldKind();
  // Calculated and lookup fields need the full read; data fields ask the reader, without decoding
  // the cell.
  if (kind == fkCalculated || kind == fkInternalCalc || kind == fkLookup) return ReadCell(field).IsNull();
  if (field->column_ < 0) return true;
  if (!c.filterRow && c.editing) return c.edit[size_t(field->column_)].IsNull();
  const char *row = ActiveRow();
  return !row || store_->ReaderOf(row).IsNull(field->column_);
}

void TDataSet::WriteCell(TField *field, Cell cell) {
  DataSetCursor &c = *cursor_;
  const bool calculated = field->FieldKind() == fkCalculated || field->FieldKind() == fkInternalCalc;
  // During OnCalcFields, calculated fields are stored directly, with no state check, flag or
  // events.
  if (calculated && state_ == dsCalcFields) {
    c.calc[size_t(fields_.IndexOf(field))] = std::move(cell);
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) raise(QStringLiteral("Dataset not in edit or insert mode"));
  if (field->ReadOnly() || field->FieldKind() == fkLookup)
    raise(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
  if (calculated) {
    c.calc[size_t(fields_.IndexOf(field))] = std::move(cell);
  } else {
    // After storing, the field validates the new cell; if validation throws, the previous cell is
    // put back.
    if (field->column_ < 0) raise(QStringLiteral("Field '%1' not found").arg(field->FieldName()));
    Cell &slot = c.edit[size_t(field->column_)];
    Cell previous = std::move(slot);
    slot = std::move(cell);
    try {
      field->Validate();
    } catch (...) {
      slot = std::move(previous);
      throw;
    }
  }
  // Any accepted write, including to a calculated field in edit mode, marks the record modified
  // and notifies sources.
  modified_ = true;
  field->Change();
  DataEvent(deFieldChange, field);
}

Variant TDataSet::OldValueOf(const TField *field) const {
  // An empty Variant is returned while inserting, for fields without a column, and for rows whose
  // logged change is an insert.
  if (!Active() || state_ == dsInsert || field->column_ < 0) return Variant();
  const quint32 row = cursor_->current();
  const RecordStore::Change *change = store_->FindChange(row);
  if (change && change->status == usInserted) return Variant();
  return CellToVariant(RowCell(store_->Original(row), field), field->DataType());
}

Variant TDataSet::NewValueOf(const TField *field) const { return field->AsVariant(); }

void TDataSet::SetNewValueOf(TField *field, const Variant &value) { field->SetAsVariant(value); }

// Always returns an empty Variant.
Variant TDataSet::CurValueOf(const TField *) const { return Variant(); }

void TDataSet::ComputeCalcFields() {
  DataSetCursor &c = *cursor_;
  if (!c.hasCalcFields) return;
  // All calc cells are cleared first, so values from the previous row never survive; with no
  // current row and no edit they stay null.
  std::fill(c.calc.begin(), c.calc.end(), Cell());
  if (!c.current() && !c.editing) return;
  const TDataSetState saved = state_;
  // dsCalcFields lets the handler's writes go straight into the calc cells.
  state_ = dsCalcFields;
  try {
    DoOnCalcFields();
  } catch (...) {
    state_ = saved;
    throw;
  }
  state_ = saved;
}

// Recomputing calc fields is all a record change does here.
void TDataSet::AfterRecordChange() { ComputeCalcFields(); }

// ---- Notification ------------------------------------------------------------------------

void TDataSet::DataEvent(TDataEvent event, TField *field) {
  // While controls are disabled only state changes pass. The source list is copied, so handlers
  // may attach or detach sources during the loop.
  if (ControlsDisabled() && event != deUpdateState) return;
  const std::vector<TDataSource *> sources = dataSources_;
  for (TDataSource *source : sources) source->DataEvent(event, field);
}

// Duplicates are not checked; DetachDataSource removes every copy.
void TDataSet::AttachDataSource(TDataSource *source) { dataSources_.push_back(source); }

void TDataSet::DetachDataSource(TDataSource *source) {
  dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source), dataSources_.end());
}

// Each hook calls its handler only when one is set.
void TDataSet::DoBeforeOpen() { if (BeforeOpen) BeforeOpen(this); }
void TDataSet::DoAfterOpen() { if (AfterOpen) AfterOpen(this); }
void TDataSet::DoBeforeClose() { if (BeforeClose) BeforeClose(this); }
void TDataSet::DoAfterClose() { if (AfterClose) AfterClose(this); }
void TDataSet::DoBeforeScroll() { if (BeforeScroll) BeforeScroll(this); }
void TDataSet::DoAfterScroll() { if (AfterScroll) AfterScroll(this); }
void TDataSet::DoBeforeInsert() { if (BeforeInsert) BeforeInsert(this); }
void TDataSet::DoAfterInsert() { if (AfterInsert) AfterInsert(this); }
void TDataSet::DoBeforeEdit() { if (BeforeEdit) BeforeEdit(this); }
void TDataSet::DoAfterEdit() { if (AfterEdit) AfterEdit(this); }
void TDataSet::DoBeforePost() { if (BeforePost) BeforePost(this); }
void TDataSet::DoAfterPost() { if (AfterPost) AfterPost(this); }
void TDataSet::DoBeforeCancel() { if (BeforeCancel) BeforeCancel(this); }
void TDataSet::DoAfterCancel() { if (AfterCancel) AfterCancel(this); }
void TDataSet::DoBeforeDelete() { if (BeforeDelete) BeforeDelete(this); }
void TDataSet::DoAfterDelete() { if (AfterDelete) AfterDelete(this); }
void TDataSet::DoOnNewRecord() { if (OnNewRecord) OnNewRecord(this); }
void TDataSet::DoOnCalcFields() { if (OnCalcFields) OnCalcFields(this); }
