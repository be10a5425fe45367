// TnmqOraLoader: taking the connection and the columns, writing the rows
// and running the loader.
#include "data/ora_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "data/odac_connection.h"
#include "data/ora_session.h"
#include "foundation/message_output.h"
#include "foundation/temp_folder.h"
#include "platform/db/bulk_load_files.h"
#include "platform/db/bulk_loader.h"
#include "platform/exceptions.h"

namespace {

// Large objects up to this size reach the loader; longer ones go another way.
constexpr int lobChunk = 4000;

// Maps the driver's column type to the loader kind. Both numeric types become Number, and any type
// not listed falls back to String, keeping the driver's size.
TnmqLoaderColumn loaderColumn(const DbColumn &c) {
  TnmqLoaderColumn column;
  column.Name = c.name;
  column.Size = c.size;
  switch (c.type) {
    case DbColumnType::Integer:
    case DbColumnType::Double: column.DataType = TnmqLoaderColumn::Kind::Number; break;
    case DbColumnType::DateTime: column.DataType = TnmqLoaderColumn::Kind::Date; break;
    case DbColumnType::Clob: column.DataType = TnmqLoaderColumn::Kind::Clob; break;
    case DbColumnType::Blob: column.DataType = TnmqLoaderColumn::Kind::Blob; break;
    default: column.DataType = TnmqLoaderColumn::Kind::String; break;
  }
  return column;
}

// Gives the column's field in the control and data files. Numbers and dates carry no length, LOBs
// are capped at lobChunk, and a String uses its size, or lobChunk when the size is 0: size 30
// gives Text of 30, size 0 gives Text of 4000.
BulkLoadColumn fileColumn(const TnmqLoaderColumn &c) {
  switch (c.DataType) {
    case TnmqLoaderColumn::Kind::Number: return {c.Name, BulkLoadColumn::Kind::Number, 0};
    case TnmqLoaderColumn::Kind::Date: return {c.Name, BulkLoadColumn::Kind::Date, 0};
    case TnmqLoaderColumn::Kind::Clob: return {c.Name, BulkLoadColumn::Kind::Text, lobChunk};
    case TnmqLoaderColumn::Kind::Blob: return {c.Name, BulkLoadColumn::Kind::Raw, lobChunk};
    case TnmqLoaderColumn::Kind::String: break;
  }
  return {c.Name, BulkLoadColumn::Kind::Text, c.Size > 0 ? c.Size : lobChunk};
}

}  // namespace

void TnmqOraLoader::SetConnection(TnmqCustomConnection *connection) {
  // Only an Oracle connection carries a TOraSession, so any other class is refused before
  // connection_ or session_ change.
  auto *oracle = qobject_cast<TnmqODACConnection *>(connection);
  if (!oracle)
    throw Exception(QStringLiteral("TnmqOraLoader.SetConnection : falscher Klassentyp fuer die Connection: ") +
                    ComponentPath(connection));
  connection_ = oracle;
  session_ = oracle->Session();
}

void TnmqOraLoader::CreateColumns() {
  // Cleared first so that a failed read leaves no columns from an earlier table behind.
  columns_.clear();
  if (!session_) throw Exception(QStringLiteral("TnmqOraLoader: keine Connection gesetzt"));
  DbConnection &db = session_->Connection();
  // The always-false WHERE returns no rows, so executing the statement only yields the column
  // descriptions of TableName.
  std::unique_ptr<DbStatement> st = db.prepare(QStringLiteral("SELECT * FROM ") + TableName + QStringLiteral(" WHERE 1 = 2"));
  // When prepare fails st is null, so the error text comes from the connection instead of the
  // statement.
  if (!st || !st->execute()) throw Exception(st ? st->lastError().text : db.lastError().text);
  for (int i = 0; i < st->columnCount(); ++i) columns_.push_back(loaderColumn(st->column(i)));
}

void TnmqOraLoader::writeFiles(const QString &control, const QString &data) {
  BulkLoadControl text;
  text.table = TableName;
  text.dataFile = QFileInfo(data).fileName();
  // Only file names, not paths, go into the control text. The bad file takes the control file's
  // base name, e.g. /tmp/ORDERS.ctl gives ORDERS.bad.
  text.badFile = QFileInfo(control).completeBaseName() + QStringLiteral(".bad");
  std::vector<BulkLoadColumn> columns;
  for (const TnmqLoaderColumn &c : columns_) columns.push_back(fileColumn(c));
  text.columns = columns;
  QFile ctl(control), dat(data);
  if (!ctl.open(QIODevice::WriteOnly | QIODevice::Truncate) || ctl.write(bulkControlText(text)) < 0 ||
      !dat.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Exception(QStringLiteral("Die Dateien des Laders können nicht geschrieben werden: ") + control);
  std::vector<DbValue> values(columns_.size());
  // Rows are numbered from 1. Each pass asks for every column in order until the handler sets eof,
  // and the row in which eof is set is dropped, so eof on row 1 leaves an empty data file.
  for (int row = 1;; ++row) {
    bool eof = false;
    for (size_t c = 0; c < columns_.size() && !eof; ++c) {
      // Reset each value so that a handler which leaves it untouched writes NULL rather than the
      // previous row's value.
      values[c] = DbValue();
      // Without a handler eof is set at the first column, so no row is written.
      if (OnGetColumnData) OnGetColumnData(columns_[c], row, values[c], eof);
      else eof = true;
    }
    if (eof) break;
    if (dat.write(bulkDataRecord(columns, values)) < 0)
      throw Exception(QStringLiteral("Die Dateien des Laders können nicht geschrieben werden: ") + data);
  }
}

bool TnmqOraLoader::UsesBuiltInLoader(const TOraSession *session, const QString &loaderProgram) {
  // The built-in loader needs a session, no LoaderProgram and an embedded alias; setting
  // LoaderProgram selects the external program even on the embedded engine.
  return session && loaderProgram.isEmpty() && isEmbeddedAlias(session->Server);
}

bool TnmqOraLoader::runLoader(const QString &control) {
  std::unique_ptr<BulkLoader> loader;
  if (UsesBuiltInLoader())
    loader = std::make_unique<EmbeddedBulkLoader>(session_->Connection());
  else
    loader = std::make_unique<ProgramBulkLoader>(LoaderProgram.isEmpty() ? QStringLiteral("sqlldr") : LoaderProgram,
                                                 session_->Username, session_->Password, session_->Server);
  BulkLoadError error;
  if (loader->load(control, error)) return true;
  return reportError(error);
}

bool TnmqOraLoader::reportError(const BulkLoadError &error) {
  // The load stops whatever the handler puts in ignore; without a handler the message is raised as
  // an Exception.
  bool ignore = false;
  if (OnError) OnError(error.message, error.column, error.row, ignore);
  else throw Exception(error.message);
  return false;
}

// The built-in loader takes the rows as the handler gives them: no files
// to write and read back.
bool TnmqOraLoader::loadDirect() {
  std::vector<BulkLoadColumn> columns;
  for (const TnmqLoaderColumn &c : columns_) columns.push_back(fileColumn(c));
  int row = 0;
  // Pulls one row per call, numbered from 1 as in writeFiles. Returning false on eof ends the
  // rows, and the eof row is not loaded.
  const auto next = [&](std::vector<DbValue> &values) {
    ++row;
    bool eof = false;
    for (size_t c = 0; c < columns_.size() && !eof; ++c) {
      values[c] = DbValue();
      if (OnGetColumnData) OnGetColumnData(columns_[c], row, values[c], eof);
      else eof = true;
    }
    return !eof;
  };
  BulkLoadError error;
  if (EmbeddedBulkLoader(session_->Connection()).loadRows(TableName, columns, next, error)) return true;
  return reportError(error);
}

void TnmqOraLoader::Load() {
  if (!session_) throw Exception(QStringLiteral("TnmqOraLoader: keine Connection gesetzt"));
  // Columns are read from the table only when none are held yet, so columns taken by an earlier
  // CreateColumns are reused.
  if (columns_.empty()) CreateColumns();
  if (UsesBuiltInLoader()) {
    loadDirect();
    return;
  }
  // The files are named after the table in the temp folder, e.g. table ORDERS gives ORDERS.ctl and
  // ORDERS.dat there.
  const QString base = QDir(getTempPath()).filePath(TableName);
  const QString control = base + QStringLiteral(".ctl"), data = base + QStringLiteral(".dat");
  // The guard's destructor deletes the control, data, log and bad files on every exit from Load,
  // including when writeFiles or runLoader throws.
  struct Cleanup {
    QString base;
    ~Cleanup() {
      for (const char *ext : {".ctl", ".dat", ".log", ".bad"}) QFile::remove(base + QLatin1String(ext));
    }
  } cleanup{base};
  // The configured working folder may not exist yet on a fresh installation.
  QDir().mkpath(QFileInfo(base).absolutePath());
  // Both files must be complete before the loader reads the control file.
  writeFiles(control, data);
  runLoader(control);
}
