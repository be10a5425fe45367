// The grid's table model, sort proxy and group model (see grid_models.h).
#include "controls/grid_models.h"

#include <QBrush>

#include <QCollator>
#include <QFont>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "controls/grid_summaries.h"
#include "data/field_rules.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/float_format.h"

// ---- Table model -------------------------------------------------------------

TnmqGridDataModel::TnmqGridDataModel(QObject *parent) : QAbstractTableModel(parent) {}

// Only stores the pointer: fields_ keeps the previous dataset's fields until ResolveFields runs
// through Reload, so a caller changes the dataset and then calls Reload or SetColumns.
void TnmqGridDataModel::SetDataSet(TDataSet *dataSet) { dataSet_ = dataSet; }

// Both lists are taken as they come; a caption list shorter than the names leaves the later
// headers without text. Reload then resets the model so views pick up the new column count.
void TnmqGridDataModel::SetColumns(const QStringList &fieldNames, const QStringList &captions) {
  fieldNames_ = fieldNames;
  captions_ = captions;
  Reload();
}

// Keeps fields_ exactly as long as fieldNames_, so a column index maps straight to its field. An
// empty name or a missing dataset gives nullptr, which makes the cell's value and texts empty and
// the cell not editable.
void TnmqGridDataModel::ResolveFields() {
  fields_.clear();
  for (const QString &name : fieldNames_)
    fields_.push_back(dataSet_ && !name.isEmpty() ? dataSet_->FindField(name) : nullptr);
}

// The fields are resolved between the reset signals, so a view that queries after endResetModel
// sees the new fields.
void TnmqGridDataModel::Reload() {
  beginResetModel();
  ResolveFields();
  endResetModel();
}

// Out-of-range rows and a model without columns are ignored, since index(row, -1) would be
// invalid. One signal covers the whole row, and the sort proxy maps it to its own row.
void TnmqGridDataModel::RowChanged(int row) {
  if (row < 0 || row >= rowCount() || columnCount() == 0) return;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Returns nullptr for any column outside fields_, for example before the first Reload.
TField *TnmqGridDataModel::Field(int column) const {
  return column >= 0 && column < int(fields_.size()) ? fields_[size_t(column)] : nullptr;
}

// The insert row is the one just past the last record, e.g. row 5 with 5 records while the dataset
// is in dsInsert; rowCount adds this row under the same conditions.
bool TnmqGridDataModel::IsInsertRow(int row) const {
  return showsInsertRow_ && dataSet_ && dataSet_->State() == dsInsert && row == dataSet_->RecordCount();
}

// The insert row has no view row yet, so its value comes from the field's current buffer. Every
// other row is read by row index.
Variant TnmqGridDataModel::Value(int row, int column) const {
  TField *field = Field(column);
  if (!field) return Variant();
  return IsInsertRow(row) ? field->Value() : dataSet_->ViewRowValue(row, field);
}

QString TnmqGridDataModel::Text(int row, int column) const {
  TField *field = Field(column);
  if (!field) return QString();
  return IsInsertRow(row) ? field->DisplayText() : dataSet_->ViewRowText(row, field);
}

// As with Text, the insert row reads from the field itself; here through Text rather than
// DisplayText, so an editor starts from the same kind of text it writes back through SetAsString.
QString TnmqGridDataModel::EditText(int row, int column) const {
  TField *field = Field(column);
  if (!field) return QString();
  return IsInsertRow(row) ? field->Text() : dataSet_->ViewRowText(row, field, false);
}

bool TnmqGridDataModel::IsNumeric(int column) const {
  const TField *field = Field(column);
  return field && IsNumericType(field->DataType());
}

// A flat table: a valid parent has no rows, and neither does a missing or inactive dataset.
// Example: 5 records in dsInsert with the insert row shown gives 6 rows.
int TnmqGridDataModel::rowCount(const QModelIndex &parent) const {
  if (parent.isValid() || !dataSet_ || !dataSet_->Active()) return 0;
  return dataSet_->RecordCount() + (showsInsertRow_ && dataSet_->State() == dsInsert ? 1 : 0);
}

// Counted from the names, not from fields_, so unresolved columns still appear (empty).
int TnmqGridDataModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(fieldNames_.size());
}

// QPointer::data() gives nullptr once the column object is destroyed, as it does for an index out
// of range; callers treat nullptr as a plain text column.
TnmqGridColumn *TnmqGridDataModel::GridColumn(int column) const {
  return column >= 0 && column < int(gridColumns_.size()) ? gridColumns_[size_t(column)].data() : nullptr;
}

QVariant TnmqGridDataModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid()) return {};
  TnmqGridColumn *column = GridColumn(index.column());
  // Edit text is answered for every column, whatever its repository item or display handler.
  if (role == Qt::EditRole) return EditText(index.row(), index.column());
  if (role == Qt::DisplayRole) {
    const QString text = Text(index.row(), index.column());
    // Fast path: without a grid column, repository item or display handler, the field's display
    // text is shown unchanged.
    if (!column || (!column->RepositoryItem() && !column->OnGetDisplayText)) return text;
    // The value is read only for repository columns; columns with just a display handler get an
    // empty Variant and the text.
    const Variant value = column->RepositoryItem() ? Value(index.row(), index.column()) : Variant();
    return column->DisplayText(Field(index.column()), value, text);
  }
  if (role == Qt::TextAlignmentRole) {
    const Qt::Alignment alignment = CellAlignment(index.column());
    // No alignment returns an invalid QVariant, so the view uses its own (left).
    return alignment ? QVariant::fromValue(alignment | Qt::AlignVCenter) : QVariant();
  }
  if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && CellColors) {
    // The handler runs once per role, so twice per painted cell, and only the colour for the asked
    // role is used; a colour left at kGridColorKeep falls through to the empty QVariant.
    TColor background = kGridColorKeep, text = kGridColorKeep;
    CellColors(index.row(), index.column(), background, text);
    const TColor wanted = role == Qt::BackgroundRole ? background : text;
    if (wanted != kGridColorKeep) return QBrush(toQColor(wanted));
  }
  return {};
}

Qt::Alignment TnmqGridDataModel::CellAlignment(int column) const {
  const TnmqGridColumn *gridColumn = GridColumn(column);
  // A column without a grid column counts as text; a check box wins over a numeric field, and a
  // currency column is right-aligned even when its field is not numeric.
  const TnmqCellEditKind kind = gridColumn ? gridColumn->EditKind() : cekText;
  if (kind == cekCheckBox) return Qt::AlignHCenter;
  if (IsNumeric(column) || kind == cekCurrency) return Qt::AlignRight;
  return {};
}

// A caption stands over its cells unless the column aligns it otherwise.
QVariant TnmqGridDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal captions within the list are answered here; everything else, such as vertical
  // headers, goes to the base class.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < captions_.size())
    return captions_[section];
  if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole) {
    const TnmqGridColumn *column = GridColumn(section);
    // A non-zero header alignment from the column wins; otherwise the header follows its cells.
    const Qt::Alignment alignment =
        column && column->HeaderAlignment() ? column->HeaderAlignment() : CellAlignment(section);
    if (alignment) return QVariant::fromValue(alignment | Qt::AlignVCenter);
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TnmqGridDataModel::flags(const QModelIndex &index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Rows can be dragged; the view decides whether it drags at all.
  if (index.isValid()) f |= Qt::ItemIsDragEnabled;
  const TnmqGridColumn *column = GridColumn(index.column());
  // A cell is editable only when the model is, its field exists and is not read-only, and its grid
  // column (if any) allows editing.
  if (editable_ && index.isValid() && Field(index.column()) && !Field(index.column())->ReadOnly() &&
      (!column || column->Editing()))
    f |= Qt::ItemIsEditable;
  return f;
}

// Writes through the cursor: the row becomes current, is edited and posted.
// A value or a post that raises leaves the row as it was before (an edit
// begun here is cancelled); the error goes on to whoever reports it.
bool TnmqGridDataModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  TField *field = Field(index.column());
  // Only EditRole writes are taken, and only to a resolved field of an editable model.
  if (role != Qt::EditRole || !field || !editable_) return false;
  bool editing = false;
  if (!IsInsertRow(index.row())) {
    // The cursor moves to the row first (record numbers start at 1, so row 0 is record 1). editing
    // remembers whether this call starts the edit, so the cancel below undoes only an edit begun
    // here.
    dataSet_->SetRecNo(index.row() + 1);
    editing = dataSet_->State() == dsBrowse;
    dataSet_->Edit();
  }
  // The insert row skips the cursor move: the value goes into the record being inserted, and Post
  // writes it.
  try {
    field->SetAsString(value.toString());
    dataSet_->Post();
  } catch (...) {
    // An edit that was already open before this call is left as it is; the exception still reaches
    // the caller.
    if (editing && dataSet_->State() == dsEdit) dataSet_->Cancel();
    throw;
  }
  return true;
}

// ---- Sort proxy --------------------------------------------------------------------

TnmqGridSortProxy::TnmqGridSortProxy(TnmqGridDataModel *source, QObject *parent)
    : QAbstractItemModel(parent), source_(source) {
  // Only resets and data changes are followed here: a reset rebuilds everything, a data change is
  // passed on row by row without reordering.
  connect(source, &QAbstractItemModel::modelReset, this, &TnmqGridSortProxy::Rebuild);
  connect(source, &QAbstractItemModel::dataChanged, this, &TnmqGridSortProxy::OnSourceDataChanged);
}

// A filter matches when the column's display text contains it, ignoring case; e.g. "ber" passes
// "Berlin". Empty filters pass every row, and filters beyond the last column are ignored.
bool TnmqGridSortProxy::PassesFilters(int sourceRow) const {
  for (int c = 0; c < filters_.size() && c < source_->columnCount(); ++c)
    if (!filters_[c].isEmpty() && !source_->Text(sourceRow, c).contains(filters_[c], Qt::CaseInsensitive)) return false;
  return true;
}

// Rows come out in ascending source order, which the stable sort keeps for ties.
std::vector<int> TnmqGridSortProxy::FilteredRows() const {
  const int count = source_->rowCount();
  std::vector<int> rows;
  rows.reserve(size_t(count));
  for (int r = 0; r < count; ++r)
    if (PassesFilters(r)) rows.push_back(r);
  return rows;
}

namespace {

// Numbers and dates compare by value, everything else as text.
bool sortsByValue(const TField *field) {
  return field && (IsNumericType(field->DataType()) || IsDateTimeType(field->DataType()));
}

// One comparison of a sort key: empty values first, then numbers or texts.
template <typename Values>
int compareKeyParts(bool nullA, bool nullB, const Values &values) {
  // An empty value sorts before a filled one: only A empty gives 0 - 1 = -1. Two empty values are
  // equal, and the values lambda runs only when both are filled.
  if (nullA || nullB) return int(nullB) - int(nullA);
  return values();
}

// The comparison keys of one column for the rows being sorted: numbers for
// numeric and date columns, collation keys (German, case ignored) for text.
struct ColumnKeys {
  // A column's keys are indexed by position in the rows being sorted, not by source row; numbers
  // is filled only for numeric keys and texts only for the others.
  bool numeric = false;
  bool descending = false;
  std::vector<double> numbers;
  std::vector<char> nulls;
  std::vector<QCollatorSortKey> texts;

  int Compare(size_t a, size_t b) const {
    const int r = compareKeyParts(nulls[a], nulls[b], [&] {
      return numeric ? (numbers[a] < numbers[b] ? -1 : numbers[a] > numbers[b] ? 1 : 0) : texts[a].compare(texts[b]);
    });
    // Descending negates the whole result, so empty values come last then.
    return descending ? -r : r;
  }
};

// A fresh collator for each caller, set up the same way, so the full sort and PlaceOf compare
// texts alike.
QCollator germanCollator() {
  QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

}  // namespace

// Each key's values are read once per row before sorting, so the comparisons touch no dataset.
// Example: 1000 rows and 2 keys read 2000 values, not two per comparison.
void TnmqGridSortProxy::SortRows(std::vector<int> &rows) const {
  const QCollator collator = germanCollator();
  std::vector<ColumnKeys> keys(keys_.size());
  for (size_t k = 0; k < keys_.size(); ++k) {
    ColumnKeys &key = keys[k];
    const int column = keys_[k].column;
    const TField *field = source_->Field(column);
    key.descending = keys_[k].descending;
    key.numeric = sortsByValue(field);
    key.nulls.resize(rows.size());
    if (key.numeric) key.numbers.resize(rows.size());
    else key.texts.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const Variant v = source_->Value(rows[i], column);
      key.nulls[i] = v.IsNull() || v.IsEmpty();
      // An empty numeric value stores 0.0, which is never compared because the null flags decide
      // first.
      if (key.numeric) key.numbers[i] = key.nulls[i] ? 0.0 : v.ToDouble();
      else key.texts.push_back(collator.sortKey(key.nulls[i] ? QString() : source_->Text(rows[i], column)));
    }
  }
  // Positions are sorted, not source rows, so the keys stay aligned with their rows; the stable
  // sort keeps source order for equal keys, which PlaceOf reproduces with its last rule.
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (const ColumnKeys &key : keys)
      if (const int r = key.Compare(a, b); r != 0) return r < 0;
    return false;
  });
  std::vector<int> sorted(rows.size());
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = rows[order[i]];
  rows = std::move(sorted);
}

void TnmqGridSortProxy::Rebuild() {
  beginResetModel();
  // Without keys or active filters the proxy is the identity: rows_ stays empty and each row maps
  // to itself.
  const bool filtering = std::any_of(filters_.begin(), filters_.end(), [](const QString &t) { return !t.isEmpty(); });
  identity_ = keys_.empty() && !filtering;
  rows_.clear();
  rows_.shrink_to_fit();
  inverse_.clear();
  // inverse_ is emptied so ProxyRow rebuilds it from the new rows_ when next asked.
  inverse_.shrink_to_fit();
  if (!identity_) {
    rows_ = FilteredRows();
    if (!keys_.empty()) SortRows(rows_);
  }
  endResetModel();
}

// Binary search over rows_, which must already be ordered by the same rules: lo ends at the number
// of entries that sort before sourceRow. Reads values on each comparison, so only about log n rows
// are read.
int TnmqGridSortProxy::PlaceOf(int sourceRow, int skip) const {
  const QCollator collator = germanCollator();
  // As the stable full sort orders them: by the keys, then by source row.
  const auto before = [&](int other) {
    for (const TnmqGridSortKey &k : keys_) {
      const TField *field = source_->Field(k.column);
      const Variant a = source_->Value(other, k.column), b = source_->Value(sourceRow, k.column);
      int r = compareKeyParts(a.IsNull() || a.IsEmpty(), b.IsNull() || b.IsEmpty(), [&] {
        if (!sortsByValue(field)) return collator.compare(source_->Text(other, k.column), source_->Text(sourceRow, k.column));
        const double x = a.ToDouble(), y = b.ToDouble();
        return x < y ? -1 : x > y ? 1 : 0;
      });
      if (k.descending) r = -r;
      if (r != 0) return r < 0;
    }
    // Ties on all keys fall back to source order, like the stable sort; without keys this alone
    // orders the rows, matching FilteredRows.
    return other < sourceRow;
  };
  // With skip set, the search sees one entry fewer and positions at or after skip read the next
  // entry. Example: rows_ [7,3,9], skip 1: mid 0 reads 7, mid 1 reads 9. The result is the row's
  // index after removal and reinsertion.
  int lo = 0, hi = int(rows_.size()) - (skip >= 0 ? 1 : 0);
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (before(rows_[size_t(skip >= 0 && mid >= skip ? mid + 1 : mid)])) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Needs inverse_ already built (PlanSourceRowChange builds it through ProxyRow); the range is
// clamped to rows_.
void TnmqGridSortProxy::Renumber(int from, int to) {
  for (int i = std::max(from, 0); i <= to && i < int(rows_.size()); ++i) inverse_[size_t(rows_[size_t(i)])] = i;
}

TnmqGridSortProxy::RowChange TnmqGridSortProxy::PlanSourceRowChange(int sourceRow) const {
  RowChange change;
  // The identity has neither keys nor filters, so a changed value can never move a row there; rows
  // out of range also stay.
  if (identity_ || sourceRow < 0 || sourceRow >= source_->rowCount()) return change;
  // -1 when the row is filtered out now.
  change.from = ProxyRow(sourceRow);  // builds inverse_
  const bool passes = PassesFilters(sourceRow);
  // Filtered out before and after: nothing to do.
  if (change.from < 0 && !passes) return change;
  if (!passes) {
    change.kind = RowChange::Leaves;
    return change;
  }
  // to is a position among the other rows; a row that is not yet in rows_ has no entry to skip.
  change.to = PlaceOf(sourceRow, change.from);
  if (change.from < 0) change.kind = RowChange::Enters;
  else if (change.to != change.from) change.kind = RowChange::Moves;
  return change;
}

// The change must be planned against the current rows_; any rebuild or other change in between
// makes from and to point at the wrong entries.
void TnmqGridSortProxy::ApplySourceRowChange(int sourceRow, const RowChange &change) {
  const int from = change.from, to = change.to;
  switch (change.kind) {
    case RowChange::Stays:
      return;
    case RowChange::Leaves:
      beginRemoveRows({}, from, from);
      rows_.erase(rows_.begin() + from);
      // The tail shifted up by one, so its inverse entries are renumbered from the old position.
      inverse_[size_t(sourceRow)] = -1;
      Renumber(from, int(rows_.size()) - 1);
      endRemoveRows();
      return;
    case RowChange::Enters:
      beginInsertRows({}, to, to);
      rows_.insert(rows_.begin() + to, sourceRow);
      // Covers the new entry itself as well as the shifted tail.
      Renumber(to, int(rows_.size()) - 1);
      endInsertRows();
      return;
    case RowChange::Moves:
      // Qt's destination is a row in the old numbering before which the row lands, so moving down
      // needs to + 1. Example: 1 to 3 gives destination 4; rotating [1, 4) left puts the old row 1
      // at 3.
      beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
      if (to > from) std::rotate(rows_.begin() + from, rows_.begin() + from + 1, rows_.begin() + to + 1);
      else std::rotate(rows_.begin() + to, rows_.begin() + from, rows_.begin() + from + 1);
      // Only rows between the two positions changed place.
      Renumber(std::min(from, to), std::max(from, to));
      endMoveRows();
      return;
  }
}

bool TnmqGridSortProxy::SourceRowChanged(int sourceRow) {
  const RowChange change = PlanSourceRowChange(sourceRow);
  ApplySourceRowChange(sourceRow, change);
  return change.kind != RowChange::Stays;
}

int TnmqGridSortProxy::SourceRow(int row) const {
  // -1 for rows outside the model, which gives an invalid source index downstream.
  if (row < 0 || row >= rowCount()) return -1;
  return identity_ ? row : rows_[size_t(row)];
}

int TnmqGridSortProxy::ProxyRow(int sourceRow) const {
  if (sourceRow < 0 || sourceRow >= source_->rowCount()) return -1;
  if (identity_) return sourceRow;
  // Built lazily, sized by the source's current row count, with -1 for filtered-out rows; mutable
  // so that a const lookup can build it.
  if (inverse_.empty()) {
    inverse_.assign(size_t(source_->rowCount()), -1);
    for (size_t i = 0; i < rows_.size(); ++i) inverse_[size_t(rows_[i])] = int(i);
  }
  // Source rows added after the build fall outside inverse_ and answer -1.
  return sourceRow < int(inverse_.size()) ? inverse_[size_t(sourceRow)] : -1;
}

void TnmqGridSortProxy::OnSourceDataChanged(const QModelIndex &from, const QModelIndex &to) {
  // Sorted rows are not contiguous, so each source row is mapped and signalled alone; filtered-out
  // rows are skipped.
  for (int r = from.row(); r <= to.row(); ++r)
    if (const int row = ProxyRow(r); row >= 0) emit dataChanged(index(row, from.column()), index(row, to.column()));
}

QModelIndex TnmqGridSortProxy::index(int row, int column, const QModelIndex &parent) const {
  if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
  // Flat: no internal pointer, no parent.
  return createIndex(row, column);
}

QModelIndex TnmqGridSortProxy::parent(const QModelIndex &) const { return {}; }

int TnmqGridSortProxy::rowCount(const QModelIndex &parent) const {
  if (parent.isValid()) return 0;
  return identity_ ? source_->rowCount() : int(rows_.size());
}

int TnmqGridSortProxy::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : source_->columnCount();
}

QVariant TnmqGridSortProxy::data(const QModelIndex &index, int role) const {
  if (!index.isValid()) return {};
  // An out-of-range row maps to source row -1, whose invalid index the source answers with an
  // empty QVariant.
  return source_->data(source_->index(SourceRow(index.row()), index.column()), role);
}

QVariant TnmqGridSortProxy::headerData(int section, Qt::Orientation orientation, int role) const {
  return source_->headerData(section, orientation, role);
}

Qt::ItemFlags TnmqGridSortProxy::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return source_->flags(source_->index(SourceRow(index.row()), index.column()));
}

bool TnmqGridSortProxy::setData(const QModelIndex &index, const QVariant &value, int role) {
  return index.isValid() && source_->setData(source_->index(SourceRow(index.row()), index.column()), value, role);
}

// ---- Summaries ------------------------------------------------------------------------

double gridSummaryValue(const TnmqGridSortProxy &rows, int from, int to, int column, TnmqSummaryKind kind) {
  // Rows are sort-proxy rows in [from, to); empty or null values are skipped, so a count counts
  // filled cells: each adds 1.0.
  TnmqGridSummaryPass pass(kind);
  for (int r = from; r < to; ++r) {
    const Variant v = rows.Source()->Value(rows.SourceRow(r), column);
    if (!v.IsNull() && !v.IsEmpty()) pass.Add(kind == skCount ? 1.0 : v.ToDouble());
  }
  return pass.Value();
}

// The text is formatted first, then a trailing plural unit after exactly one becomes singular.
QString formatGridSummary(double value, const QString &format) {
  const QString text = FormatFloat(format, value);
  // A count of one names its unit in the singular.
  static const std::pair<QString, QString> kUnits[] = {
      {QStringLiteral("1 Einträge"), QStringLiteral("1 Eintrag")},
      {QStringLiteral("1 Datensätze"), QStringLiteral("1 Datensatz")},
      {QStringLiteral("1 Sätze"), QStringLiteral("1 Satz")}};
  for (const auto &[plural, singular] : kUnits) {
    if (!text.endsWith(plural)) continue;
    const QString head = text.left(text.size() - plural.size());
    // Only a lone 1 counts: "1 Einträge" becomes "1 Eintrag", but "11 Einträge" (head "1" ends in
    // a digit) and "2,1 Einträge" (head ends in ',') stay plural.
    const bool wholeOne = head.isEmpty() || !(head.back().isDigit() || head.back() == u',' || head.back() == u'.');
    if (wholeOne) return head + singular;
  }
  return text;
}

// ---- Group model ---------------------------------------------------------------------

struct TnmqGridGroupModel::Group {
  // Back-pointer to the owning group; the root's is nullptr. Children are owned through the
  // unique_ptrs below.
  Group *parent = nullptr;
  int row = 0;    // row under its parent
  int level = -1; // -1 for the root
  int start = 0, end = 0;  // sorted rows [start, end)
  QString value;           // the group's value as its first row showed it
  std::vector<std::unique_ptr<Group>> children;
};

// Starts with an empty root (end 0) until the first Rebuild.
TnmqGridGroupModel::TnmqGridGroupModel(TnmqGridSortProxy *source, QObject *parent)
    : QAbstractItemModel(parent), source_(source), root_(std::make_unique<Group>()) {
  connect(source, &QAbstractItemModel::modelReset, this, &TnmqGridGroupModel::Rebuild);
  // Data changes arrive as sort-proxy rows; each is mapped to its data row in whatever group holds
  // it, and rows with no data row are skipped.
  connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
    for (int r = from.row(); r <= to.row(); ++r) {
      const QModelIndex a = IndexOfSortedRow(r, from.column()), b = IndexOfSortedRow(r, to.column());
      if (a.isValid()) emit dataChanged(a, b);
    }
  });
  FollowSourceRows();
}

void TnmqGridGroupModel::FollowSourceRows() {
  // Without grouping the root is the only leaf and its rows are the sorted rows one to one, so row
  // signals pass through with the same numbers.
  const auto flat = [this] { return GroupLevels() == 0; };
  connect(source_, &QAbstractItemModel::rowsAboutToBeMoved, this,
          [this, flat](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
            if (flat()) beginMoveRows({}, first, last, {}, to);
          });
  // A grouped model ignores the about-to signals and resets once the change is done, since groups
  // and their ranges may shift.
  connect(source_, &QAbstractItemModel::rowsMoved, this, [this, flat] { flat() ? endMoveRows() : Rebuild(); });
  connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this, flat](const QModelIndex &, int first, int last) {
            if (flat()) beginInsertRows({}, first, last);
          });
  connect(source_, &QAbstractItemModel::rowsInserted, this, [this, flat] {
    if (!flat()) return Rebuild();
    // root_->end is updated before endInsertRows so that rowCount agrees when views ask; the same
    // holds after removal.
    root_->end = source_->rowCount();
    endInsertRows();
  });
  connect(source_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this, flat](const QModelIndex &, int first, int last) {
            if (flat()) beginRemoveRows({}, first, last);
          });
  connect(source_, &QAbstractItemModel::rowsRemoved, this, [this, flat] {
    if (!flat()) return Rebuild();
    root_->end = source_->rowCount();
    endRemoveRows();
  });
}

TnmqGridGroupModel::~TnmqGridGroupModel() = default;

void TnmqGridGroupModel::SetGrouping(std::vector<int> columns, std::vector<TnmqGridSummarySpec> rowSummaries) {
  groupColumns_ = std::move(columns);
  rowSummaries_ = std::move(rowSummaries);
}

void TnmqGridGroupModel::SetFooters(std::vector<TnmqGridSummarySpec> summaries, bool visible) {
  footerSummaries_ = std::move(summaries);
  footersVisible_ = visible;
}

// Runs of consecutive sorted rows with equal text (case ignored) in the next grouped column form
// one child. Example: A, a, B, A gives [0,2) "A", [2,3) "B", [3,4) "A"; equal values that are not
// adjacent give separate groups.
void TnmqGridGroupModel::BuildChildren(Group *group) {
  // Leaves (including the root of an ungrouped model) get no children; their rows are data rows.
  if (group->level + 1 >= GroupLevels()) return;
  const int column = groupColumns_[size_t(group->level + 1)];
  const TnmqGridDataModel *data = source_->Source();
  QString current;
  for (int r = group->start; r < group->end; ++r) {
    const QString text = data->Text(source_->SourceRow(r), column);
    if (group->children.empty() || text.compare(current, Qt::CaseInsensitive) != 0) {
      if (!group->children.empty()) group->children.back()->end = r;
      auto child = std::make_unique<Group>();
      child->parent = group;
      child->row = int(group->children.size());
      child->level = group->level + 1;
      child->start = r;
      child->value = text;
      group->children.push_back(std::move(child));
      current = text;
    }
  }
  // Each child ends where the next starts; the last ends with its parent, so the children cover
  // the parent's range without gaps.
  if (!group->children.empty()) group->children.back()->end = group->end;
  for (auto &child : group->children) BuildChildren(child.get());
}

void TnmqGridGroupModel::Rebuild() {
  beginResetModel();
  // The old tree is freed inside the reset; group pointers held in old indexes no longer point
  // anywhere, so a group is found again through GroupPath and GroupOfPath.
  root_ = std::make_unique<Group>();
  root_->end = source_->rowCount();
  BuildChildren(root_.get());
  endResetModel();
}

int TnmqGridGroupModel::GroupCount() const {
  // Counts group nodes at every level, root excluded. Example: 2 outer groups of 3 inner groups
  // each give 8.
  std::function<int(const Group *)> count = [&](const Group *g) {
    int n = int(g->children.size());
    for (const auto &c : g->children) n += count(c.get());
    return n;
  };
  return count(root_.get());
}

bool TnmqGridGroupModel::IsLeaf(const Group *group) const { return group->level + 1 >= GroupLevels(); }

bool TnmqGridGroupModel::HasFooter(const Group *group) const {
  return group->level >= 0 && footersVisible_ && !footerSummaries_.empty();
}

TnmqGridGroupModel::Group *TnmqGridGroupModel::NodeOf(const QModelIndex &parent) const {
  // For a data or footer row as parent GroupAt gives nullptr, which callers read as no rows.
  if (!parent.isValid()) return root_.get();
  return GroupAt(parent);
}

TnmqGridGroupModel::Group *TnmqGridGroupModel::GroupAt(const QModelIndex &index) const {
  // An index's internal pointer is the group that owns the row, not the row's own group; the row
  // number picks the child. Leaf owners and the footer row (row == children.size()) have none.
  auto *owner = static_cast<Group *>(index.internalPointer());
  if (!owner || IsLeaf(owner) || index.row() >= int(owner->children.size())) return nullptr;
  return owner->children[size_t(index.row())].get();
}

TnmqGridGroupModel::RowKind TnmqGridGroupModel::KindOf(const QModelIndex &index) const {
  if (!index.isValid() || index.model() != this) return NoRow;
  const auto *owner = static_cast<const Group *>(index.internalPointer());
  // Rows before the owner's count are data rows in a leaf or group rows otherwise; the row after
  // them is the footer. Example: leaf [10, 14) gives data rows 0–3 and footer row 4.
  const int rows = IsLeaf(owner) ? owner->end - owner->start : int(owner->children.size());
  if (index.row() < rows) return IsLeaf(owner) ? DataRow : GroupRow;
  return FooterRow;
}

int TnmqGridGroupModel::SortedRow(const QModelIndex &index) const {
  if (KindOf(index) != DataRow) return -1;
  // Example: owner starting at 10, row 2 gives sorted row 12.
  return static_cast<const Group *>(index.internalPointer())->start + index.row();
}

QModelIndex TnmqGridGroupModel::IndexOfSortedRow(int row, int column) const {
  // root_->end is the number of sorted rows at the last rebuild or flat insert or remove.
  if (row < 0 || row >= root_->end || column < 0 || column >= columnCount()) return {};
  const Group *g = root_.get();
  while (!IsLeaf(g)) {
    // Child starts ascend, so upper_bound finds the first child starting after row and the one
    // before it holds the row. Example: starts 0, 4, 9 and row 6 lead to the child at 4, local row
    // 2.
    const auto it = std::upper_bound(g->children.begin(), g->children.end(), row,
                                     [](int r, const std::unique_ptr<Group> &c) { return r < c->start; });
    if (it == g->children.begin()) return {};
    g = std::prev(it)->get();
  }
  return createIndex(row - g->start, column, const_cast<Group *>(g));
}

QModelIndex TnmqGridGroupModel::index(int row, int column, const QModelIndex &parent) const {
  // Rejecting rows beyond rowCount first keeps a null NodeOf from reaching createIndex.
  if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent)) return {};
  return createIndex(row, column, NodeOf(parent));
}

QModelIndex TnmqGridGroupModel::parent(const QModelIndex &child) const {
  if (!child.isValid()) return {};
  const auto *owner = static_cast<const Group *>(child.internalPointer());
  // Rows owned by the root are top-level.
  if (!owner || owner->level < 0) return {};
  // The parent row is the owner itself: its place under its own parent, with that parent as the
  // owner.
  return createIndex(owner->row, 0, owner->parent);
}

int TnmqGridGroupModel::rowCount(const QModelIndex &parent) const {
  // Only column 0 of a group row has children.
  if (parent.isValid() && parent.column() != 0) return 0;
  const Group *g = NodeOf(parent);
  if (!g) return 0;
  const int rows = IsLeaf(g) ? g->end - g->start : int(g->children.size());
  // The footer adds one row after the data or group rows.
  return rows + (HasFooter(g) ? 1 : 0);
}

// Every row has the source's columns; group and footer rows use them for their text.
int TnmqGridGroupModel::columnCount(const QModelIndex &) const { return source_->columnCount(); }

bool TnmqGridGroupModel::hasChildren(const QModelIndex &parent) const {
  // HasFooter is never true for the root, so the top level has children only when there are sorted
  // rows.
  if (!parent.isValid()) return root_->end > 0 || HasFooter(root_.get());
  return KindOf(parent) == GroupRow && parent.column() == 0;
}

// Kept from the build: the rows may have changed before a reset that
// wants to find the group again.
QString TnmqGridGroupModel::GroupValueText(const Group *group) const { return group->value; }

QStringList TnmqGridGroupModel::GroupPath(const QModelIndex &index) const {
  if (KindOf(index) != GroupRow) return {};
  QStringList path;
  // Climbs from the group to the root and prepends, so the path reads outermost first, e.g.
  // ["Berlin", "Meier"].
  for (const Group *g = GroupAt(index); g && g->level >= 0; g = g->parent) path.prepend(GroupValueText(g));
  return path;
}

QModelIndex TnmqGridGroupModel::GroupOfPath(const QStringList &path) const {
  const Group *g = root_.get();
  // Each level matches case-insensitively and takes the first match, so of two non-adjacent groups
  // with one value the first is found. A path longer than the levels, or an unknown value, gives
  // an invalid index, as does an empty path.
  for (const QString &value : path) {
    if (IsLeaf(g)) return {};
    const auto it = std::find_if(g->children.begin(), g->children.end(), [&](const std::unique_ptr<Group> &c) {
      return GroupValueText(c.get()).compare(value, Qt::CaseInsensitive) == 0;
    });
    if (it == g->children.end()) return {};
    g = it->get();
  }
  return g == root_.get() ? QModelIndex() : createIndex(g->row, 0, g->parent);
}

QString TnmqGridGroupModel::GroupText(const Group *group) const {
  const int column = groupColumns_[size_t(group->level)];
  const TnmqGridDataModel *data = source_->Source();
  // Example: "Ort : Berlin (12 Einträge)" for a caption "Ort" and a count summary on that column.
  QString text = data->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() + QStringLiteral(" : ") +
                 GroupValueText(group);
  // Only summaries of the group's own column with a kind other than skNone show; they are
  // recomputed over the group's rows each time the text is asked for.
  for (const TnmqGridSummarySpec &s : rowSummaries_)
    if (s.column == column && s.kind != skNone)
      text += QStringLiteral(" (") +
              formatGridSummary(gridSummaryValue(*source_, group->start, group->end, s.column, s.kind), s.format) +
              QLatin1Char(')');
  return text;
}

QString TnmqGridGroupModel::FooterText(const Group *group, int column) const {
  QStringList parts;
  // Summaries of one column are joined by spaces; columns without a summary get empty text.
  // Recomputed on each call.
  for (const TnmqGridSummarySpec &s : footerSummaries_)
    if (s.column == column)
      parts << formatGridSummary(gridSummaryValue(*source_, group->start, group->end, s.column, s.kind), s.format);
  return parts.join(QLatin1Char(' '));
}

QVariant TnmqGridGroupModel::data(const QModelIndex &index, int role) const {
  const RowKind kind = KindOf(index);
  // Answered for every index, NoRow included, before any other role.
  if (role == RowKindRole) return int(kind);
  switch (kind) {
    case DataRow:
      return source_->data(source_->index(SortedRow(index), index.column()), role);
    case GroupRow:
      if (role == Qt::DisplayRole && index.column() == 0) return GroupText(GroupAt(index));
      if (role == Qt::FontRole) {
        // Bold for group rows in all columns; only column 0 has text.
        QFont font;
        font.setBold(true);
        return font;
      }
      return {};
    case FooterRow:
      if (role == Qt::DisplayRole) return FooterText(static_cast<const Group *>(index.internalPointer()), index.column());
      if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant TnmqGridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return source_->headerData(section, orientation, role);
}

Qt::ItemFlags TnmqGridGroupModel::flags(const QModelIndex &index) const {
  switch (KindOf(index)) {
    case DataRow: return source_->flags(source_->index(SortedRow(index), index.column()));
    case GroupRow:
    // Group and footer rows are enabled but neither selectable nor editable.
    case FooterRow: return Qt::ItemIsEnabled;
    default: return Qt::NoItemFlags;
  }
}

bool TnmqGridGroupModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  // Group and footer rows reject writes; a data row writes through the proxy to the table model
  // and its cursor.
  return KindOf(index) == DataRow && source_->setData(source_->index(SortedRow(index), index.column()), value, role);
}
