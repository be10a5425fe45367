// The built-in loader of the embedded engine and the loader program of a
// real Oracle server.
#include "platform/db/bulk_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

#include "platform/db/bulk_load_files.h"
#include "platform/db/db_driver.h"

namespace {

constexpr int batchRows = 1000;

bool failWith(BulkLoadError &error, const QString &message, int row = 0, const QString &column = QString()) {
  error = {row, column, message};
  return false;
}

// An INSERT of rows rows at once.
QString insertStatement(const QString &table, const std::vector<BulkLoadColumn> &columns, int rows) {
  QStringList names, marks;
  for (const BulkLoadColumn &c : columns) {
    names << c.name;
    marks << QStringLiteral("?");
  }
  const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
  return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
         QStringLiteral(") VALUES ") + QStringList(rows, row).join(QStringLiteral(", "));
}

// Rows per statement of a full batch: each statement run costs the engine
// its start and end, so several rows go in one, within the 999 parameters
// that every engine version takes; a divisor of the batch, so that a full
// batch leaves no rest.
int rowsPerStatement(size_t columns) {
  for (const int rows : {50, 40, 25, 20, 10, 8, 5, 4, 2})
    if (columns > 0 && size_t(rows) * columns <= 999) return rows;
  return 1;
}

// Fills the next row's values, one per column; 1 a row, 0 the end, -1 a
// failure with error set.
using RowSource = std::function<int(std::vector<DbValue> &values, int row, BulkLoadError &error)>;

// Inserts the rows of a source; false with error. Runs inside a
// transaction that the caller undoes on failure.
class EmbeddedLoad {
 public:
  EmbeddedLoad(DbConnection &connection, const QString &table, const std::vector<BulkLoadColumn> &columns,
               bool locateRows)
      : connection_(connection), table_(table), columns_(columns), locateRows_(locateRows) {}

  bool run(const RowSource &source, BulkLoadError &error) {
    statement_ = connection_.prepare(insertStatement(table_, columns_, 1));
    if (!statement_) return failWith(error, connection_.lastError().text);
    if (const int rows = rowsPerStatement(columns_.size()); rows > 1) {
      batchStatement_ = connection_.prepare(insertStatement(table_, columns_, rows));
      if (!batchStatement_) return failWith(error, connection_.lastError().text);
      batchRowsPerStatement_ = rows;
    }
    batch_.columnCount = int(columns_.size());
    batch_.values.reserve(size_t(batchRows) * columns_.size());
    std::vector<DbValue> values(columns_.size());
    for (int row = 1;; ++row) {
      const int got = source(values, row, error);
      if (got < 0) return false;
      if (got == 0) break;
      if (batch_.rowCount() == 0) firstRow_ = row;
      for (DbValue &v : values) batch_.values.push_back(std::move(v));
      if (batch_.rowCount() == batchRows && !flush(row - batchRows + 1, error)) return false;
    }
    return flush(firstRow_, error);
  }

 private:
  // Runs the batch; on failure finds the row to blame by running its rows
  // one by one (the caller undoes them with the transaction).
  bool flush(int firstRow, BulkLoadError &error) {
    if (batch_.rowCount() == 0) return true;
    DbStatement *used = nullptr;
    if (executeBatch(used)) {
      batch_.values.clear();
      return true;
    }
    const QString message = used->lastError().text;
    if (!locateRows_) return failWith(error, message);
    for (int r = 0; r < batch_.rowCount(); ++r) {
      for (int c = 0; c < batch_.columnCount; ++c)
        statement_->bindValue(c, batch_.values[size_t(r * batch_.columnCount + c)]);
      if (!statement_->execute()) return failWith(error, statement_->lastError().text, firstRow + r);
    }
    return failWith(error, message);
  }

  // A full batch goes through the statement of several rows, its values
  // read as rows of that many columns; any other through the one of a row.
  bool executeBatch(DbStatement *&used) {
    const int rows = batch_.rowCount() == batchRows ? batchRowsPerStatement_ : 1;
    used = rows > 1 ? batchStatement_.get() : statement_.get();
    batch_.columnCount *= rows;
    const bool ok = used->executeBatch(batch_);
    batch_.columnCount /= rows;
    return ok;
  }

  DbConnection &connection_;
  const QString &table_;
  const std::vector<BulkLoadColumn> &columns_;
  bool locateRows_;
  std::unique_ptr<DbStatement> statement_;
  std::unique_ptr<DbStatement> batchStatement_;
  int batchRowsPerStatement_ = 1;
  DbBatch batch_;
  int firstRow_ = 1;
};

void invalidValue(BulkLoadError &error, const QString &text, int row, const BulkLoadColumn &column) {
  failWith(error, QStringLiteral("Ungültiger Wert: ") + text, row, column.name);
}

// The rows of a data file.
RowSource fileRows(QIODevice &data, const std::vector<BulkLoadColumn> &columns) {
  return [&data, &columns, fields = std::vector<BulkField>()](std::vector<DbValue> &values, int row,
                                                              BulkLoadError &error) mutable {
    QString readError;
    if (!readBulkDataRecord(data, int(columns.size()), fields, readError)) {
      if (readError.isEmpty()) return 0;
      failWith(error, readError, row);
      return -1;
    }
    for (size_t c = 0; c < fields.size(); ++c)
      if (!bulkFieldValue(columns[c], fields[c], values[c])) {
        invalidValue(error, fields[c].text, row, columns[c]);
        return -1;
      }
    return 1;
  };
}

// Runs the load in the connection's transaction, or in its own one that a
// failure or an exception undoes; its own one on a session's table leaves
// the database to the other writers.
bool inTransaction(DbConnection &connection, const QString &table, BulkLoadError &error,
                   const std::function<bool(bool own)> &load) {
  const bool own = !connection.inTransaction();
  if (own && !connection.beginTransactionWriting(table)) return failWith(error, connection.lastError().text);
  bool ok = false;
  try {
    ok = load(own);
  } catch (...) {
    if (own) connection.rollback();
    throw;
  }
  if (!ok) {
    if (own) connection.rollback();
    return false;
  }
  if (own && !connection.commit()) return failWith(error, connection.lastError().text);
  return true;
}

QByteArray readAll(const QString &name, bool &ok) {
  QFile f(name);
  ok = f.open(QIODevice::ReadOnly);
  return ok ? f.readAll() : QByteArray();
}

}  // namespace

bool EmbeddedBulkLoader::load(const QString &controlFile, BulkLoadError &error) {
  bool ok = false;
  const QByteArray text = readAll(controlFile, ok);
  if (!ok) return failWith(error, QStringLiteral("Die Steuerdatei kann nicht gelesen werden: ") + controlFile);
  BulkLoadControl control;
  QString parseError;
  if (!parseBulkControl(text, control, parseError)) return failWith(error, parseError);
  QFile data(QFileInfo(controlFile).dir().filePath(control.dataFile));
  if (!data.open(QIODevice::ReadOnly))
    return failWith(error, QStringLiteral("Die Datendatei kann nicht gelesen werden: ") + data.fileName());
  return inTransaction(connection_, control.table, error, [&](bool own) {
    return EmbeddedLoad(connection_, control.table, control.columns, own).run(fileRows(data, control.columns), error);
  });
}

bool EmbeddedBulkLoader::loadRows(const QString &table, const std::vector<BulkLoadColumn> &columns, const NextRow &next,
                                  BulkLoadError &error) {
  std::vector<DbValue> given(columns.size());
  QString failedText;
  const RowSource rows = [&](std::vector<DbValue> &values, int row, BulkLoadError &rowError) {
    if (!next(given)) return 0;
    for (size_t c = 0; c < columns.size(); ++c)
      if (!bulkDirectValue(columns[c], given[c], values[c], failedText)) {
        invalidValue(rowError, failedText, row, columns[c]);
        return -1;
      }
    return 1;
  };
  return inTransaction(connection_, table, error,
                       [&](bool own) { return EmbeddedLoad(connection_, table, columns, own).run(rows, error); });
}

// ---- The loader program --------------------------------------------------------

QStringList ProgramBulkLoader::arguments(const QString &controlFile, const QString &parameterFile) {
  const QString base = controlFile.left(controlFile.lastIndexOf(QLatin1Char('.')));
  return {QStringLiteral("control=") + controlFile, QStringLiteral("log=") + base + QStringLiteral(".log"),
          QStringLiteral("bad=") + base + QStringLiteral(".bad"), QStringLiteral("parfile=") + parameterFile,
          QStringLiteral("direct=true"), QStringLiteral("errors=0")};
}

bool ProgramBulkLoader::writeParameterFile(const QString &name, BulkLoadError &error) const {
  QString password = password_;
  password.replace(QLatin1Char('"'), QString());
  QFile f(name);
  // Created with owner rights only before the secret is written.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return failWith(error, QStringLiteral("Die Parameterdatei des Laders kann nicht angelegt werden: ") + name);
  const QByteArray line = "userid=" + user_.toUtf8() + "/\"" + password.toUtf8() + "\"" +
                          (alias_.isEmpty() ? QByteArray() : "@" + alias_.toUtf8()) + "\n";
  const bool written = f.write(line) == line.size() && f.flush();
  f.close();
  if (!written) {
    QFile::remove(name);
    return failWith(error, QStringLiteral("Die Parameterdatei des Laders kann nicht geschrieben werden: ") + name);
  }
  return true;
}

namespace {

// The log's first line that names a failing record, its row and column.
void errorFromLog(const QString &logFile, BulkLoadError &error) {
  bool ok = false;
  const QString log = QString::fromUtf8(readAll(logFile, ok));
  static const QRegularExpression record(QStringLiteral("Record (\\d+): (.*)"));
  static const QRegularExpression column(QStringLiteral("column \"?(\\w+)"), QRegularExpression::CaseInsensitiveOption);
  for (const QString &line : log.split(QLatin1Char('\n'))) {
    if (const auto m = record.match(line); m.hasMatch()) {
      error.row = m.captured(1).toInt();
      error.message += QStringLiteral(": ") + m.captured(2).trimmed();
      if (const auto c = column.match(line); c.hasMatch()) error.column = c.captured(1);
      return;
    }
  }
}

}  // namespace

bool ProgramBulkLoader::load(const QString &controlFile, BulkLoadError &error) {
  const QString parameterFile = controlFile.left(controlFile.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".par");
  QFile::remove(parameterFile);
  if (!writeParameterFile(parameterFile, error)) return false;
  const QStringList args = arguments(controlFile, parameterFile);
  QProcess process;
  process.setProgram(program_);
  process.setArguments(args);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start();
  const bool started = process.waitForStarted(-1);
  if (started) process.waitForFinished(-1);
  QFile::remove(parameterFile);
  if (!started) return failWith(error, QStringLiteral("Das Ladeprogramm konnte nicht gestartet werden: ") + program_);
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
  error = {0, QString(), QStringLiteral("Das Ladeprogramm endete mit dem Status ") + QString::number(process.exitCode())};
  errorFromLog(args.at(1).mid(4), error);
  return false;
}
