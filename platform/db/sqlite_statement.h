// A statement of the embedded engine: one sqlite3_stmt behind the driver's
// statement interface, with Oracle's column types, names and values.
#pragma once

#include "platform/db/db_driver.h"
#include "platform/db/oracle_rewrite.h"
#include "platform/db/sqlite_statement_pool.h"
#include "platform/db/sqlite_untrusted.h"

#include <QStringEncoder>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

struct sqlite3_stmt;
class SqliteConnection;

// Finalises the statement when it goes out of scope.
struct SqliteStmtDeleter {
  void operator()(sqlite3_stmt *stmt) const;
};
using SqliteStmtHandle = std::unique_ptr<sqlite3_stmt, SqliteStmtDeleter>;

// The text of a result column as the engine holds it (UTF-8), for every
// reader of the engine's rows.
QString sqliteColumnText(sqlite3_stmt *stmt, int column);

class SqliteStatement : public DbStatement {
 public:
  // Prepares the rewritten statement on the connection. On failure returns
  // nullptr and fills error (position in the original text).
  static std::unique_ptr<SqliteStatement> create(SqliteConnection &connection, const QString &original,
                                                 const OracleStatement &rewritten, DbError &error);
  ~SqliteStatement() override;
  SqliteStatement(const SqliteStatement &) = delete;
  SqliteStatement &operator=(const SqliteStatement &) = delete;

  int parameterCount() const override;
  QString parameterName(int index) const override;
  bool bindValue(int index, const DbValue &value) override;
  bool bindValue(const QString &name, const DbValue &value) override;
  bool bindUtf8Text(const QString &name, const QByteArray &utf8) override;
  bool execute() override;
  bool executeBatch(const DbBatch &batch) override;
  bool next() override;
  int columnCount() const override;
  DbColumn column(int index) const override;
  DbValue value(int index) const override;
  bool textUtf8(int index, const char *&data, qsizetype &size) const override;
  qint64 rowsAffected() const override { return rowsAffected_; }
  const DbError &lastError() const override { return error_; }

  // The index of a parameter by name (case-insensitive), -1 when absent.
  int parameterIndex(const QString &name) const;

 private:
  // shape: what the pool kept of the statement; nullptr for one just
  // prepared, whose shape is read now.
  SqliteStatement(SqliteConnection &connection, const QString &original, const OracleStatement &rewritten,
                  SqliteStmtHandle stmt, const std::shared_ptr<SqliteStatementPool> &pool, QByteArray sql,
                  SqliteStatementShape *shape);
  bool bindWith(int index, const std::function<int()> &bind);
  int slotOf(int index) const;
  int bindParameter(int index, const DbValue &value);
  int bindAt(int index, const DbValue &value);
  int bindText(int index, const QString &text);
  int bindUtf8(int index, const char *text, size_t size);
  int bindHeldUtf8(int index, const QByteArray &utf8);
  using LikeBindings = std::pair<std::vector<OracleStatement::LikeBinding>::const_iterator,
                                 std::vector<OracleStatement::LikeBinding>::const_iterator>;
  LikeBindings likeBindingsOf(int index) const;
  int bindGlobForms(const LikeBindings &bindings, const DbValue &value);
  int bindGlobForms(const LikeBindings &bindings, std::string_view text);
  bool step();
  bool runBatchRows(const DbBatch &batch);
  bool fail(int rc);
  QString writtenSql() const;
  bool failWith(const DbError &error);
  void startBudget();
  void startMemoryBound(int valueCopies);
  qint64 longestValueBytes() const;
  qint64 boundBytes() const;
  void describeColumns(bool haveRow);
  bool checkIndex(int index, int count, const char *what);

  // bindAt's answer for a text that meets a date but is none.
  static constexpr int kNotADate = -1861;

  SqliteConnection &connection_;
  QString original_;
  OracleStatement rewritten_;
  // Texts are bound as UTF-8, the database's own encoding, without a copy:
  // each parameter has a buffer that the engine reads until the parameter
  // is bound again, so a buffer changes only right before its next bind.
  // Declared before the statement, which must go first.
  std::vector<std::vector<char>> utf8Buffers_;
  // Long texts and bytes are bound where they are: each such parameter
  // holds them, shared, until it is bound again.
  std::vector<QByteArray> heldBytes_;
  // The length of a long text handed to the engine, for each parameter.
  std::vector<qint64> handedBytes_;
  SqliteStmtHandle stmt_;
  std::weak_ptr<SqliteStatementPool> pool_;  // where the statement goes when done
  int generation_ = 0;                       // the pool's when the statement was prepared or taken
  QByteArray sql_;                           // its text as prepared, the pool's key
  SqliteStatementShape shape_;
  // Prepared under limits, which judged it, and the table they let write.
  bool judged_ = false;
  QString judgedTable_;
  bool pendingRow_ = false;  // execute() already stepped onto the first row
  bool onRow_ = false;
  bool stepped_ = false;     // binding needs a reset first
  bool done_ = true;
  qint64 rowsAffected_ = -1;
  SqliteBudget budget_;  // of the execution under way
  // The engine's memory its steps may reach (sqlite3_memory_used), and
  // what that allows beyond the start: 0 without a bound.
  qint64 heapCeiling_ = 0;
  qint64 heapAllowance_ = 0;
  DbError error_;
  QStringEncoder utf8Encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};
