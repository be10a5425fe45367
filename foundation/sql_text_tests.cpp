// Comment removal in SQL texts, the query test and the plain-name test.
#include "foundation/sql_text_tests.h"

#include <QRegularExpression>

#include "foundation/sql_search.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/kept_results.h"
#include "platform/string_list.h"

namespace {

const QString kHint = QStringLiteral("/*+");
const QChar kHintMark(3);

QString removeBlockComments(const QString &sql, bool removeHints) {
  QString text = sql;
  if (!removeHints) text.replace(kHint, QString(kHintMark));
  text = deleteBetween(text, QStringLiteral("/*"), QStringLiteral("*/"), false);
  if (!removeHints) text.replace(kHintMark, kHint);
  return text;
}

QString joinLines(const TStringList &lines) {
  QString text;
  for (int i = 0; i < lines.Count(); ++i) text += lines[i] + QStringLiteral("\r\n");
  return text;
}

QString expandLineBreakLiterals(const QString &text) {
  return strReplace(text, QStringLiteral("'#$D#$A'"), QStringLiteral("\r\n"), true, true);
}

bool isCommentLine(const QString &line) {
  return line.trimmed().startsWith(QStringLiteral("--"));
}

QString storeResult(QString &sql, QString &result, const QString &text) {
  sql = text;
  result = text;
  return text;
}

QString withoutComments(const QString &sql, bool blockComments, bool keepLineEndComments, bool removeHints) {
  const QString text = blockComments ? removeBlockComments(sql, removeHints) : sql;
  TStringList lines;
  lines.SetText(text);
  replaceLineByKey(lines, QStringLiteral("--"), QString(), keepLineEndComments);
  return expandLineBreakLiterals(joinLines(lines));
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
  TStringList lines;
  lines.SetText(removeBlockComments(sql, false));
  for (int i = lines.Count() - 1; i >= 0; --i)
    if (isCommentLine(lines[i])) lines.Delete(i);
  return storeResult(sql, result, expandLineBreakLiterals(joinLines(lines)));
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
