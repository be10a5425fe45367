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

QString insertStatement(const BulkLoadControl &control) {
  QStringList names, marks;
  for (const BulkLoadColumn &c : control.columns) {
    names << c.name;
    marks << QStringLiteral("?");
  }
  return QStringLiteral("INSERT INTO ") + control.table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
         QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Inserts the rows of the data file; false with error. Runs inside a
// transaction that the caller undoes on failure.
class EmbeddedLoad {
 public:
  EmbeddedLoad(DbConnection &connection, const BulkLoadControl &control, bool locateRows)
      : connection_(connection), control_(control), locateRows_(locateRows) {}

  bool run(QIODevice &data, BulkLoadError &error) {
    statement_ = connection_.prepare(insertStatement(control_));
    if (!statement_) return failWith(error, connection_.lastError().text);
    batch_.columnCount = int(control_.columns.size());
    std::vector<BulkField> fields;
    QString readError;
    for (int row = 1;; ++row) {
      if (!readBulkDataRecord(data, batch_.columnCount, fields, readError)) {
        if (!readError.isEmpty()) return failWith(error, readError, row);
        break;
      }
      if (!append(fields, row, error)) return false;
      if (batch_.rowCount() == batchRows && !flush(row - batchRows + 1, error)) return false;
    }
    return flush(firstRow_, error);
  }

 private:
  bool append(const std::vector<BulkField> &fields, int row, BulkLoadError &error) {
    if (batch_.rowCount() == 0) firstRow_ = row;
    for (size_t c = 0; c < fields.size(); ++c) {
      DbValue value;
      if (!bulkFieldValue(control_.columns[c], fields[c], value))
        return failWith(error, QStringLiteral("Ungültiger Wert: ") + fields[c].text, row, control_.columns[c].name);
      batch_.append(value);
    }
    return true;
  }

  // Runs the batch; on failure finds the row to blame by running its rows
  // one by one (the caller undoes them with the transaction).
  bool flush(int firstRow, BulkLoadError &error) {
    if (batch_.rowCount() == 0) return true;
    if (statement_->executeBatch(batch_)) {
      batch_.values.clear();
      return true;
    }
    const QString message = statement_->lastError().text;
    if (!locateRows_) return failWith(error, message);
    for (int r = 0; r < batch_.rowCount(); ++r) {
      for (int c = 0; c < batch_.columnCount; ++c)
        statement_->bindValue(c, batch_.values[size_t(r * batch_.columnCount + c)]);
      if (!statement_->execute()) return failWith(error, statement_->lastError().text, firstRow + r);
    }
    return failWith(error, message);
  }

  DbConnection &connection_;
  const BulkLoadControl &control_;
  bool locateRows_;
  std::unique_ptr<DbStatement> statement_;
  DbBatch batch_;
  int firstRow_ = 1;
};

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
  const bool own = !connection_.inTransaction();
  if (own && !connection_.beginTransaction()) return failWith(error, connection_.lastError().text);
  EmbeddedLoad load(connection_, control, own);
  if (!load.run(data, error)) {
    if (own) connection_.rollback();
    return false;
  }
  if (own && !connection_.commit()) return failWith(error, connection_.lastError().text);
  return true;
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
