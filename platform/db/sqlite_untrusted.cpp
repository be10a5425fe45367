// The embedded engine's guard for statements built from outside text: the
// connection's safety settings, the authorizer and the time budget.
#include "platform/db/sqlite_untrusted.h"

#include "platform/db/oracle_errors.h"

#include <sqlite3.h>

namespace {

// How many virtual machine steps run between two looks at the clock.
constexpr int kStepsPerCheck = 1000;

// Answers ORA-01031 whatever it is asked: stands in for the FTS3 tokenizer
// function, whose one form reads and whose other writes a pointer.
void refusedFunction(sqlite3_context *ctx, int, sqlite3_value **) {
  sqlite3_result_error(ctx, "ORA-01031: insufficient privileges", -1);
}

int setOption(sqlite3 *db, int option, int value) { return sqlite3_db_config(db, option, value, nullptr); }

// Operators of Oracle's SQL that the engine runs as functions.
const char *const kOperatorFunctions[] = {"like", "nmq_concat", "nmq_div", "nmq_add", "nmq_sub"};

QString lowerName(const char *name) { return name ? QString::fromUtf8(name).toLower() : QString(); }

}  // namespace

int applySqliteSafetySettings(sqlite3 *db) {
  int rc = setOption(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0);
  if (rc == SQLITE_OK) rc = setOption(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0);
  if (rc == SQLITE_OK) rc = sqlite3_enable_load_extension(db, 0);
  if (rc == SQLITE_OK) rc = setOption(db, SQLITE_DBCONFIG_DEFENSIVE, 1);
  if (rc == SQLITE_OK) rc = setOption(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0);
  for (int args = 1; rc == SQLITE_OK && args <= 2; ++args)
    rc = sqlite3_create_function_v2(db, "fts3_tokenizer", args, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                    refusedFunction, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kSqliteMaxValueBytes);
  return rc;
}

// ---- The authorizer --------------------------------------------------------

int SqliteUntrustedFence::install(sqlite3 *db) { return sqlite3_set_authorizer(db, &SqliteUntrustedFence::authorize, this); }

void SqliteUntrustedFence::set(const DbUntrustedLimits *limits) {
  limits_ = limits;
  readTables_.clear();
  functions_.clear();
  writeTable_.clear();
  if (!limits) return;
  for (const QString &name : limits->readTables) readTables_.insert(name.trimmed().toLower());
  readTables_.insert(QStringLiteral("dual"));
  writeTable_ = limits->writeTable.trimmed().toLower();
  // The write's own WHERE reads its table.
  if (!writeTable_.isEmpty()) readTables_.insert(writeTable_);
  for (const QString &name : limits->functions)
    functions_.insert(name.trimmed().toLower().replace(QLatin1Char('.'), QLatin1Char('_')));
  for (const char *name : kOperatorFunctions) functions_.insert(QString::fromLatin1(name));
}

int SqliteUntrustedFence::prepare(sqlite3 *db, const QByteArray &sql, sqlite3_stmt **stmt, const char **tail) {
  refusal_.clear();
  armed_ = limits_ != nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), 0, stmt, tail);
  armed_ = false;
  return rc;
}

int SqliteUntrustedFence::authorize(void *fence, int action, const char *a, const char *b, const char *, const char *) {
  auto *self = static_cast<SqliteUntrustedFence *>(fence);
  return self->armed_ ? self->judge(action, a, b) : SQLITE_OK;
}

// a and b as SQLite gives them: the table and column of a READ or UPDATE,
// the table of a DELETE or INSERT, the function's name in b.
int SqliteUntrustedFence::judge(int action, const char *a, const char *b) {
  using Write = DbUntrustedLimits::Write;
  switch (action) {
    case SQLITE_SELECT: return SQLITE_OK;
    case SQLITE_READ: return admit(readTables_.contains(lowerName(a)), "read ", a);
    case SQLITE_FUNCTION: return admit(functions_.contains(lowerName(b)), "function ", b);
    case SQLITE_UPDATE: return admit(writable(Write::Update, a), "update ", a);
    case SQLITE_DELETE: return admit(writable(Write::Delete, a), "delete ", a);
    case SQLITE_INSERT: return admit(false, "insert ", a);
    case SQLITE_PRAGMA: return admit(false, "pragma ", a);
    case SQLITE_ATTACH: return admit(false, "attach ", a);
    case SQLITE_RECURSIVE: return admit(false, "recursive query", nullptr);
    default: return admit(false, "statement", nullptr);
  }
}

bool SqliteUntrustedFence::writable(DbUntrustedLimits::Write kind, const char *table) const {
  return limits_->write == kind && !writeTable_.isEmpty() && lowerName(table) == writeTable_;
}

// SQLITE_OK, or SQLITE_DENY keeping the first refusal for the error.
int SqliteUntrustedFence::admit(bool ok, const char *what, const char *name) {
  if (ok) return SQLITE_OK;
  if (refusal_.isEmpty()) refusal_ = QString::fromLatin1(what) + lowerName(name);
  return SQLITE_DENY;
}

// ---- The time budget -------------------------------------------------------

void SqliteBudget::start(int budgetMs) {
  budgetMs_ = budgetMs > 0 ? budgetMs : 0;
  spent_ = {};
  exceeded_ = false;
}

int SqliteBudget::step(sqlite3 *db, sqlite3_stmt *stmt) {
  if (budgetMs_ == 0) return sqlite3_step(stmt);
  const auto begin = std::chrono::steady_clock::now();
  deadline_ = begin + std::chrono::milliseconds(budgetMs_) - spent_;
  exceeded_ = false;
  sqlite3_progress_handler(db, kStepsPerCheck, &SqliteBudget::onProgress, this);
  const int rc = sqlite3_step(stmt);
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  spent_ += std::chrono::steady_clock::now() - begin;
  return rc;
}

int SqliteBudget::onProgress(void *budget) {
  auto *self = static_cast<SqliteBudget *>(budget);
  if (std::chrono::steady_clock::now() > self->deadline_) self->exceeded_ = true;
  return self->exceeded_ ? 1 : 0;
}

DbError sqliteBudgetError(int budgetMs) {
  DbError e = oracleError(1013, QStringLiteral("user requested cancel of current operation (time limit of %1 ms "
                                               "exceeded)")
                                    .arg(budgetMs));
  e.sqlState = QStringLiteral("HYT00");
  return e;
}
