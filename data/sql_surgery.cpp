// SQL text surgery: clauses, FROM entries, WHERE conditions, search
// conditions, count statements, select lists and bracketed calls.
#include "data/sql_surgery.h"

#include "data/sql_dialect.h"
#include "foundation/sql_search.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/ansi_codec.h"
#include "platform/kept_results.h"
#include "platform/string_list.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <utility>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Line breaks to blanks and lower case, offsets unchanged. Kept for the few
// statements that each pass takes apart again and again.
QString workingCopy(const QString &sql) {
  // Kept per thread, with at most 64 texts, so threads share no state.
  thread_local TKeptResults<QString, QString, 64> kept;
  return kept.get(sql, [&] { return ansiLowerCase(replaceLineBreaks(sql, QLatin1Char(' '))); });
}

// These keywords are followed by one name, not by a clause that runs to the next keyword.
bool isWordClause(const QString &keyword) {
  return keyword == QLatin1String("into") || keyword == QLatin1String("update") ||
         keyword == QLatin1String("table");
}

// The blank-separated word after keyword, found in the working copy and
// taken from sql with its letter case.
QString wordAfterKeyword(const QString &sql, const QString &keyword) {
  // Both lists are split at each single blank. Because the working copy has the same length, index
  // i names the same word in both. For "insert into Kunde (a) …" and "into", the result is
  // "Kunde"; the empty words from double blanks are skipped. Without the keyword, i runs past the
  // end and the result is empty.
  const QStringList words = replaceLineBreaks(sql, QLatin1Char(' ')).split(QLatin1Char(' '));
  const QStringList lower = workingCopy(sql).split(QLatin1Char(' '));
  qsizetype i = 0;
  while (i < lower.size() && lower[i] != keyword) ++i;
  for (++i; i < words.size(); ++i)
    if (!words[i].isEmpty()) return words[i];
  return QString();
}

// n is 1-based, and an n beyond the word count gives an empty string.
QString blankSeparated(const QString &text, int n) {
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return n <= words.size() ? words[n - 1] : QString();
}

// The items of text split at blanks outside round brackets, empty ones left out.
QStringList bracketWords(const QString &text) {
  TStringList list;
  strToListOutsideBrackets(list, text, QStringLiteral(" "));
  QStringList words;
  for (int i = 0; i < list.Count(); ++i)
    if (!list[i].isEmpty()) words.append(list[i]);
  return words;
}

// Markers are resolved and comments removed only when a default connection exists; otherwise the
// text is searched as it is.
QString preparedForSearch(const QString &sql) {
  return hasDefaultConnection()
             ? removeSqlCommentsKeepHints(applyDefaultConnectionMarkers(sql))
             : sql;
}

// posSqlKeyword gives a 1-based position and 0 when the keyword is absent, as everywhere below.
bool hasOrOutsideBrackets(const QString &text) {
  return posSqlKeyword(QStringLiteral("or"), workingCopy(text)) > 0;
}

// The piece goes in before GROUP BY, else before ORDER BY, else at the end, so it stays inside the
// WHERE part. p - 1 turns the 1-based position into a string index.
QString insertBeforeKeyword(const QString &sql, const QString &work, const QString &piece) {
  for (const QString &keyword : {QStringLiteral("group by"), QStringLiteral("order by")}) {
    const int p = posSqlKeyword(keyword, work);
    if (p > 0) return sql.left(p - 1) + piece + sql.mid(p - 1);
  }
  return sql + piece;
}

// A statement with SELECT gets " where ". An empty text gets the condition alone. Any other text
// is treated as a condition list and gets " and ". A bracketed condition is indented by one blank,
// any other by two.
QString addFirstCondition(const QString &sql, const QString &work, const QString &condition) {
  const QString leading = trimLeadingBlanks(work);
  QString joiner;
  if (posSqlKeyword(QStringLiteral("select"), leading) > 0)
    joiner = QStringLiteral(" where ");
  else
    joiner = leading.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" and ");
  const QString indent = condition.startsWith(QLatin1Char('(')) ? QStringLiteral(" ") : QStringLiteral("  ");
  return insertBeforeKeyword(sql, work, joiner + kCrLf + indent + condition + QStringLiteral(" "));
}

// The WHERE clause text replaced where it follows the statement's own WHERE
// keyword, so an equal text in a sub-select before it stays. Without such a
// hit (the clause was read with comments removed), the first or every
// occurrence in the text.
QString replaceWhereClauseText(const QString &sql, const QString &clause,
                               const QString &replacement, bool all) {
  const int where = posSqlKeyword(QStringLiteral("where"), workingCopy(sql));
  // The search starts at the WHERE keyword itself; where - 1 is its string index.
  const qsizetype p = where > 0 ? sql.indexOf(clause, where - 1, Qt::CaseInsensitive) : -1;
  if (p >= 0) return sql.left(p) + replacement + sql.mid(p + clause.size());
  return strReplace(sql, clause, replacement, true, all);
}

QString addToWhereClause(const QString &sql, const QString &condition) {
  const QString where = sqlGetClause(sql, QStringLiteral("where")).trimmed();
  QString opener = QStringLiteral("  ");
  QString closer;
  // A condition with a top-level OR is bracketed so the added AND cannot split it. mid(1, 1) then
  // turns " (" into "(" and "  " into " " when the condition already opens with a bracket.
  if (hasOrOutsideBrackets(condition)) {
    opener = QStringLiteral(" (");
    closer = QStringLiteral(")");
  }
  if (condition.startsWith(QLatin1Char('('))) opener = opener.mid(1, 1);
  const QString added = opener + condition + closer;
  if (where.isEmpty()) {
    // A WHERE with an empty clause: the keyword is rewritten as "where " followed by the
    // condition, and the 5 letters of the keyword are skipped.
    const int p = posSqlKeyword(QStringLiteral("where"), workingCopy(sql));
    return sql.left(p - 1) + QStringLiteral("where ") + added + sql.mid(p - 1 + 5);
  }
  // An existing "a=1 or b=2" plus "c=3" becomes "(a=1 or b=2)\r\n and   c=3".
  const QString old = hasOrOutsideBrackets(where) ? "(" + where + ")" : where;
  return replaceWhereClauseText(sql + QStringLiteral(" "), where,
                                old + kCrLf + QStringLiteral(" and ") + added, false);
}

}  // namespace

namespace {

// start is the 1-based position of the first character after the keyword, and 0 when nothing is
// found; length runs to the next ending keyword.
struct FoundClause {
  QString clause;
  int start = 0;
  int length = 0;
};

FoundClause findClause(const QString &sql, const QString &keyword) {
  const QString work = workingCopy(sql);
  const QString key = ansiLowerCase(keyword.trimmed());
  // For a word clause, only the text is set; start stays 0, which sqlReplaceInClause uses to fall
  // back to a text replacement.
  if (isWordClause(key)) return {wordAfterKeyword(sql, key)};
  const int a = posSqlKeyword(key, work);
  if (a == 0) return {};
  const int s = a + static_cast<int>(key.size());
  int e = static_cast<int>(work.size()) + 1;
  for (const QString &ending : {QStringLiteral("from"), QStringLiteral("where"),
                               QStringLiteral("order by"), QStringLiteral("group by")}) {
    const int p = posSqlKeyword(ending, work);
    // Only endings at or after the clause start count, and the nearest one wins. For "select a
    // from t" and "select": a=1, s=7, from at 10, so the clause is "a", with start 7 and length 3.
    if (p >= s && p < e) e = p;
  }
  return {sql.mid(s - 1, e - s).trimmed(), s, e - s};
}

}  // namespace

QString sqlFindClause(const QString &sql, const QString &keyword, int &start, int &length) {
  thread_local TKeptResults<std::pair<QString, QString>, FoundClause, 64> kept;
  // The cached entry is read into the out parameters and the returned copy before any other lookup
  // on this thread.
  const FoundClause &found = kept.get({sql, keyword}, [&] { return findClause(sql, keyword); });
  start = found.start;
  length = found.length;
  return found.clause;
}

QString sqlGetClause(const QString &sql, const QString &keyword) {
  int start = 0;
  int length = 0;
  // The clause is read from resolved, comment-free text, so its start and length would not fit sql
  // and are dropped.
  const QString s = removeSqlCommentsKeepHints(applyDefaultConnectionMarkers(sql));
  return sqlFindClause(s, keyword, start, length);
}

QString sqlReplaceInClause(const QString &sql, const QString &find, const QString &replacement,
                           const QString &keyword) {
  int start = 0;
  int length = 0;
  const QString clause = sqlFindClause(sql, keyword, start, length);
  // sqlReplaceInClause("select a, b from t", "b", "c", "select") replaces the span and gives
  // "select  a, c  from t".
  const QString replaced = " " + strReplace(clause, find, replacement, true, true) + " ";
  if (start > 0) return sql.left(start - 1) + replaced + sql.mid(start - 1 + length);
  if (clause.isEmpty()) return sql;
  // Without a position, such as a word clause, the first occurrence of the clause text in sql is
  // replaced.
  return strReplace(sql, clause, replaced, true, false);
}

QString sqlGetFromTable(const QString &sql, int n, bool keepSchema) {
  const QString from = sqlGetClause(preparedForSearch(sql), QStringLiteral("from"));
  // The n-th comma entry and its first word: for "scott.emp e, dept d", n = 1 gives "scott.emp",
  // and "emp" without the schema.
  const QString entry = replaceLineBreaks(getToken(from, QStringLiteral(","), n), QLatin1Char(' '));
  QString table = blankSeparated(entry, 1);
  if (!keepSchema && table.contains(QLatin1Char('.'))) table = table.section(QLatin1Char('.'), 1, 1);
  return table;
}

QString sqlGetFromAlias(const QString &sql, int n, bool tableWhenNoAlias) {
  const QString from = sqlGetClause(sql, QStringLiteral("from"));
  // getBracketToken keeps commas inside brackets, such as those of a sub-select, from splitting
  // the entry. The alias is the second word outside brackets.
  const QString entry =
      replaceLineBreaks(getBracketToken(from, QStringLiteral(","), n), QLatin1Char(' ')).trimmed();
  const QStringList words = bracketWords(entry);
  const QString alias = words.size() > 1 ? words[1] : QString();
  return alias.isEmpty() && tableWhenNoAlias ? entry : alias;
}

QString sqlGetTableAlias(const QString &sql, const QString &table, bool tableWhenNoAlias) {
  const QString from = replaceLineBreaks(sqlGetClause(sql, QStringLiteral("from")), QLatin1Char(' '));
  if (from.isEmpty()) return QString();
  const QString name = ansiLowerCase(table.trimmed());
  // A whole-word, case-free search of the table in FROM. The alias is the first word after it, up
  // to the next comma: "from emp e, dept d" with "dept" gives "d". Without an alias, the
  // lower-cased name is returned when tableWhenNoAlias is set.
  const int p = posWord(name, ansiLowerCase(from));
  if (p == 0) return QString();
  const QString rest = from.mid(p - 1 + name.size()).section(QLatin1Char(','), 0, 0);
  const QString alias = blankSeparated(rest, 1);
  return alias.isEmpty() && tableWhenNoAlias ? name : alias;
}

QString sqlReplaceWhere(const QString &sql, const QString &condition) {
  const QString where = sqlGetClause(sql, QStringLiteral("where"));
  if (where.isEmpty()) return sqlAddWhere(sql, condition, true);
  // With all set, the fallback replaces every occurrence of the old clause text.
  return replaceWhereClauseText(sql, where, condition, true);
}

bool sqlSelectHasField(const QString &sql, const QString &name) {
  return posWord(name, sqlGetClause(sql, QStringLiteral("select"))) > 0;
}

namespace {

QString addWhere(const QString &s, const QString &cond) {
  const QString work = workingCopy(s);
  if (posSqlKeyword(QStringLiteral("where"), work) == 0) return addFirstCondition(s, work, cond);
  return addToWhereClause(s, cond);
}

}  // namespace

QString sqlAddWhere(const QString &sql, const QString &condition, bool removeComments) {
  QString s = applyDefaultConnectionMarkers(sql);
  if (removeComments) s = removeSqlCommentsKeepHints(s);
  const QString cond = condition.trimmed();
  if (cond.isEmpty()) return s;
  // The clause search resolves markers for the default connection again: a
  // statement still holding one is not kept, its result may change with it.
  if (hasDialectMarkers(s)) return addWhere(s, cond);
  thread_local TKeptResults<std::pair<QString, QString>, QString, 64> kept;
  // Kept by the resolved text and the trimmed condition, per thread.
  return kept.get({s, cond}, [&] { return addWhere(s, cond); });
}

QString sqlIsolateWhereKeyword(const QString &sql, const QString &mark) {
  const int p = posSqlKeyword(QStringLiteral("where"), workingCopy(sql));
  if (p == 0) return sql;
  const qsizetype at = p - 1;
  const qsizetype lineStart = sql.lastIndexOf(QLatin1Char('\n'), at) + 1;
  qsizetype lineEnd = sql.indexOf(QLatin1Char('\n'), at);
  if (lineEnd < 0) lineEnd = sql.size();
  // The statement is changed only when the line holding WHERE contains mark.
  if (!QStringView(sql).mid(lineStart, lineEnd - lineStart).contains(mark, Qt::CaseInsensitive)) return sql;
  // WHERE moves to a line of its own with its original letter case: "from t where a=1" becomes
  // "from t \r\nwhere\r\n a=1".
  return sql.left(at) + kCrLf + sql.mid(at, 5) + kCrLf + sql.mid(at + 5);
}

namespace {

// The condition without AND or OR at its ends.
QString withoutOuterConnectors(const QString &condition) {
  // The lookahead keeps words such as "andrew=1", and the trailing pattern requires a blank or ")"
  // before the connector, so "brand" stays.
  static const QRegularExpression leading(QStringLiteral("^\\s*(and|or)(?=[\\s(]|$)"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression trailing(QStringLiteral("(^|[\\s)])(and|or)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
  QString text = condition.trimmed();
  // Repeats until nothing changes, so " and and x or" ends as "x".
  for (QString before; before != text;) {
    before = text;
    text = text.remove(leading).replace(trailing, QStringLiteral("\\1")).trimmed();
  }
  return text;
}

}  // namespace

QString sqlTidyWhere(const QString &sql) {
  int start = 0;
  int length = 0;
  const QString clause = sqlFindClause(sql, QStringLiteral("where"), start, length);
  if (start == 0) return sql;
  const QString tidy = withoutOuterConnectors(clause);
  // Returned unchanged when there is nothing to trim, but an empty clause still goes on to have
  // its WHERE removed.
  if (tidy == clause && !tidy.isEmpty()) return sql;
  // With nothing left, start - 1 - 5 also cuts the five letters of WHERE. The result always ends
  // with CR LF.
  const QString head = tidy.isEmpty() ? sql.left(start - 1 - 5) : sql.left(start - 1) + QLatin1Char(' ') + tidy;
  const QString rest = sql.mid(start - 1 + length).trimmed();
  return head + kCrLf + (rest.isEmpty() ? QString() : rest + kCrLf);
}

bool sqlSearchPattern(const QString &search, QString &pattern, bool &equals) {
  const QString trimmed = search.trimmed();
  pattern.clear();
  equals = false;
  // A blank search, or a single wildcard that would match everything, gives no condition.
  if (trimmed.isEmpty() || (trimmed.size() == 1 && isWildcard(trimmed))) return false;
  // A single trailing dot asks for an exact match: "Meier." gives "MEIER" with equals. Otherwise
  // "Mei" gives "MEI%", and a pattern that already ends in "%" or "_" gets nothing added.
  if (search.count(QLatin1Char('.')) == 1 && search.endsWith(QLatin1Char('.'))) {
    pattern = search.chopped(1);
    equals = true;
  } else {
    pattern = maskToLikePattern(search, true);
    if (!pattern.endsWith(QLatin1Char('%')) && !pattern.endsWith(QLatin1Char('_'))) pattern += '%';
  }
  pattern = ansiUpperCase(pattern);
  return true;
}

namespace {

// The search condition over the fields, each comparison's right side given
// by valueText for the n-th field (1-based).
QString searchCondition(const QString &fields, const QString &prefix, bool equals,
                        const std::function<QString(int)> &valueText) {
  const QString comparison = equals ? QStringLiteral(" = ") : QStringLiteral(" LIKE ");
  TStringList list;
  // Fields are ";"-separated. A field with "." or a blank prefix is used as it is; any other field
  // gets "prefix.".
  strToList(&list, fields, QStringLiteral(";"), true, true);
  QString condition;
  int n = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const QString &field = list[i];
    // An empty entry ("name;;ort", "name;") names no column.
    if (field.isEmpty()) continue;
    const QString column = field.contains(QLatin1Char('.')) || prefix.trimmed().isEmpty()
                               ? field
                               : prefix + "." + field;
    if (!condition.isEmpty()) condition += kCrLf + QStringLiteral(" OR ");
    // For "name;ort", prefix "k" and "MEI%": "(( UPPER (k.name) LIKE 'MEI%') \r\n OR ( UPPER
    // (k.ort) LIKE 'MEI%') )". n counts only the fields used.
    condition += "( UPPER (" + column + ")" + comparison + valueText(++n) + ") ";
  }
  return condition.isEmpty() ? condition : "(" + condition + ")";
}

}  // namespace

QString sqlSearchCondition(const QString &fields, const QString &search, const QString &prefix) {
  QString pattern;
  bool equals = false;
  if (!sqlSearchPattern(search, pattern, equals)) return QString();
  const QString literal = "'" + doubleQuotes(pattern) + "'";
  return searchCondition(fields, prefix, equals, [&](int) { return literal; });
}

QString sqlSearchConditionBound(const QString &fields, const QString &search, const QString &prefix,
                                const QString &paramName, QStringList &names, QStringList &values) {
  QString pattern;
  bool equals = false;
  if (!sqlSearchPattern(search, pattern, equals)) return QString();
  // The request's parameter values travel as a ";"-list: a ";" is matched
  // by the one-character wildcard instead.
  if (pattern.contains(QLatin1Char(';'))) {
    pattern.replace(QLatin1Char(';'), QLatin1Char('_'));
    equals = false;
  }
  return searchCondition(fields, prefix, equals, [&](int) {
    // Names continue from the size of names, so repeated calls on the same lists never collide:
    // starting empty with "S", two fields bind S1 and S2, each with the same pattern.
    const QString name = paramName + QString::number(names.size() + 1);
    names << name;
    values << pattern;
    return ":" + name + " ";
  });
}

QString sqlCountStatement(const QString &sql) {
  int start = 0;
  int length = 0;
  sqlFindClause(sql, QStringLiteral("select"), start, length);
  QString s = sql;
  // The select list becomes count(*), and everything from ORDER BY on is dropped from the result.
  if (start > 0) s = sql.left(start - 1) + QStringLiteral(" count(*) ") + sql.mid(start - 1 + length);
  const int orderBy = posSqlKeyword(QStringLiteral("order by"), workingCopy(s));
  return orderBy > 0 ? s.left(orderBy - 1) : s;
}

QString sqlSetSelectList(const QString &sql, const QString &list) {
  if (list.isEmpty()) return sql;
  const QString clause = sqlGetClause(sql, QStringLiteral("select"));
  // The clause was read without comments, so it is replaced in comment-free text, where it can be
  // found.
  if (!clause.isEmpty())
    return replaceFirstText(removeSqlCommentsKeepHints(sql), clause, " " + list + " ");
  const QString statement = sql.trimmed();
  // Text without SELECT, such as a bare FROM part, is led by "select " + list; a SELECT with an
  // empty list gets the list right after its first "select".
  if (posSqlKeyword(QStringLiteral("select"), workingCopy(statement)) == 0)
    return QStringLiteral("select ") + kCrLf + list + " " + statement;
  return replaceFirstText(statement, QStringLiteral("select"), QStringLiteral("select ") + kCrLf + list);
}
