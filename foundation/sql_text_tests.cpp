// Comment removal in SQL texts, the query test and the plain-name test.
// Comments, line breaks and the '#$D#$A' joint are found on the text as the
// SQL tokenizer masks it (maskOracleStatement): nothing inside a literal or
// a quoted name is ever taken for one, so literals stay as written.
#include "foundation/sql_text_tests.h"

#include <QRegularExpression>
#include <QStringList>

#include "foundation/sql_search.h"
#include "platform/db/oracle_rewrite.h"
#include "platform/kept_results.h"
#include "platform/trim_routines.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Two literals joined by a line break, as a program's string constant is
// written ('a'#$D#$A'b'): the quotes close and open literals around it.
const QString kLineBreakJoint = QStringLiteral("'#$D#$A'");

// ---- Comments on the masked text ----------------------------------------------------
// The mask blanks comments, keeps code as written and fills the insides of
// literals and quoted names: a "/" or "-" that it blanked opens a comment
// (read from left to right, skipping each comment found).

enum class Comment { None, Block, Line };

Comment commentAt(const QString &sql, const QString &mask, qsizetype i) {
  if (mask[i] != u' ' || i + 1 >= sql.size()) return Comment::None;
  if (sql[i] == u'/' && sql[i + 1] == u'*') return Comment::Block;
  if (sql[i] == u'-' && sql[i + 1] == u'-') return Comment::Line;
  return Comment::None;
}

// The end of the comment at i: after its "*/" (-1 when it is never
// closed), or its line break.
qsizetype commentEnd(const QString &sql, qsizetype i, Comment comment) {
  if (comment == Comment::Block) {
    const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
    return close < 0 ? -1 : close + 2;
  }
  const qsizetype lineEnd = sql.indexOf(QLatin1Char('\n'), i);
  return lineEnd < 0 ? sql.size() : lineEnd;
}

// Every closed "/* ... */" deleted, optimizer hints "/*+ ... */" kept
// unless removeHints.
QString removeBlockComments(const QString &sql, bool removeHints) {
  if (!sql.contains(QLatin1String("/*"))) return sql;
  const QString mask = maskOracleStatement(sql);
  QString out;
  qsizetype copied = 0;
  for (qsizetype i = 0; i < sql.size();) {
    const Comment comment = commentAt(sql, mask, i);
    if (comment == Comment::None) {
      ++i;
      continue;
    }
    const qsizetype end = commentEnd(sql, i, comment);
    if (end < 0) break;
    const bool hint = !removeHints && i + 2 < sql.size() && sql[i + 2] == u'+';
    if (comment == Comment::Block && !hint) {
      out += QStringView(sql).mid(copied, i - copied);
      copied = end;
    }
    i = end;
  }
  out += QStringView(sql).mid(copied);
  return out;
}

// ---- Lines ------------------------------------------------------------------------------

struct LineRules {
  bool dropBlankLines = true;
  bool cutLineEndComments = true;
};

// A line break of the code: CR or LF outside literals and quoted names.
bool isLineBreak(const QString &sql, const QString &mask, qsizetype i) {
  const QChar c = sql[i];
  return (c == u'\r' || c == u'\n') && (mask[i] == c || mask[i] == u' ');
}

// The lines of sql, split at its line breaks as a string list splits text
// (CR LF, LF or CR) but never inside a literal or a quoted name. Lines whose
// trimmed text begins with "--" are dropped, blank ones and line-end
// comments as the rules say.
QStringList codeLines(const QString &sql, const LineRules &rules) {
  const QString mask = maskOracleStatement(sql);
  QStringList lines;
  for (qsizetype start = 0, n = sql.size(); start < n;) {
    qsizetype end = start, cut = -1;
    for (; end < n && !isLineBreak(sql, mask, end); ++end)
      if (cut < 0 && commentAt(sql, mask, end) == Comment::Line) cut = end;
    const QString line = sql.mid(start, end - start);
    const QString trimmed = Trim(line);
    const bool drop = trimmed.startsWith(QLatin1String("--")) || (rules.dropBlankLines && trimmed.isEmpty());
    if (!drop) lines << (rules.cutLineEndComments && cut >= 0 ? line.left(cut - start) : line);
    if (end < n && sql[end] == u'\r') ++end;
    if (end < n && sql[end] == u'\n') ++end;
    start = end;
  }
  return lines;
}

QString joinLines(const QStringList &lines) {
  QString text;
  for (const QString &line : lines) text += line + kCrLf;
  return text;
}

// Every '#$D#$A' (any letter case) that joins two literals becomes CR LF,
// so the two are one literal holding a line break; the same text as a
// literal of its own is data and stays.
QString expandLineBreakJoints(const QString &text) {
  if (!text.contains(kLineBreakJoint, Qt::CaseInsensitive)) return text;
  const QString mask = maskOracleStatement(text);
  QString out;
  qsizetype copied = 0;
  for (qsizetype at = mask.indexOf(kLineBreakJoint, 0, Qt::CaseInsensitive); at >= 0;
       at = mask.indexOf(kLineBreakJoint, at + kLineBreakJoint.size(), Qt::CaseInsensitive)) {
    out += QStringView(text).mid(copied, at - copied);
    out += kCrLf;
    copied = at + kLineBreakJoint.size();
  }
  out += QStringView(text).mid(copied);
  return out;
}

QString storeResult(QString &sql, QString &result, const QString &text) {
  sql = text;
  result = text;
  return text;
}

QString withoutComments(const QString &sql, bool blockComments, bool keepLineEndComments, bool removeHints) {
  const QString text = blockComments ? removeBlockComments(sql, removeHints) : sql;
  return expandLineBreakJoints(joinLines(codeLines(text, {true, !keepLineEndComments})));
}

// The data layer cleans the same few statements for every request, and a
// pass sends them for every participant: the texts cleaned last are kept,
// by the three switches.
constexpr qsizetype kKeptCleanTexts = 64;
constexpr qsizetype kLongestKeptText = 8192;

}  // namespace

QString removeSqlCommentsEx(QString &sql, bool blockComments, bool keepLineEndComments,
                            bool removeHints, QString &result) {
  if (sql.size() > kLongestKeptText)
    return storeResult(sql, result, withoutComments(sql, blockComments, keepLineEndComments, removeHints));
  thread_local TKeptResults<QString, QString, kKeptCleanTexts> kept[8];
  TKeptResults<QString, QString, kKeptCleanTexts> &cleaned =
      kept[int(blockComments) | int(keepLineEndComments) << 1 | int(removeHints) << 2];
  return storeResult(sql, result, cleaned.get(sql, [&] {
    return withoutComments(sql, blockComments, keepLineEndComments, removeHints);
  }));
}

QString removeSqlComments(QString &sql, bool blockComments, bool keepLineEndComments,
                          QString &result) {
  return removeSqlCommentsEx(sql, blockComments, keepLineEndComments, false, result);
}

QString removeSqlLineComments(QString &sql, QString &result) {
  const QStringList lines = codeLines(removeBlockComments(sql, false), {false, false});
  return storeResult(sql, result, expandLineBreakJoints(joinLines(lines)));
}

QString removeSqlCommentLines(const QString &sql) {
  return codeLines(removeBlockComments(sql, true), {true, false}).join(kCrLf);
}

bool isSelectStatement(const QString &sql) {
  QString text = sql, cleaned;
  removeSqlCommentsEx(text, true, false, false, cleaned);
  const int select = posSqlKeyword(QStringLiteral("select"), cleaned);
  if (select == 0) return false;
  for (const char *word : {"create", "replace", "insert", "update", "delete", "alter"}) {
    const int pos = posSqlKeyword(QString::fromLatin1(word), cleaned);
    if (pos > 0 && pos < select) return false;
  }
  return posSqlKeyword(QStringLiteral("into"), cleaned) == 0 &&
         posSqlKeyword(QStringLiteral("drop"), cleaned) == 0;
}

bool isSqlIdentifier(const QString &name) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
  return re.match(name).hasMatch();
}
