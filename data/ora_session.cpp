// TOraSession: the alias rule, connecting, the transactions and the
// session's lasting connection object.
#include "data/ora_session.h"

#include "foundation/internal_warning.h"
#include "platform/db/odbc_driver.h"
#include "platform/db/sqlite_driver.h"
#include "platform/exceptions.h"

namespace {

// Thrown by connected() and recorded by the forwarder's fail(); its code 3114 matches what
// oraErrorCode reads from this text.
const QString kNotConnected = QStringLiteral("ORA-03114: not connected to ORACLE");

DbError notConnectedError() {
  DbError e;
  e.code = 3114;
  e.text = kNotConnected;
  return e;
}

}  // namespace

// Queries keep a pointer to their connection; the session's driver
// connection changes with every Connect, this object does not.
class TOraSession::Forwarder : public DbConnection {
 public:
  // Keeps a reference to its session, which owns it through forwarder_, so it never outlives the
  // session.
  explicit Forwarder(const TOraSession &session) : session_(session) {}

  // Connecting goes through TOraSession::Connect only; open here just records ORA-03114 and
  // answers false.
  bool open(const DbConnectParams &) override { return fail(); }
  // Closing belongs to the session's Disconnect, so this does nothing.
  void close() override {}
  bool isOpen() const override { return live() != nullptr; }
  DbDialect dialect() const override { return live() ? live()->dialect() : DbDialect::Oracle; }
  QString serverVersion() const override { return live() ? live()->serverVersion() : QString(); }
  qint64 sessionId() const override { return live() ? live()->sessionId() : 0; }
  DbSessionState sessionState(qint64 id) override {
    return live() ? live()->sessionState(id) : DbSessionState::Unknown;
  }
  // Every call looks up live() again, so after a reconnect the same forwarder reaches the new
  // driver connection.
  bool execute(const QString &sql) override { return live() ? live()->execute(sql) : fail(); }
  std::unique_ptr<DbStatement> prepare(const QString &sql) override {
    if (live()) return live()->prepare(sql);
    fail();
    // While disconnected prepare gives null, and the ORA-03114 text waits in error_ for lastError.
    return nullptr;
  }
  bool beginTransaction() override { return live() ? live()->beginTransaction() : fail(); }
  bool beginTransactionWriting(const QString &table) override {
    return live() ? live()->beginTransactionWriting(table) : fail();
  }
  bool commit() override { return live() ? live()->commit() : fail(); }
  bool rollback() override { return live() ? live()->rollback() : fail(); }
  // Queries that only read state answer false, 0, null or empty while disconnected instead of
  // recording an error.
  bool inTransaction() const override { return live() && live()->inTransaction(); }
  bool transactionWroteNothing() const override { return live() && live()->transactionWroteNothing(); }
  void letWaitingWritersIn() override {
    if (live()) live()->letWaitingWritersIn();
  }
  // While disconnected the error is the forwarder's own, last set by fail(); once connected it is
  // the driver's.
  const DbError &lastError() const override { return live() ? live()->lastError() : error_; }
  void setUntrustedLimits(const DbUntrustedLimits *limits) override {
    if (live()) live()->setUntrustedLimits(limits);
  }
  void setStatementBudget(int budgetMs) override {
    if (live()) live()->setStatementBudget(budgetMs);
  }
  void setProcessorDeadline(const std::chrono::nanoseconds *deadline) override {
    if (live()) live()->setProcessorDeadline(deadline);
  }
  const DbUntrustedLimits *untrustedLimits() const override { return live() ? live()->untrustedLimits() : nullptr; }
  int statementBudget() const override { return live() ? live()->statementBudget() : 0; }
  const std::chrono::nanoseconds *processorDeadline() const override {
    return live() ? live()->processorDeadline() : nullptr;
  }
  DbStoredAnswers takeStoredAnswers() override { return live() ? live()->takeStoredAnswers() : DbStoredAnswers(); }
  bool markStoredAnswersNamed() override { return live() ? live()->markStoredAnswersNamed() : fail(); }
  QSet<QString> tablesAwaitingRebuild() const override {
    return live() ? live()->tablesAwaitingRebuild() : QSet<QString>();
  }
  QString rebuildAwaitedByWrite(const QString &table) override {
    return live() ? live()->rebuildAwaitedByWrite(table) : QString();
  }

 private:
  // A driver that is present but no longer open counts as disconnected.
  DbConnection *live() const { return session_.Connected() ? session_.driver_.get() : nullptr; }
  bool fail() {
    error_ = notConnectedError();
    return false;
  }

  const TOraSession &session_;
  DbError error_;
};

namespace {

TOraDriverFactory &driverFactory() {
  static TOraDriverFactory factory;
  return factory;
}

}  // namespace

void setOraDriverFactory(TOraDriverFactory factory) { driverFactory() = std::move(factory); }

bool isEmbeddedAlias(const QString &alias) {
  return alias == QLatin1String(":memory:") || alias.contains(QLatin1Char('/')) ||
         alias.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

// The forwarder is made once here and keeps the same address for the session's whole life.
TOraSession::TOraSession(QObject *owner) : QObject(owner), forwarder_(std::make_unique<Forwarder>(*this)) {}

TOraSession::~TOraSession() = default;

DbConnection &TOraSession::Connection() const { return *forwarder_; }

bool TOraSession::Connect() {
  // The old connection is closed and dropped first, so a failed Connect leaves the session
  // disconnected.
  Disconnect();
  errorText_.clear();
  DbConnectParams params;
  params.database = Server;
  params.user = Username;
  params.password = Password;
  params.warning = [](const QString &text) { LogInternalWarning(text); };
  std::unique_ptr<DbConnection> driver;
  // An embedded alias gives SQLite; otherwise a set factory is used, otherwise ODBC. For example,
  // "data/test.db" opens SQLite and "PROD" goes to the factory or ODBC.
  if (isEmbeddedAlias(Server))
    driver = std::make_unique<SqliteConnection>();
  else if (driverFactory())
    driver = driverFactory()();
  else
    driver = std::make_unique<OdbcConnection>();
  // A driver that fails to open is discarded: driver_ stays empty and the driver's error text is
  // kept in errorText_.
  if (!driver->open(params)) {
    errorText_ = driver->lastError().text;
    return false;
  }
  driver_ = std::move(driver);
  return true;
}

void TOraSession::Disconnect() {
  if (driver_) driver_->close();
  driver_.reset();
}

bool TOraSession::Connected() const { return driver_ && driver_->isOpen(); }

QString TOraSession::ServerVersion() const { return Connected() ? driver_->serverVersion() : QString(); }

// Raises the same ORA-03114 text that the forwarder reports, so callers see one message on both
// paths.
DbConnection &TOraSession::connected() const {
  if (!Connected()) throw Exception(kNotConnected);
  return *driver_;
}

void TOraSession::StartTransaction() {
  DbConnection &db = connected();
  if (!db.beginTransaction()) throw Exception(db.lastError().text);
}

void TOraSession::Commit() {
  DbConnection &db = connected();
  if (!db.commit()) throw Exception(db.lastError().text);
}

void TOraSession::Rollback() {
  DbConnection &db = connected();
  if (!db.rollback()) throw Exception(db.lastError().text);
}

bool TOraSession::InTransaction() const { return Connected() && driver_->inTransaction(); }
