// The ADO components over the driver: connecting through ODBC (or the
// factory's driver), transactions, the error collection, the command.
#include "data/ado_statements.h"

#include "data/udl_connection_text.h"
#include "platform/db/odbc_driver.h"

namespace {

// A function-local static, so the factory exists at its first use, whatever order statics are
// initialised in.
TAdoDriverFactory &driverFactory() {
  static TAdoDriverFactory factory;
  return factory;
}

std::unique_ptr<DbConnection> newDriver() {
  // A set factory wins; it is read only here, so setting it affects only connections created
  // afterwards.
  if (driverFactory()) return driverFactory()();
  return std::make_unique<OdbcConnection>();
}

}  // namespace

void setAdoDriverFactory(TAdoDriverFactory factory) { driverFactory() = std::move(factory); }

TADOConnection::TADOConnection(QObject *owner) : QObject(owner), driver_(newDriver()) {}

TADOConnection::~TADOConnection() { Close(); }

[[noreturn]] void TADOConnection::raiseDriverError() const {
  const DbError &e = driver_->lastError();
  // A driver error without text still raises, with a generic message.
  throw EDatabaseError(e.text.isEmpty() ? QStringLiteral("Datenbankfehler") : e.text);
}

void TADOConnection::Open() {
  // Open closes first, so a reopen always drops the old session; the ADO string is translated to
  // ODBC before use.
  Close();
  DbConnectParams params;
  params.connectionString = odbcConnectionString(ConnectionString);
  if (!driver_->open(params)) raiseDriverError();
}

void TADOConnection::Close() { driver_->close(); }

bool TADOConnection::Connected() const { return driver_->isOpen(); }

void TADOConnection::BeginTrans() {
  if (!driver_->beginTransaction()) raiseDriverError();
}

void TADOConnection::CommitTrans() {
  if (!driver_->commit()) raiseDriverError();
}

void TADOConnection::RollbackTrans() {
  if (!driver_->rollback()) raiseDriverError();
}

bool TADOConnection::InTransaction() const { return driver_->inTransaction(); }

std::vector<DbDiagnostic> TADOConnection::Errors(const QString &message) const {
  const DbError &e = driver_->lastError();
  // Without an error, or when its text differs from the message, there are no records.
  if (!e.isError() || e.text != message) return {};
  if (!e.records.empty()) return e.records;
  // With no separate records, one is built from the error's own code, state and text.
  return {DbDiagnostic{e.code, e.sqlState, e.text}};
}

void TADODataSet::SetADOConnection(TADOConnection *connection) {
  adoConnection_ = connection;
  // The dataset's base class gets the driver too; a null connection clears it.
  SetConnection(connection ? &connection->Driver() : nullptr);
}

QStringList TADODataSet::KeyFieldNames(const QString &table) { return serverKeyColumns(Connection(), table); }

QStringList serverKeyColumns(DbConnection *db, const QString &table) {
  const QStringList parts = table.trimmed().split(u'.');
  // A blank name, a null connection or more than one dot gives no keys.
  if (!db || table.trimmed().isEmpty() || parts.size() > 2) return {};
  QString sql = QStringLiteral(
      "SELECT k.COLUMN_NAME FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS c "
      "JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE k ON k.CONSTRAINT_SCHEMA = c.CONSTRAINT_SCHEMA "
      "AND k.CONSTRAINT_NAME = c.CONSTRAINT_NAME "
      "WHERE c.CONSTRAINT_TYPE = 'PRIMARY KEY' AND c.TABLE_NAME = :t");
  // "dbo.t" is looked up in schema "dbo"; a bare "t" is looked up in the caller's default schema.
  sql += parts.size() == 2 ? QStringLiteral(" AND c.TABLE_SCHEMA = :o") : QStringLiteral(" AND c.TABLE_SCHEMA = SCHEMA_NAME()");
  sql += QStringLiteral(" ORDER BY k.ORDINAL_POSITION");
  std::unique_ptr<DbStatement> statement = db->prepare(sql);
  if (!statement) return {};
  statement->bindValue(QStringLiteral("t"), DbValue(parts.last()));
  if (parts.size() == 2) statement->bindValue(QStringLiteral("o"), DbValue(parts.first()));
  QStringList keys;
  // A failed prepare or execute also gives an empty list, just like a table without a primary key.
  if (!statement->execute()) return {};
  while (statement->next()) keys.append(statement->value(0).toText().toUpper());
  return keys;
}

void TADOQuery::SetADOConnection(TADOConnection *connection) {
  adoConnection_ = connection;
  SetConnection(connection ? &connection->Driver() : nullptr);
}

void TADOCommand::Execute() {
  // A blank command does nothing, even without a connection.
  if (CommandText.trimmed().isEmpty()) return;
  if (!Connection) throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
  DbConnection &db = Connection->Driver();
  std::unique_ptr<DbStatement> statement = db.prepare(CommandText);
  if (!statement) throw EDatabaseError(db.lastError().text);
  // Only a positive timeout is set; otherwise the driver's default applies.
  if (CommandTimeout > 0) statement->setQueryTimeout(CommandTimeout);
  if (!statement->execute()) throw EDatabaseError(statement->lastError().text);
}
