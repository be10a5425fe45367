// TnmqDatasource: the filter items, the client-side filter they build
// (FilterSync) and the preparation of a request's SQL (PrepareSQL).
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "data/datasource_filters.h"
#include "data/sql_surgery.h"
#include "foundation/context_values.h"
#include "foundation/internal_warning.h"
#include "foundation/macro_language.h"
#include "foundation/message_output.h"
#include "foundation/sql_params.h"
#include "foundation/sql_text_tests.h"
#include "foundation/standard_filters.h"
#include "platform/dataset/dataset.h"
#include "platform/exceptions.h"

namespace {

bool isBlank(const QString &text) { return text.trimmed().isEmpty(); }

bool inForce(const TnmqFilterItem *item) { return item->Active && item->SuspendCount == 0; }

// DUAL, and a statement without a table, have none of the standard
// columns the standard filters test.
bool hasStandardColumns(const QString &table) {
  return !isBlank(table) && table.compare(QLatin1String("dual"), Qt::CaseInsensitive) != 0;
}

bool holdsMacros(const QString &text) {
  return text.contains(QLatin1String("::")) || text.contains(QLatin1String("<:"));
}

bool isNameChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'.';
}

}  // namespace

// With an empty alias the qualifier would be a lone ".", and every dot outside quotes that follows
// a non-name character would be stripped, so the text is returned unchanged.
QString removeQualifier(const QString &text, const QString &alias) {
  if (alias.isEmpty()) return text;
  const QString qualifier = alias + u'.';
  QString result;
  // Holds the opening quote character while inside a literal and is null outside one; a doubled
  // quote such as 'it''s' closes and reopens at once, so the tracking stays balanced.
  QChar quote;
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if ((i == 0 || !isNameChar(text[i - 1])) &&
               QStringView(text).mid(i).startsWith(qualifier, Qt::CaseInsensitive)) {
      // The qualifier is skipped without being copied, and the continue also skips the ++i below.
      i += qualifier.size();
      continue;
    }
    result += c;
    ++i;
  }
  return result;
}

// ---- Adding and removing items ------------------------------------------------------------

bool TnmqDatasource::AddFilter(const QString &condition, bool sync, const QString &caption, quint8 level,
                               quint8 kind, const QString &value, const QString &fieldName,
                               const TStringList *fieldNames, const TStringList *values, const QString &id,
                               int number, const QString &textA, const QString &textB, int /*reserved*/) {
  // Returns true only when an exception was reported; a blank or duplicate condition also returns
  // false, so the caller cannot tell that nothing was added.
  try {
    if (isBlank(condition)) return false;
    const int found = filterList_.IndexOf(condition);
    // A duplicate is refused only while the first item with the same condition is not suspended,
    // so a condition hidden by setFilter can be added again as a separate item.
    if (found >= 0 && filterList_.Items(found)->SuspendCount == 0) return false;
    auto *item = new TnmqFilterItem;
    item->Condition = condition;
    item->Level = level;
    item->Kind = kind;
    // Both lists win over the single pair, and the pair is stored only when the name and the value
    // are both non-blank.
    if (fieldNames && values) {
      item->FieldNames->Assign(*fieldNames);
      item->Values->Assign(*values);
    } else if (!isBlank(fieldName) && !isBlank(value)) {
      item->FieldNames->Add(fieldName);
      item->Values->Add(value);
    }
    item->ID = id;
    item->Number = number;
    item->Caption = caption;
    item->TextA = textA;
    item->TextB = textB;
    filterList_.AddObject(condition, item);
    // Items of a non-zero level go into the SQL through PrepareSQL rather than into the client
    // filter, so only they mark the SQL as changed.
    if (level != 0) sqlFilterChanged_ = true;
    syncAndNotify(condition, dsfltr_Add, sync);
    return false;
  } catch (const Exception &e) {
    report(e, QStringLiteral("TnmqDatasource.AddFilter"));
    return true;
  }
}

// Without sync neither the client filter nor the event is touched; the event fires whatever
// FilterSync returned.
void TnmqDatasource::syncAndNotify(const QString &filter, TnmqFilterAction action, bool sync) {
  if (!sync) return;
  FilterSync();
  if (nmqFilterChangeEvent) nmqFilterChangeEvent(this, filter, action);
}

bool TnmqDatasource::setFilter(const QString &condition, bool detachMaster, int reserved) {
  // Cleared first so that, without a client dataset, resetFilter restores no master source.
  savedMasterSource_ = nullptr;
  for (int i = 0; i < filterList_.Count(); ++i) {
    // Each call raises the count once, so nested setFilter calls stack and need as many
    // resetFilter calls to come back.
    if (filterList_.Items(i)->Level == 0) ++filterList_.Items(i)->SuspendCount;
  }
  AddFilter(condition, false, QString(), 0, 2, QString(), QString(), nullptr, nullptr, QString(), 0, QString(),
            QString(), reserved);
  // The master source is saved even when it is not detached, because resetFilter always sets it
  // back.
  if (TClientDataSet *cds = clientDataSet()) {
    savedMasterSource_ = cds->MasterSource();
    if (detachMaster) cds->SetMasterSource(nullptr);
  }
  // Unlike AddFilter, true means success here; a failed FilterSync returns false and skips the
  // event.
  if (FilterSync()) return false;
  if (nmqFilterChangeEvent) nmqFilterChangeEvent(this, condition, dsfltr_Add);
  return true;
}

void TnmqDatasource::resetFilter() {
  // The index advances only when nothing was deleted. Unsuspended level-0 items are the ones added
  // since the last setFilter, its own condition included.
  for (int i = 0; i < filterList_.Count();) {
    const TnmqFilterItem *item = filterList_.Items(i);
    if (item->Level == 0 && item->SuspendCount == 0)
      filterList_.Delete(i);
    else
      ++i;
  }
  for (int i = 0; i < filterList_.Count(); ++i) {
    TnmqFilterItem *item = filterList_.Items(i);
    if (item->Level != 0) continue;
    // More resetFilter than setFilter calls would drive the count below zero; it is clamped and
    // logged.
    if (--item->SuspendCount < 0) {
      item->SuspendCount = 0;
      LogInternalWarning(QStringLiteral("resetFilter : Stack negativ"));
    }
  }
  if (TClientDataSet *cds = clientDataSet()) cds->SetMasterSource(savedMasterSource_.data());
  syncAndNotify(QString(), dsfltr_Del, true);
}

bool TnmqDatasource::HasActiveFilter() const {
  for (int i = 0; i < filterList_.Count(); ++i) {
    const TnmqFilterItem *item = filterList_.Items(i);
    // Only kinds 4 to 6 count, at any level, and only while in force.
    if (item->Kind >= 4 && item->Kind <= 6 && inForce(item)) return true;
  }
  return false;
}

void TnmqDatasource::deleteItemsOfKinds(TnmqFilterKinds kinds) {
  // Walking backwards keeps the unvisited indices valid after a Delete; an empty kind set deletes
  // every item.
  for (int i = filterList_.Count() - 1; i >= 0; --i) {
    if (kinds.IsEmpty() || kinds.Contains(filterList_.Items(i)->Kind)) filterList_.Delete(i);
  }
}

void TnmqDatasource::deleteItemsOfLevel(quint8 level) {
  for (int i = filterList_.Count() - 1; i >= 0; --i) {
    if (filterList_.Items(i)->Level == level) filterList_.Delete(i);
  }
}

// Returns false even when the resync fails, because the FilterSync result is not passed on.
bool TnmqDatasource::ClearFilters(bool sync) {
  filterList_.Clear();
  syncAndNotify(QString(), dsfltr_Clear, sync);
  return false;
}

bool TnmqDatasource::ClearFiltersOfKind(TnmqFilterKinds kinds, bool sync) {
  deleteItemsOfKinds(kinds);
  syncAndNotify(QString(), dsfltr_Clear, sync);
  return false;
}

bool TnmqDatasource::ClearFiltersOfLevel(quint8 level, bool sync) {
  deleteItemsOfLevel(level);
  syncAndNotify(QString(), dsfltr_Clear, sync);
  return false;
}

bool TnmqDatasource::DelFilterByID(const QString &id, bool sync) {
  // An id that is blank or starts with "-" is refused with true; otherwise every item whose ID
  // matches exactly is removed, and the sync runs even if none matched.
  if (isBlank(id) || id.startsWith(u'-')) {
    LogInternalWarning(QStringLiteral("TnmqDatasource.DelFilterByID : leere ID"));
    return true;
  }
  for (int i = filterList_.Count() - 1; i >= 0; --i) {
    if (filterList_.Items(i)->ID == id) filterList_.Delete(i);
  }
  syncAndNotify(QString(), dsfltr_Del, sync);
  return false;
}

QString TnmqDatasource::GetFilterText(TnmqFilterKinds kinds, const QString &separator) const {
  QString text;
  for (int i = 0; i < filterList_.Count(); ++i) {
    const TnmqFilterItem *item = filterList_.Items(i);
    if (inForce(item) && (kinds.IsEmpty() || kinds.Contains(item->Kind))) text += item->Condition + separator;
  }
  // An empty separator is skipped because endsWith of an empty string is always true and the loop
  // would never end. With " AND " and items "a" and "b", the text "a AND b AND " becomes "a AND
  // b".
  if (!separator.isEmpty()) {
    while (text.endsWith(separator)) text.chop(separator.size());
  }
  return text.trimmed();
}

// ---- Client-side filter ------------------------------------------------------------------

QString TnmqDatasource::GetDeletedFilter(const QString &alias) const {
  // Both flags on gives no condition; otherwise one of three DELETED tests. Spaces on both sides
  // let callers join the text directly; alias "t" with both flags off gives " (t.DELETED > -1) ".
  const QString prefix = isBlank(alias) ? QString() : alias + u'.';
  const bool inactive = standardFieldParams_->ShowInactive();
  const bool deleted = standardFieldParams_->ShowDeleted();
  if (inactive && deleted) return {};
  if (inactive) return QStringLiteral(" (") + prefix + QStringLiteral("DELETED > -2) ");
  if (deleted) return QStringLiteral(" (") + prefix + QStringLiteral("DELETED IN (0, -2)) ");
  return QStringLiteral(" (") + prefix + QStringLiteral("DELETED > -1) ");
}

void TnmqDatasource::updateClientDeletedFilter() {
  // Left unqualified because the client filter works on the dataset's own field names, and it
  // applies only when the dataset has a DELETED field.
  const bool applies = isActive() && standardFieldParams_->Enabled && FindField(QStringLiteral("DELETED"));
  clientDeletedFilter_ = applies ? GetDeletedFilter(QString()) : QString();
}

QString TnmqDatasource::clientFilterText() const {
  QString andPart, orPart;
  for (int i = 0; i < filterList_.Count(); ++i) {
    const TnmqFilterItem *item = filterList_.Items(i);
    // Only level-0 items go into the client filter; SQL-level items are joined in PrepareSQL.
    if (isBlank(item->Condition) || item->Level != 0 || !inForce(item)) continue;
    // Kind 5 items form one OR group that becomes a single AND term: "A=1" plus kind-5 items "B=2"
    // and "C=3" give " A=1 AND ( (B=2)  OR  (C=3) ) ".
    if (item->Kind == 5) {
      if (!isBlank(orPart)) orPart += QStringLiteral(" OR ");
      orPart += QStringLiteral(" (") + item->Condition + QStringLiteral(") ");
    } else {
      if (!isBlank(andPart)) andPart += QStringLiteral(" AND ");
      andPart += u' ' + item->Condition;
    }
  }
  if (isBlank(orPart)) return andPart;
  if (isBlank(andPart)) return orPart;
  return andPart + QStringLiteral(" AND (") + orPart + QStringLiteral(") ");
}

bool TnmqDatasource::FilterSync() {
  // An inactive dataset is left alone and counts as success (false).
  if (!isActive()) return false;
  QString text = clientFilterText();
  if (text.contains(u'.')) {
    // The alias comes from the last SQL info, so qualified conditions written for the SQL still
    // match the client dataset's field names.
    const QString alias = sqlGetFromAlias(GetInternLastInfo(), 1, true);
    if (!isBlank(alias)) {
      text = removeQualifier(text, alias);
      // The part after the last "_" is removed as well: "kvd_t" also strips "t.". Without "_",
      // lastIndexOf gives -1 and the same alias is removed a second time, which changes nothing.
      const QString shortAlias = alias.mid(alias.lastIndexOf(u'_') + 1);
      if (!isBlank(shortAlias)) text = removeQualifier(text, shortAlias);
    }
  }
  // The deleted filter is added after the qualifiers are removed; it is built without an alias, so
  // it needs no stripping.
  updateClientDeletedFilter();
  if (!clientDeletedFilter_.isEmpty()) {
    if (!isBlank(text)) text += QStringLiteral(" AND ");
    text += clientDeletedFilter_;
  }
  return applyClientFilter(text);
}

bool TnmqDatasource::applyClientFilter(const QString &text) {
  TDataSet *dataSet = DataSet();
  try {
    // The filter matches case-insensitively; an empty text clears the filter and turns filtering
    // off only if it was on.
    if (!isBlank(text)) {
      dataSet->SetFilterOptions({foCaseInsensitive});
      dataSet->SetFilter(text);
      dataSet->SetFiltered(true);
    } else {
      dataSet->SetFilter(QString());
      if (dataSet->Filtered()) dataSet->SetFiltered(false);
    }
    return false;
  } catch (const Exception &e) {
    // A filter the dataset cannot parse is shown to the user as a message instead of being
    // reported; both paths return true.
    if (e.Message().trimmed().compare(QLatin1String("Illegal filter expression"), Qt::CaseInsensitive) == 0)
      showInfo(QStringLiteral("Es wurde ein ungültiger Filterwert eingegeben. Der Filter kann nicht gesetzt werden."));
    else
      report(e, QStringLiteral("TnmqDatasource.FilterSync"));
    return true;
  }
}

// ---- SQL preparation ----------------------------------------------------------------------

void TnmqDatasource::addStandardFilters(const QString &sql, const QString &alias) {
  const TnmqStandardFieldParams &p = *standardFieldParams_;
  auto add = [this](const QString &condition, const char *caption) {
    // Standard filters are SQL-level (level 1) and kind 1, so PrepareSQL's deleteItemsOfKinds({1})
    // removes them before the next rebuild; no sync, because level 1 never reaches the client
    // filter.
    AddFilter(condition, false, QString::fromUtf8(caption), 1, 1);
  };
  const QString deleted = GetDeletedFilter(alias);
  if (p.HasFieldDeleted && !deleted.isEmpty()) add(deleted, "Filter auf gelöschte Datensätze");
  if (p.HasFieldSID && !p.ShowSIDInactive) add(u'(' + alias + QStringLiteral(".SID >= 0)"), "Filter inaktive SID");
  if (p.HasFieldID && !p.ShowIDInactive) add(u'(' + alias + QStringLiteral(".ID <> '-1' )"), "Filter inaktive ID");
  QString fb;
  // When FBFilterActive is set, getFBFilter supplies the condition; otherwise it is built from
  // p.FB. It is added only if non-blank.
  if (p.FBFilterActive)
    getFBFilter(alias, fb);
  else
    buildFBFilter(p.FB, alias, fb);
  if (!isBlank(fb)) add(fb, "Fachbereichs-Filter");
  if (p.ZBFilterActive) {
    QString zb;
    getZBFilter(sql, QString(), zb);
    // A blank ZB condition needs no test here, because AddFilter ignores blank conditions.
    add(zb, "Zuständigkeitsbereich-Filter");
  }
  if (p.MDFilterActive) {
    const QString mandant = gloParamStr(QStringLiteral("GloMandantSID"));
    // The value is inserted without quotes: alias "t" and value "7" give "(t.MANDANT = 7 or
    // t.MANDANT = -1)".
    add(u'(' + alias + QStringLiteral(".MANDANT = ") + mandant + QStringLiteral(" or ") + alias +
            QStringLiteral(".MANDANT = -1") + u')',
        "Mandantenfilter");
  }
}

QString TnmqDatasource::PrepareSQL(const QString &sql) {
  const QString table = sqlGetFromTable(sql, 1, false);
  QString alias = sqlGetTableAlias(sql, table, false);
  // Without an alias the table name qualifies the standard filters.
  if (isBlank(alias)) alias = table;
  // Every kind-1 item goes at any level before the standard filters are rebuilt, so they follow
  // the current parameters on each call.
  deleteItemsOfKinds({1});
  if (standardFieldParams_->Enabled && hasStandardColumns(table)) addStandardFilters(sql, alias);
  QString result = sql;
  for (int i = 0; i < filterList_.Count(); ++i) {
    const TnmqFilterItem *item = filterList_.Items(i);
    // In-force SQL-level items are joined in list order, each through sqlAddWhere.
    if (!isBlank(item->Condition) && item->Level != 0 && inForce(item))
      result = sqlAddWhere(result, item->Condition, true);
  }
  sqlFilterChanged_ = false;
  // Parameters are replaced last, so placeholders inside the joined filters are substituted too.
  if (sqlParams_->Count() > 0) {
    QString replaced;
    ReplaceSqlParams(result, sqlParams_.get(), replaced);
    result = replaced;
  }
  return result;
}

bool TnmqDatasource::sqlItemsHoldMacros() const {
  for (int i = 0; i < filterList_.Count(); ++i) {
    const TnmqFilterItem *item = filterList_.Items(i);
    // Only in-force SQL-level items are checked, because only they are joined by PrepareSQL.
    if (item->Level != 0 && inForce(item) && holdsMacros(item->Condition)) return true;
  }
  return false;
}

QString TnmqDatasource::prepareRequestSql(const QString &sql) {
  static const QString functionMark = QStringLiteral("::#");
  QString text = sql;
  QString result;
  // Parameters are replaced before the "::#" check and the expansion; PrepareSQL replaces them
  // again after the filters are joined.
  if (sqlParams_->Count() > 0) {
    ReplaceSqlParams(text, sqlParams_.get(), result);
    text = result;
  }
  const bool dropsLines = text.contains(functionMark);
  // The function mark is looked for in the text after parameter replacement, and the WHERE is
  // tidied only when it was there.
  if (dropsLines) text = sqlIsolateWhereKeyword(text, functionMark);
  strReplaceGloVar(text, false, nullptr, true, true, false, result);
  if (dropsLines) text = sqlTidyWhere(text);
  QString joined = PrepareSQL(text);
  // A filter is never dropped with a line: an unresolved one fails loudly.
  // Without macros in the filters only the line form the expansion gives,
  // which the text has already when nothing was joined.
  if (sqlItemsHoldMacros())
    strReplaceGloVar(joined, false, nullptr, false, true, false, result);
  else if (joined != text)
    removeSqlLineComments(joined, result);
  return joined;
}
