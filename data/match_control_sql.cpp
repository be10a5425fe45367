// TMatchControl: the select statement and where condition of a lookup run
// and the fetch of the candidates. The typed search text is always a bound
// parameter of the statement, or a quoted literal of the client-side filter
// of a cached lookup: it never reaches the statement's text, the macro
// language or a dialect converter.
#include "data/match_control.h"

#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/sql_surgery.h"
#include "data/table_cache.h"
#include "foundation/context_values.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_search.h"
#include "foundation/standard_filters.h"
#include "foundation/string_routines.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/filter_expression.h"
#include "platform/exceptions.h"

namespace {

// Line break between the statement's clauses and before each appended column.
const QString kCrLf = QStringLiteral("\r\n");
// Name handed to sqlSearchConditionBound for the bound parameters of the search.
const QString kSearchParam = QStringLiteral("MC_SEARCH");

// Unlike the run's tokens, this drops blank items, so "A; ;B" gives A and B.
QStringList tokenList(const QString &text) {
  QStringList list;
  for (const QString &item : text.split(QLatin1Char(';')))
    if (!item.trimmed().isEmpty()) list << item.trimmed();
  return list;
}

bool hasWord(const QString &word, const QString &text) { return posWord(word, text) > 0; }

// The three tree columns, compared ignoring case and surrounding blanks; the multi-select field
// may not carry one of these names.
bool isTreeColumn(const QString &name) {
  for (const char *column : {"TV_POS", "AUSWAHL", "TV_IMG"})
    if (name.trimmed().compare(QLatin1String(column), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The search as the client-side filter compares it: a LIKE (or "=") with
// the pattern as a quoted literal, evaluated ignoring case.
QString filterSearchCondition(const QStringList &fields, const QString &search) {
  // sqlSearchPattern yields the pattern and whether to compare with "="; when it answers false,
  // nothing is added. The fields are ORed without alias, so BEZ and SUCHB with pattern p give
  // "((BEZ LIKE 'p') OR (SUCHB LIKE 'p'))".
  QString pattern;
  bool equals = false;
  if (!sqlSearchPattern(search, pattern, equals)) return QString();
  const QString literal = QLatin1Char('\'') + doubleQuotes(pattern) + QLatin1Char('\'');
  QStringList parts;
  for (const QString &field : fields)
    parts << QLatin1Char('(') + field + (equals ? QStringLiteral(" = ") : QStringLiteral(" LIKE ")) + literal +
                 QLatin1Char(')');
  return parts.isEmpty() ? QString() : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// A blank filter counts as usable. A text the client-side filter parser rejects answers False,
// which sends ExecuteMatchSQL to the uncached statement.
bool filterUsable(const QString &text) {
  if (text.trimmed().isEmpty()) return true;
  try {
    FilterExpression::Parse(text);
    return true;
  } catch (const Exception &) {
    return false;
  }
}

}  // namespace

bool TMatchControl::tableHas(const QString &column) const {
  // TableHasFields answers 0 when the table has the column.
  return TableHasFields(connection_, RefTableName, column) == 0;
}

// The alias is the stored RefTableAlias; failing that, the upper-cased FROM alias of the own
// statement; failing that, the table name suffixed with RefSKZ. With none of these it stays blank
// and only a warning is logged.
void TMatchControl::CalcActAlias() {
  ActAlias = RefTableAlias;
  if (ActAlias.trimmed().isEmpty()) {
    if (RefSQL.Count() > 0) {
      ActAlias = sqlGetFromAlias(RefSQL.Text(), 1, false).toUpper();
    } else if (RefTableName.trimmed().isEmpty()) {
      LogInternalWarning(QStringLiteral("TMatchControl.CalcActAlias : Alias konnte nicht ermittelt werden"),
                         SenderEdit);
    } else {
      RefTableName = RefTableName.trimmed();
      // An alias written into RefTableName is cut off for good, so "kat k" becomes "kat".
      if (RefTableName.contains(QLatin1Char(' '))) {
        LogInternalWarning(QStringLiteral("Matchen : Angabe des Alias im RefTableName nicht zulaessig !"),
                           SenderEdit);
        RefTableName = RefTableName.section(QLatin1Char(' '), 0, 0);
      }
      ActAlias = suffixedName(RefTableName, RefSKZ != -1 ? QString::number(RefSKZ) : QString());
    }
  }
  AliasPrefix = ActAlias.trimmed().isEmpty() ? QString() : ActAlias + QLatin1Char('.');
  // A cached lookup filters on the client, where columns carry no alias, so SearchAlias stays
  // empty there.
  SearchAlias = CacheMode < 1 ? ActAlias : QString();
}

// Only for cached lookups: every column a condition uses must be selected, so the client-side
// filter can evaluate it. The first "select" is replaced, so "SELECT BEZ" with prefix "K." becomes
// "SELECT K.DELETED", a line break, then " ,  BEZ". A name that is already a word of the statement
// is skipped.
void TMatchControl::AddCachedSelectField(const QString &name) {
  if (CacheMode <= 0 || hasWord(name, MatchSQL)) return;
  const int at = int(MatchSQL.indexOf(QLatin1String("select"), 0, Qt::CaseInsensitive));
  if (at < 0) return;
  MatchSQL.replace(at, 6, QStringLiteral("SELECT ") + AliasPrefix + name + kCrLf + QStringLiteral(" , "));
}

// VIP rows are the default only when nothing is searched: VIPSearch on, NoSearch off, the text
// blank or a lone wildcard, CurrentValue blank or "-1", and either a VIP column in the table or
// "kat.VIP" in the own statement.
bool TMatchControl::IsVIPSearch() const {
  if (!VIPSearch || NoSearch) return false;
  const QString search = SearchText.trimmed();
  if (!search.isEmpty() && !(search.size() == 1 && isWildcard(search))) return false;
  const QString current = CurrentValue.trimmed();
  if (!current.isEmpty() && current != QLatin1String("-1")) return false;
  return (UsesRefTable() && tableHas(QStringLiteral("VIP"))) ||
         RefSQL.Text().contains(QLatin1String("kat.VIP"), Qt::CaseInsensitive);
}

// A condition of the run: SQL text for the statement, the same without
// alias prefix for the client-side filter of a cached lookup.
void TMatchControl::addCondition(const QString &condition) {
  // Both conditions are ANDed on. The local copy drops every AliasPrefix, ignoring case, so
  // "(K.SKZ = 3)" becomes "(SKZ = 3)".
  MatchWhere = sqlAndCondition(MatchWhere, condition, false);
  QString local = condition;
  if (!AliasPrefix.isEmpty()) local.replace(AliasPrefix, QString(), Qt::CaseInsensitive);
  MatchFilterWhere = sqlAndCondition(MatchFilterWhere, local, false);
}

// sqlSearchConditionBound gets the parameter lists, so the text is bound and never inlined.
// Several fields' parts are ORed in parentheses, and the filter side gets the quoted-literal form.
void TMatchControl::addSearchCondition(const QString &fields, const QString &search) {
  const QStringList list = tokenList(fields);
  QStringList parts;
  for (const QString &field : list) {
    const QString part = sqlSearchConditionBound(field, search, SearchAlias, kSearchParam, MatchParamNames,
                                                 MatchParamValues);
    if (!part.isEmpty()) parts << part;
  }
  if (parts.isEmpty()) return;
  const QString sql = parts.size() == 1 ? parts[0] : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  MatchWhere = sqlAndCondition(MatchWhere, sql, false);
  MatchFilterWhere = sqlAndCondition(MatchFilterWhere, filterSearchCondition(list, search), false);
}

// All outputs are reset first, so a failure leaves no statement from the last run. A blank
// RefTableName fails with -6 even when an own statement is given; a blank FieldList only warns.
int TMatchControl::BuildMatchSQL() {
  MatchSQL.clear();
  MatchWhere.clear();
  MatchFilterWhere.clear();
  MatchParamNames.clear();
  MatchParamValues.clear();
  if (RefTableName.trimmed().isEmpty()) return FailRun(-6, QStringLiteral("Match : RefTablename empty"));
  CalcActAlias();
  if (FieldList.trimmed().isEmpty()) LogInternalWarning(QStringLiteral("Match : FieldList ist leer !"), SenderEdit);
  const bool deletedFilter = standardFieldParams_->Enabled && standardFieldParams_->HasFieldDeleted;
  // Returns -14 when the multi-select field carries a tree column's name; this is checked only in
  // tree mode.
  auto checkTreeName = [this]() {
    return multiSelable_ && isTreeColumn(MultiSelFieldName)
               ? FailRun(-14, QStringLiteral(
                                  "Match : ungueltiger MultiSelFieldName, verboten sind TV_POS, AUSWAHL, TV_IMG"))
               : 0;
  };
  const bool vipSearch = IsVIPSearch();
  // An own statement is used as it stands: no SKZ or DELETED condition is added, and DELETED only
  // replaces the ::MC_DELETED_FILTER:: placeholder.
  if (RefSQL.Count() > 0) {
    MatchSQL = RefSQL.Text();
    if (multiSelable_ && !hasWord(MultiSelFieldName, MatchSQL))
      return FailRun(-12, QStringLiteral("Match : MultiSelFieldName nicht im SQL-Statement"));
    if (TreeListActive) {
      for (const char *column : {"TV_POS", "AUSWAHL", "TV_IMG"}) {
        const QString name = QLatin1String(column);
        if (name == QLatin1String("AUSWAHL") && AllSelectable) continue;
        // A tree column joins FieldList only when the statement selects it, and AUSWAHL stays out
        // when all rows are selectable.
        if (!hasWord(name, FieldList) && sqlSelectHasField(MatchSQL, name)) FieldList += QLatin1Char(';') + name;
      }
      if (const int code = checkTreeName()) return code;
    }
    if (deletedFilter) {
      const QString condition = IncludeInactive ? QStringLiteral("DELETED > -2") : QStringLiteral("DELETED > -1");
      MatchSQL.replace(QStringLiteral("::MC_DELETED_FILTER::"), condition, Qt::CaseInsensitive);
    }
  } else {
    if (TreeListActive) {
      // The tree columns stay in FieldList after the run; hasWord keeps later runs from adding
      // them twice.
      if (!hasWord(QStringLiteral("TV_POS"), FieldList)) FieldList += QStringLiteral(";TV_POS");
      if (!AllSelectable && !hasWord(QStringLiteral("AUSWAHL"), FieldList)) FieldList += QStringLiteral(";AUSWAHL");
      if (!hasWord(QStringLiteral("TV_IMG"), FieldList)) FieldList += QStringLiteral(";TV_IMG");
      if (const int code = checkTreeName()) return code;
    }
    MatchSQL = QStringLiteral("SELECT ") + FieldList + QStringLiteral(" ") + kCrLf;
    // At this point MatchSQL holds only the select list, so each ";" becomes a column comma:
    // "SID;BEZ" gives "SELECT SID,BEZ ".
    MatchSQL.replace(QLatin1Char(';'), QLatin1Char(','));
    // Blank names and names already a word of the statement are skipped, so each column appears
    // once.
    auto append = [this](const QString &name) {
      if (!name.trimmed().isEmpty() && !hasWord(name.trimmed(), MatchSQL))
        MatchSQL += kCrLf + QStringLiteral(",") + name.trimmed();
    };
    for (const QString &field : tokenList(ResultFields)) append(field);
    for (const QString &field : tokenList(DisplayFields)) append(field);
    if (multiSelable_) {
      // The default name stays in MultiSelFieldName for later runs.
      if (MultiSelFieldName.trimmed().isEmpty()) MultiSelFieldName = QStringLiteral("Multi_Sel_KZ");
      append(MultiSelFieldName);
    }
    append(RefKeyField);
    if (TreeListable) append(ParentField);
    if (vipSearch) append(QStringLiteral("VIP"));
    if (SortModus == mtSort_SortField && !SortFieldName.trimmed().isEmpty()) append(SortFieldName);
    // Inactive rows get this column only when the table has DELETED, which is then selected as
    // Match_Aktiv_Inaktiv.
    if (IncludeInactive && !hasWord(QStringLiteral("Match_Aktiv_Inaktiv"), MatchSQL) &&
        tableHas(QStringLiteral("DELETED")))
      MatchSQL += kCrLf + QStringLiteral(",") + AliasPrefix + QStringLiteral("DELETED as Match_Aktiv_Inaktiv");
    MatchSQL += kCrLf + QStringLiteral("FROM ") + RefTableName + QStringLiteral(" ") + ActAlias + kCrLf;
    if (deletedFilter) {
      // IncludeInactive widens the condition from DELETED > -1 to DELETED > -2.
      addCondition(QStringLiteral("(") + AliasPrefix +
                   (IncludeInactive ? QStringLiteral("DELETED > -2)") : QStringLiteral("DELETED > -1)")));
      AddCachedSelectField(QStringLiteral("DELETED"));
    }
    if (RefSKZ != -1) {
      addCondition(QStringLiteral("(") + AliasPrefix + QStringLiteral("SKZ = ") + QString::number(RefSKZ) +
                   QStringLiteral(")"));
      AddCachedSelectField(QStringLiteral("SKZ"));
    }
  }
  // Needs both this build's VIP check and VIPFilterOn, which fetchCandidates sets before the
  // build.
  if (vipSearch && VIPFilterOn) {
    addCondition(QStringLiteral("(") + AliasPrefix + QStringLiteral("VIP = 1)"));
    if (UsesRefTable()) AddCachedSelectField(QStringLiteral("VIP"));
  }
  if (!Filter.trimmed().isEmpty()) addCondition(QStringLiteral("(") + Filter + QStringLiteral(")"));
  if (!DefinitionFilter.trimmed().isEmpty()) addCondition(QStringLiteral("(") + DefinitionFilter + QStringLiteral(")"));
  HasDescriptionColumn = tableHas(QStringLiteral("BESCHREIBUNG"));
  if (SetFilterFB) {
    QString condition;
    addCondition(getFBFilter(SearchAlias, condition));
    AddCachedSelectField(QStringLiteral("FB"));
  }
  if (SetFilterZB) {
    QString condition;
    getZBFilter(MatchSQL, QString(), condition);
    if (!condition.trimmed().isEmpty()) addCondition(condition);
  }
  if (SetFilterMD) {
    // A blank or non-numeric mandant parameter converts to 0.
    const qint64 mandant = gloParamStr(QStringLiteral("GloMandantSID")).trimmed().toLongLong();
    addCondition(QStringLiteral("(") + AliasPrefix + QStringLiteral("MANDANT = ") + QString::number(mandant) +
                 QStringLiteral(")"));
    AddCachedSelectField(QStringLiteral("MANDANT"));
  }
  if (!DialogFilter.trimmed().isEmpty()) addCondition(QStringLiteral("(") + DialogFilter + QStringLiteral(")"));
  if (!NoSearch) {
    if (IsNumSearch()) {
      addSearchCondition(NumSearchFieldName, SearchText);
    } else if (!SearchText.trimmed().isEmpty()) {
      // A "<" as the first or last character limits the search to SUCHB (when the table has it)
      // with that character removed, so "<abc" searches SUCHB for "abc". Only the first "<" is
      // checked, so "a<b<" searches normally.
      const int lt = int(SearchText.indexOf(QLatin1Char('<')));
      const bool hasSuchb = tableHas(QStringLiteral("SUCHB"));
      if (lt >= 0 && (lt == 0 || lt == SearchText.size() - 1) && hasSuchb) {
        addSearchCondition(QStringLiteral("SUCHB"), QString(SearchText).remove(lt, 1));
        AddCachedSelectField(QStringLiteral("SUCHB"));
      } else {
        QString fields = SearchField;
        // Otherwise SUCHB is searched alongside the search fields whenever the table has it.
        if (hasSuchb && !tokenList(SearchField).contains(QStringLiteral("SUCHB"), Qt::CaseInsensitive)) {
          fields += QStringLiteral(";SUCHB");
          AddCachedSelectField(QStringLiteral("SUCHB"));
        }
        addSearchCondition(fields, SearchText);
      }
    }
  }
  return 0;
}

// The cached path attaches the shared data set for MatchSQL, filters it client-side with
// MatchFilterWhere and flags it for ReleaseMatchFilters. The uncached path runs MatchSQL plus
// MatchWhere with the bound values. A failed attach gives -16 and a failed fetch -15, each with a
// message.
int TMatchControl::ExecuteMatchSQL() {
  const int code = BuildMatchSQL();
  if (code != 0) return code;
  TnmqDatasource *ds = GetResultDataSource();
  TnmqCacheControl *cache = CacheMan();
  // A stored condition the client-side filter cannot evaluate (an SQL
  // function, an alias) runs the uncached statement: the same rows.
  if (CacheMode > 0 && cache && filterUsable(MatchFilterWhere)) {
    const int answer = cache->AttachCachedDataSet(ds, MatchSQL, QString());
    if (answer != 0) {
      showError(QStringLiteral("Fehler beim Zuweisen der SQL-Anweisung aus dem Cache : ") + QString::number(answer));
      return -16;
    }
    cachedAttached_ = true;
    ds->setFilter(MatchFilterWhere);
    return 0;
  }
  const QString sql =
      MatchWhere.trimmed().isEmpty() ? MatchSQL : sqlAddWhere(MatchSQL, QStringLiteral("(") + MatchWhere + QStringLiteral(")"), false);
  const int answer = data_request_bound(connection_, ds, sql, QString(), MatchParamValues, true);
  if (answer != 0) {
    showError(QStringLiteral("Fehler beim Ausführen der Match-SQL-Anweisung ! data_request : ") +
              QString::number(answer));
    return -15;
  }
  return 0;
}
