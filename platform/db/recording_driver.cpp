// The recording driver: records what is sent, answers from a script.
#include "platform/db/recording_driver.h"

#include "platform/db/sql_parameter_markers.h"

namespace {

// Maps a value's kind to a column type; any other kind gives Unknown.
DbColumnType columnTypeOf(const DbValue &value) {
  switch (value.kind()) {
    case DbValue::Kind::Integer: return DbColumnType::Integer;
    case DbValue::Kind::Double: return DbColumnType::Double;
    case DbValue::Kind::Text: return DbColumnType::Text;
    case DbValue::Kind::DateTime: return DbColumnType::DateTime;
    case DbValue::Kind::Bytes: return DbColumnType::Blob;
    default: return DbColumnType::Unknown;
  }
}

// Errors the driver detects itself carry code -1, apart from the codes a script gives.
DbError misuse(const QString &text) {
  DbError e;
  e.code = -1;
  e.text = text;
  return e;
}

}  // namespace

DbScriptAnswer DbScriptAnswer::withRows(const QStringList &names,
                                        const std::vector<std::vector<DbValue>> &rows) {
  DbScriptAnswer a;
  a.rows = rows;
  for (int c = 0; c < names.size(); ++c) {
    DbColumn column;
    column.name = names[c];
    // Types come from the first row only; with no rows, or a shorter first row, the column keeps
    // its default type.
    if (!rows.empty() && size_t(c) < rows.front().size()) column.type = columnTypeOf(rows.front()[size_t(c)]);
    a.columns.push_back(column);
  }
  return a;
}

DbScriptAnswer DbScriptAnswer::withError(int code, const QString &text) {
  DbScriptAnswer a;
  a.error.code = code;
  a.error.text = text;
  return a;
}

// A statement of the recording driver: keeps its bindings, records each
// execution with them and serves the scripted rows.
class RecordingStatement : public DbStatement {
 public:
  // Markers are scanned once; params_ holds one default value per parameter until it is bound.
  RecordingStatement(RecordingConnection &connection, const QString &sql)
      : connection_(connection), sql_(sql), markers_(scanParameterMarkers(sql)),
        params_(size_t(markers_.parameterCount())) {}

  int parameterCount() const override { return markers_.parameterCount(); }
  QString parameterName(int index) const override {
    return index >= 0 && index < parameterCount() ? markers_.names[index] : QString();
  }

  bool bindValue(int index, const DbValue &value) override {
    if (index < 0 || index >= parameterCount())
      return fail(misuse(QStringLiteral("parameter index %1 out of range").arg(index)));
    params_[size_t(index)] = value;
    error_.clear();
    return true;
  }

  bool bindValue(const QString &name, const DbValue &value) override {
    // A leading ":" is dropped, so ":id" and "id" find the same marker.
    const int index = markers_.indexOf(name.startsWith(u':') ? name.mid(1) : name);
    if (index < 0) return fail(misuse(QStringLiteral("unknown parameter: ") + name));
    return bindValue(index, value);
  }

  bool execute() override {
    DbRecordedCall call = newCall(DbRecordedCall::Kind::Execute);
    // The bindings are copied when the statement runs, so later binds do not alter this record.
    call.parameters = params_;
    return take(connection_.answer(std::move(call)));
  }

  bool executeBatch(const DbBatch &batch) override {
    if (batch.columnCount != parameterCount())
      return fail(misuse(QStringLiteral("batch has %1 values per row, the statement %2 parameters")
                             .arg(batch.columnCount).arg(parameterCount())));
    DbRecordedCall call = newCall(DbRecordedCall::Kind::Batch);
    call.batch = batch;
    DbScriptAnswer a = connection_.answer(std::move(call));
    // When the script gives no count, a successful batch reports its row count; e.g. three rows
    // and a scripted 0 give 3, while a scripted nonzero count stays.
    if (!a.error.isError() && a.rowsAffected == 0) a.rowsAffected = batch.rowCount();
    // A batch never yields a result set, even when the matching rule has rows.
    a.columns.clear();
    a.rows.clear();
    return take(std::move(a));
  }

  bool next() override {
    error_.clear();
    // row_ starts at -1; on a result of 2 rows two calls return true, and the third pins row_ at
    // 2, so value() then gives empty values.
    if (row_ + 1 >= int(answer_.rows.size())) {
      row_ = int(answer_.rows.size());
      return false;
    }
    ++row_;
    return true;
  }

  int columnCount() const override { return int(answer_.columns.size()); }
  DbColumn column(int index) const override {
    return index >= 0 && index < columnCount() ? answer_.columns[size_t(index)] : DbColumn();
  }
  std::vector<DbDiagnostic> warnings() const override { return answer_.warnings; }
  DbValue value(int index) const override {
    if (row_ < 0 || row_ >= int(answer_.rows.size())) return DbValue();
    const std::vector<DbValue> &row = answer_.rows[size_t(row_)];
    return index >= 0 && index < int(row.size()) ? row[size_t(index)] : DbValue();
  }
  qint64 rowsAffected() const override { return rowsAffected_; }
  void setQueryTimeout(int seconds) override { queryTimeout_ = seconds; }
  const DbError &lastError() const override { return error_; }

 private:
  DbRecordedCall newCall(DbRecordedCall::Kind kind) const {
    DbRecordedCall call;
    call.kind = kind;
    call.sql = sql_;
    call.parameterNames = markers_.names;
    // Recorded as the time-out the limits allow, and the limits are copied because the connection
    // holds only a pointer that may change.
    call.queryTimeout = untrustedQueryTimeout(queryTimeout_, connection_.limits_);
    if (connection_.limits_) call.limits = *connection_.limits_;
    return call;
  }

  bool take(DbScriptAnswer a) {
    // The previous result is dropped first, so a failed execution leaves no stale rows, and
    // rowsAffected stays -1.
    answer_ = DbScriptAnswer();
    row_ = -1;
    rowsAffected_ = -1;
    if (a.error.isError()) return fail(a.error);
    rowsAffected_ = a.rowsAffected;
    answer_ = std::move(a);
    error_.clear();
    return true;
  }

  bool fail(const DbError &e) {
    error_ = e;
    // The error is set on the connection too, so its lastError matches the statement's.
    connection_.error_ = e;
    return false;
  }

  // A reference: a statement must not outlive the connection that made it.
  RecordingConnection &connection_;
  QString sql_;
  SqlParameterMarkers markers_;
  std::vector<DbValue> params_;
  DbScriptAnswer answer_;
  int row_ = -1;
  qint64 rowsAffected_ = -1;
  int queryTimeout_ = 0;
  DbError error_;
};

RecordingConnection::RecordingConnection(DbDialect dialect) : dialect_(dialect) {}

RecordingConnection::~RecordingConnection() = default;

void RecordingConnection::addAnswer(const QString &pattern, const DbScriptAnswer &answer, int times) {
  rules_.push_back({QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption), answer, times});
}

QStringList RecordingConnection::statements() const {
  QStringList list;
  for (const DbRecordedCall &call : calls_) {
    if (call.kind == DbRecordedCall::Kind::Execute || call.kind == DbRecordedCall::Kind::Batch)
      list.append(call.sql);
  }
  return list;
}

bool RecordingConnection::open(const DbConnectParams &params) {
  // Reopening closes first, so the record shows Close and then Open; the Open is recorded even
  // when it fails.
  close();
  record(DbRecordedCall::Kind::Open);
  connectParams_ = params;
  if (openError_.isError()) {
    error_ = openError_;
    // The scripted failure is used up, so the next open succeeds.
    openError_.clear();
    return false;
  }
  open_ = true;
  error_.clear();
  return true;
}

void RecordingConnection::close() {
  if (!open_) return;
  // The open transaction is rolled back before Close, so the record shows Rollback, then Close.
  if (inTransaction_) rollback();
  record(DbRecordedCall::Kind::Close);
  open_ = false;
}

bool RecordingConnection::execute(const QString &sql) {
  std::unique_ptr<DbStatement> statement = prepare(sql);
  // Returns false when not connected, with the connection's error set by prepare.
  return statement && statement->execute();
}

std::unique_ptr<DbStatement> RecordingConnection::prepare(const QString &sql) {
  if (notConnected()) return nullptr;
  error_.clear();
  return std::make_unique<RecordingStatement>(*this, sql);
}

bool RecordingConnection::beginTransaction() {
  if (notConnected()) return false;
  if (inTransaction_) {
    error_ = misuse(QStringLiteral("a transaction is already open"));
    return false;
  }
  record(DbRecordedCall::Kind::Begin);
  inTransaction_ = true;
  error_.clear();
  return true;
}

bool RecordingConnection::commit() {
  error_.clear();
  // Outside a transaction commit succeeds and records nothing; rollback does the same.
  if (!inTransaction_) return true;
  record(DbRecordedCall::Kind::Commit);
  inTransaction_ = false;
  return true;
}

bool RecordingConnection::rollback() {
  error_.clear();
  if (!inTransaction_) return true;
  record(DbRecordedCall::Kind::Rollback);
  inTransaction_ = false;
  return true;
}

DbScriptAnswer RecordingConnection::answer(DbRecordedCall call) {
  const QString sql = call.sql;
  // The call is recorded before matching, so calls that fail are recorded too.
  calls_.push_back(std::move(call));
  for (Rule &rule : rules_) {
    // A rule with times 0 is used up; a negative count is never decremented, so it answers every
    // time.
    if (rule.times == 0 || !rule.pattern.match(sql).hasMatch()) continue;
    if (rule.times > 0) --rule.times;
    // The connection's error mirrors the answer's, cleared when the answer succeeds.
    error_ = rule.answer.error;
    return rule.answer;
  }
  error_.clear();
  // An unmatched statement succeeds with no columns, no rows and a count of 0.
  return DbScriptAnswer();
}

bool RecordingConnection::notConnected() {
  if (open_) return false;
  // Every call that needs an open connection fails with this misuse error.
  error_ = misuse(QStringLiteral("not connected"));
  return true;
}

void RecordingConnection::record(DbRecordedCall::Kind kind) {
  DbRecordedCall call;
  call.kind = kind;
  calls_.push_back(std::move(call));
}
