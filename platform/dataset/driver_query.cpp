// TDriverQuery: a statement of a database connection as a dataset; column
// types as fields, parameters bound by name, the key columns from the
// dictionary.
#include "platform/dataset/driver_query.h"

#include <cstring>

#include "platform/dataset/cell_convert.h"
#include "platform/dataset/record_store.h"
#include "platform/db/db_driver.h"

#include <QRegularExpression>

// The driver's column kind is refined by precision, scale and the upper-cased type name, so
// whole-number NUMBER columns become integers and RAW columns become text.
TFieldDef FieldDefFromColumn(const DbColumn &column) {
  const QString typeName = column.typeName.toUpper();
  switch (column.type) {
    case DbColumnType::Integer: {
      // A precision of 0 counts as unknown, so a column of precision 0 gives ftLargeint with
      // precision 0, as NUMBER(12,0) gives ftLargeint with precision 12.
      const bool narrow = column.precision > 0 && column.precision <= 10 && column.scale == 0;
      TFieldDef def(column.name, narrow ? ftInteger : ftLargeint);
      def.Precision = narrow ? 10 : column.precision;
      return def;
    }
    case DbColumnType::Double: {
      // A double-typed NUMBER, NUMERIC or DECIMAL with over ten digits and scale 0 is whole:
      // NUMBER(15) gives ftLargeint, while NUMBER(15,2) or FLOAT gives ftFloat.
      const bool wholeNumber = column.precision > 10 && column.scale == 0 &&
                               (typeName.startsWith(QLatin1String("NUMBER")) || typeName.startsWith(QLatin1String("NUMERIC")) ||
                                typeName.startsWith(QLatin1String("DECIMAL")));
      TFieldDef def(column.name, wholeNumber ? ftLargeint : ftFloat);
      def.Precision = column.precision;
      return def;
    }
    case DbColumnType::DateTime: return TFieldDef(column.name, ftDateTime);
    case DbColumnType::Clob: return TFieldDef(column.name, ftMemo);
    case DbColumnType::Blob:
      // RAW(16) thus gives an ftString of size 32; LONG RAW and other binaries stay ftBlob.
      if (typeName.contains(QLatin1String("RAW")) && !typeName.contains(QLatin1String("LONG")))
        return TFieldDef(column.name, ftString, 2 * column.size);
      return TFieldDef(column.name, ftBlob);
    case DbColumnType::Text:
      return TFieldDef(column.name, ftString, column.size);
    case DbColumnType::Unknown:
      break;
  }
  return TFieldDef(column.name, ftString, column.size);
}

TDriverQuery::TDriverQuery(QObject *owner) : TDataSet(owner) {}

TDriverQuery::~TDriverQuery() = default;

void TDriverQuery::SetSQLText(const QString &sql) {
  if (sql == sql_) return;
  Close();
  sql_ = sql;
  params_.ParseSQL(sql_, true);
}

// The SQL is parsed again on each call. A table set with SetUpdatingTable wins, and with no FROM
// the answer is empty.
QString TDriverQuery::UpdatingTable() const {
  if (!updatingTable_.isEmpty()) return updatingTable_;
  // The first table after FROM outside literals and comments.
  static const QRegularExpression noise(QStringLiteral(R"('(?:[^']|'')*'|--[^\n]*|/\*.*?\*/)"),
                                        QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression from(QStringLiteral(R"(\bfrom\s+([A-Za-z0-9_$#."]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
  QString code = sql_;
  // Literals and comments become a space, so a FROM inside them is skipped and the words beside
  // them stay apart: "select 'from x' from hr.emp e" answers hr.emp.
  code.replace(noise, QStringLiteral(" "));
  const auto m = from.match(code);
  return m.hasMatch() ? m.captured(1) : QString();
}

QStringList TDriverQuery::KeyFieldNames(const QString &table) {
  if (!connection_ || table.trimmed().isEmpty()) return {};
  // The cache key is trimmed and upper-cased, so "hr.emp" and " HR.EMP" share one entry.
  const QString name = table.trimmed().toUpper();
  const auto known = keyFieldNames_.constFind(name);
  if (known != keyFieldNames_.constEnd()) return *known;
  const QStringList parts = name.split(u'.');
  // Two parts name an owner and query the ALL_ views: HR.EMP binds o=HR and t=EMP. Any other count
  // of parts queries the USER_ views with the last part.
  const bool owned = parts.size() == 2;
  const QString sql = owned ? QStringLiteral(
                                  "SELECT cc.COLUMN_NAME FROM ALL_CONSTRAINTS c JOIN ALL_CONS_COLUMNS cc "
                                  "ON cc.OWNER = c.OWNER AND cc.CONSTRAINT_NAME = c.CONSTRAINT_NAME "
                                  "WHERE c.CONSTRAINT_TYPE = 'P' AND c.OWNER = :o AND c.TABLE_NAME = :t "
                                  "ORDER BY cc.POSITION")
                            : QStringLiteral(
                                  "SELECT cc.COLUMN_NAME FROM USER_CONSTRAINTS c JOIN USER_CONS_COLUMNS cc "
                                  "ON cc.CONSTRAINT_NAME = c.CONSTRAINT_NAME "
                                  "WHERE c.CONSTRAINT_TYPE = 'P' AND c.TABLE_NAME = :t ORDER BY cc.POSITION");
  auto statement = connection_->prepare(sql);
  // A failed prepare or execute answers empty without caching, so the next call asks again; a
  // table without key columns is cached as empty.
  if (!statement) return {};
  if (owned) statement->bindValue(QStringLiteral("o"), DbValue(parts[0]));
  statement->bindValue(QStringLiteral("t"), DbValue(parts.last()));
  QStringList keys;
  if (!statement->execute()) return {};
  while (statement->next()) keys.append(statement->value(0).toText().toUpper());
  keyFieldNames_.insert(name, keys);
  return keys;
}

[[noreturn]] void TDriverQuery::RaiseDbError(const QString &fallback) {
  // Without a connection the error is empty, so fallback becomes the message.
  const DbError &error = connection_ ? connection_->lastError() : DbError();
  errorOffset_ = error.position;
  throw EDatabaseError(error.text.isEmpty() ? fallback : error.text);
}

std::unique_ptr<DbStatement> TDriverQuery::PrepareAndRun() {
  // These checks come before errorOffset_ is reset, so they leave the previous offset standing.
  if (!connection_) throw EDatabaseError(QStringLiteral("Missing Connection or ConnectString"));
  if (sql_.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("SQL-Anweisung ist leer"));
  errorOffset_ = -1;
  // TakeStatement removes a kept statement from the cache, so the cache and a running caller never
  // hold the same one.
  auto statement = TakeStatement(sql_);
  if (!statement) RaiseDbError(QStringLiteral("Fehler beim Vorbereiten der SQL-Anweisung"));
  if (queryTimeout_ > 0) statement->setQueryTimeout(queryTimeout_);
  // A placeholder with no name, or whose name matches the parameter at its own index (case
  // ignored), binds by index; the others look their name up. With placeholders NAME, ID against
  // Params ID, NAME, both go by name. A placeholder that finds no parameter binds NULL.
  for (int i = 0; i < statement->parameterCount(); ++i) {
    const QString name = statement->parameterName(i);
    // The parameters come from this statement's names: the same place first.
    const bool inPlace = i < params_.Count() && params_.Items(i).Name().compare(name, Qt::CaseInsensitive) == 0;
    const TParam *param = name.isEmpty() || inPlace ? (i < params_.Count() ? &params_.Items(i) : nullptr)
                                                    : params_.FindParam(name);
    statement->bindValue(i, param ? param->ToDbValue() : DbValue());
  }
  if (!statement->execute()) {
    errorOffset_ = statement->lastError().position;
    throw EDatabaseError(statement->lastError().text);
  }
  StatementExecuted(*statement);
  return statement;
}

void TDriverQuery::ExecSQL() {
  auto statement = PrepareAndRun();
  // A failed ExecSQL throws before this line and leaves the previous count.
  rowsAffected_ = statement->rowsAffected();
  KeepStatement(sql_, std::move(statement));
}

void TDriverQuery::SetConnection(DbConnection *connection) {
  // Kept statements and cached keys belong to the old connection, so both are dropped, the
  // statements while that connection is still set.
  kept_.clear();
  keyFieldNames_.clear();
  connection_ = connection;
}

void TDriverQuery::SetKeepStatements(bool on) {
  keepStatements_ = on;
  if (!on) kept_.clear();
}

std::unique_ptr<DbStatement> TDriverQuery::TakeStatement(const QString &sql) {
  if (keepStatements_) {
    if (auto kept = kept_.find(sql); kept != kept_.end()) {
      std::unique_ptr<DbStatement> statement = std::move(kept->second);
      kept_.erase(kept);
      return statement;
    }
  }
  return connection_->prepare(sql);
}

void TDriverQuery::KeepStatement(const QString &sql, std::unique_ptr<DbStatement> statement) {
  // A newer statement for the same text frees the one kept before; with keeping off, the statement
  // is freed on return.
  if (keepStatements_ && statement) kept_[sql] = std::move(statement);
}

void TDriverQuery::InternalOpen() {
  std::unique_ptr<DbStatement> statement = PrepareAndRun();
  // The definitions are rebuilt from the result on every open, replacing any set before.
  FieldDefs().Clear();
  for (int i = 0; i < statement->columnCount(); ++i) {
    TFieldDef def = FieldDefFromColumn(statement->column(i));
    // A name that comes twice ("a.id, b.id") gets a number.
    QString name = def.Name;
    // Suffixes are tried until one is free, with case ignored: columns ID, id, ID become ID, id_1,
    // ID_2.
    for (int n = 1; FieldDefs().IndexOf(name) >= 0; ++n) name = def.Name + QLatin1Char('_') + QString::number(n);
    TFieldDef &added = FieldDefs().Add(name, def.DataType, def.Size, def.Required);
    added.Precision = def.Precision;
  }
  PrepareStore();
  // The provider's open reads no rows and leaves the executed statement in cursor_.
  if (deferRows_) {
    cursor_ = std::move(statement);
    return;
  }
  // Only the first batch is loaded here. Neither this statement nor a deferred one goes back to
  // the cache; only a fully read one does.
  if (IsUniDirectional()) {
    cursor_ = std::move(statement);
    streaming_ = true;
    FetchMoreRows();
    return;
  }
  FetchInto(this, *statement);
  KeepStatement(sql_, std::move(statement));
}

void TDriverQuery::InternalClose() {
  cursor_.reset();
  streaming_ = false;
}

bool TDriverQuery::FetchMoreRows() {
  // Small enough to keep memory flat, large enough that a batch costs
  // little against the rows it reads. Rows of long values end a batch
  // early: it holds one such row, not hundreds.
  constexpr int kBatchRows = 256;
  constexpr qint64 kBatchBytes = 1 << 20;
  // Example: 600 small rows come as 256 at open, then 256, then 88 with the end reached, which
  // resets cursor_; the call after that answers false.
  if (!streaming_ || !cursor_) return false;
  bool ended = false;
  const int rows = FetchInto(this, *cursor_, kBatchRows, kBatchBytes, &ended);
  if (ended) cursor_.reset();
  return rows > 0;
}

void TDriverQuery::OpenForProvider() {
  Close();
  // The flag is cleared on success and on failure, so an open that throws does not leave later
  // opens deferred.
  deferRows_ = true;
  try {
    Open();
  } catch (...) {
    deferRows_ = false;
    throw;
  }
  deferRows_ = false;
}

int TDriverQuery::FetchInto(TDataSet *target, DbStatement &statement, int limit, qint64 byteLimit, bool *ended) {
  const std::vector<int> &columns = target->DefColumns();
  // Statement columns beyond the target's definitions are ignored. Definitions mapped to a
  // negative column get no value.
  const int count = std::min(int(columns.size()), statement.columnCount());
  std::vector<TFieldType> types(size_t(count), ftUnknown);
  std::vector<StorageKind> kinds(size_t(count), StorageKind::Text);
  for (int i = 0; i < count; ++i) {
    if (columns[size_t(i)] < 0) continue;
    types[size_t(i)] = target->ColumnType(columns[size_t(i)]);
    kinds[size_t(i)] = StorageKindOf(types[size_t(i)]);
  }
  RowWriter &writer = target->Writer();
  int rows = 0;
  qint64 bytes = 0;
  if (ended) *ended = false;
  // The limits are checked before each row, so a batch can pass byteLimit by its last row: with 1
  // MiB, rows of 600 KB end a batch after the second.
  while ((limit < 0 || rows < limit) && (byteLimit < 0 || bytes < byteLimit)) {
    if (!statement.next()) {
      if (ended) *ended = true;
      break;
    }
    writer.Begin();
    for (int i = 0; i < count; ++i) {
      const int col = columns[size_t(i)];
      if (col < 0) continue;
      // A text goes from the statement's bytes into the row: a long one is
      // not built as a text on the way.
      const char *utf8 = nullptr;
      qsizetype size = 0;
      // When textUtf8 answers true with a null pointer, nothing is written for the cell.
      if (kinds[size_t(i)] == StorageKind::Text && statement.textUtf8(i, utf8, size)) {
        if (utf8) writer.SetTextUtf8(col, utf8, size);
        continue;
      }
      const DbValue value = statement.value(i);
      switch (value.kind()) {
        case DbValue::Kind::Null:
          break;
        case DbValue::Kind::Text:
          if (kinds[size_t(i)] == StorageKind::Text) {
            writer.SetText(col, value.toText());
            break;
          }
          writer.Set(col, DbValueToCell(value, types[size_t(i)]));
          break;
        case DbValue::Kind::Integer:
          // An integer goes straight into Int or Float storage; any other storage converts it
          // through DbValueToCell with the field type.
          if (kinds[size_t(i)] == StorageKind::Int || kinds[size_t(i)] == StorageKind::Float) {
            writer.SetInt(col, value.toInt());
            break;
          }
          writer.Set(col, DbValueToCell(value, types[size_t(i)]));
          break;
        case DbValue::Kind::Double:
          if (kinds[size_t(i)] == StorageKind::Float) {
            writer.SetFloat(col, value.toDouble());
            break;
          }
          writer.Set(col, DbValueToCell(value, types[size_t(i)]));
          break;
        case DbValue::Kind::DateTime:
          // A date-time in Float storage is stored as the TDateTime of its wall-clock date and
          // time.
          if (kinds[size_t(i)] == StorageKind::Float) {
            const DbDateTime wall = value.toWallClock();
            writer.SetFloat(col, DateTimeFromParts(wall.date, wall.time));
            break;
          }
          writer.Set(col, DbValueToCell(value, types[size_t(i)]));
          break;
        case DbValue::Kind::Bytes:
          writer.Set(col, DbValueToCell(value, types[size_t(i)]));
          break;
      }
    }
    RowBuffer row = writer.Finish();
    quint32 size = 0;
    std::memcpy(&size, row, sizeof size);  // a row starts with its size
    bytes += size;
    // Rows are loaded one by one, so the rows read before a failure stay in the target.
    target->LoadRow(row);
    ++rows;
  }
  // next() answering false may mean an error rather than the end, so the error is checked after
  // the loop. The offset is set on this query even when target is another dataset.
  if (statement.lastError().isError()) {
    errorOffset_ = statement.lastError().position;
    throw EDatabaseError(statement.lastError().text);
  }
  return rows;
}
