// Statements of the embedded engine that are not SQL for SQLite: "alter
// session" (accepted, no effect), "commit" and "rollback", and anonymous
// blocks of procedure calls, which run registered C++ procedures.
#pragma once

#include "platform/db/db_driver.h"
#include "platform/db/oracle_rewrite.h"

#include <memory>
#include <vector>

class SqliteConnection;
class SqliteStatement;

class OracleBlockStatement : public DbStatement {
 public:
  // Prepares the statement; for a block, checks that every procedure is
  // registered and prepares the evaluation of its arguments. On failure
  // returns nullptr and fills error.
  static std::unique_ptr<OracleBlockStatement> create(SqliteConnection &connection, const QString &original,
                                                      const OracleStatement &rewritten, DbError &error);
  ~OracleBlockStatement() override;

  int parameterCount() const override { return int(parameters_.size()); }
  QString parameterName(int index) const override;
  bool bindValue(int index, const DbValue &value) override;
  bool bindValue(const QString &name, const DbValue &value) override;
  bool execute() override;
  bool executeBatch(const DbBatch &batch) override;
  bool next() override { return false; }
  int columnCount() const override { return 0; }
  DbColumn column(int) const override { return DbColumn(); }
  DbValue value(int) const override { return DbValue(); }
  qint64 rowsAffected() const override { return 0; }
  const DbError &lastError() const override { return error_; }

 private:
  struct Call {
    OracleProcedureCall call;
    std::unique_ptr<SqliteStatement> arguments;  // "SELECT <arguments>", or none
  };
  struct Parameter {
    QString name;
    std::vector<std::pair<size_t, int>> targets;  // call, parameter index there
  };

  OracleBlockStatement(SqliteConnection &connection, const QString &original, OracleStatement::Kind kind);
  bool runCall(Call &call);

  SqliteConnection &connection_;
  QString original_;
  OracleStatement::Kind kind_;
  std::vector<Call> calls_;
  std::vector<Parameter> parameters_;
  DbError error_;
};

// Oracle's error for a procedure that does not exist, at its offset in the
// block.
DbError undeclaredProcedureError(const QString &statement, const OracleProcedureCall &call);
