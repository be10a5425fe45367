// The recording driver: a connection for tests of the MS SQL path, which has
// no server here. It records every statement and every parameter value
// sent, and answers from a script that the test sets up in advance: result
// sets, row counts and errors with their numbers and texts.
#pragma once

#include "platform/db/db_driver.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

// One call that reached the driver, in the order of arrival.
struct DbRecordedCall {
  enum class Kind { Open, Close, Execute, Batch, Begin, Commit, Rollback };
  Kind kind = Kind::Execute;
  QString sql;                      // Execute and Batch: the statement as sent
  QStringList parameterNames;       // Execute and Batch: one per parameter ("" for "?")
  std::vector<DbValue> parameters;  // Execute: the bound value of each parameter
  DbBatch batch;                    // Batch: the rows sent
  // Execute and Batch: the time-out in seconds the statement ran with, 0
  // none; under limits the budget as ODBC sets it (untrustedQueryTimeout).
  int queryTimeout = 0;
  // Execute and Batch: the limits in force when it was executed.
  std::optional<DbUntrustedLimits> limits;
};

// The script's answer to a statement.
struct DbScriptAnswer {
  std::vector<DbColumn> columns;
  std::vector<std::vector<DbValue>> rows;  // one value per column
  qint64 rowsAffected = 0;
  DbError error;  // when set, the statement fails with it
  std::vector<DbDiagnostic> warnings;  // a successful statement's information records

  // An answer with rows; the columns get the given names and the kind of
  // the first row's values as their types.
  static DbScriptAnswer withRows(const QStringList &names, const std::vector<std::vector<DbValue>> &rows);
  // A failure with the server's number and text.
  static DbScriptAnswer withError(int code, const QString &text);
};

class RecordingConnection : public DbConnection {
 public:
  explicit RecordingConnection(DbDialect dialect = DbDialect::MsSql);
  ~RecordingConnection() override;

  // Script. A statement is answered by the first rule, in the order they
  // were added, whose pattern (a regular expression, letter case ignored)
  // matches somewhere in it and that has answers left; times -1 answers
  // for ever. A statement no rule matches succeeds with no rows.
  void addAnswer(const QString &pattern, const DbScriptAnswer &answer, int times = 1);
  // The next open() fails with error (once).
  void failNextOpen(const DbError &error) { openError_ = error; }
  void setServerVersion(const QString &version) { version_ = version; }
  void setSessionId(qint64 id) { sessionId_ = id; }

  // The record.
  const std::vector<DbRecordedCall> &calls() const { return calls_; }
  // What the last open() was given.
  const DbConnectParams &lastConnectParams() const { return connectParams_; }
  // The statements of the Execute and Batch calls, in order.
  QStringList statements() const;
  void clearCalls() { calls_.clear(); }

  bool open(const DbConnectParams &params) override;
  void close() override;
  bool isOpen() const override { return open_; }
  DbDialect dialect() const override { return dialect_; }
  QString serverVersion() const override { return open_ ? version_ : QString(); }
  qint64 sessionId() const override { return open_ ? sessionId_ : 0; }

  bool execute(const QString &sql) override;
  std::unique_ptr<DbStatement> prepare(const QString &sql) override;

  bool beginTransaction() override;
  bool commit() override;
  bool rollback() override;
  bool inTransaction() const override { return inTransaction_; }

  const DbError &lastError() const override { return error_; }

  // Recorded with each call executed while they are set.
  void setUntrustedLimits(const DbUntrustedLimits *limits) override { limits_ = limits; }
  const DbUntrustedLimits *untrustedLimits() const override { return limits_; }

 private:
  friend class RecordingStatement;
  struct Rule {
    QRegularExpression pattern;
    DbScriptAnswer answer;
    int times;
  };
  // Records the call and answers it from the script.
  DbScriptAnswer answer(DbRecordedCall call);
  bool notConnected();
  void record(DbRecordedCall::Kind kind);

  DbDialect dialect_;
  bool open_ = false;
  bool inTransaction_ = false;
  QString version_ = QStringLiteral("Microsoft SQL Server 2019 - 15.0 (recording)");
  qint64 sessionId_ = 51;
  DbError openError_;
  DbConnectParams connectParams_;
  const DbUntrustedLimits *limits_ = nullptr;
  DbError error_;
  std::vector<Rule> rules_;
  std::vector<DbRecordedCall> calls_;
};
