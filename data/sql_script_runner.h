// TOraScript: runs an SQL script statement by statement on a session. The
// script is split at ";" outside literals, double-quoted names and
// comments; a statement that begins with BEGIN or DECLARE is a PL/SQL
// block and runs to a line holding only "/" (or to the script's end). A
// line "/" also ends a plain statement. Blank and comment-only statements
// are skipped.
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "data/statement_splitter.h"

class TOraSession;

// The statements of a script by the rules above; a block keeps its final
// ";".
QList<TSqlScriptStatement> splitSqlScript(const QString &script);

// Row and column (strOffsetToRowCol) of a 0-based offset; a lone LF counts
// as a line break as CR LF does.
void scriptRowCol(const QString &text, int offset, int &row, int &col);

class TOraScript {
 public:
  // Called for the failing statement before Execute raises.
  using ErrorHandler = std::function<void(TOraScript &sender, const QString &errorText)>;

  explicit TOraScript(TOraSession *session) : Session(session) {}

  TOraSession *Session;
  QString SQL;
  ErrorHandler OnError;

  // Runs the statements of SQL in order. At the first failure calls OnError
  // and raises Exception with the database's error text; the statements
  // before it stay done. Not connected, the first statement fails (ORA-03114).
  void Execute();
  // Reads the file (valid UTF-8, else Windows-1252) into SQL and runs it.
  // Raises EInOutError "Datei nicht lesbar: " + name when it cannot be read.
  void ExecuteFile(const QString &fileName);

  // The statement that runs or failed last, and its 0-based offset in SQL.
  const QString &CurrentStatement() const { return current_.sql; }
  int CurrentOffset() const { return current_.offset; }

 private:
  TSqlScriptStatement current_;
};
