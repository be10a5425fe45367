// Statements of the embedded engine that are not one SQL statement for
// SQLite: "alter session" (accepted, no effect), "commit" and "rollback",
// and anonymous blocks, whose parts (calls of registered C++ procedures and
// plain DML or DDL statements) run in order, all or nothing.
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
  // registered and prepares the evaluation of its arguments and its
  // statements (a statement after DDL of the same block is prepared when it
  // runs). On failure returns nullptr and fills error.
  static std::unique_ptr<OracleBlockStatement> create(SqliteConnection &connection, const QString &original,
                                                      const OracleStatement &rewritten, DbError &error);
  ~OracleBlockStatement() override;

  // One parameter per distinct name over all parts, in order of appearance.
  int parameterCount() const override { return int(parameters_.size()); }
  QString parameterName(int index) const override;
  bool bindValue(int index, const DbValue &value) override;
  bool bindValue(const QString &name, const DbValue &value) override;
  // A failing part undoes every part before it and leaves its error.
  bool execute() override;
  bool executeBatch(const DbBatch &batch) override;
  bool next() override { return false; }
  int columnCount() const override { return 0; }
  DbColumn column(int) const override { return DbColumn(); }
  DbValue value(int) const override { return DbValue(); }
  // The rows changed by the block's statements.
  qint64 rowsAffected() const override { return rowsAffected_; }
  const DbError &lastError() const override { return error_; }

 private:
  struct Part {
    OracleBlockPart part;
    // Call: "SELECT <arguments>", or none; Statement: the statement, or none
    // until it runs.
    std::unique_ptr<SqliteStatement> statement;
    std::vector<int> parameterOf;  // per parameter of statement: the block's parameter
  };
  struct Parameter {
    QString name;
    DbValue value;
  };

  OracleBlockStatement(SqliteConnection &connection, const QString &original, OracleStatement::Kind kind);
  bool prepareStatement(Part &part, DbError &error);
  void mapParameters(Part &part, const QStringList &names);
  bool runParts();
  bool runPart(Part &part);
  bool runCall(Part &part);

  SqliteConnection &connection_;
  QString original_;
  OracleStatement::Kind kind_;
  std::vector<Part> parts_;
  std::vector<Parameter> parameters_;
  qint64 rowsAffected_ = 0;
  DbError error_;
};

// Oracle's error for a procedure that does not exist, at its offset in the
// block.
DbError undeclaredProcedureError(const QString &statement, const OracleBlockPart &call);
