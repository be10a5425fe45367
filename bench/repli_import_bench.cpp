// The import of an input folder holding one archive of a ten-column table,
// half of whose keys are already in the target with older rows, against the
// same rows as CSV: unzip, .import into a staging table of the sqlite3
// shell and one newer-wins INSERT ... ON CONFLICT; times (wall clock and
// processor, and per row), the ratio, the import's peak memory and the
// bytes it read of the transport file at 300,000 and NMQ_BENCH_ROWS rows,
// and for a file of one row whose CLOB holds 10 MB. Both targets must end
// equal.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>

#include "bench/bench_table.h"
#include "bench/engine_setup.h"
#include "bench/repli_bench_setup.h"
#include "data/db_utils.h"
#include "data/odac_connection.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "foundation/temp_folder.h"
#include "foundation/txt_file.h"
#include "platform/date_time.h"
#include "platform/ui_service.h"
#include "replication/archives.h"
#include "replication/repli_def.h"
#include "replication/transport_import.h"
#include "replication/transport_import_dir.h"

namespace {

const char *const kColumns = "id, deleted, upd_date, n1, t1, t2, t3, d1, amount, memo";

// Row count and a digest of the texts, to see that both targets agree.
QByteArray digest(const QString &file) {
  QProcess shell;
  shell.start(QStringLiteral("sqlite3"), {file, QStringLiteral("select count(*), sum(length(t1)), "
                                                                "sum(upd_date > '2024-02-01') from kvd_bench")});
  shell.waitForFinished(-1);
  return shell.readAllStandardOutput().trimmed();
}

// Sets the memo of the first row to a text of bytes bytes.
void setLongMemo(const QString &file, int bytes) {
  sqlite3 *db = nullptr;
  bench::check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
  bench::execRaw(db, "UPDATE kvd_bench SET memo = replace(hex(zeroblob(" + std::to_string(bytes / 2) +
                         ")), '00', 'xy') WHERE id = 1");
  sqlite3_close(db);
}

// The source exported by a definition run and packed with its sidecar into
// the input folder; the CSV of the same rows zipped for the peer. Answers
// the transport file's size.
qint64 prepareFiles(const QString &folder, int count, int longMemo) {
  const QString source = folder + QStringLiteral("/source.db");
  bench::fillRows(source, count, false, false);
  if (longMemo > 0) setLongMemo(source, longMemo);
  TnmqODACConnection connection;
  bench::connectTo(connection, folder, source);
  const QString out = folder + QStringLiteral("/out/");
  QDir().mkpath(out);
  bench::exportByDefinition(connection, out);
  connection.disconnect();
  QString packed = out + QStringLiteral("REPLI_bench_001_001.trp");
  const qint64 size = QFileInfo(packed).size();
  if (!zipFile(packed, false, true, false, true)) std::abort();
  QDir().mkpath(folder + QStringLiteral("/in"));
  QFile::rename(packed, folder + QStringLiteral("/in/") + QFileInfo(packed).fileName());
  QProcess::execute(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("cd '%1' && sqlite3 -csv source.db 'select %2 from kvd_bench' "
                                                          "> rows.csv && zip -6 -q peer.zip rows.csv && rm rows.csv")
                                               .arg(folder, QLatin1String(kColumns))});
  return size;
}

double peerMs(const QString &folder, double &cpuMs) {
  QFile script(folder + QStringLiteral("/peer.sql"));
  if (!script.open(QIODevice::WriteOnly)) std::abort();
  QByteArray updates;
  for (const QByteArray &column : QByteArray(kColumns).split(','))
    if (column.trimmed() != "id") updates += (updates.isEmpty() ? "" : ", ") + column.trimmed() + " = excluded." + column.trimmed();
  script.write(QByteArray("CREATE TABLE staging AS SELECT * FROM kvd_bench WHERE 0;\n"
                          ".import --csv unpacked/rows.csv staging\n"
                          "INSERT INTO kvd_bench SELECT * FROM staging WHERE true ON CONFLICT(id) DO UPDATE SET ") +
               updates + " WHERE excluded.upd_date > kvd_bench.upd_date;\nDROP TABLE staging;\n");
  script.close();
  QElapsedTimer timer;
  const double cpu = bench::cpuMs(RUSAGE_CHILDREN);
  timer.start();
  QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cd '%1' && unzip -o -q peer.zip -d unpacked "
                                                                               "&& sqlite3 peer.db < peer.sql")
                                                                    .arg(folder)});
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  cpuMs = bench::cpuMs(RUSAGE_CHILDREN) - cpu;
  return ms;
}

// The process's peak resident memory in KB since the last resetPeak.
long peakKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

// Sets the peak to what the process holds now, after returning what
// earlier steps freed, so that the import's own peak shows.
void resetPeak() {
  malloc_trim(0);
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1) std::fprintf(stderr, "peak not reset\n");
}

struct Figures {
  double importMs = 0, peerMs = 0, importCpuMs = 0, peerCpuMs = 0;
  long rssBeforeKb = 0, rssAfterKb = 0, peakKb = 0;
  qint64 fileBytes = 0, readBytes = 0;
  QByteArray ours, peer;
};

Figures measure(const QString &folder, int count, int longMemo) {
  Figures f;
  f.fileBytes = prepareFiles(folder, count, longMemo);
  const QString target = folder + QStringLiteral("/target.db");
  bench::fillRows(target, count, true, false);
  bench::fillRows(folder + QStringLiteral("/peer.db"), count, true, false);
  TnmqODACConnection connection;
  bench::connectTo(connection, folder, target);
  // As a program sets it at login; single-table files then take the bulk road.
  nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), GetSessionID(&connection));
  resetPeak();
  f.rssBeforeKb = bench::residentKb();
  const qint64 readBefore = TTxtFile::FileBytesRead();
  QElapsedTimer timer;
  const double cpu = bench::cpuMs(RUSAGE_SELF);
  timer.start();
  const bool ok = transportImportDir(nullptr, &connection, folder + QStringLiteral("/in/"), nullptr, nullptr, nullptr,
                                     nullptr, false, false, TImportParticipant{});
  f.importMs = double(timer.nsecsElapsed()) / 1e6;
  f.importCpuMs = bench::cpuMs(RUSAGE_SELF) - cpu;
  f.rssAfterKb = bench::residentKb();
  f.peakKb = peakKb();
  f.readBytes = TTxtFile::FileBytesRead() - readBefore;
  if (!ok) {
    std::fprintf(stderr, "import failed: %s\n%s\n", qPrintable(repliResultText), qPrintable(repliProtocolText));
    std::abort();
  }
  connection.disconnect();
  f.peerMs = peerMs(folder, f.peerCpuMs);
  f.ours = digest(target);
  f.peer = digest(folder + QStringLiteral("/peer.db"));
  return f;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  TnmqContextStorer storer;
  CreateNmqContext(&storer);
  initGloVars();
  installUiService(std::make_unique<UnattendedUiService>([](const QString &) {}));
  SetUnattendedImport(true);
  std::printf("%10s %10s %10s %10s %10s %7s %9s %9s %10s %10s %10s %10s %6s  %s\n", "rows", "import ms", "cpu ms",
              "peer ms", "cpu ms", "ratio", "us/row", "cpu us/row", "rss +KB", "peak KB", "peak +KB", "file MB",
              "reads", "targets (rows, text digest, newer rows)");
  constexpr int longMemo = 10 << 20;
  const struct {
    int rows, memo;
  } cases[] = {{std::min(300000, bench::benchRows()), 0}, {bench::benchRows(), 0}, {1, longMemo}};
  for (const auto &c : cases) {
    QTemporaryDir dir;
    nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), dir.path() + QStringLiteral("/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserPath"), dir.path() + QStringLiteral("/"));
    setTempFolder(dir.path() + QStringLiteral("/"));
    const Figures f = measure(dir.path(), c.rows, c.memo);
    std::printf("%10d %10.0f %10.0f %10.0f %10.0f %7.2f %9.2f %9.2f %10ld %10ld %10ld %10.1f %6.2f  %s %s %s%s\n",
                c.rows, f.importMs, f.importCpuMs, f.peerMs, f.peerCpuMs, f.importMs / f.peerMs, 1e3 * f.importMs / c.rows,
                1e3 * f.importCpuMs / c.rows, f.rssAfterKb - f.rssBeforeKb, f.peakKb, f.peakKb - f.rssBeforeKb,
                double(f.fileBytes) / (1 << 20), double(f.readBytes) / double(f.fileBytes), f.ours.constData(),
                f.ours == f.peer ? "==" : "!=", f.peer.constData(),
                c.memo ? qPrintable(QStringLiteral(", a value of 10 MB: peak %1 times its size")
                                        .arg(double(f.peakKb - f.rssBeforeKb) * 1024 / c.memo, 0, 'f', 2))
                       : "");
    std::fflush(stdout);
    setTempFolder(QString());
  }
  return 0;
}
