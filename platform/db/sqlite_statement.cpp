// A statement of the embedded engine. Map of this file: binding, execution
// and fetching, then the column types that Oracle's declared types give.
#include "platform/db/sqlite_statement.h"
#include "platform/db/sqlite_stored_answers.h"

#include "platform/db/oracle_errors.h"
#include "platform/db/sqlite_heap_ceiling.h"
#include "platform/db/stored_date.h"
#include "platform/db/sqlite_driver.h"
#include "platform/db/sqlite_system_reason.h"
#include "platform/db/text_search.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sqlite3.h>

void SqliteStmtDeleter::operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }

namespace {

// The room in UTF-8 bytes above which a bound text is not kept in the
// parameter's buffer.
constexpr size_t kLongTextBytes = 64 * 1024;

// ---- Column types ----------------------------------------------------------

// Fills type, size, precision and scale from a declared type such as
// "VARCHAR2(40)", "NUMBER(10,0)" or "DATE".
void typeFromDeclared(const QString &declared, DbColumn &c) {
  static const QRegularExpression shape(QStringLiteral(R"(^\s*([A-Z0-9_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*(-?\d+)\s*)?\))?\s*$)"));
  const QString upper = declared.toUpper();
  const auto m = shape.match(upper);
  const QString base = m.hasMatch() ? m.captured(1) : upper;
  const int first = m.captured(2).toInt();
  const bool hasScale = !m.captured(3).isEmpty();
  c.typeName = declared;
  if (base.contains(QLatin1String("CLOB"))) {
    c.type = DbColumnType::Clob;
  } else if (base.contains(QLatin1String("BLOB")) || base.contains(QLatin1String("RAW"))) {
    c.type = DbColumnType::Blob;
    c.size = first;
  } else if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("TEXT"))) {
    c.type = DbColumnType::Text;
    c.size = first;
  } else if (base == QLatin1String("DATE") || base.startsWith(QLatin1String("TIMESTAMP")) ||
             base == QLatin1String("DATETIME")) {
    c.type = DbColumnType::DateTime;
  } else if (base == QLatin1String("NUMBER") || base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL")) {
    c.precision = first;
    c.scale = hasScale ? m.captured(3).toInt() : 0;
    // Oracle's integer rule: NUMBER(p) and NUMBER(p,0) up to 10 digits.
    c.type = first > 0 && first <= 10 && c.scale == 0 ? DbColumnType::Integer : DbColumnType::Double;
  } else if (base.contains(QLatin1String("INT"))) {
    c.type = DbColumnType::Integer;
  } else if (base.contains(QLatin1String("FLOAT")) || base.contains(QLatin1String("REAL")) ||
             base.contains(QLatin1String("DOUBLE"))) {
    c.type = DbColumnType::Double;
  }
}

// The stored date of a text column, false when the text is something else.
bool columnDate(sqlite3_stmt *stmt, int i, DbDateTime &date) {
  const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
  return parseStoredDate(p, sqlite3_column_bytes(stmt, i), date);
}

// Only the full form with a blank between date and time.
bool looksLikeStoredDate(sqlite3_stmt *stmt, int i) {
  DbDateTime date;
  return sqlite3_column_bytes(stmt, i) == 19 && columnDate(stmt, i, date) &&
         reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))[10] == ' ';
}

// An expression has no declared type: its first value tells.
DbColumnType typeFromValue(sqlite3_stmt *stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return DbColumnType::Integer;
    case SQLITE_FLOAT: return DbColumnType::Double;
    case SQLITE_BLOB: return DbColumnType::Blob;
    case SQLITE_TEXT: return looksLikeStoredDate(stmt, i) ? DbColumnType::DateTime : DbColumnType::Text;
    default: return DbColumnType::Unknown;
  }
}

// The value of a text column. Only a NULL has no text, so the storage type
// is asked for only then: one call less into the engine for every text.
DbValue textValue(sqlite3_stmt *stmt, int i) {
  const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
  if (!p && sqlite3_column_type(stmt, i) == SQLITE_NULL) return DbValue();
  return DbValue(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
}

// The value by its storage type, when the column type says nothing more.
DbValue storedValue(sqlite3_stmt *stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return DbValue(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return DbValue(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: return DbValue(sqliteColumnText(stmt, i));
    case SQLITE_BLOB: {
      const int n = sqlite3_column_bytes(stmt, i);
      return DbValue(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), n));
    }
    default: return DbValue();
  }
}

// A statement with parameters of its own holds the caller's and its own
// at the numbers the rewrite gave them, each written "?" or "?N", and no
// other.
bool numberedAsRewritten(sqlite3_stmt *stmt, const OracleStatement &rewritten) {
  const int count = sqlite3_bind_parameter_count(stmt);
  if (count != rewritten.engineParameters) return false;
  for (int i = 1; i <= count; ++i) {
    const char *name = sqlite3_bind_parameter_name(stmt, i);
    if (name && QByteArray(name) != '?' + QByteArray::number(i)) return false;
  }
  return true;
}

// Only INSERT, UPDATE, DELETE and MERGE report changed rows; SQLite would
// report those of the last such statement after any other one.
bool isDml(const QString &statement) {
  static const QRegularExpression verb(QStringLiteral(R"(^[\s(]*(insert|update|delete|merge|replace)\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression with(QStringLiteral(R"(^[\s(]*with\b.*\b(insert|update|delete)\b)"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
  const QString mask = maskOracleStatement(statement);
  return verb.match(mask).hasMatch() || with.match(mask).hasMatch();
}

}  // namespace

QString sqliteColumnText(sqlite3_stmt *stmt, int column) {
  const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
  return QString::fromUtf8(p, sqlite3_column_bytes(stmt, column));
}

// ---- Creation and binding --------------------------------------------------

std::unique_ptr<SqliteStatement> SqliteStatement::create(SqliteConnection &connection, const QString &original,
                                                         const OracleStatement &rewritten, DbError &error) {
  QByteArray utf8 = rewritten.sql.toUtf8();
  SqliteUntrustedFence &fence = connection.fence();
  // A statement from the pool passed the checks below when it was prepared,
  // but not the authorizer of limits set since; and one prepared under
  // limits, of a text from outside, is not kept for later.
  std::shared_ptr<SqliteStatementPool> pool = fence.limits() ? nullptr : connection.statementPool();
  SqliteStatementPool::Waiting waiting = pool ? pool->take(utf8) : SqliteStatementPool::Waiting();
  if (waiting.stmt)
    return std::unique_ptr<SqliteStatement>(new SqliteStatement(
        connection, original, rewritten, SqliteStmtHandle(waiting.stmt), pool, std::move(utf8), &waiting.shape));
  sqlite3_stmt *raw = nullptr;
  const char *tail = nullptr;
  const int rc = fence.prepare(connection.handle(), utf8, &raw, &tail);
  SqliteStmtHandle handle(raw);
  const auto originalPos = [&](int byteOffset) {
    if (byteOffset < 0) return -1;
    return rewritten.originalOffset(int(QString::fromUtf8(utf8.left(byteOffset)).size()));
  };
  if (rc != SQLITE_OK && !fence.awaitingTable().isEmpty()) {
    error = sqliteAwaitingStepError(fence.awaitingTable());
    return nullptr;
  }
  if (rc != SQLITE_OK && !fence.refusal().isEmpty()) {
    error = oracleError(1031, QStringLiteral("insufficient privileges (%1)").arg(fence.refusal()), -1);
    return nullptr;
  }
  if (rc != SQLITE_OK) {
    error = oracleError(QString::fromUtf8(sqlite3_errmsg(connection.handle())), original,
                        originalPos(sqlite3_error_offset(connection.handle())));
    return nullptr;
  }
  const QByteArray rest = QByteArray(tail).trimmed();
  if (!rest.isEmpty() && rest != ";") {
    // Oracle runs one statement per call; a second one is a fault of the first.
    int next = int(tail - utf8.constData());
    while (next < utf8.size() && (utf8[next] == ';' || QChar::isSpace(uchar(utf8[next])))) ++next;
    error = oracleError(911, QStringLiteral("invalid character"), originalPos(next));
    return nullptr;
  }
  if (!handle) {
    error = oracleError(900, QStringLiteral("invalid SQL statement"), 0);
    return nullptr;
  }
  if (!rewritten.likeBindings.empty() && !numberedAsRewritten(handle.get(), rewritten)) {
    error = oracleError(1745, QStringLiteral("invalid host/bind variable name"), -1);
    return nullptr;
  }
  return std::unique_ptr<SqliteStatement>(
      new SqliteStatement(connection, original, rewritten, std::move(handle), pool, std::move(utf8), nullptr));
}

SqliteStatement::SqliteStatement(SqliteConnection &connection, const QString &original,
                                 const OracleStatement &rewritten, SqliteStmtHandle stmt,
                                 const std::shared_ptr<SqliteStatementPool> &pool, QByteArray sql,
                                 SqliteStatementShape *shape)
    : connection_(connection),
      original_(original),
      rewritten_(rewritten),
      stmt_(std::move(stmt)),
      pool_(pool),
      generation_(pool ? pool->generation() : 0),
      sql_(std::move(sql)),
      judged_(connection.fence().limits() != nullptr),
      judgedTable_(connection.fence().writeTable()) {
  if (shape) {
    shape_ = std::move(*shape);
  } else {
    shape_.changesRows = isDml(original);
    const int n = sqlite3_bind_parameter_count(stmt_.get());
    for (int i = 1; i <= n; ++i) {
      const char *name = sqlite3_bind_parameter_name(stmt_.get(), i);
      const QString text = name ? QString::fromUtf8(name) : QString();
      shape_.parameterNames.push_back(text.startsWith(QLatin1Char('?')) ? QString() : text.mid(1));
    }
  }
  // The caller's parameters, whatever the engine adds after them.
  if (!rewritten_.likeBindings.empty()) shape_.parameterNames = rewritten_.parameterNames;
  const int engineParameters = sqlite3_bind_parameter_count(stmt_.get());
  utf8Buffers_.resize(size_t(engineParameters));
  heldBytes_.resize(size_t(engineParameters));
  handedBytes_.resize(size_t(engineParameters));
}

// Back to the connection's pool while the texts it reads are still here;
// a connection closed meanwhile took its pool along, and it is finalised.
SqliteStatement::~SqliteStatement() {
  std::shared_ptr<SqliteStatementPool> pool = pool_.lock();
  if (!pool) return;
  // Types told by this run's first row are this run's: the next one reads its own.
  if (shape_.typedByRow) shape_.described = false;
  pool->give(sql_, stmt_.release(), std::move(shape_), generation_);
}

int SqliteStatement::parameterCount() const { return int(shape_.parameterNames.size()); }

QString SqliteStatement::parameterName(int index) const {
  return index >= 0 && index < parameterCount() ? shape_.parameterNames[size_t(index)] : QString();
}

int SqliteStatement::parameterIndex(const QString &name) const {
  QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
  for (int i = 0; i < parameterCount(); ++i)
    if (!key.isEmpty() && shape_.parameterNames[size_t(i)].compare(key, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool SqliteStatement::checkIndex(int index, int count, const char *what) {
  if (index >= 0 && index < count) return true;
  error_ = DbError();
  error_.code = SQLITE_RANGE;
  error_.text = QStringLiteral("%1 %2 does not exist").arg(QLatin1String(what)).arg(index);
  return false;
}

bool SqliteStatement::bindValue(int index, const DbValue &value) {
  return bindWith(index, [&] { return bindParameter(index, value); });
}

// The engine's index of the caller's parameter index, -1 where it stands nowhere.
int SqliteStatement::slotOf(int index) const {
  const std::vector<int> &engineOf = rewritten_.parameterSlots;
  return rewritten_.likeBindings.empty() ? index : size_t(index) < engineOf.size() ? engineOf[size_t(index)] : -1;
}

// The caller's parameter index, and the GLOB forms of the LIKE patterns it is.
int SqliteStatement::bindParameter(int index, const DbValue &value) {
  const int slot = slotOf(index);
  const int rc = slot < 0 ? SQLITE_OK : bindAt(slot, value);
  const LikeBindings likes = likeBindingsOf(index);
  return rc != SQLITE_OK || likes.first == likes.second ? rc : bindGlobForms(likes, value);
}

SqliteStatement::LikeBindings SqliteStatement::likeBindingsOf(int index) const {
  const auto &bindings = rewritten_.likeBindings;
  return std::equal_range(bindings.begin(), bindings.end(), OracleStatement::LikeBinding{index, 0, 0, {}},
                          [](const auto &a, const auto &b) { return a.parameter < b.parameter; });
}

// Of the text the engine's LIKE reads of the value: a number's or a date's
// as the engine holds it, so that the escape character counts in it too.
// Bytes stay bytes, which the engine's GLOB reads as its LIKE does; GLOB
// answers for NULL too.
int SqliteStatement::bindGlobForms(const LikeBindings &bindings, const DbValue &value) {
  switch (value.kind()) {
    case DbValue::Kind::Null:
      break;
    case DbValue::Kind::Text:
      if (!value.textIf()->isEmpty()) return bindGlobForms(bindings, value.textIf()->toStdString());
      break;
    case DbValue::Kind::Integer:
      return bindGlobForms(bindings, std::to_string(value.toInt()));
    case DbValue::Kind::Double: {
      char text[40];  // the engine's own form of a real
      sqlite3_snprintf(sizeof text, text, "%!.15g", value.toDouble());
      return bindGlobForms(bindings, std::string_view(text));
    }
    case DbValue::Kind::DateTime:
      if (const QString text = storedDateText(value.toWallClock()); !text.isEmpty())
        return bindGlobForms(bindings, text.toStdString());
      break;
    case DbValue::Kind::Bytes:
      for (auto b = bindings.first; b != bindings.second; ++b) {
        int rc = bindAt(b->glob, value);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt_.get(), b->flag + 1, 1);
        if (rc != SQLITE_OK) return rc;
      }
      return SQLITE_OK;
  }
  for (auto b = bindings.first; b != bindings.second; ++b) {
    int rc = sqlite3_bind_null(stmt_.get(), b->glob + 1);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt_.get(), b->flag + 1, 1);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// "*" and no flag where GLOB would run the form slower than nmq_like,
// which then answers (oracle_expressions.h).
int SqliteStatement::bindGlobForms(const LikeBindings &bindings, std::string_view text) {
  const long long limit = sqlite3_limit(connection_.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
  for (auto b = bindings.first; b != bindings.second; ++b) {
    std::string glob = globPatternOfLike(text, b->escape);
    const bool slow = globFormNeedsLike(glob, limit);
    if (slow) glob = "*";
    heldBytes_[size_t(b->glob)] = QByteArray();
    handedBytes_[size_t(b->glob)] = 0;
    int rc = bindUtf8(b->glob, glob.data(), glob.size());
    if (rc == SQLITE_OK)
      rc = slow ? sqlite3_bind_null(stmt_.get(), b->flag + 1) : sqlite3_bind_int(stmt_.get(), b->flag + 1, 1);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// Binds through bind once the statement is ready for it.
bool SqliteStatement::bindWith(int index, const std::function<int()> &bind) {
  if (!checkIndex(index, parameterCount(), "parameter")) return false;
  if (stepped_) sqlite3_reset(stmt_.get());
  stepped_ = false;
  done_ = true;
  onRow_ = pendingRow_ = false;
  const int rc = bind();
  return rc == SQLITE_OK ? (error_.clear(), true) : fail(rc);
}

bool SqliteStatement::bindUtf8Text(const QString &name, const QByteArray &utf8) {
  const int index = parameterIndex(name);
  const int slot = index < 0 ? -1 : slotOf(index);
  // A text that meets a date is read as one: the long way, as any text.
  if (slot < 0 || (size_t(slot) < rewritten_.dateParameters.size() && rewritten_.dateParameters[size_t(slot)]))
    return bindValue(name, DbValue(QString::fromUtf8(utf8)));
  return bindWith(index, [&] {
    if (utf8.isEmpty()) return bindParameter(index, DbValue());
    const int rc = bindHeldUtf8(slot, utf8);
    const LikeBindings likes = likeBindingsOf(index);
    return rc != SQLITE_OK || likes.first == likes.second
               ? rc
               : bindGlobForms(likes, std::string_view(utf8.constData(), size_t(utf8.size())));
  });
}

int SqliteStatement::bindText(int index, const QString &text) {
  // Oracle knows no empty text: it is NULL.
  if (text.isEmpty()) return sqlite3_bind_null(stmt_.get(), index + 1);
  // A text that meets a date is read as one, as Oracle converts it.
  if (size_t(index) < rewritten_.dateParameters.size() && rewritten_.dateParameters[size_t(index)]) {
    DbDateTime date;
    if (!parseDateText(QStringView(text), date)) return kNotADate;
    return bindAt(index, DbValue(date));
  }
  std::vector<char> &buffer = utf8Buffers_[size_t(index)];
  const size_t room = size_t(utf8Encoder_.requiredSpace(text.size()));
  if (room > kLongTextBytes) {
    // A long text gets a buffer of its own that the engine frees when the
    // parameter is bound again: the buffer kept for short ones would hold
    // the text's room for as long as the statement lives.
    std::vector<char>().swap(buffer);
    char *data = static_cast<char *>(std::malloc(room));
    if (!data) return SQLITE_NOMEM;
    const qsizetype size = utf8Encoder_.appendToBuffer(data, text) - data;
    char *fitted = static_cast<char *>(std::realloc(data, size_t(size)));
    if (fitted) data = fitted;
    handedBytes_[size_t(index)] = size;
    return sqlite3_bind_text64(stmt_.get(), index + 1, data, sqlite3_uint64(size), std::free, SQLITE_UTF8);
  }
  if (buffer.size() < room) buffer.resize(room);
  const char *end = utf8Encoder_.appendToBuffer(buffer.data(), text);
  return sqlite3_bind_text(stmt_.get(), index + 1, buffer.data(), int(end - buffer.data()), SQLITE_STATIC);
}

int SqliteStatement::bindHeldUtf8(int index, const QByteArray &utf8) {
  heldBytes_[size_t(index)] = utf8;
  handedBytes_[size_t(index)] = 0;
  return sqlite3_bind_text64(stmt_.get(), index + 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_STATIC,
                             SQLITE_UTF8);
}

int SqliteStatement::bindUtf8(int index, const char *text, size_t size) {
  std::vector<char> &buffer = utf8Buffers_[size_t(index)];
  if (buffer.size() < size) buffer.resize(size);
  std::memcpy(buffer.data(), text, size);
  return sqlite3_bind_text(stmt_.get(), index + 1, buffer.data(), int(size), SQLITE_STATIC);
}

int SqliteStatement::bindAt(int index, const DbValue &value) {
  heldBytes_[size_t(index)] = QByteArray();  // what the engine read before is let go
  handedBytes_[size_t(index)] = 0;
  sqlite3_stmt *s = stmt_.get();
  const int i = index + 1;
  switch (value.kind()) {
    case DbValue::Kind::Null: return sqlite3_bind_null(s, i);
    case DbValue::Kind::Integer: return sqlite3_bind_int64(s, i, value.toInt());
    case DbValue::Kind::Double: return sqlite3_bind_double(s, i, value.toDouble());
    case DbValue::Kind::Text: return bindText(index, *value.textIf());
    case DbValue::Kind::DateTime: {
      const DbDateTime d = value.toWallClock();
      char text[19];
      if (writeStoredDate(d.date, d.time, text)) return bindUtf8(index, text, sizeof text);
      // Years without a four-digit form keep the long way.
      const QString t = storedDateText(d);
      return t.isEmpty() ? sqlite3_bind_null(s, i) : bindText(index, t);
    }
    case DbValue::Kind::Bytes: {
      const QByteArray b = value.toBytes();
      if (b.isEmpty()) return sqlite3_bind_zeroblob(s, i, 0);
      heldBytes_[size_t(index)] = b;
      return sqlite3_bind_blob64(s, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_STATIC);
    }
  }
  return SQLITE_MISUSE;
}

bool SqliteStatement::bindValue(const QString &name, const DbValue &value) {
  const int index = parameterIndex(name);
  if (index < 0) {
    error_ = DbError();
    error_.code = 1008;
    error_.text = QStringLiteral("ORA-01008: not all variables bound (no parameter :%1)").arg(name);
    return false;
  }
  return bindValue(index, value);
}

// ---- Execution and fetching ------------------------------------------------

bool SqliteStatement::fail(int rc) {
  sqlite3 *db = connection_.handle();
  if ((rc & 0xff) == SQLITE_INTERRUPT && budget_.exceeded()) return failWith(sqliteBudgetError(budget_.budgetMs()));
  if ((rc & 0xff) == SQLITE_NOMEM && heapCeiling_ > 0) return failWith(sqliteMemoryBoundError(heapAllowance_));
  const QString message = rc == kNotADate ? QStringLiteral("ORA-01861: literal does not match format string")
                          : rc == SQLITE_RANGE || !db ? QString::fromUtf8(sqlite3_errstr(rc))
                                                      : QString::fromUtf8(sqlite3_errmsg(db));
  DbError error = oracleError(message, original_, -1);
  if ((rc & 0xff) == SQLITE_CONSTRAINT && db) error.text += connection_.checkErrorText(message, writtenSql());
  error.text += sqliteSystemReason(db, rc);
  return failWith(error);
}

// The statement as it ran, its bound values written in as literals.
QString SqliteStatement::writtenSql() const {
  char *sql = sqlite3_expanded_sql(stmt_.get());
  const QString text = QString::fromUtf8(sql);
  sqlite3_free(sql);
  return text;
}

bool SqliteStatement::failWith(const DbError &error) {
  error_ = error;
  done_ = true;
  onRow_ = pendingRow_ = false;
  sqlite3_reset(stmt_.get());
  return false;
}

// The budget of an execution started now: the connection's statement
// budget or the limits' while they are set, the shorter where both are.
void SqliteStatement::startBudget() {
  const DbUntrustedLimits *limits = connection_.fence().limits();
  const int limited = limits ? limits->timeoutMs : 0;
  const int own = connection_.statementBudget();
  budget_.start(own > 0 && (limited <= 0 || own < limited) ? own : limited);
  startMemoryBound(limits ? limits->valueCopies : 0);
}

void SqliteStatement::startMemoryBound(int valueCopies) {
  heapCeiling_ = heapAllowance_ = 0;
  if (valueCopies <= 0) return;
  heapAllowance_ = kUntrustedMemoryFloorBytes + qint64(valueCopies) * longestValueBytes();
  heapCeiling_ = sqliteMemoryUsed() + heapAllowance_;
}

// The longest value the execution can meet: a stored one (SqliteStoredBound),
// one a function builds under limits (no longer than their text limit) or
// one it binds, and none at all longer than the engine's length limit.
qint64 SqliteStatement::longestValueBytes() const {
  sqlite3 *db = connection_.handle();
  const qint64 most = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1);
  SqliteUntrustedFence &fence = connection_.fence();
  const qint64 stored = fence.stored().longestBytes(db, fence.writeTable());
  if (stored < 0) return most;
  return std::min(std::max({stored, fence.calls().resultBytes(db), boundBytes()}), most);
}

qint64 SqliteStatement::boundBytes() const {
  qint64 longest = 0;
  for (const std::vector<char> &buffer : utf8Buffers_) longest = std::max(longest, qint64(buffer.size()));
  for (const QByteArray &bytes : heldBytes_) longest = std::max(longest, qint64(bytes.size()));
  for (const qint64 bytes : handedBytes_) longest = std::max(longest, bytes);
  return longest;
}

bool SqliteStatement::step() {
  stepped_ = true;
  int rc = SQLITE_OK;
  {
    std::optional<SqliteHeapCeiling> ceiling;
    if (heapCeiling_ > 0) ceiling.emplace(heapCeiling_);
    rc = budget_.step(connection_.handle(), stmt_.get(), connection_.fence().calls());
  }
  connection_.waitEnded();
  if (!sqlite3_stmt_readonly(stmt_.get())) {
    connection_.noteWrite();
    SqliteUntrustedFence &fence = connection_.fence();
    if (fence.limits()) fence.stored().noteWrite(judged_ && judgedTable_ == fence.writeTable() ? boundBytes() : -1);
  }
  if (rc == SQLITE_ROW) return true;
  done_ = true;
  if (rc != SQLITE_DONE) return fail(rc);
  return false;
}

bool SqliteStatement::execute() {
  error_.clear();
  startBudget();
  sqlite3_reset(stmt_.get());
  done_ = false;
  onRow_ = pendingRow_ = false;
  rowsAffected_ = -1;
  pendingRow_ = step();
  if (error_.isError()) return false;
  if (sqlite3_column_count(stmt_.get()) == 0)
    rowsAffected_ = shape_.changesRows ? sqlite3_changes64(connection_.handle()) : 0;
  if (!shape_.described || sqlite3_stmt_status(stmt_.get(), SQLITE_STMTSTATUS_REPREPARE, 0) != shape_.describedAt)
    describeColumns(pendingRow_);
  return true;
}

bool SqliteStatement::executeBatch(const DbBatch &batch) {
  error_.clear();
  startBudget();
  rowsAffected_ = 0;
  if (batch.columnCount != parameterCount()) {
    error_.code = 1008;
    error_.text = QStringLiteral("ORA-01008: not all variables bound");
    return false;
  }
  // A savepoint makes the batch all or nothing, inside or outside the
  // caller's transaction.
  sqlite3 *db = connection_.handle();
  const bool outside = sqlite3_get_autocommit(db) != 0;
  if (sqlite3_exec(db, "SAVEPOINT nmq_batch", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(sqlite3_errcode(db));
  const bool ok = runBatchRows(batch);
  if (!ok) {
    sqlite3_exec(db, "ROLLBACK TO nmq_batch", nullptr, nullptr, nullptr);
    connection_.noteWrite();  // DDL undone too
  }
  // Outside a transaction the release is the batch's commit.
  const int released = sqlite3_exec(db, "RELEASE nmq_batch", nullptr, nullptr, nullptr);
  connection_.waitEnded();
  if (!ok) rowsAffected_ = 0;
  if (ok && released != SQLITE_OK) {
    rowsAffected_ = 0;
    fail(sqlite3_errcode(db));
    // A commit that failed leaves no transaction the caller did not begin.
    if (outside && !sqlite3_get_autocommit(db)) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      connection_.noteWrite();
    }
    return false;
  }
  return ok;
}

bool SqliteStatement::runBatchRows(const DbBatch &batch) {
  const int rows = batch.rowCount();
  const size_t columns = size_t(batch.columnCount);
  for (int r = 0; r < rows; ++r) {
    if (stepped_) sqlite3_reset(stmt_.get());
    stepped_ = false;
    const DbValue *row = batch.values.data() + size_t(r) * columns;
    for (size_t c = 0; c < columns; ++c) {
      const int rc = bindParameter(int(c), row[c]);
      if (rc != SQLITE_OK) return fail(rc);
    }
    done_ = false;
    while (step()) {
    }
    if (error_.isError()) return false;
    rowsAffected_ += sqlite3_changes64(connection_.handle());
  }
  return true;
}

bool SqliteStatement::next() {
  if (pendingRow_) {
    pendingRow_ = false;
    onRow_ = true;
    return true;
  }
  if (done_) {
    onRow_ = false;
    return false;
  }
  onRow_ = step();
  if (onRow_ && !shape_.described) describeColumns(true);
  return onRow_;
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(stmt_.get()); }

void SqliteStatement::describeColumns(bool haveRow) {
  sqlite3_stmt *s = stmt_.get();
  const int n = sqlite3_column_count(s);
  shape_.columns.assign(size_t(n), DbColumn());
  shape_.typedByRow = false;
  bool typesOpen = false;
  for (int i = 0; i < n; ++i) {
    DbColumn &c = shape_.columns[size_t(i)];
    c.name = QString::fromUtf8(sqlite3_column_name(s, i)).toUpper();
    if (const char *declared = sqlite3_column_decltype(s, i)) {
      typeFromDeclared(QString::fromUtf8(declared), c);
    } else if (haveRow) {
      c.type = typeFromValue(s, i);
      shape_.typedByRow = true;
    } else {
      typesOpen = true;
    }
    const char *table = sqlite3_column_table_name(s, i);
    const char *origin = sqlite3_column_origin_name(s, i);
    int notNull = 0, primaryKey = 0;
    if (table && origin &&
        sqlite3_table_column_metadata(connection_.handle(), sqlite3_column_database_name(s, i), table, origin,
                                      nullptr, nullptr, &notNull, &primaryKey, nullptr) == SQLITE_OK)
      c.nullable = notNull || primaryKey ? DbNullable::No : DbNullable::Yes;
  }
  // Without a first row, expression types stay open until there is one;
  // table columns are known without one, so a kept statement that finds no
  // rows is not described again on each run.
  shape_.described = !typesOpen;
  shape_.describedAt = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
}

DbColumn SqliteStatement::column(int index) const {
  if (!shape_.described) const_cast<SqliteStatement *>(this)->describeColumns(onRow_);
  const std::vector<DbColumn> &columns = shape_.columns;
  return index >= 0 && index < int(columns.size()) ? columns[size_t(index)] : DbColumn();
}

bool SqliteStatement::textUtf8(int index, const char *&data, qsizetype &size) const {
  sqlite3_stmt *s = stmt_.get();
  if (!onRow_ || index < 0 || index >= int(shape_.columns.size())) return false;
  const DbColumnType type = shape_.columns[size_t(index)].type;
  if (type != DbColumnType::Text && type != DbColumnType::Clob) return false;
  data = reinterpret_cast<const char *>(sqlite3_column_text(s, index));
  size = data ? sqlite3_column_bytes(s, index) : 0;
  return data || sqlite3_column_type(s, index) == SQLITE_NULL;
}

DbValue SqliteStatement::value(int index) const {
  sqlite3_stmt *s = stmt_.get();
  if (!onRow_ || index < 0 || index >= int(shape_.columns.size())) return DbValue();
  const DbColumnType type = shape_.columns[size_t(index)].type;
  if (type == DbColumnType::Text || type == DbColumnType::Clob) return textValue(s, index);
  const int stored = sqlite3_column_type(s, index);
  if (stored == SQLITE_NULL) return DbValue();
  switch (type) {
    case DbColumnType::Integer:
      if (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT) return DbValue(qint64(sqlite3_column_int64(s, index)));
      break;
    case DbColumnType::Double:
      if (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT) return DbValue(sqlite3_column_double(s, index));
      break;
    case DbColumnType::DateTime:
      if (stored == SQLITE_TEXT) {
        DbDateTime d;
        if (columnDate(s, index, d)) return DbValue(d);
      }
      break;
    default:
      break;
  }
  return storedValue(s, index);
}
