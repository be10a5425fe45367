// TOraScript: splitting a script into statements and running them.
#include "data/sql_script_runner.h"

#include <QFile>
#include <QStringDecoder>

#include "data/ora_session.h"
#include "foundation/string_routines.h"
#include "platform/ansi_codec.h"
#include "platform/exceptions.h"

namespace {

// Any invalid UTF-8 sequence makes the whole file decode as ANSI instead, so a legacy file is
// never mixed across two encodings.
QString decodeScriptFile(const QByteArray &bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  return utf8.hasError() ? fromAnsi(bytes) : text;
}

}  // namespace

QList<TSqlScriptStatement> splitSqlScript(const QString &script) {
  TSqlSplitRules rules;
  rules.separators = QStringLiteral(";");
  rules.slashLines = true;
  rules.blocks = true;
  return splitSqlStatements(script, rules);
}

// A lone LF is changed to CR in place, which keeps the length and offsets. Every break then counts
// once, since CR LF stays as it is. offset + 1 makes the 0-based offset 1-based for
// strOffsetToRowCol.
void scriptRowCol(const QString &text, int offset, int &row, int &col) {
  QString lines = text;
  for (int i = 0; i < lines.size(); ++i)
    if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r')))
      lines[i] = QLatin1Char('\r');
  strOffsetToRowCol(lines, offset + 1, row, col);
}

void TOraScript::Execute() {
  DbConnection &db = Session->Connection();
  // Reset so an empty script leaves no earlier statement behind. After a failure, current_ still
  // holds the failing statement for CurrentStatement and CurrentOffset.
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
