// The standard filter conditions, the main alias of a statement and the
// small routines around them.
#include "foundation/standard_filters.h"

#include <QStringList>

#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/macro_services.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_search.h"
#include "foundation/sql_text_tests.h"
#include "foundation/string_routines.h"
#include "foundation/system_information.h"
#include "platform/ansi_codec.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// nvlDateField picks the low or the high date by its lower flag; getAbmeldungFilter puts the low
// one in for a null date.
const QString kNullDateLow = QStringLiteral("'31.12.1920'");
const QString kNullDateHigh = QStringLiteral("'01.01.9999'");
const QString kAliasHint = QStringLiteral("/*+D0101_ALIAS=");
// Shorter area codes are also compared directly, next to the session list.
constexpr int kShortAreaCode = 5;

QString aliasPrefix(const QString &alias) { return alias.isEmpty() ? QString() : alias + QLatin1Char('.'); }

// Only for alias D0101 does the global parameter FB_FIELD name the column; a blank parameter and
// every other alias give "FB".
QString fbColumnFor(const QString &alias) {
  if (!isSameText(alias, QStringLiteral("D0101"))) return QStringLiteral("FB");
  const QString column = gloParamStr(QStringLiteral("FB_FIELD")).trimmed();
  return column.isEmpty() ? QStringLiteral("FB") : column;
}

// The alias a hint names; false when the statement holds no such hint.
bool aliasFromHint(const QString &sql, QString &alias) {
  const QString compact = removeBlanks(sql, QStringLiteral(" "));
  const qsizetype at = ansiUpperCase(compact).indexOf(kAliasHint);
  if (at < 0) return false;
  const QString rest = compact.mid(at + kAliasHint.size());
  const qsizetype end = rest.indexOf(QStringLiteral("*/"));
  alias = end < 0 ? rest : rest.left(end);
  return true;
}

// The FROM clause of the statement, up to its WHERE, ORDER BY or GROUP BY.
QString fromClause(const QString &sql) {
  // Example: "select * from t a where x=1": from is at 10, start at 14, where at 19, and the
  // clause is " t a ".
  QString text = sql, cleaned;
  removeSqlCommentsEx(text, true, false, false, cleaned);
  // The search runs on the text without comments, so no keyword is taken from a comment; positions
  // found in the lower-cased work are cut from flat.
  const QString flat = replaceLineBreaks(cleaned, QLatin1Char(' '));
  const QString work = ansiLowerCase(flat);
  const int from = posSqlKeyword(QStringLiteral("from"), work);
  if (from == 0) return {};
  const int start = from + 4;
  int end = int(work.size()) + 1;
  // Each ending is its first whole-word hit outside brackets and quotes; the earliest one at or
  // after start ends the clause, and none leaves the rest of the text.
  for (const QString &ending :
       {QStringLiteral("where"), QStringLiteral("order by"), QStringLiteral("group by")}) {
    const int p = posSqlKeyword(ending, work);
    if (p >= start && p < end) end = p;
  }
  return flat.mid(start - 1, end - start);
}

// The word written after table in the FROM clause, up to the next comma.
QString tableAlias(const QString &from, const QString &table) {
  // Example: from " KVD_D0101 d, x" and table "KVD_D0101" give the rest " d" and the alias "d"; a
  // table followed directly by "," or ending the clause gives an empty alias.
  const QString name = ansiLowerCase(table);
  const int p = posWord(name, ansiLowerCase(from));
  if (p == 0) return {};
  const QString rest = from.mid(p - 1 + name.size()).section(QLatin1Char(','), 0, 0);
  return rest.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
}

QStringList areaCodes() {
  QStringList codes;
  for (const QString &item : gloParamStr(QStringLiteral("GloZB")).split(QLatin1Char(';'))) {
    const QString code = item.trimmed();
    if (!code.isEmpty()) codes.append(code);
  }
  return codes;
}

QString areaEquals(const QString &field, const QString &code) {
  return " ( " + field + " = '" + doubleQuotes(code) + "')";
}

// A non-blank GloGKZ_Filter wins and is used as written after IN; otherwise one code gives an
// equality, two give two equalities joined by or, and three or more the session selection subquery
// plus an equality for each code shorter than kShortAreaCode. Example: codes "12", "345678", "9"
// give the subquery or ZB = '12' or ZB = '9'.
QString areaConditionBody(const QString &field, const QStringList &codes) {
  const QString gkzFilter = gloParamStr(QStringLiteral("GloGKZ_Filter"));
  if (!isEmpty(gkzFilter)) return " ( " + field + " IN " + gkzFilter + " )";
  if (codes.size() == 1) return "   " + field + " = '" + doubleQuotes(codes[0]) + "' ";
  if (codes.size() == 2) return areaEquals(field, codes[0]) + " or" + areaEquals(field, codes[1]);
  QString sessionList;
  QString body =
      "   " + field + " in ( " + selectionFilterSql(QStringLiteral("ZB_FILTER"), true, sessionList) + ") ";
  for (const QString &code : codes)
    if (code.size() < kShortAreaCode) body += kCrLf + " or" + areaEquals(field, code) + " ";
  return body;
}

// The area condition of a user without the super administrator's pass.
QString areaCondition(const QString &field) {
  const QStringList codes = areaCodes();
  // No area codes yield a condition that matches no row.
  if (codes.isEmpty()) return QStringLiteral("(1 = 2)");
  return replaceLineBreaks("(" + areaConditionBody(field, codes) + ")", QLatin1Char(' '));
}

}  // namespace

// The hint wins; otherwise the four table names are tried in order and the first with an alias in
// the FROM clause decides, upper-cased. No match leaves alias empty.
QString getMainAlias(const QString &sql, QString &alias) {
  if (aliasFromHint(sql, alias)) return alias;
  const QString from = fromClause(sql);
  for (const char *table : {"KVD_D0101", "KVD_vD0101", "KVD_vD0101_01", "KVD_VD0101_D010102_REGNR"}) {
    alias = tableAlias(from, QLatin1String(table));
    if (!alias.isEmpty()) break;
  }
  alias = ansiUpperCase(alias);
  return alias;
}

QString getZBFilter(const QString &sql, const QString &alias, QString &condition) {
  // "(1=1)" matches every row and is answered when no alias is given or found.
  condition = QStringLiteral("(1=1)");
  QString useAlias = alias.trimmed();
  if (useAlias.isEmpty()) getMainAlias(sql, useAlias);
  if (useAlias.isEmpty()) return condition;
  const QString field = useAlias + QStringLiteral(".ZB");
  // The replication manager runs as super administrator: its rows are the
  // ones open to every area.
  if (IsDeveloperMachine() || !gloParamBool(QStringLiteral("GloIsSuperAdmin"), false))
    condition = areaCondition(field);
  else
    condition = "(" + field + " = '%')";
  return condition;
}

// The whole text is upper-cased after building, the session GUID and table name literals included.
QString selectionFilterSql(const QString &table, bool valuesOnly, QString &sql) {
  sql = valuesOnly ? QStringLiteral("select id_value from kvd_s5011")
                   : QStringLiteral("select * from kvd_s5011");
  sql += " where modus = 0 and session_id = '" + doubleQuotes(gloParamStr(QStringLiteral("GloSessionGUID"))) +
         "'";
  if (!isEmpty(table)) sql += " and tabellenname = '" + doubleQuotes(ansiUpperCase(table)) + "'";
  sql = ansiUpperCase(sql);
  return sql;
}

QString getFBFilter(const QString &alias, QString &condition) {
  return buildFBFilter(fbQueryLetters(flData), alias, condition);
}

// Example: letters "AB-" with the parameter false and alias "x" give x.FB = '%' or-joined with
// x.FB like '%A%' and x.FB like '%B%', all on one line. Empty letters clear condition and answer
// it empty.
QString buildFBFilter(const QString &letters, const QString &alias, QString &condition) {
  condition.clear();
  if (isEmpty(letters)) return condition;
  const QString column = aliasPrefix(alias) + fbColumnFor(alias);
  QString wanted = letters;
  if (!gloParamBool(QStringLiteral("GloBetriebeOhneAngemeldeteFBAnzeigen"), false))
    wanted.remove(QLatin1Char('-'));
  QString body = " ( " + column + " = '%' ) " + kCrLf;
  for (const QChar letter : wanted)
    body += " or ( " + column + " like '%" + doubleQuotes(QString(letter)) + "%') " + kCrLf;
  condition = replaceLineBreaks("(" + body + ")", QLatin1Char(' '));
  return condition;
}

QString getAbmeldungFilter(const QString &alias, int mode, QString &condition, const QString &column) {
  // A blank alias answers condition unchanged, not cleared.
  if (isEmpty(alias)) return condition;
  QString field = isEmpty(column) ? QStringLiteral("abmeldung") : column;
  // For aliases starting "d010101" (any case) the default column is read as "abgemeldet".
  if (alias.startsWith(QStringLiteral("d010101"), Qt::CaseInsensitive) &&
      field.compare(QStringLiteral("abmeldung"), Qt::CaseInsensitive) == 0)
    field = QStringLiteral("abgemeldet");
  const QString qualified = alias + "." + field;
  // A row counts as registered when its date is null or not after the low date, or lies after
  // today. Mode 0 selects those rows, 1 the others, 2 clears the condition and any other mode
  // leaves it as passed in.
  const QString registered = "( nvl( " + qualified + " ," + kNullDateLow + ") <= " + kNullDateLow + " or " +
                             qualified + " > '" + todayStr() + "')";
  switch (mode) {
    case 0:
      condition = registered;
      break;
    case 1:
      condition = "not " + registered;
      break;
    case 2:
      condition.clear();
      break;
    default:
      break;
  }
  return condition;
}

QString nvlDateField(const QString &alias, const QString &column, bool lower, QString &text) {
  text = "nvl( " + alias + "." + column + " ," + (lower ? kNullDateLow : kNullDateHigh) + ")";
  return text;
}

QString grantAllDataFB(QString &letters) {
  // Without a context no mask is set, yet letters are read afresh either way.
  if (TnmqContext *context = nmqContext()) context->SetFBMask(flData, faAdmin, FbAllAreas);
  letters = fbQueryLetters(flData);
  return letters;
}

QString fbLettersToNames(TnmqCustomConnection *connection, const QString &letters, QString &names) {
  names = letters;
  // Letters holding "-" come back unchanged; otherwise each letter's lookup result is joined by
  // "-", trailing "-" are cut, and an all-empty result keeps the letters. Example: "AB" with
  // results "x" and "y" gives "x-y".
  if (letters.contains(QLatin1Char('-'))) return names;
  QString joined;
  for (const QChar letter : letters)
    joined += macroServices().dbLookup(connection, QStringLiteral("kvd_a0101"), QStringLiteral("6"),
                                       QString(letter), QStringLiteral("code"), QStringLiteral("kurzb"),
                                       QStringLiteral(";")) +
              QLatin1Char('-');
  while (joined.endsWith(QLatin1Char('-'))) joined.chop(1);
  if (!joined.isEmpty()) names = joined;
  return names;
}

bool isODACActive(const TnmqCustomConnection *connection) {
  return gloParamBool(QStringLiteral("GloUseODAC"), false) && macroServices().isOracleConnection(connection);
}
