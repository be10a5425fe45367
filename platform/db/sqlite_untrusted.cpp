// The embedded engine's guard for statements built from outside text: the
// connection's safety settings, the bounds of a function call, the
// authorizer and the time budget.
#include "platform/db/sqlite_untrusted.h"

#include "platform/db/oracle_errors.h"
#include "platform/db/oracle_functions.h"
#include "platform/db/sqlite_callback_guard.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <time.h>

namespace {

// How many virtual machine steps run between two looks at the clock.
constexpr int kStepsPerCheck = 100;

// The first look at the processor clock in an execution under a processor
// deadline, and the least time between two looks.
constexpr std::chrono::milliseconds kFirstProcessorLook{50};
constexpr std::chrono::milliseconds kLeastLook{1};

std::chrono::nanoseconds threadProcessorTime() {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return std::chrono::nanoseconds::zero();
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

const char *const kLateCallText = "ORA-01013: user requested cancel of current operation (time limit exceeded)";

// Answers ORA-01031 whatever it is asked: stands in for the FTS3 tokenizer
// function, whose one form reads and whose other writes a pointer.
void refusedFunction(sqlite3_context *ctx, int, sqlite3_value **) {
  sqlite3_result_error(ctx, "ORA-01031: insufficient privileges", -1);
}

int setOption(sqlite3 *db, int option, int value) { return sqlite3_db_config(db, option, value, nullptr); }

// Operators of Oracle's SQL that the engine runs as functions. A statement
// prepared under limits calls nmq_like for the operator LIKE; like() is the
// registered one the schema's views, triggers and constraints call, bounded
// by the deadline as the others are.
const char *const kOperatorFunctions[] = {"nmq_like", "like", "nmq_concat", "nmq_div", "nmq_add", "nmq_sub"};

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

// ---- The bounds of a function call -----------------------------------------

qint64 SqliteCallBounds::resultBytes(sqlite3 *db) const {
  const qint64 engine = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1);
  return textLimit_ > 0 ? std::min<qint64>(engine, textLimit_) : engine;
}

void SqliteCallBounds::startDeadline(std::chrono::steady_clock::time_point begin,
                                     std::chrono::steady_clock::time_point deadline) {
  wallDeadline_ = deadline;
  deadline_ = processorDeadline_ ? std::min(deadline, begin + kFirstProcessorLook) : deadline;
  running_ = true;
  expired_ = false;
}

bool SqliteCallBounds::expired() {
  if (!running_ || expired_) return running_ && expired_;
  const auto now = std::chrono::steady_clock::now();
  if (now <= deadline_) return false;
  if (processorDeadline_ && now < wallDeadline_) {
    // The thread spends no more processor time than passes on the wall:
    // the processor deadline is no nearer than what is left of it.
    const std::chrono::nanoseconds left = *processorDeadline_ - threadProcessorTime();
    if (left > std::chrono::nanoseconds::zero()) {
      deadline_ = std::min(wallDeadline_, now + std::max<std::chrono::steady_clock::duration>(left, kLeastLook));
      return false;
    }
  }
  expired_ = true;
  return true;
}

void SqliteCallBounds::refuse(sqlite3_context *ctx) {
  sqlite3_result_error(ctx, kLateCallText, -1);
  sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
}

// ---- The longest stored value ---------------------------------------------

namespace {

// The first column of sql's first row on db, the text bound to its
// parameters; -1 where there is none or the engine cannot say.
qint64 firstNumber(sqlite3 *db, const QByteArray &sql, const QByteArray &text = QByteArray()) {
  sqlite3_stmt *st = nullptr;
  qint64 value = -1;
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
      sqlite3_bind_text(st, i, text.constData(), int(text.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
  }
  sqlite3_finalize(st);
  return value;
}

}  // namespace

qint64 SqliteStoredBound::longestBytes(sqlite3 *db, const QString &writeTable) {
  if (longest_ >= 0) return longest_;
  static const char *const kSchemas[] = {"main", "temp"};
  if (!settled_) {
    for (int i = 0; i < 2; ++i) {
      pageSize_[i] = firstNumber(db, QByteArray("PRAGMA ") + kSchemas[i] + ".page_size");
      if (pageSize_[i] < 0) return -1;
    }
    // Hidden columns 2 and 3 are generated ones.
    plainWrites_ =
        writeTable.isEmpty() ||
        firstNumber(db,
                    "SELECT (SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND lower(tbl_name) = ?1)"
                    " + (SELECT count(*) FROM sqlite_temp_schema WHERE type = 'trigger' AND lower(tbl_name) = ?1)"
                    " + (SELECT count(*) FROM pragma_table_xinfo(?1) WHERE hidden IN (2, 3))",
                    writeTable.toUtf8()) == 0;
    settled_ = true;
  }
  qint64 longest = 0;
  for (int i = 0; i < 2; ++i) {
    const qint64 pages = firstNumber(db, QByteArray("PRAGMA ") + kSchemas[i] + ".page_count");
    if (pages < 0) return -1;
    longest = std::max(longest, pages * pageSize_[i]);
  }
  return longest_ = longest;
}

void SqliteStoredBound::noteWrite(qint64 boundBytes) {
  if (boundBytes < 0) {
    reset();
  } else if (longest_ >= 0) {
    longest_ = plainWrites_ ? std::max(longest_, boundBytes) : -1;
  }
}

// ---- The authorizer and the lowered limits ----------------------------------

int SqliteUntrustedFence::install(sqlite3 *db) {
  db_ = db;
  savedLikeLimit_ = -1;
  applyTextLimit();
  return sqlite3_set_authorizer(db, &SqliteUntrustedFence::authorize, this);
}

void SqliteUntrustedFence::release() {
  restoreTextLimit();
  db_ = nullptr;
}

void SqliteUntrustedFence::applyTextLimit() {
  restoreTextLimit();
  const int bytes = limits_ ? limits_->textLimitBytes : 0;
  calls_.setTextLimit(bytes);
  if (!db_ || bytes <= 0) return;
  savedLikeLimit_ = sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
  sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, std::min(bytes, savedLikeLimit_));
}

void SqliteUntrustedFence::restoreTextLimit() {
  calls_.setTextLimit(0);
  if (db_ && savedLikeLimit_ >= 0) sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, savedLikeLimit_);
  savedLikeLimit_ = -1;
}

void SqliteUntrustedFence::set(const DbUntrustedLimits *limits) {
  limits_ = limits;
  // Between limits anything may be written.
  stored_.reset();
  applyTextLimit();
  readTables_.clear();
  functions_.clear();
  writeTable_.clear();
  if (!limits) return;
  for (const QString &name : limits->readTables) readTables_.insert(name.trimmed().toLower());
  readTables_.insert(QStringLiteral("dual"));
  writeTable_ = limits->writeTable.trimmed().toLower();
  // The write's own WHERE reads its table.
  if (!writeTable_.isEmpty()) readTables_.insert(writeTable_);
  for (const QString &name : limits->functions) {
    const QString function = name.trimmed().toLower().replace(QLatin1Char('.'), QLatin1Char('_'));
    functions_.insert(function);
    // A statement calls Oracle's under its own name, and where it keeps an
    // index on upper or lower, the ranges of its keys.
    if (const QString oracle = oracleStatementFunction(function); !oracle.isEmpty()) {
      functions_.insert(oracle);
      if (function == QLatin1String("upper") || function == QLatin1String("lower"))
        functions_ << oracle + QStringLiteral("_from") << oracle + QStringLiteral("_to");
    }
  }
  for (const char *name : kOperatorFunctions) functions_.insert(QString::fromLatin1(name));
}

int SqliteUntrustedFence::prepare(sqlite3 *db, const QByteArray &sql, sqlite3_stmt **stmt, const char **tail) {
  refusal_.clear();
  awaitingTable_.clear();
  armed_ = limits_ != nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), 0, stmt, tail);
  armed_ = false;
  return rc;
}

int SqliteUntrustedFence::authorize(void *fence, int action, const char *a, const char *b, const char *db,
                                    const char *) noexcept {
  auto *self = static_cast<SqliteUntrustedFence *>(fence);
  if (!self->armed_ && self->awaiting_.isEmpty()) return SQLITE_OK;
  return sqliteGuardedCode(SQLITE_DENY, SQLITE_DENY, [&] {
    if (self->awaitsStep(action, a, db)) return SQLITE_DENY;
    return self->armed_ ? self->judge(action, a, b) : SQLITE_OK;
  });
}

// A write of rows (a trigger's too) to a table whose indexes may still hold
// an earlier version's answers: the engine's answers would not find them.
bool SqliteUntrustedFence::awaitsStep(int action, const char *table, const char *db) {
  if (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE) return false;
  if (db && std::strcmp(db, "main") != 0) return false;
  if (!awaiting_.contains(lowerName(table))) return false;
  if (awaitingTable_.isEmpty()) awaitingTable_ = QString::fromUtf8(table);
  return true;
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

int SqliteBudget::step(sqlite3 *db, sqlite3_stmt *stmt, SqliteCallBounds &calls) {
  if (budgetMs_ == 0) return sqlite3_step(stmt);
  const auto begin = std::chrono::steady_clock::now();
  calls.startDeadline(begin, begin + std::chrono::milliseconds(budgetMs_) - spent_);
  sqlite3_progress_handler(db, kStepsPerCheck, &SqliteBudget::onProgress, &calls);
  int rc = sqlite3_step(stmt);
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  spent_ += std::chrono::steady_clock::now() - begin;
  // Also a step too short for the progress handler, or one whose last
  // function call ran late, is past the deadline now.
  exceeded_ = calls.expired() && rc != SQLITE_DONE;
  calls.stopDeadline();
  if (exceeded_ && rc == SQLITE_ROW) rc = SQLITE_INTERRUPT;
  return rc;
}

int SqliteBudget::onProgress(void *calls) noexcept { return static_cast<SqliteCallBounds *>(calls)->expired() ? 1 : 0; }

DbError sqliteBudgetError(int budgetMs) {
  DbError e = oracleError(1013, QStringLiteral("user requested cancel of current operation (time limit of %1 ms "
                                               "exceeded)")
                                    .arg(budgetMs));
  e.sqlState = QStringLiteral("HYT00");
  return e;
}

DbError sqliteMemoryBoundError(qint64 allowance) {
  return oracleError(4030, QStringLiteral("out of process memory (memory limit of %1 bytes of the statement "
                                          "exceeded)")
                               .arg(allowance));
}
