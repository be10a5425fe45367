// The lookup run of a TMatchControl: fetch and evaluate the candidates into
// a freshly created selection dialog, show it when needed, and collect the
// chosen value(s) into ResultValue. The dialog is reached through the
// procedures the forms install.
#include <QStringList>

#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/datasource.h"
#include "data/match_control.h"
#include "data/table_cache.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/sql_search.h"
#include "foundation/string_routines.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/scope_exit.h"

namespace {

// Splits a ";"-list into trimmed items and keeps blank ones in between, so positions stay aligned
// with the list; "SID; ;BEZ" gives SID, "", BEZ, and a blank text gives an empty list.
QStringList tokens(const QString &text) {
  QStringList list;
  for (const QString &item : text.split(QLatin1Char(';'))) list << item.trimmed();
  if (list.size() == 1 && list[0].isEmpty()) list.clear();
  return list;
}

// The local search on a data source: a LIKE on the first search field with
// the text as a quoted literal, "#" and "*" as "%", a prefix match; the
// data source's filter compares ignoring case.
QString localSearchFilter(const QString &searchField, const QString &text) {
  // Both wildcard characters become "%", and a trailing "%" is added unless one is there, so "ab*"
  // and "ab" both give "ab%"; only the first search field is searched.
  QString pattern = text;
  pattern.replace(QLatin1Char('#'), QLatin1Char('%')).replace(QLatin1Char('*'), QLatin1Char('%'));
  if (!pattern.endsWith(QLatin1Char('%'))) pattern += QLatin1Char('%');
  return tokens(searchField).value(0) + QStringLiteral(" LIKE '") + doubleQuotes(pattern) + QLatin1Char('\'');
}

bool blankOrWildcard(const QString &text) {
  const QString t = text.trimmed();
  return t.isEmpty() || (t.size() == 1 && isWildcard(t));
}

// One function-local instance holds the installed procedures, so every control and every run
// shares the same dialog.
TMatchDialogProcs &dialogProcs() {
  static TMatchDialogProcs procs;
  return procs;
}

void freeDialog() {
  if (dialogProcs().free) dialogProcs().free();
}

TnmqDatasource *dialogDataSource() {
  if (dialogProcs().dataSource) return dialogProcs().dataSource();
  LogInternalError(QStringLiteral("GetMatchDataSpource : MatchDialog not assigned"), true);
  return nullptr;
}

}  // namespace

void setMatchDialogProcs(TMatchDialogProcs procs) { dialogProcs() = std::move(procs); }

const TMatchDialogProcs &matchDialogProcs() { return dialogProcs(); }

// Match prepares and decides. A needed dialog that is cancelled, or that cannot be shown because
// show is not installed, ends with -1 after OnAfterMatch(-1). Code 1 (unmatched text accepted)
// still reaches TakeResult through TypedTextAccepted, and TakeResult's 0 or -3 replaces it.
int TMatchControl::Execute(QObject *edit, TField *field, bool force, const QString &searchText) {
  hourGlassOn();
  TMatchRunOutputs outputs;
  // The run's filter goes and the wait cursor is reset however the run ends.
  const TScopeExit release([this, &outputs] {
    ReleaseMatchFilters(outputs.FilterSet);
    hourGlassReset();
  });
  int code = Match(edit, field, false, force, searchText, outputs);
  if (code >= 0) {
    if (outputs.NeedDialog) {
      if (dialogProcs().show && dialogProcs().show(SearchText)) {
        outputs.TakeDirectly = true;
      } else {
        code = -1;
        CallAfterMatch(-1);
      }
    }
    if (code != -1 && (outputs.TakeDirectly || TypedTextAccepted)) code = TakeResult(edit, field, SearchText);
  }
  return code;
}

int TMatchControl::Match(QObject *edit, TField *field, bool noSearch, bool force, const QString &searchText,
                         TMatchRunOutputs &outputs) {
  // The previous dialog is freed both before and after OnBeforeMatch, so prepare finds none left
  // and creates a fresh one for this run.
  freeDialog();
  TypedTextAccepted = false;
  SearchText = searchText;
  NoSearch = noSearch;
  SenderEdit = edit;
  SenderField = field;
  cachedAttached_ = false;
  ClearMarks();
  outputs = TMatchRunOutputs();
  // A handler that clears the continue flag cancels with -2, without an internal warning.
  if (!CallBeforeMatch(0)) return -2;
  freeDialog();
  // A pick list's own data source becomes RefDataSource, so fetchCandidates takes the data-source
  // branch; FilterSet lets ReleaseMatchFilters clear the Filter set here.
  if (IsPickList()) {
    CheckMatchDataSet();
    SetRefDataSource(PickListDataSource());
    if (!Filter.trimmed().isEmpty()) {
      RefDataSource()->AddFilter(Filter, true);
      outputs.FilterSet = true;
    }
  }
  if (RefKeyField.trimmed().isEmpty()) return FailRun(-7, QStringLiteral("Match : kein KeyField"));
  if (TreeListable && ParentField.trimmed().isEmpty()) return FailRun(-8, QStringLiteral("Match : kein ParentField"));
  const TMatchDialogProcs &dialog = dialogProcs();
  if (!dialog.prepare) return FailRun(-4, QStringLiteral("Match : kein Auswahldialog"));
  if (dialog.detachViews) dialog.detachViews();
  TnmqDatasource *ds = dialog.prepare(this);
  if (!ds->DataSet() && dialog.dataSet) ds->SetDataSet(dialog.dataSet());
  SetResultDataSource(ds);
  // Closed so that only this run's fetch makes it active again; evaluateCandidates counts an
  // inactive data set as zero rows.
  if (ds->DataSet() && ds->DataSet()->Active()) ds->DataSet()->Close();
  const int fetched = fetchCandidates(ds, field, outputs);
  if (fetched != 0) return fetched;
  TDataSet *candidates = ds->DataSet();
  const int code = evaluateCandidates(candidates, force, outputs);
  if (code != 0) return code;
  // Values already in CurrentValue start marked, and only when the dialog will be shown.
  if (outputs.NeedDialog && multiSelable_) markCurrentValues(candidates);
  return 0;
}

int TMatchControl::fetchCandidates(TnmqDatasource *ds, TField *field, TMatchRunOutputs &outputs) {
  if (TnmqDatasource *ref = RefDataSource()) {
    if (!ref->DataSet()) return FailRun(-10, QStringLiteral("Match : RefDataSource hat kein DataSet"));
    ds->SetDataSet(ref->DataSet());
    if (dialogProcs().attachViews) dialogProcs().attachViews(this);
    if (!ref->DataSet()->FindField(RefKeyField.trimmed()))
      return FailRun(-11, QStringLiteral("Match : RefKeyField nicht in RefDataSource enthalten"));
    if (multiSelable_ && !ref->DataSet()->FindField(MultiSelFieldName.trimmed()))
      return FailRun(-13, QStringLiteral("Match : MultiSelFieldName nicht in uebergebener DataSource"));
    // A real search text narrows the rows with a LIKE filter. A blank text or a lone wildcard
    // clears the filters instead, but only when none is active and the filter text of kind {4} is
    // blank.
    if (!NoSearch && !blankOrWildcard(SearchText)) {
      ref->setFilter(localSearchFilter(SearchField, SearchText));
      outputs.FilterSet = true;
    } else if (!ref->HasActiveFilter() && ref->GetFilterText({4}, QStringLiteral(" AND ")).trimmed().isEmpty()) {
      ref->ClearFilters(true);
    }
  } else {
    ConnectionFromField(field);
    if (!connection_) return FailRun(-5, QStringLiteral("Match : keine Connection"));
    if (auto *cds = qobject_cast<TnmqClientDataSet *>(ds->DataSet())) {
      cds->SetRemoteServer(connection_);
      cds->SetProviderName(QStringLiteral("p0"));
    }
    // VIPFilterOn must be set before ExecuteMatchSQL, because BuildMatchSQL adds the VIP = 1
    // condition only when it is on.
    VIPFilterOn = IsVIPSearch();
    const int code = ExecuteMatchSQL();
    if (code != 0) return code;
  }
  return 0;
}

int TMatchControl::evaluateCandidates(TDataSet *candidates, bool force, TMatchRunOutputs &outputs) {
  const int n = candidates && candidates->Active() ? candidates->RecordCount() : 0;
  if (n == 0) {
    // No rows fail with -9 and a message, unless AcceptNoMatch is set and the run is not forced;
    // in that case the typed text becomes the result and 1 is answered.
    if (!AcceptNoMatch || force) {
      CallAfterMatch(-9);
      showInfo(NoRecordMessage.trimmed().isEmpty() ? QStringLiteral("Es wurden keine Daten gefunden.")
                                                   : NoRecordMessage);
      return -9;
    }
    TypedTextAccepted = true;
    ResultValue = SearchText;
    return 1;
  }
  if (n == 1) {
    candidates->First();
    TField *selectable = candidates->FindField(QStringLiteral("AUSWAHL"));
    // A single row still opens the dialog when the run is forced, multi-select is active, or the
    // row's AUSWAHL is 0 while AllSelectable is off; otherwise the row is taken directly.
    if (force || MultiSelActive || (selectable && !AllSelectable && selectable->AsInteger() == 0))
      outputs.NeedDialog = true;
    else
      outputs.TakeDirectly = true;
  } else {
    outputs.NeedDialog = true;
  }
  return 0;
}

void TMatchControl::markCurrentValues(TDataSet *candidates) {
  const QString first = FirstResultField();
  {
    const TControlsDisabled still(candidates);
    // Each row whose first result field is a word of CurrentValue is marked by its key; afterwards
    // the cursor returns to the first row.
    for (candidates->First(); !candidates->Eof(); candidates->Next()) {
      TField *key = candidates->FindField(first);
      if (key && !key->AsString().isEmpty() && posWord(key->AsString(), CurrentValue) > 0)
        SetMarked(MarkKeyOf(candidates), true);
    }
  }
  candidates->First();
}

// The parameters are unused. The result comes from the marked rows, from the accepted typed text,
// or from the dialog's current row.
int TMatchControl::TakeResult(QObject *, TField *, const QString &) {
  ResultValue.clear();
  const QStringList resultFields = tokens(ResultFields);
  if (MultiSelActive) {
    if (TypedTextAccepted) {
      ResultValue = SearchText;
    } else {
      TnmqDatasource *ds = dialogDataSource();
      // Filters of kind {5} are cleared first, so the scan can reach marked rows they would hide;
      // more than one result field leaves the result empty.
      ds->ClearFiltersOfKind({5}, true);
      if (resultFields.size() == 1 && ds->DataSet()) ResultValue = markedValues(ds->DataSet(), resultFields[0]);
    }
  } else if (TypedTextAccepted) {
    const QString search = tokens(SearchField).value(0);
    // When the first search field is not among ResultFields, the whole result is the typed text.
    // Otherwise the search field's slot gets the text: ResultFields "SID;BEZ", SearchField "BEZ"
    // and text "Foo" give ";Foo".
    if (posWord(search, ResultFields) == 0) {
      ResultValue = SearchText;
    } else {
      QStringList values;
      for (const QString &field : resultFields)
        values << (field.compare(search, Qt::CaseInsensitive) == 0 ? SearchText : QString());
      ResultValue = values.join(QLatin1Char(';'));
    }
  } else {
    TnmqDatasource *ds = dialogDataSource();
    QStringList values;
    // The current row's values go in ResultFields order, joined by ";", and a missing field keeps
    // an empty slot; "SID;BEZ" gives something like "12;Foo".
    for (const QString &field : resultFields) {
      TField *f = ds->DataSet() ? ds->DataSet()->FindField(field) : nullptr;
      values << (f ? f->AsString() : QString());
    }
    ResultValue = values.join(QLatin1Char(';'));
    SetResultDataSource(ds);
  }
  // OnAfterMatch can reject the taken result with -3; ResultValue keeps it anyway.
  return CallAfterMatch(0) ? 0 : -3;
}

QString TMatchControl::markedValues(TDataSet *dataSet, const QString &resultField) const {
  QStringList values;
  const TControlsDisabled still(dataSet);
  // Walks every row and leaves the cursor past the last one; a marked row without the field
  // contributes an empty value.
  for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
    if (!CurrentRowMarked(dataSet)) continue;
    const TField *value = dataSet->FindField(resultField);
    values << (value ? value->AsString() : QString());
  }
  return values.join(MultiSelResultSeparator);
}

// Only a filter this run set on RefDataSource is cleared. A cached data set is unfiltered and
// handed back to the cache manager, and the reset flag makes a second call do nothing for it.
void TMatchControl::ReleaseMatchFilters(bool filterSet) {
  if (filterSet)
    if (TnmqDatasource *ref = RefDataSource()) ref->ClearFilters(true);
  if (cachedAttached_) {
    if (TnmqDatasource *ds = ResultDataSource()) {
      ds->ClearFilters(true);
      if (CacheMan()) CacheMan()->ReleaseCachedDataSet(ds);
    }
  }
  cachedAttached_ = false;
}
