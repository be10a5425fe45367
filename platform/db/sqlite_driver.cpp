// The embedded SQLite engine posing as an Oracle server: connection and
// statements.
#include "platform/db/sqlite_driver.h"

#include <sqlite3.h>

SqliteConnection::SqliteConnection(ProcedureRegistry *procedures) : procedures_(procedures) {}

SqliteConnection::~SqliteConnection() { close(); }

bool SqliteConnection::open(const DbConnectParams &) {
  error_.clear();
  error_.text = QStringLiteral("not implemented");
  error_.code = -1;
  return false;
}

void SqliteConnection::close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteConnection::isOpen() const { return db_ != nullptr; }
QString SqliteConnection::serverVersion() const { return QString(); }
qint64 SqliteConnection::sessionId() const { return sessionId_; }
bool SqliteConnection::execute(const QString &) { return false; }
std::unique_ptr<DbStatement> SqliteConnection::prepare(const QString &) { return nullptr; }
bool SqliteConnection::beginTransaction() { return false; }
bool SqliteConnection::commit() { return true; }
bool SqliteConnection::rollback() { return true; }
bool SqliteConnection::inTransaction() const { return false; }
