// "explain plan SET statement_id = '...' FOR <statement>" on the embedded
// engine: SQLite's query plan of the statement written into the session's
// PLAN_TABLE as Oracle lays its plan out (a root row with id 0, each step
// under its parent, positions among siblings).
#pragma once

#include "platform/db/db_driver.h"
#include "platform/db/oracle_rewrite.h"

#include <memory>

class SqliteConnection;

// The columns of the session's PLAN_TABLE, created with every session.
extern const char *const kPlanTableDefinition;

class OracleExplainPlanStatement : public DbStatement {
 public:
  OracleExplainPlanStatement(SqliteConnection &connection, const QString &original,
                             const OracleStatement &rewritten);

  int parameterCount() const override { return 0; }
  QString parameterName(int) const override { return QString(); }
  bool bindValue(int, const DbValue &) override { return false; }
  bool bindValue(const QString &, const DbValue &) override { return false; }
  bool execute() override;
  bool executeBatch(const DbBatch &) override { return execute(); }
  bool next() override { return false; }
  int columnCount() const override { return 0; }
  DbColumn column(int) const override { return DbColumn(); }
  DbValue value(int) const override { return DbValue(); }
  qint64 rowsAffected() const override { return rowsAffected_; }
  const DbError &lastError() const override { return error_; }

 private:
  struct Step;
  bool readPlan(std::vector<Step> &steps);
  bool writePlan(const std::vector<Step> &steps);

  SqliteConnection &connection_;
  QString original_;
  QString statementId_;
  QString explained_;
  qint64 rowsAffected_ = 0;
  DbError error_;
};
