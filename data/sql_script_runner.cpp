// TOraScript: splitting a script into statements and running them.
#include "data/sql_script_runner.h"

#include <QFile>
#include <QStringDecoder>

#include "data/ora_session.h"
#include "foundation/string_routines.h"
#include "platform/ansi_codec.h"
#include "platform/exceptions.h"

namespace {

bool isBlankChar(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); }
bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Position after a literal, a quoted name or a comment that starts at i, or
// i itself when none starts there.
int skipQuotedOrComment(const QString &s, int i) {
  const int n = int(s.size());
  const QChar c = s[i];
  if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
    const int close = int(s.indexOf(c, i + 1));
    return close < 0 ? n : close + 1;
  }
  if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
    int j = i + 2;
    while (j < n && !isLineEnd(s[j])) ++j;
    return j;
  }
  if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
    const int close = int(s.indexOf(QLatin1String("*/"), i + 2));
    return close < 0 ? n : close + 2;
  }
  return i;
}

// True when the "/" at i stands alone on its line; end is then the
// position after that line.
bool isSlashLine(const QString &s, int i, int &end) {
  if (s[i] != QLatin1Char('/')) return false;
  for (int j = i - 1; j >= 0 && !isLineEnd(s[j]); --j)
    if (!isBlankChar(s[j])) return false;
  int j = i + 1;
  while (j < int(s.size()) && !isLineEnd(s[j])) {
    if (!isBlankChar(s[j])) return false;
    ++j;
  }
  end = j;
  return true;
}

// Skips blanks, comments, empty statements and "/" lines before a statement.
int skipToStatement(const QString &s, int i) {
  const int n = int(s.size());
  while (i < n) {
    int end = i;
    if (isBlankChar(s[i]) || s[i] == QLatin1Char(';')) {
      ++i;
    } else if (s[i] != QLatin1Char('\'') && s[i] != QLatin1Char('"') && skipQuotedOrComment(s, i) != i) {
      i = skipQuotedOrComment(s, i);
    } else if (isSlashLine(s, i, end)) {
      i = end;
    } else {
      break;
    }
  }
  return i;
}

bool startsBlock(const QString &s, int i) {
  int j = i;
  while (j < int(s.size()) && (s[j].isLetter() || s[j] == QLatin1Char('_'))) ++j;
  const QString word = s.mid(i, j - i).toUpper();
  return word == QLatin1String("BEGIN") || word == QLatin1String("DECLARE");
}

QString trimmedRight(const QString &s) {
  int n = int(s.size());
  while (n > 0 && isBlankChar(s[n - 1])) --n;
  return s.left(n);
}

QString decodeScriptFile(const QByteArray &bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  return utf8.hasError() ? fromAnsi(bytes) : text;
}

}  // namespace

QList<TSqlScriptStatement> splitSqlScript(const QString &script) {
  QList<TSqlScriptStatement> statements;
  const int n = int(script.size());
  int i = skipToStatement(script, 0);
  while (i < n) {
    const int start = i;
    const bool block = startsBlock(script, start);
    int stop = n, next = n;
    while (i < n) {
      const int after = skipQuotedOrComment(script, i);
      if (after != i) {
        i = after;
        continue;
      }
      int lineEnd = i;
      if (isSlashLine(script, i, lineEnd)) {
        stop = i;
        next = lineEnd;
        break;
      }
      if (!block && script[i] == QLatin1Char(';')) {
        stop = i;
        next = i + 1;
        break;
      }
      ++i;
    }
    statements.append({trimmedRight(script.mid(start, stop - start)), start});
    i = skipToStatement(script, next);
  }
  return statements;
}

void scriptRowCol(const QString &text, int offset, int &row, int &col) {
  QString lines = text;
  for (int i = 0; i < lines.size(); ++i)
    if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r')))
      lines[i] = QLatin1Char('\r');
  strOffsetToRowCol(lines, offset + 1, row, col);
}

void TOraScript::Execute() {
  DbConnection &db = Session->Connection();
  current_ = TSqlScriptStatement();
  for (const TSqlScriptStatement &statement : splitSqlScript(SQL)) {
    current_ = statement;
    if (db.execute(statement.sql)) continue;
    const QString error = db.lastError().text;
    if (OnError) OnError(*this, error);
    throw Exception(error);
  }
}

void TOraScript::ExecuteFile(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("Datei nicht lesbar: ") + fileName);
  SQL = decodeScriptFile(file.readAll());
  Execute();
}
