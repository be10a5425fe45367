// TMatchControl: settings, stored definitions, the pick list and the values
// derived from a run's result.
#include "data/match_control.h"

#include <QRegularExpression>
#include <map>

#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/table_cache.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/sql_search.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/dataset/field.h"
#include "platform/exceptions.h"

namespace {

// Every stored definition is read, and CheckMatchDef then locates the one row by CODE. This lets
// one cached dataset serve every control.
const QString kDefinitionSql =
    QStringLiteral("select ID, SID, CODE, mc_params, mc_filter, mc_refsql, mc_pickitems, CACHE_MODUS \r\n"
                   "from kvd_s0104 \r\n");

// Empty text gives an empty list rather than one empty token. Otherwise items are trimmed, so "a;
// b;" gives "a", "b" and an empty last item.
QStringList tokens(const QString &text) {
  if (text.isEmpty()) return {};
  QStringList list = text.split(QLatin1Char(';'));
  for (QString &item : list) item = item.trimmed();
  return list;
}

// The name=value lines of mc_params, keys without blanks in lower case.
class MatchParams {
 public:
  explicit MatchParams(const QString &text) {
    // Any line break style is accepted, and lines without "=" are ignored.
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
      const int eq = int(line.indexOf(QLatin1Char('=')));
      if (eq < 0) continue;
      QString key = line.left(eq);
      // Only blanks are removed from the key, so "Ref Table Name" and "reftablename" reach the
      // same entry. A later duplicate key overwrites an earlier one.
      key.remove(QLatin1Char(' '));
      values_[key.toLower()] = line.mid(eq + 1).trimmed();
    }
  }
  // A missing key or a blank value keeps the present value.
  void text(const char *key, QString &value) const {
    const QString v = raw(key);
    if (!v.isEmpty()) value = v;
  }
  void boolean(const char *key, bool &value) const {
    const QString v = raw(key);
    // Any value starting with "1" is true and every other non-blank value is false; for example,
    // "10" is true and "true" is false.
    if (!v.isEmpty()) value = v.startsWith(QLatin1Char('1'));
  }
  void integer(const char *key, int &value) const {
    const QString v = raw(key);
    // Non-numeric text becomes 0 through toInt, unlike a missing key, which keeps the present
    // value.
    if (!v.isEmpty()) value = v.toInt();
  }
  QString raw(const char *key) const {
    // The requested key is lower-cased the same way as the stored keys, so lookups ignore case.
    const auto it = values_.find(QString::fromLatin1(key).toLower());
    return it == values_.end() ? QString() : it->second;
  }

 private:
  std::map<QString, QString> values_;
};

}  // namespace

TMatchControl::TMatchControl()
    : standardFieldParams_(std::make_unique<TnmqStandardFieldParams>()),
      definitionDataSource_(std::make_unique<TnmqDatasource>()) {
  standardFieldParams_->Enabled = true;
  standardFieldParams_->HasFieldDeleted = true;
}

TMatchControl::~TMatchControl() {
  // The dialog's forget hook is told about this control only when such a hook is installed.
  if (matchDialogProcs().forget) matchDialogProcs().forget(this);
  // The data sources are detached from their datasets before the members go away.
  if (pickDataSource_) pickDataSource_->SetDataSet(nullptr);
  if (ownResultDataSource_) ownResultDataSource_->SetDataSet(nullptr);
}

void TMatchControl::SetConnection(TnmqCustomConnection *connection) {
  // Only a different connection invalidates the loaded definition; setting the same pointer again
  // keeps it.
  if (connection != connection_) InvalidateMatchDef();
  connection_ = connection;
}

void TMatchControl::SetMultiSelable(bool on) {
  multiSelable_ = on;
  // Switching multi-select off also deactivates it, so MultiSelActive is never left on while
  // multiSelable_ is off.
  if (!on) MultiSelActive = false;
}

void TMatchControl::SetAAMatchDefDDCode(const QString &code) {
  aaMatchDefDDCode_ = code;
  // Every assignment invalidates the definition, even one of the same code.
  InvalidateMatchDef();
}

void TMatchControl::Assign(const TMatchControl *source) {
  // A null source or self-assignment changes nothing.
  if (!source || source == this) return;
  connection_ = source->connection_;
  // The reference data source is shared as a pointer, not duplicated.
  refDataSource_ = source->refDataSource_;
  RefTableName = source->RefTableName;
  RefKeyField = source->RefKeyField;
  RefSKZ = source->RefSKZ;
  RefSQL.SetText(source->RefSQL.Text());
  FieldList = source->FieldList;
  DisplayFields = source->DisplayFields;
  SearchField = source->SearchField;
  ResultFields = source->ResultFields;
  PickFields = source->PickFields;
  PickItems.SetText(source->PickItems.Text());
  // The pick datasets themselves are not copied; marking the list stale makes this control build
  // its own from the copied items.
  pickStale_ = true;
  AcceptNoMatch = source->AcceptNoMatch;
  TreeListable = source->TreeListable;
  TreeListActive = source->TreeListActive;
  ParentField = source->ParentField;
  Filter = source->Filter;
  FilterDialog = source->FilterDialog;
  multiSelable_ = source->multiSelable_;
  MultiSelActive = source->MultiSelActive;
  MultiSelFieldName = source->MultiSelFieldName;
  NumSearchable = source->NumSearchable;
  NumSearchFieldName = source->NumSearchFieldName;
  ResultHandledByCaller = source->ResultHandledByCaller;
  MultiSelResultSeparator = source->MultiSelResultSeparator;
  MultiDisplaySeparator = source->MultiDisplaySeparator;
  ColumnWidthList = source->ColumnWidthList;
  ColumnWidthStyle = source->ColumnWidthStyle;
  ColumnLabelList = source->ColumnLabelList;
  Title = source->Title;
  SortModus = source->SortModus;
  SortFieldName = source->SortFieldName;
  SortDesc = source->SortDesc;
  AllSelectable = source->AllSelectable;
  VIPSearch = source->VIPSearch;
  aaMatchDefDDCode_ = source->aaMatchDefDDCode_;
  SetFilterFB = source->SetFilterFB;
  SetFilterZB = source->SetFilterZB;
  SetFilterMD = source->SetFilterMD;
  OnBeforeMatch = source->OnBeforeMatch;
  OnAfterMatch = source->OnAfterMatch;
  // ForceDialog, CurrentValue, DefinitionMatchStyle and the marks are not part of the copy.
  ResultValue = source->ResultValue;
  // A guarded reference: it clears itself when the dialog that owns the
  // data source is freed.
  resultDataSource_ = source->resultDataSource_;
  RefTableAlias = source->RefTableAlias;
  DefinitionFilter = source->DefinitionFilter;
  NoRecordMessage = source->NoRecordMessage;
  ShowDescription = source->ShowDescription;
  CacheMode = source->CacheMode;
  VIPFilterOn = source->VIPFilterOn;
  DisplayLookupOn = source->DisplayLookupOn;
  DialogFilter = source->DialogFilter;
  // Copying defLoaded_ means that a copy of an already loaded control does not read its definition
  // again.
  defLoaded_ = source->defLoaded_;
  standardFieldParams_->Enabled = source->standardFieldParams_->Enabled;
  standardFieldParams_->HasFieldDeleted = source->standardFieldParams_->HasFieldDeleted;
}

// Sort settings, separators, RefTableAlias, NoRecordMessage and the VIP and filter flags keep
// their values. The events are cleared only on request.
void TMatchControl::ClearDefinition(bool clearEvents) {
  RefTableName.clear();
  RefKeyField.clear();
  RefSQL.Clear();
  FieldList.clear();
  DisplayFields.clear();
  ResultFields.clear();
  SearchField.clear();
  ResultValue.clear();
  CurrentValue.clear();
  ParentField.clear();
  Filter.clear();
  FilterDialog.clear();
  MultiSelFieldName.clear();
  NumSearchFieldName.clear();
  PickFields.clear();
  PickItems.Clear();
  ColumnWidthList.clear();
  ColumnLabelList.clear();
  Title.clear();
  aaMatchDefDDCode_.clear();
  DefinitionFilter.clear();
  RefSKZ = -1;
  AcceptNoMatch = TreeListable = TreeListActive = false;
  multiSelable_ = MultiSelActive = false;
  NumSearchable = ResultHandledByCaller = ForceDialog = false;
  ColumnWidthStyle = cws_Automatic;
  CacheMode = 0;
  refDataSource_ = nullptr;
  resultDataSource_ = nullptr;
  pickStale_ = true;
  // With the code cleared as well, the next CheckMatchDef only marks the definition as loaded.
  defLoaded_ = false;
  if (clearEvents) {
    OnBeforeMatch = nullptr;
    OnAfterMatch = nullptr;
  }
}

void TMatchControl::CheckMatchDef() {
  if (defLoaded_) return;
  // The flag is set before any work, so a failed or unmatched load is not retried until the
  // definition is invalidated.
  defLoaded_ = true;
  if (aaMatchDefDDCode_.trimmed().isEmpty()) return;
  TnmqDatasource *ds = definitionDataSource_.get();
  TnmqCacheControl *cache = CacheMan();
  bool attached = false;
  if (cache) {
    // A result of 0 means the shared cached dataset is attached to the data source.
    attached = cache->AttachCachedDataSet(ds, kDefinitionSql, QString()) == 0;
  } else if (connection_) {
    // Without the table cache the definitions are read directly.
    if (!ds->DataSet()) {
      // The client dataset is created once, owned by the data source, and reused on later loads.
      auto *cds = new TnmqClientDataSet(ds);
      ds->SetDataSet(cds);
      ds->nmqStandardFieldParams()->Enabled = false;
    }
    attached = data_request_noparams(connection_, ds, kDefinitionSql, QString(), true) == 0;
  }
  // With neither a cache nor a connection, attached stays false and only the warning is given.
  if (!attached) {
    LogInternalWarning(QStringLiteral("CheckMatchDef : AttachCachedDataSet failed"), SenderEdit);
    return;
  }
  try {
    // When no row has the code, an error is shown and the present settings stay as they are.
    if (ds->locate(QStringLiteral("CODE"), Variant(aaMatchDefDDCode_))) {
      LoadMatchParams(ds->asString(QStringLiteral("mc_params")), ds->asString(QStringLiteral("mc_refsql")),
                      ds->asString(QStringLiteral("mc_filter")), ds->asString(QStringLiteral("mc_pickitems")));
      CacheMode = ds->AsInteger(QStringLiteral("CACHE_MODUS"));
    } else {
      showError(QStringLiteral("TMatchControl.CheckMatchDef : MatchDefinition nicht gefunden: ") + aaMatchDefDDCode_);
    }
  } catch (...) {
    // The cached dataset is released on failure before rethrowing, and on the normal path below; a
    // directly read dataset stays attached.
    if (cache) cache->ReleaseCachedDataSet(ds);
    throw;
  }
  if (cache) cache->ReleaseCachedDataSet(ds);
}

void TMatchControl::LoadMatchParams(const QString &params, const QString &refSql, const QString &,
                                    const QString &pickItems) {
  // RefSQL and PickItems are always replaced. The keyed settings below change only when params
  // names them with a non-blank value.
  RefSQL.SetText(refSql);
  PickItems.SetText(pickItems);
  const MatchParams p(params);
  p.text("RefTableName", RefTableName);
  p.text("RefTableAlias", RefTableAlias);
  p.text("RefKeyField", RefKeyField);
  p.integer("RefSKZ", RefSKZ);
  p.text("FieldList", FieldList);
  p.text("DisplayFields", DisplayFields);
  p.text("SearchField", SearchField);
  p.text("ResultFields", ResultFields);
  p.text("PickFields", PickFields);
  p.boolean("AcceptNoMatch", AcceptNoMatch);
  p.boolean("TreeListable", TreeListable);
  p.boolean("TreeListActive", TreeListActive);
  p.text("ParentField", ParentField);
  // The key "Filter" fills DefinitionFilter, not Filter.
  p.text("Filter", DefinitionFilter);
  p.text("FilterDialog", FilterDialog);
  // The value goes through SetMultiSelable, so a false value also clears MultiSelActive, which the
  // next line may set again.
  bool multi = multiSelable_;
  p.boolean("MultiSelable", multi);
  SetMultiSelable(multi);
  p.boolean("MultiSelActive", MultiSelActive);
  p.text("MultiSelFieldName", MultiSelFieldName);
  p.boolean("NumSearchable", NumSearchable);
  p.text("NumSearchFieldName", NumSearchFieldName);
  p.boolean("ResultHandledByCaller", ResultHandledByCaller);
  p.boolean("ForceDialog", ForceDialog);
  p.text("MultiSelResultSeparator", MultiSelResultSeparator);
  // Because values are trimmed, a blank separator is written as "<space>" in any letter case, with
  // or without inner blanks.
  const QString separator = p.raw("MultiDisplaySeparator");
  if (!separator.isEmpty())
    MultiDisplaySeparator =
        QString(separator).remove(QLatin1Char(' ')).compare(QLatin1String("<space>"), Qt::CaseInsensitive) == 0
            ? QStringLiteral(" ")
            : separator;
  const QString sort = p.raw("SortModus");
  // Unknown text falls to sorting by the search field, as in SortModusFromText.
  if (!sort.isEmpty()) SortModus = SortModusFromText(sort);
  p.text("SortFieldName", SortFieldName);
  p.boolean("SortDesc", SortDesc);
  p.boolean("FB_Filter", SetFilterFB);
  p.boolean("ZB_Filter", SetFilterZB);
  p.boolean("MD_Filter", SetFilterMD);
  p.text("ColumnWidthList", ColumnWidthList);
  p.text("ColumnLabelList", ColumnLabelList);
  p.text("Title", Title);
  // This is assigned directly, so a missing key empties it.
  DefinitionMatchStyle = p.raw("MatchStyle");
  p.text("NoRecordMessage", NoRecordMessage);
  p.boolean("ShowDescription", ShowDescription);
}

bool TMatchControl::InitPickList(const QString &itemLines, const QString &title,
                                 const QString &keyFields, const QString &displayField,
                                 bool acceptNoMatch, bool showKeyColumn) {
  // A blank display field means the key fields are also shown.
  const QString display = displayField.trimmed().isEmpty() ? keyFields : displayField;
  const QString semi = QStringLiteral(";");
  ResultFields = keyFields;
  RefKeyField = getToken(keyFields, semi, 1);
  SearchField = getToken(display, semi, 1);
  // Key and display columns are both held when they differ, ignoring case. For example, keys "ID"
  // and display "NAME" give PickFields "ID;NAME", and FieldList "NAME;ID" with the key column
  // shown, or "NAME" without it.
  if (keyFields.compare(display, Qt::CaseInsensitive) != 0) {
    PickFields = keyFields + semi + display;
    if (showKeyColumn) {
      FieldList = display + semi + keyFields;
      ColumnLabelList = capitalizeWords(display) + semi + capitalizeWords(keyFields);
    } else {
      FieldList = display;
      ColumnLabelList = capitalizeWords(display);
    }
  } else {
    PickFields = keyFields;
    FieldList = keyFields;
    ColumnLabelList = capitalizeWords(keyFields);
  }
  DisplayFields = display;
  PickItems.SetText(itemLines);
  pickStale_ = true;
  Title = title;
  AcceptNoMatch = acceptNoMatch;
  return true;
}

bool TMatchControl::PickListStale() const {
  // The list is stale when flagged, never built, or when the PickItems text differs from the last
  // build, so direct edits to PickItems are noticed too.
  return pickStale_ || !pickDataSet_ || PickItems.Text() != pickBuiltText_;
}

void TMatchControl::CheckMatchDataSet() {
  if (!PickListStale()) return;
  // Pick lists always keep their item order.
  SortModus = mtSort_None;
  if (PickFields.trimmed().isEmpty())
    LogInternalError(QStringLiteral("TMatchControl.CheckMatchDataSet : PickFields darf nicht leer sein"), true);
  if (!pickDataSource_) {
    pickDataSource_ = std::make_unique<TnmqDatasource>();
    pickDataSource_->nmqStandardFieldParams()->Enabled = false;
  }
  // The source is detached before the old dataset is closed and replaced, so it never points to a
  // freed dataset.
  pickDataSource_->SetDataSet(nullptr);
  if (pickDataSet_) pickDataSet_->Close();
  // Each rebuild makes a fresh dataset; the unique_ptr destroys the previous one.
  pickDataSet_ = std::make_unique<TnmqClientDataSet>();
  pickDataSource_->SetDataSet(pickDataSet_.get());
  pickDataSet_->FieldDefs().Clear();
  if (pickDataSet_->Active())
    LogInternalError(QStringLiteral("CheckMatchDataSet : DataSet still active"), true);
  const QStringList fields = tokens(PickFields);
  if (multiSelable_) {
    if (MultiSelFieldName.trimmed().isEmpty()) MultiSelFieldName = QStringLiteral("Multi_Sel_KZ");
    // The integer marker column is added only when posWord reports it missing from PickFields.
    if (posWord(MultiSelFieldName, PickFields) == 0) pickDataSet_->FieldDefs().Add(MultiSelFieldName, ftInteger, 0);
  }
  // Every pick field is a string column of size 200.
  for (const QString &field : fields) pickDataSet_->FieldDefs().Add(field, ftString, 200);
  pickDataSet_->CreateDataSet();
  if (!pickDataSet_->Active()) pickDataSet_->Open();
  TreeListable = false;
  TreeListActive = false;
  for (int i = 0; i < PickItems.Count(); ++i) {
    // Take fields "ID;TEXT" as an example: the line "1;a;b" gives ID "1" and TEXT "a;b", and a
    // short line leaves the missing columns empty through value(j).
    QStringList values = PickItems[i].split(QLatin1Char(';'));
    // A text may hold ";" itself: the last column takes the rest of the line.
    if (!fields.isEmpty() && values.size() > fields.size())
      values = values.mid(0, fields.size() - 1) << values.mid(fields.size() - 1).join(QLatin1Char(';'));
    pickDataSet_->Append();
    for (int j = 0; j < fields.size(); ++j)
      pickDataSet_->FieldByName(fields[j])->SetAsString(values.value(j));
    pickDataSet_->Post();
  }
  pickDataSet_->First();
  // The built list becomes the reference source, so UsesRefTable is false from here on.
  refDataSource_ = pickDataSource_.get();
  // The text is remembered for PickListStale's comparison.
  pickBuiltText_ = PickItems.Text();
  pickStale_ = false;
}

bool TMatchControl::IsNumSearch() const {
  // A search is numeric only when it is enabled, a field is named, and the search text starts with
  // an ASCII digit.
  return NumSearchable && !NumSearchFieldName.trimmed().isEmpty() && !SearchText.isEmpty() &&
         SearchText[0] >= QLatin1Char('0') && SearchText[0] <= QLatin1Char('9');
}

// This is the trimmed first result field, or empty when there is none.
QString TMatchControl::FirstResultField() const { return tokens(ResultFields).value(0); }

QString TMatchControl::GetResultValue(const QString &resultField) const {
  // Positions correspond: the i-th result field's value is the i-th ";" item of ResultValue. For
  // example, ResultFields "ID; NAME" and ResultValue "7;Smith" give "Smith" for "name".
  const QStringList fields = tokens(ResultFields);
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].compare(resultField.trimmed(), Qt::CaseInsensitive) == 0)
      return ResultValue.split(QLatin1Char(';')).value(i);
  // An unknown field gives a warning and an empty value.
  LogInternalWarning(QStringLiteral("TMatchControl.GetResultValue : _ResultField nicht gefunden: ") + resultField,
                     SenderEdit);
  return QString();
}

TnmqDatasource *TMatchControl::RefDataSource() const {
  return static_cast<TnmqDatasource *>(refDataSource_.data());
}

void TMatchControl::SetRefDataSource(TnmqDatasource *datasource) { refDataSource_ = datasource; }

TnmqDatasource *TMatchControl::ResultDataSource() const {
  return static_cast<TnmqDatasource *>(resultDataSource_.data());
}

void TMatchControl::SetResultDataSource(TnmqDatasource *datasource) { resultDataSource_ = datasource; }

TnmqDatasource *TMatchControl::GetResultDataSource() {
  // A data source set from outside takes precedence over the control's own.
  if (resultDataSource_) return ResultDataSource();
  try {
    // The own source and dataset are created on first need and kept until the control is
    // destroyed.
    if (!ownResultDataSource_) {
      ownResultDataSource_ = std::make_unique<TnmqDatasource>();
      ownResultDataSet_ = std::make_unique<TnmqClientDataSet>();
      ownResultDataSource_->nmqStandardFieldParams()->Enabled = false;
      ownResultDataSource_->SetDataSet(ownResultDataSet_.get());
    }
    return ownResultDataSource_.get();
  } catch (const Exception &e) {
    // A failure is reported and answered with nullptr, so callers must check.
    ReportException(e, SenderEdit, QStringLiteral("TMatchControl.GetResultDataSource"));
    return nullptr;
  }
}

QString TMatchControl::DisplayTextOf(TDataSet *dataSet) const {
  if (!dataSet) return QString();
  QStringList parts;
  for (const QString &field : tokens(DisplayFields))
    if (TField *f = dataSet->FindField(field)) parts << f->AsString();
  return parts.join(MultiDisplaySeparator);
}

void TMatchControl::SetMarked(const QString &key, bool marked) {
  // marks_ is a set, so marking a key twice keeps one entry.
  if (marked)
    marks_.insert(key);
  else
    marks_.remove(key);
}

QString TMatchControl::MarkKeyOf(const TDataSet *dataSet) const {
  const TField *key = dataSet ? dataSet->FindField(RefKeyField.trimmed()) : nullptr;
  // Rows are keyed by the display text of RefKeyField; with no dataset or no such field, the key
  // is empty.
  return key ? key->DisplayText() : QString();
}

bool TMatchControl::CurrentRowMarked(const TDataSet *dataSet) const { return IsMarked(MarkKeyOf(dataSet)); }

QString TMatchControl::MarkedRowsFilter() const {
  // With no marks, the filter matches no row.
  if (marks_.isEmpty()) return QStringLiteral("1 = 0");
  QStringList keys;
  for (const QString &key : marks_) keys << QLatin1Char('\'') + doubleQuotes(key) + QLatin1Char('\'');
  // Sorting makes the text independent of set order. For example, marks "B" and "A" on key "ID"
  // give "ID IN ('A','B')".
  keys.sort();
  return RefKeyField.trimmed() + QStringLiteral(" IN (") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
}

int TMatchControl::GetSummeColWidth() const {
  int sum = 0;
  for (const QString &entry : tokens(ColumnWidthList)) {
    bool ok = false;
    const int width = entry.toInt(&ok);
    // Non-numeric entries are warned about and left out; for example, "10;x;20" sums to 30.
    if (ok)
      sum += width;
    else
      LogInternalWarning(QStringLiteral("GetSummeColWidth : numerischen Werte erwartet: ") + entry, SenderEdit);
  }
  return sum;
}

bool TMatchControl::HasActiveInactiveColumn() const {
  TnmqDatasource *ds = ResultDataSource();
  // This is true only when inactive rows are included and the result dataset is open and has that
  // column.
  return IncludeInactive && ds && ds->DataSet() && ds->DataSet()->Active() &&
         ds->DataSet()->FindField(QStringLiteral("Match_Aktiv_Inaktiv"));
}

bool TMatchControl::UsesRefTable() const {
  // The reference table is used only when it is named and neither a reference data source nor SQL
  // is present.
  return !RefTableName.trimmed().isEmpty() && !refDataSource_ && RefSQL.Count() == 0;
}

void TMatchControl::ConnectionFromField(TField *field) {
  // An existing connection is kept; one is taken from the field only when none is set.
  if (connection_ || !field) return;
  if (auto *cds = qobject_cast<TnmqClientDataSet *>(field->DataSet()))
    if (auto *server = qobject_cast<TnmqCustomConnection *>(cds->RemoteServer())) connection_ = server;
}

TMatchSortModus TMatchControl::SortModusFromText(const QString &text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) return mtSort_None;
  if (t.compare(QLatin1String("SortField"), Qt::CaseInsensitive) == 0) return mtSort_SortField;
  // Every other text, blank included, means sorting by the search field.
  return mtSort_SearchField;
}

QString TMatchControl::SortModusToText(TMatchSortModus modus) {
  switch (modus) {
    case mtSort_None:
      return QStringLiteral("None");
    case mtSort_SearchField:
      return QStringLiteral("SearchField");
    case mtSort_SortField:
      return QStringLiteral("SortField");
  }
  // This is reached only for a value outside the enum's three cases.
  return QString();
}

bool TMatchControl::CallBeforeMatch(int code) {
  // go starts true, so without a handler the match proceeds; a handler may clear it.
  bool go = true;
  if (OnBeforeMatch) OnBeforeMatch(SenderEdit, SenderField, this, code, go);
  return go;
}

bool TMatchControl::CallAfterMatch(int code) {
  bool go = true;
  if (OnAfterMatch) OnAfterMatch(SenderEdit, SenderField, this, code, go);
  return go;
}

int TMatchControl::FailRun(int code, const QString &warning) {
  LogInternalWarning(warning, SenderEdit);
  // The before-match handler learns the failure code, but its answer is ignored; the code is
  // returned as given.
  CallBeforeMatch(code);
  return code;
}
