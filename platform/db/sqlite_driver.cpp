// The embedded SQLite engine posing as an Oracle server: opening the file,
// the Oracle environment of a session, statements and transactions.
#include "platform/db/sqlite_driver.h"

#include "platform/db/oracle_block_statement.h"
#include "platform/db/oracle_errors.h"
#include "platform/db/oracle_functions.h"
#include "platform/db/oracle_explain_plan.h"
#include "platform/db/oracle_rewrite.h"
#include "platform/db/oracle_table_functions.h"
#include "platform/db/server_function_registry.h"
#include "platform/db/procedure_registry.h"
#include "platform/db/oracle_dictionary.h"
#include "platform/db/sqlite_schema_cache.h"
#include "platform/db/sqlite_statement.h"
#include "platform/db/sqlite_statement_pool.h"
#include "platform/db/sqlite_check_rows.h"
#include "platform/db/sqlite_stored_answers.h"
#include "platform/db/sqlite_stored_rebuild.h"
#include "platform/db/sqlite_free_windows.h"
#include "platform/db/sqlite_system_reason.h"
#include "platform/db/sqlite_untrusted.h"
#include "platform/db/sqlite_waiting_writers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <signal.h>
#include <sqlite3.h>

namespace {

const QString kMemory = QStringLiteral(":memory:");

DbError connectError(int code, const QString &text) {
  DbError e;
  e.code = code;
  e.text = text;
  return e;
}

// Unique among the sessions of this machine at one time: the process id
// times 1000 and a counter.
constexpr qint64 kSessionsPerProcess = 1000;

qint64 nextSessionId() {
  static std::atomic<int> counter{0};
  return qint64(QCoreApplication::applicationPid()) * kSessionsPerProcess + (++counter % kSessionsPerProcess);
}

// The sessions of this process whose connection is open.
class OpenSessions {
 public:
  void add(qint64 id) {
    std::lock_guard<std::mutex> lock(mutex_);
    ids_.insert(id);
  }
  void remove(qint64 id) {
    std::lock_guard<std::mutex> lock(mutex_);
    ids_.erase(id);
  }
  bool contains(qint64 id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ids_.count(id) > 0;
  }

 private:
  std::mutex mutex_;
  std::set<qint64> ids_;
};

OpenSessions &openSessions() {
  static OpenSessions sessions;
  return sessions;
}

// Runs a statement of our own on a raw handle; SQLite's result code.
int runRaw(sqlite3 *db, const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Whether rc says that another connection holds the file for the moment.
bool heldByAnother(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// The open's text for a file another program held past the wait.
QString lockedText() {
  return QStringLiteral("Die Datenbankdatei %1 ist von einem anderen Programm gesperrt und wurde in der Wartezeit "
                        "nicht frei");
}

// The longest sleep between two tries of a step of the open.
constexpr int kOpenRetryPauseMs = 20;

// Runs a step of the open. Another program's open or write lock may keep
// it from its turn, at times without the busy handler being asked (the
// switch to WAL, the log's recovery): the step is tried again after a short
// sleep until the open's wait is spent, as a writer waits for the lock.
int runWaiting(sqlite3 *db, const char *sql, const QDeadlineTimer &wait) {
  for (int pause = 1;; pause = std::min(2 * pause, kOpenRetryPauseMs)) {
    const int rc = runRaw(db, sql);
    if (!heldByAnother(rc) || wait.hasExpired()) return rc;
    sqlite3_sleep(int(std::min<qint64>(pause, wait.remainingTime())));
  }
}

// Whether the statement begins with SELECT (after blanks and brackets):
// one that only reads. Anything else may write.
bool beginsWithSelect(const QString &sql) {
  const char16_t *c = reinterpret_cast<const char16_t *>(sql.constData());
  const char16_t *end = c + sql.size();
  while (c < end && (*c == u' ' || *c == u'\t' || *c == u'\r' || *c == u'\n' || *c == u'(')) ++c;
  for (const char *w = "select"; *w; ++w, ++c)
    if (c == end || (*c | 0x20) != *w) return false;
  return c == end || !QChar(*c).isLetterOrNumber();
}

}  // namespace

SqliteConnection::SqliteConnection(ProcedureRegistry *procedures)
    : procedures_(procedures ? procedures : &ProcedureRegistry::global()),
      fence_(std::make_unique<SqliteUntrustedFence>()) {}

SqliteConnection::~SqliteConnection() { close(); }

bool SqliteConnection::open(const DbConnectParams &params) {
  close();
  error_.clear();
  const QString path = params.database.trimmed();
  if (path.isEmpty()) {
    error_ = connectError(SQLITE_CANTOPEN, QStringLiteral("no database file given"));
    return false;
  }
  const bool file = path != kMemory;
  if (file && !params.createIfMissing && !QFileInfo::exists(path)) {
    error_ = connectError(SQLITE_CANTOPEN, QStringLiteral("database file not found: %1").arg(path));
    return false;
  }
  listenToSqliteLog();
  const int flags = SQLITE_OPEN_READWRITE | (params.createIfMissing ? SQLITE_OPEN_CREATE : 0);
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    error_ = connectError(rc, QStringLiteral("cannot open database file %1: %2")
                                      .arg(path, QString::fromUtf8(sqlite3_errstr(rc))) +
                                  sqliteSystemReason(db_, rc));
    close();
    return false;
  }
  session_.user = params.user.trimmed().toUpper();
  warning_ = params.warning;
  if (!setUpSession(path, params.busyTimeoutMs, file)) {
    close();
    return false;
  }
  // Before the program writes anything: no write meets an index an
  // earlier version stored by functions of its own.
  if (file) upgradeStoredAnswers();
  return true;
}

void SqliteConnection::upgradeStoredAnswers() {
  storedAnswersTaken_ = false;
  fence_->setAwaitingStep({});  // the step writes them
  storedAnswers_ = upgradeSqliteStoredAnswers(*this);
  // What the database records as not done is not written, and not read by
  // the engine's keys, whoever runs the step later.
  const QSet<QString> awaiting = sqliteTablesAwaitingStep(db_);
  fence_->setAwaitingStep(awaiting);
  if (schema_) schema_->setStaleTables(awaiting);
  rewrites_.clear();  // made by the case indexes known before
  if (statements_) statements_->forget();
  if (storedAnswers_.done()) return;
  const QString text = QStringLiteral("Die Datenbank %1 ist nicht auf dem Stand des Programms, es fehlen: %2 (%3)")
                           .arg(QString::fromUtf8(sqlite3_db_filename(db_, "main")),
                                storedAnswers_.missing.join(QStringLiteral(", ")), storedAnswers_.reason);
  if (warning_)
    warning_(text);
  else
    qWarning("interne Warnung: %s", qUtf8Printable(text));
}

QSet<QString> SqliteConnection::tablesAwaitingRebuild() const { return fence_->awaitingStep(); }

namespace {

QByteArray quotedName(const QString &name) {
  return '"' + QString(name).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
}

}  // namespace

// Statements that write no row but are prepared with every trigger and
// foreign key action an insert, update or delete of the table runs: the
// fence refuses them where one writes a waiting table.
QString SqliteConnection::rebuildAwaitedByWrite(const QString &table) {
  const QSet<QString> &awaiting = fence_->awaitingStep();
  if (!db_ || awaiting.isEmpty()) return {};
  if (awaiting.contains(table.toLower())) return table.toLower();
  const QByteArray name = quotedName(table);
  QList<QByteArray> probes{"insert into " + name + " select * from " + name + " where 0",
                           "delete from " + name + " where 0"};
  sqlite3_stmt *columns = nullptr;
  const QByteArray select = "select * from " + name + " where 0";
  if (sqlite3_prepare_v2(db_, select.constData(), int(select.size()), &columns, nullptr) != SQLITE_OK) {
    sqlite3_finalize(columns);
    return {};  // no such table: its write fails for that
  }
  QByteArray sets;
  for (int i = 0; i < sqlite3_column_count(columns); ++i) {
    const QByteArray column = quotedName(QString::fromUtf8(sqlite3_column_name(columns, i)));
    sets += (i ? ", " : "") + column + " = " + column;
  }
  sqlite3_finalize(columns);
  if (!sets.isEmpty()) probes << "update " + name + " set " + sets + " where 0";
  for (const QByteArray &probe : probes) {
    sqlite3_stmt *st = nullptr;
    fence_->prepare(db_, probe, &st, nullptr);
    sqlite3_finalize(st);
    if (!fence_->awaitingTable().isEmpty()) return fence_->awaitingTable().toLower();
  }
  return {};
}

// The first call hands on what the open did; a later one tries again what
// is left.
QString SqliteConnection::checkErrorText(const QString &message, const QString &write) {
  if (!db_) return QString();
  if (!checkErrors_) checkErrors_ = std::make_unique<SqliteCheckErrors>(earlierCalls());
  return checkErrors_->textFor(db_, message, write);
}

DbStoredAnswers SqliteConnection::takeStoredAnswers() {
  if (!db_) return {};
  if (storedAnswersTaken_ && !storedAnswers_.done() && !inTransaction()) upgradeStoredAnswers();
  storedAnswersTaken_ = true;
  DbStoredAnswers taken = storedAnswers_;
  storedAnswers_.rows.clear();
  // What any program's open did, from the database; where it cannot be
  // read, this open's own rows, named again by the next start.
  if (QStringList rows, ids; takeUnreportedStoredAnswers(*this, rows, ids)) {
    taken.rows = rows;
    storedAnswersToMark_ = ids;
  }
  return taken;
}

bool SqliteConnection::markStoredAnswersNamed() {
  if (!db_ || !markStoredAnswersNamedIn(*this, storedAnswersToMark_)) return false;
  storedAnswersToMark_.clear();
  return true;
}

// The checks and settings after the file is open; false with error_ set.
bool SqliteConnection::setUpSession(const QString &path, int busyTimeoutMs, bool file) {
  sqlite3_extended_result_codes(db_, 1);
  // A wait for the lock is marked, so that a writer of batches lets it in;
  // the mark goes beside the file the engine opened, whatever its name.
  writers_ = std::make_unique<SqliteWaitingWriters>(
      file ? QString::fromUtf8(sqlite3_db_filename(db_, "main")) : QString(), warning_);
  writers_->setTimeout(busyTimeoutMs);
  sqlite3_busy_handler(db_, &SqliteWaitingWriters::busyHandler, writers_.get());
  if (file && sqlite3_db_readonly(db_, "main") == 1) {
    error_ = connectError(SQLITE_READONLY, QStringLiteral("database file is read-only: %1").arg(path));
    return false;
  }
  // Reading the schema proves that the file is a database and not locked.
  const QDeadlineTimer wait(std::max(busyTimeoutMs, 0));
  int rc = runWaiting(db_, "SELECT count(*) FROM sqlite_master", wait);
  if (rc == SQLITE_OK && file) rc = runWaiting(db_, "PRAGMA journal_mode=WAL", wait);
  // A long run of batches leaves the lock free now and then, and learns
  // from the log when the lock is given up.
  if (rc == SQLITE_OK && file) {
    windows_ = std::make_unique<SqliteFreeWindows>();
    sqlite3_wal_hook(db_, &SqliteFreeWindows::walHook, windows_.get());
  }
  if (rc == SQLITE_OK) rc = runWaiting(db_, "PRAGMA foreign_keys=ON", wait);
  if (rc == SQLITE_OK) rc = applySqliteSafetySettings(db_);
  if (rc == SQLITE_OK) rc = fence_->install(db_);
  if (rc != SQLITE_OK) {
    const int primary = rc & 0xff;
    const QString what = primary == SQLITE_NOTADB  ? QStringLiteral("file is not a database: %1")
                         : heldByAnother(rc)      ? lockedText()
                         : primary == SQLITE_READONLY ? QStringLiteral("database file is read-only: %1")
                                                      : QStringLiteral("cannot open database file %1: ") +
                                                            QString::fromUtf8(sqlite3_errmsg(db_));
    error_ = connectError(rc, what.arg(path) + sqliteSystemReason(db_, rc));
    return false;
  }
  session_.sessionId = nextSessionId();
  openSessions().add(session_.sessionId);
  rc = registerOracleFunctions(db_, &session_, &fence_->calls());
  if (rc == SQLITE_OK) rc = registerOracleTableFunctions(db_, &ServerFunctionRegistry::global());
  // The schema's LIKE is the registered one, with the engine's answers, so
  // what the schema's indexes and generated columns hold agrees with the
  // engine wherever the file is opened, while a file's budget bounds it;
  // GLOB stays the engine's own. The statements' LIKE compares
  // case-sensitively through the rewrite (oracle_expressions.h).
  // Oracle's one-row table and dictionary views, private to the session so
  // the file stays as it is.
  if (rc == SQLITE_OK) rc = runWaiting(db_, "CREATE TEMP VIEW dual AS SELECT 'X' AS dummy", wait);
  if (rc == SQLITE_OK) rc = runWaiting(db_, kPlanTableDefinition, wait);
  if (rc == SQLITE_OK) rc = createOracleDictionary(db_);
  // The release number as Oracle's parameter view reports it.
  if (rc == SQLITE_OK) {
    const QString release = serverVersion().section(QLatin1Char(' '), 0, 0).replace(QLatin1Char('\''), QStringLiteral("''"));
    const QByteArray view = "CREATE TEMP VIEW NLS_DATABASE_PARAMETERS AS SELECT 'NLS_RDBMS_VERSION' AS parameter, '" +
                            release.toUtf8() + "' AS value";
    rc = runWaiting(db_, view.constData(), wait);
  }
  // The temporary file is the session's own and gone with it: freed pages
  // need not be overwritten, which would write every page of a dropped
  // loader table once more. Set once the views have opened the schema.
  if (rc == SQLITE_OK) rc = runWaiting(db_, "PRAGMA temp.secure_delete=OFF", wait);
  if (rc != SQLITE_OK) {
    const QString what = heldByAnother(rc) ? lockedText().arg(path) : QString::fromUtf8(sqlite3_errmsg(db_));
    error_ = connectError(rc, what + sqliteSystemReason(db_, rc));
    return false;
  }
  schema_ = std::make_unique<SqliteSchemaCache>(db_);
  statements_ = std::make_shared<SqliteStatementPool>();
  waitEnded();  // a wait of the set-up's own statements
  return true;
}

void SqliteConnection::close() {
  if (!db_) return;
  if (!sqlite3_get_autocommit(db_)) runRaw(db_, "ROLLBACK");
  schema_.reset();
  statements_.reset();
  rewrites_.clear();
  fence_->release();
  sqlite3_busy_handler(db_, nullptr, nullptr);  // its object goes below
  sqlite3_wal_hook(db_, nullptr, nullptr);      // and the log's
  sqlite3_close_v2(db_);
  db_ = nullptr;
  writers_.reset();
  windows_.reset();
  openSessions().remove(session_.sessionId);
  session_ = OracleSession();
  storedAnswers_ = DbStoredAnswers();
  storedAnswersTaken_ = false;
  checkErrors_.reset();
}

bool SqliteConnection::isOpen() const { return db_ != nullptr; }

namespace {
QString &reportedVersion() {
  static QString version;
  return version;
}
}  // namespace

void SqliteConnection::setReportedVersion(const QString &version) { reportedVersion() = version; }

// The engine answers as the Oracle release whose behaviour it stands in for.
QString SqliteConnection::serverVersion() const {
  if (!db_) return QString();
  if (!reportedVersion().isEmpty()) return reportedVersion();
  return QStringLiteral("11.2.0.4.0 (embedded SQLite %1)").arg(QString::fromLatin1(sqlite3_libversion()));
}

qint64 SqliteConnection::sessionId() const { return session_.sessionId; }

DbSessionState SqliteConnection::sessionState(qint64 id) {
  const qint64 session = id & 0xFFFFFFFF;
  const qint64 pid = session / kSessionsPerProcess;
  if (pid <= 0) return DbSessionState::Unknown;
  if (pid == QCoreApplication::applicationPid())
    return openSessions().contains(session) ? DbSessionState::Alive : DbSessionState::Gone;
  // A process id taken again by another program counts as alive.
  if (::kill(pid_t(pid), 0) == 0 || errno == EPERM) return DbSessionState::Alive;
  return errno == ESRCH ? DbSessionState::Gone : DbSessionState::Unknown;
}

bool SqliteConnection::execute(const QString &sql) {
  std::unique_ptr<DbStatement> st = prepare(sql);
  if (!st) return false;
  bool ok = st->execute();
  while (ok && st->next()) {
  }
  if (st->lastError().isError()) {
    error_ = st->lastError();
    return false;
  }
  error_.clear();
  return true;
}

std::unique_ptr<DbStatement> SqliteConnection::prepare(const QString &sql) {
  error_.clear();
  if (!db_) {
    error_ = oracleError(3114, QStringLiteral("not connected to ORACLE"));
    return nullptr;
  }
  const OracleStatement rewritten = rewrite(sql);
  if (rewritten.kind == OracleStatement::Kind::Refused) {
    error_ = oracleError(rewritten.errorCode, rewritten.errorText, rewritten.errorPosition);
    return nullptr;
  }
  if (fence_->limits() && rewritten.kind != OracleStatement::Kind::Sql) {
    error_ = oracleError(1031, QStringLiteral("insufficient privileges (statement)"), 0);
    return nullptr;
  }
  std::unique_ptr<DbStatement> st;
  if (rewritten.kind == OracleStatement::Kind::Sql)
    st = SqliteStatement::create(*this, sql, rewritten, error_);
  else if (rewritten.kind == OracleStatement::Kind::ExplainPlan)
    st = std::make_unique<OracleExplainPlanStatement>(*this, sql, rewritten);
  else
    st = OracleBlockStatement::create(*this, sql, rewritten, error_);
  return st;
}

void SqliteConnection::setUntrustedLimits(const DbUntrustedLimits *limits) { fence_->set(limits); }

const DbUntrustedLimits *SqliteConnection::untrustedLimits() const { return fence_->limits(); }

void SqliteConnection::setProcessorDeadline(const std::chrono::nanoseconds *deadline) {
  fence_->calls().setProcessorDeadline(deadline);
}

const std::chrono::nanoseconds *SqliteConnection::processorDeadline() const {
  return fence_->calls().processorDeadline();
}

OracleStatement SqliteConnection::rewrite(const QString &sql) {
  OracleRewriteContext context;
  context.user = session_.user;
  context.boundedLike = fence_->limits() != nullptr;
  context.likePatternLimit = sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
  if (!schema_) return rewriteOracleStatement(sql, context);
  // A rewrite reads the schema; one that changed makes every kept one
  // stale, and the columns the waiting statements described. A statement
  // that may write, outside a transaction (whose start has seen the file
  // as it is), asks the schema's version whatever the shortcut says: a
  // text it writes into a DATE column that another process added is a
  // date. Its write costs far more than that look.
  if (schema_->refresh(!inTransaction() && !beginsWithSelect(sql))) {
    rewrites_.clear();
    statements_->forget();
  }
  context.schema = schema_.get();
  // Kept are the rewrites of the application's statements only.
  if (context.boundedLike) return rewriteOracleStatement(sql, context);
  return rewrites_.get(sql, [&] { return rewriteOracleStatement(sql, context); });
}

void SqliteConnection::waitEnded() const {
  if (writers_) writers_->settle();
}

void SqliteConnection::noteWrite() {
  if (schema_) schema_->noteWrite();
}

bool SqliteConnection::runTransactionCommand(const char *sql) {
  error_.clear();
  if (!db_) {
    error_ = oracleError(3114, QStringLiteral("not connected to ORACLE"));
    return false;
  }
  const int rc = runRaw(db_, sql);
  waitEnded();
  if (rc == SQLITE_OK) return true;
  error_ = oracleError(QString::fromUtf8(sqlite3_errmsg(db_)), QString::fromLatin1(sql), -1);
  error_.text += sqliteSystemReason(db_, rc);
  return false;
}

bool SqliteConnection::beginTransaction() {
  if (inTransaction()) {
    error_ = connectError(-1, QStringLiteral("a transaction is already open"));
    return false;
  }
  // Take the write lock now, so a writer in another process makes us wait
  // (busy timeout) instead of failing halfway through the transaction. The
  // lock is held only once BEGIN took it: a failed one holds none.
  const sqlite3_int64 changes = sqlite3_total_changes64(db_);
  if (!runTransactionCommand("BEGIN IMMEDIATE")) return false;
  changesAtBegin_ = changes;
  if (windows_) windows_->holdBegins();
  return true;
}

bool SqliteConnection::beginTransactionWriting(const QString &table) {
  if (!db_ || inTransaction() ||
      sqlite3_table_column_metadata(db_, "temp", table.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr) != SQLITE_OK)
    return beginTransaction();
  const sqlite3_int64 changes = sqlite3_total_changes64(db_);
  if (!runTransactionCommand("BEGIN")) return false;
  changesAtBegin_ = changes;
  return true;
}

bool SqliteConnection::commit() {
  if (db_ && !inTransaction()) return (error_.clear(), true);
  return endTransaction("COMMIT");
}

bool SqliteConnection::rollback() {
  if (db_ && !inTransaction()) return (error_.clear(), true);
  noteWrite();  // DDL of the transaction is undone too
  return endTransaction("ROLLBACK");
}

bool SqliteConnection::endTransaction(const char *sql) {
  const bool ended = runTransactionCommand(sql);
  if (windows_ && !inTransaction()) windows_->released();
  return ended;
}

bool SqliteConnection::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

// The rows its statements and their triggers changed since it began; a
// transaction begun otherwise counts from an earlier begin, which can only
// count more.
bool SqliteConnection::transactionWroteNothing() const {
  return inTransaction() && sqlite3_total_changes64(db_) == changesAtBegin_;
}

void SqliteConnection::letWaitingWritersIn() {
  if (!writers_ || inTransaction()) return;
  writers_->letIn();
  if (windows_) windows_->afterCommit();
}
