// The SQL dialect converter: the ordered rewrite steps of modes 1 (MS SQL
// Server) and 2 (MS Access). Divisions: argument splitting, the kinds of
// rewrite (word, outside quotes, call, DECODE, ".length" references,
// temporary tables), then the two step lists. Every search skips literals
// and comments.
#include "syslib/sql_converter.h"

#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/string_list.h"
#include "syslib/sql_text_mask.h"

#include <QStringList>

#include <functional>

namespace {

// --- Arguments -----------------------------------------------------------

// The items of an argument text split at "," outside brackets and quotes
// (brackets inside literals do not count), each trimmed.
QStringList splitArguments(const QString &arguments) {
  TStringList list;
  if (!arguments.isEmpty()) strToListOutside(list, arguments, QStringLiteral(","), true);
  QStringList items;
  for (int i = 0; i < list.Count(); ++i) items.append(list[i].trimmed());
  return items;
}

QString argument(const QStringList &items, int n) {
  return n < items.size() ? items[n] : QString();
}

// --- Kinds of rewrite ----------------------------------------------------

using OutsideFinder = qsizetype (*)(const QString &, const QString &, qsizetype);

// Every occurrence that find reports replaced, the search going on after
// each replacement so that it is never searched again.
QString replaceFound(OutsideFinder find, const QString &text, const QString &oldText,
                     const QString &newText) {
  QString result = text;
  for (qsizetype p = find(result, oldText, 0); p >= 0; p = find(result, oldText, p + newText.size()))
    result.replace(p, oldText.size(), newText);
  return result;
}

QString replaceWordOutside(const QString &text, const QString &word, const QString &replacement) {
  return replaceFound(findWordOutside, text, word, replacement);
}

// A call of a function: the name's position, its "(" and its closing ")".
struct SqlCall {
  qsizetype start = -1;
  qsizetype open = -1;
  qsizetype close = -1;
  QString arguments() const;
  const QString *text = nullptr;
};

QString SqlCall::arguments() const { return text->mid(open + 1, close - open - 1).trimmed(); }

// The next call of name at or after from: the whole word, blanks, "(" and
// its closing bracket. False when there is none or the text ends inside it.
bool nextCall(const QString &text, const QString &name, qsizetype from, SqlCall &call) {
  for (qsizetype p = findWordOutside(text, name, from); p >= 0;
       p = findWordOutside(text, name, p + 1)) {
    qsizetype open = p + name.size();
    while (open < text.size() && text[open] == QLatin1Char(' ')) ++open;
    if (open >= text.size() || text[open] != QLatin1Char('(')) continue;
    call = {p, open, findClosingBracket(text, open), &text};
    return call.close >= 0;
  }
  return false;
}

// Rewrites every call of name from left to right; a call whose replacement
// is empty stays. Calls inside a rewritten call's arguments are not visited.
QString rewriteCalls(const QString &text, const QString &name,
                     const std::function<QString(const QStringList &)> &build) {
  QString result = text;
  SqlCall call;
  qsizetype from = 0;
  while (nextCall(result, name, from, call)) {
    const QString replacement = build(splitArguments(call.arguments()));
    if (replacement.isEmpty()) {
      from = call.close + 1;
      continue;
    }
    result.replace(call.start, call.close - call.start + 1, replacement);
    from = call.start + replacement.size();
  }
  return result;
}

QString instrToCharindex(const QStringList &a) {
  return QStringLiteral("charindex( ") + argument(a, 1) + QStringLiteral(", ") + argument(a, 0) +
         QStringLiteral(" )");
}

QString trimToRtrimLtrim(const QStringList &a) {
  return QStringLiteral("rtrim( ltrim( ") + argument(a, 0) + QStringLiteral(" ))");
}

QString truncToConvert(const QStringList &a) {
  return QStringLiteral("convert( char(10), ") + argument(a, 0) + QStringLiteral(", 104 )");
}

QString toCharToDatePart(const QStringList &a) {
  const QString format = argument(a, 1);
  QString function;
  if (format.isEmpty()) function = QStringLiteral("STR");
  else if (format == QLatin1String("'YYYY'")) function = QStringLiteral("YEAR");
  else if (format == QLatin1String("'MM'")) function = QStringLiteral("MONTH");
  else if (format == QLatin1String("'DD'")) function = QStringLiteral("DAY");
  else return QString();
  return function + QStringLiteral("( ") + argument(a, 0) + QStringLiteral(" )");
}

// --- DECODE --------------------------------------------------------------

bool isIdentifierChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
         c == QLatin1Char('#');
}

// The next "DECODE(" outside literals and comments that does not end a
// longer name.
qsizetype findDecode(const QString &text) {
  const QString opener = QStringLiteral("DECODE(");
  for (qsizetype p = findOutside(text, opener, 0); p >= 0; p = findOutside(text, opener, p + 1))
    if (p == 0 || !isIdentifierChar(text[p - 1])) return p;
  return -1;
}

QString caseExpression(const QStringList &items) {
  QString text = QStringLiteral("CASE ") + items[0];
  qsizetype i = 1;
  for (; i + 1 < items.size(); i += 2)
    text += QStringLiteral(" WHEN ") + items[i] + QStringLiteral(" THEN ") + items[i + 1];
  if (i < items.size()) text += QStringLiteral(" ELSE ") + items[i];
  return text + QStringLiteral(" END");
}

// DECODE(e, s1, r1, ..., d) -> CASE e WHEN s1 THEN r1 ... ELSE d END, the
// first call first; nested calls are met in later rounds. A call with fewer
// than three arguments or without its closing bracket ends the step.
QString rewriteDecode(const QString &text) {
  QString result = replaceOutsideQuotes(text, QStringLiteral("DECODE ("), QStringLiteral("DECODE("));
  result = replaceOutsideQuotes(result, QStringLiteral("DECODE  ("), QStringLiteral("DECODE("));
  for (qsizetype p = findDecode(result); p >= 0; p = findDecode(result)) {
    const qsizetype open = p + 6;
    const qsizetype close = findClosingBracket(result, open);
    if (close < 0) break;
    const QStringList items = splitArguments(result.mid(open + 1, close - open - 1));
    if (items.size() < 3) break;
    result.replace(p, close - p + 1, caseExpression(items));
  }
  return result;
}

// --- ".length" references ------------------------------------------------

const QString kLengthReference = QStringLiteral(".length");
const QString kLengthShield = QStringLiteral("$$$$$");

// A column or property ".length" outside literals marked so the length
// rewrite passes it by; its letter case stays.
QString shieldLengthReferences(const QString &text) {
  QString result = text;
  const qsizetype size = kLengthReference.size();
  for (qsizetype p = findOutside(result, kLengthReference, 0); p >= 0;
       p = findOutside(result, kLengthReference, p + size + kLengthShield.size()))
    result.insert(p + size, kLengthShield);
  return result;
}

QString unshieldLengthReferences(const QString &text) {
  QString result = text;
  const QString shielded = kLengthReference + kLengthShield;
  const qsizetype size = kLengthReference.size();
  for (qsizetype p = findOutside(result, shielded, 0); p >= 0;
       p = findOutside(result, shielded, p + size))
    result.remove(p + size, kLengthShield.size());
  return result;
}

// --- Temporary tables ----------------------------------------------------

qsizetype skipSpace(const QString &text, qsizetype i) {
  while (i < text.size() && text[i].isSpace()) ++i;
  return i;
}

// "create global temporary table t" -> "create table #t" (also across a
// line break); without a
// following "table" the words alone become "create table #".
QString rewriteTemporaryTables(const QString &text) {
  const QString opener = QStringLiteral("create global temporary ");
  const QString replacement = QStringLiteral("create table #");
  QString result = text;
  for (qsizetype p = findOutside(result, opener, 0); p >= 0;
       p = findOutside(result, opener, p + replacement.size())) {
    qsizetype end = skipSpace(result, p + opener.size());
    if (QStringView(result).mid(end, 5).compare(QLatin1String("table"), Qt::CaseInsensitive) == 0 &&
        end + 5 < result.size() && result[end + 5].isSpace()) {
      end = skipSpace(result, end + 5);
    } else {
      end = p + opener.size();
    }
    result.replace(p, end - p, replacement);
  }
  return result;
}

// --- Step lists ----------------------------------------------------------

QString toMsSqlServer(QString s) {
  s = replaceWordOutside(s, QStringLiteral("substr"), QStringLiteral("substring"));
  s = rewriteCalls(s, QStringLiteral("instr"), instrToCharindex);
  s = rewriteCalls(s, QStringLiteral("trim"), trimToRtrimLtrim);
  s = rewriteCalls(s, QStringLiteral("trunc"), truncToConvert);
  s = replaceWordOutside(s, QStringLiteral("chr"), QStringLiteral("char"));
  // ".length" is a column or property reference, not the function.
  s = shieldLengthReferences(s);
  s = replaceWordOutside(s, QStringLiteral("length"), QStringLiteral("len"));
  s = unshieldLengthReferences(s);
  s = replaceWordOutside(s, QStringLiteral("nvl"), QStringLiteral("isnull"));
  s = replaceWordOutside(s, QStringLiteral("sysdate"), QStringLiteral("getdate()"));
  for (const char *name : {"getfbshortlist", "getfblonglist", "GETLEISTUNGSZIFFER",
                           "GETEXTLEISTUNGSZIFFER", "GETMONTHNAME", "REPLACE_DATE",
                           "REPLACE_TIME", "LPAD", "RPAD"}) {
    const QString word = QString::fromLatin1(name);
    s = replaceWordOutside(s, word, QStringLiteral("dbo.") + word);
  }
  s = replaceWordOutside(s, QStringLiteral("nmqutils.get_str_strasse"),
                         QStringLiteral("dbo.get_str_strasse"));
  s = replaceOutsideQuotes(s, QStringLiteral("(+) ="), QStringLiteral("=*"));
  s = replaceOutsideQuotes(s, QStringLiteral("(+)="), QStringLiteral("=*"));
  s = replaceOutsideQuotes(s, QStringLiteral("||"), QStringLiteral("+"));
  s = rewriteTemporaryTables(s);
  s = rewriteDecode(s);
  s = rewriteCalls(s, QStringLiteral("to_char"), toCharToDatePart);
  s = replaceWordOutside(s, QStringLiteral("sys_guid()"), QStringLiteral("replace( newID(), '-', '' )"));
  return replaceWordOutside(s, QStringLiteral("sysDate"), QStringLiteral("getDate()"));
}

QString toMsAccess(QString s) {
  s = replaceWordOutside(s, QStringLiteral("upper"), QStringLiteral("ucase"));
  s = replaceWordOutside(s, QStringLiteral("lower"), QStringLiteral("lcase"));
  s = replaceWordOutside(s, QStringLiteral("substr"), QStringLiteral("mid"));
  s = replaceOutsideQuotes(s, QStringLiteral("||"), QStringLiteral("+"));
  s = replaceWordOutside(s, QStringLiteral("ascii"), QStringLiteral("asc"));
  return replaceWordOutside(s, QStringLiteral("nvl"), QStringLiteral("nz"));
}

}  // namespace

QString replaceOutsideQuotes(const QString &text, const QString &oldText, const QString &newText) {
  return replaceFound(findOutside, text, oldText, newText);
}

void sqlConvert(QString &result, const QString &statement, int mode) {
  switch (mode) {
    case 1: result = toMsSqlServer(statement); break;
    case 2: result = toMsAccess(statement); break;
    default: result = statement; break;
  }
}
