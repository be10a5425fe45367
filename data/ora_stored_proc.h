// TOraStoredProc: calls a stored procedure with one parameter as the block
// "BEGIN name(:p); END;", the value bound.
#pragma once

#include <QString>

class TOraSession;

class TOraStoredProc {
 public:
  explicit TOraStoredProc(TOraSession *session) : Session(session) {}

  TOraSession *Session;
  QString StoredProcName;

  // The block that calls the procedure.
  QString CallText() const;
  // Runs the procedure with the value (a blank value binds NULL). Raises
  // Exception with the database's error text on failure, when the session
  // is not connected, or "Ungültiger Prozedurname: " + name when the name
  // is not a plain (optionally package- or schema-qualified) identifier.
  void ExecProc(const QString &value);
};
