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
#include <vector>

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

// The output of one step over a text searched once: the input copied up to
// each hit, then what stands in its place. Searches continue in the input
// after the hit, so inserted text is never searched again and every step
// costs one pass over the text.
class TStepOutput {
 public:
  explicit TStepOutput(const TSqlSearchText &input) : input_(input.text()) {}
  // Copies the input up to end.
  void copyTo(qsizetype end) {
    output_ += QStringView(input_).mid(copied_, end - copied_);
    copied_ = end;
  }
  void append(const QString &text) { output_ += text; }
  // Drops the input up to end.
  void skipTo(qsizetype end) { copied_ = end; }
  void replace(qsizetype start, qsizetype end, const QString &replacement) {
    copyTo(start);
    append(replacement);
    skipTo(end);
  }
  QString finish() {
    if (copied_ == 0) return input_;
    copyTo(input_.size());
    return output_;
  }

 private:
  const QString &input_;
  QString output_;
  qsizetype copied_ = 0;
};

// Every hit of oldText (a whole word when word is set) replaced by newText.
QString replaceEach(const QString &text, const QString &oldText, const QString &newText, bool word) {
  const TSqlSearchText input(text);
  TStepOutput output(input);
  const auto next = [&](qsizetype from) {
    return word ? input.findWord(oldText, from) : input.find(oldText, from);
  };
  for (qsizetype p = next(0); p >= 0; p = next(p + oldText.size()))
    output.replace(p, p + oldText.size(), newText);
  return output.finish();
}

QString replaceWordOutside(const QString &text, const QString &word, const QString &replacement) {
  return replaceEach(text, word, replacement, true);
}

// A call of a function: the name's position, its "(" and its closing ")".
struct SqlCall {
  qsizetype start = -1;
  qsizetype open = -1;
  qsizetype close = -1;
};

// The next call of name at or after from: the whole word, blanks, "(" and
// its closing bracket. False when there is none or the text ends inside it.
bool nextCall(const TSqlSearchText &input, const QString &name, qsizetype from, SqlCall &call) {
  const QString &text = input.text();
  for (qsizetype p = input.findWord(name, from); p >= 0; p = input.findWord(name, p + 1)) {
    qsizetype open = p + name.size();
    while (open < text.size() && text[open] == QLatin1Char(' ')) ++open;
    if (open >= text.size() || text[open] != QLatin1Char('(')) continue;
    call = {p, open, input.closingBracket(open)};
    return call.close >= 0;
  }
  return false;
}

// Rewrites every call of name from left to right; a call whose replacement
// is empty stays. Calls inside a rewritten call's arguments are not visited.
QString rewriteCalls(const QString &text, const QString &name,
                     const std::function<QString(const QStringList &)> &build) {
  const TSqlSearchText input(text);
  TStepOutput output(input);
  SqlCall call;
  for (qsizetype from = 0; nextCall(input, name, from, call); from = call.close + 1) {
    const QString arguments = text.mid(call.open + 1, call.close - call.open - 1).trimmed();
    const QString replacement = build(splitArguments(arguments));
    if (!replacement.isEmpty()) output.replace(call.start, call.close + 1, replacement);
  }
  return output.finish();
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

QString caseExpression(const QStringList &items) {
  QString text = QStringLiteral("CASE ") + items[0];
  qsizetype i = 1;
  for (; i + 1 < items.size(); i += 2)
    text += QStringLiteral(" WHEN ") + items[i] + QStringLiteral(" THEN ") + items[i + 1];
  if (i < items.size()) text += QStringLiteral(" ELSE ") + items[i];
  return text + QStringLiteral(" END");
}

// A piece of the text still to be searched for DECODE: a CASE expression
// just built, or the rest of the text after the call it replaced.
struct DecodePiece {
  TSqlSearchText input;
  qsizetype from = 0;
};

// The next "DECODE(" at or after piece.from, outside literals and comments,
// that does not end a longer name. What stands before the piece is the end
// of output.
qsizetype findDecode(const DecodePiece &piece, const QString &output) {
  const QString opener = QStringLiteral("DECODE(");
  const QString &text = piece.input.text();
  for (qsizetype p = piece.input.find(opener, piece.from); p >= 0; p = piece.input.find(opener, p + 1)) {
    const bool atStart = p == piece.from;
    if (atStart ? output.isEmpty() || !isIdentifierChar(output.back()) : !isIdentifierChar(text[p - 1]))
      return p;
  }
  return -1;
}

// DECODE(e, s1, r1, ..., d) -> CASE e WHEN s1 THEN r1 ... ELSE d END, from
// left to right; calls nested in a call's arguments are rewritten inside its
// CASE expression before the text after it. A call with fewer than three
// arguments or without its closing bracket ends the step.
QString rewriteDecode(const QString &text) {
  QString prepared = replaceOutsideQuotes(text, QStringLiteral("DECODE ("), QStringLiteral("DECODE("));
  prepared = replaceOutsideQuotes(prepared, QStringLiteral("DECODE  ("), QStringLiteral("DECODE("));
  std::vector<DecodePiece> pieces;
  pieces.push_back({TSqlSearchText(prepared), 0});
  QString output;
  bool ended = false;
  while (!pieces.empty()) {
    DecodePiece &piece = pieces.back();
    const QString &pieceText = piece.input.text();
    const qsizetype p = ended ? -1 : findDecode(piece, output);
    const qsizetype close = p < 0 ? -1 : piece.input.closingBracket(p + 6);
    const QStringList items =
        close < 0 ? QStringList() : splitArguments(pieceText.mid(p + 7, close - p - 7));
    if (p >= 0 && items.size() >= 3) {
      output += QStringView(pieceText).mid(piece.from, p - piece.from);
      piece.from = close + 1;
      pieces.push_back({TSqlSearchText(caseExpression(items)), 0});
      continue;
    }
    ended = ended || p >= 0;
    output += QStringView(pieceText).mid(piece.from);
    pieces.pop_back();
  }
  return output;
}

// --- ".length" references ------------------------------------------------

const QString kLengthReference = QStringLiteral(".length");
const QString kLengthShield = QStringLiteral("$$$$$");

// A column or property ".length" outside literals marked so the length
// rewrite passes it by; its letter case stays.
QString shieldLengthReferences(const QString &text) {
  const TSqlSearchText input(text);
  TStepOutput output(input);
  const qsizetype size = kLengthReference.size();
  for (qsizetype p = input.find(kLengthReference, 0); p >= 0; p = input.find(kLengthReference, p + size)) {
    output.copyTo(p + size);
    output.append(kLengthShield);
  }
  return output.finish();
}

QString unshieldLengthReferences(const QString &text) {
  const TSqlSearchText input(text);
  TStepOutput output(input);
  const QString shielded = kLengthReference + kLengthShield;
  const qsizetype size = kLengthReference.size();
  for (qsizetype p = input.find(shielded, 0); p >= 0; p = input.find(shielded, p + shielded.size())) {
    output.copyTo(p + size);
    output.skipTo(p + shielded.size());
  }
  return output.finish();
}

// --- Temporary tables ----------------------------------------------------

qsizetype skipSpace(const QString &text, qsizetype i) {
  while (i < text.size() && text[i].isSpace()) ++i;
  return i;
}

// "create global temporary table t" -> "create table #t" (also across a
// line break); without a following "table" the words alone become
// "create table #".
QString rewriteTemporaryTables(const QString &text) {
  const QString opener = QStringLiteral("create global temporary ");
  const QString replacement = QStringLiteral("create table #");
  const TSqlSearchText input(text);
  TStepOutput output(input);
  for (qsizetype p = input.find(opener, 0), end = 0; p >= 0; p = input.find(opener, end)) {
    end = skipSpace(text, p + opener.size());
    if (QStringView(text).mid(end, 5).compare(QLatin1String("table"), Qt::CaseInsensitive) == 0 &&
        end + 5 < text.size() && text[end + 5].isSpace()) {
      end = skipSpace(text, end + 5);
    } else {
      end = p + opener.size();
    }
    output.replace(p, end, replacement);
  }
  return output.finish();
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
  // Not dead: DECODE and to_char trim their arguments, so a "sysdate" after
  // a tab (no word delimiter) becomes a whole word only here.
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
  return replaceEach(text, oldText, newText, false);
}

void sqlConvert(QString &result, const QString &statement, int mode) {
  switch (mode) {
    case 1: result = toMsSqlServer(statement); break;
    case 2: result = toMsAccess(statement); break;
    default: result = statement; break;
  }
}
