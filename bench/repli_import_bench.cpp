// The import of an input folder holding one archive of a ten-column table,
// half of whose keys are already in the target with older rows, against the
// same rows as CSV: unzip, .import into a staging table of the sqlite3
// shell and one newer-wins INSERT ... ON CONFLICT; times (wall clock and
// processor), the ratio and memory at 100,000 and NMQ_BENCH_ROWS rows.
// Then the row-wise road on the same rows (the file's blocks in mode 3)
// against the bulk road (mode 8): processor time per row, peak memory and
// the bytes each writes to disk per row. All targets must end equal.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "bench/bench_table.h"
#include "bench/engine_setup.h"
#include "bench/repli_bench_setup.h"
#include "data/db_utils.h"
#include "data/odac_connection.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "foundation/temp_folder.h"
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

// The file of filePart packed with its sidecar into the input folder in.
void packInto(const QString &out, const QString &filePart, const QString &in) {
  QString packed = out + QStringLiteral("REPLI_") + filePart + QStringLiteral("_001_001.trp");
  if (!zipFile(packed, false, true, false, true)) std::abort();
  QDir().mkpath(in);
  QFile::rename(packed, in + QStringLiteral("/") + QFileInfo(packed).fileName());
}

// The source exported by a definition run and packed with its sidecar into
// the input folder "in"; the same rows in mode 3 into "in_rows"; the CSV of
// the same rows zipped for the peer.
void prepareFiles(const QString &folder, int count) {
  const QString source = folder + QStringLiteral("/source.db");
  bench::fillRows(source, count, false, false);
  TnmqODACConnection connection;
  bench::connectTo(connection, folder, source);
  const QString out = folder + QStringLiteral("/out/");
  QDir().mkpath(out);
  bench::exportByDefinition(connection, out);
  if (!connection.exec_script(QStringLiteral("update kvd_s1710 set params = 'ImportMode=3'")).isEmpty()) std::abort();
  bench::exportDefinition(connection, out, QStringLiteral("rows"));
  connection.disconnect();
  packInto(out, QStringLiteral("bench"), folder + QStringLiteral("/in"));
  packInto(out, QStringLiteral("rows"), folder + QStringLiteral("/in_rows"));
  QProcess::execute(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("cd '%1' && sqlite3 -csv source.db 'select %2 from kvd_bench' "
                                                          "> rows.csv && zip -6 -q peer.zip rows.csv && rm rows.csv")
                                               .arg(folder, QLatin1String(kColumns))});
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

// The process's peak resident memory since the last resetPeak, in KB.
long peakKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

void resetPeak() {
  const int refs = ::open("/proc/self/clear_refs", O_WRONLY);
  if (refs < 0 || ::write(refs, "5", 1) != 1) std::fprintf(stderr, "peak memory not reset\n");
  if (refs >= 0) ::close(refs);
}

// The bytes this process has had written to disk so far.
qint64 writtenBytes() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : io.readAll().split('\n'))
    if (line.startsWith("write_bytes:")) return line.mid(12).trimmed().toLongLong();
  return 0;
}

// One import of the input folder in into a target of count rows, half of
// them older.
struct Road {
  double ms = 0, cpuMs = 0;
  long rssBeforeKb = 0, rssAfterKb = 0, peakKb = 0;
  qint64 written = 0;
  QByteArray digest;
};

Road importFolder(const QString &folder, const QString &in, const QString &target, int count) {
  bench::fillRows(target, count, true, false);
  TnmqODACConnection connection;
  bench::connectTo(connection, folder, target);
  // As a program sets it at login; single-table files then take the bulk road.
  nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), GetSessionID(&connection));
  Road road;
  road.rssBeforeKb = bench::residentKb();
  resetPeak();
  const qint64 written = writtenBytes();
  QElapsedTimer timer;
  const double cpu = bench::cpuMs(RUSAGE_SELF);
  timer.start();
  const bool ok = transportImportDir(nullptr, &connection, in + QStringLiteral("/"), nullptr, nullptr, nullptr,
                                     nullptr, false, false, TImportParticipant{});
  road.ms = double(timer.nsecsElapsed()) / 1e6;
  road.cpuMs = bench::cpuMs(RUSAGE_SELF) - cpu;
  road.written = writtenBytes() - written;
  road.rssAfterKb = bench::residentKb();
  road.peakKb = peakKb();
  if (!ok) {
    std::fprintf(stderr, "import failed: %s\n%s\n", qPrintable(repliResultText), qPrintable(repliProtocolText));
    std::abort();
  }
  connection.disconnect();
  road.digest = digest(target);
  return road;
}

struct Figures {
  Road bulk, rows;
  double peerMs = 0, peerCpuMs = 0;
  QByteArray peer;
};

Figures measure(const QString &folder, int count) {
  Figures f;
  prepareFiles(folder, count);
  bench::fillRows(folder + QStringLiteral("/peer.db"), count, true, false);
  f.bulk = importFolder(folder, folder + QStringLiteral("/in"), folder + QStringLiteral("/target.db"), count);
  f.peerMs = peerMs(folder, f.peerCpuMs);
  f.peer = digest(folder + QStringLiteral("/peer.db"));
  f.rows = importFolder(folder, folder + QStringLiteral("/in_rows"), folder + QStringLiteral("/rows.db"), count);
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
  std::vector<std::pair<int, Figures>> runs;
  std::printf("%10s %10s %10s %10s %10s %7s %10s %10s  %s\n", "rows", "import ms", "cpu ms", "peer ms", "cpu ms",
              "ratio", "rss +KB", "peak KB",
              "targets (rows, text digest, newer rows)");
  for (const int count : {std::min(100000, bench::benchRows()), bench::benchRows()}) {
    QTemporaryDir dir;
    nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), dir.path() + QStringLiteral("/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserPath"), dir.path() + QStringLiteral("/"));
    setTempFolder(dir.path() + QStringLiteral("/"));
    const Figures f = measure(dir.path(), count);
    std::printf("%10d %10.0f %10.0f %10.0f %10.0f %7.2f %10ld %10ld  %s %s %s\n", count, f.bulk.ms,
                f.bulk.cpuMs, f.peerMs, f.peerCpuMs, f.bulk.ms / f.peerMs, f.bulk.rssAfterKb - f.bulk.rssBeforeKb,
                f.bulk.peakKb, f.bulk.digest.constData(), f.bulk.digest == f.peer ? "==" : "!=",
                f.peer.constData());
    std::fflush(stdout);
    runs.emplace_back(count, f);
    setTempFolder(QString());
  }
  std::printf("\nrow-wise (mode 3) against bulk (mode 8): processor ms, per row processor µs, peak KB, per row "
              "bytes written to disk\n");
  std::printf("%10s %10s %10s %7s %10s %10s %10s %10s %10s %10s  %s\n", "rows", "rows cpu", "bulk cpu", "ratio",
              "rows µs", "bulk µs", "rows peak", "bulk peak", "rows B", "bulk B", "targets");
  for (const auto &[count, f] : runs) {
    const auto perRow = [count](double value) { return value / double(count); };
    std::printf("%10d %10.0f %10.0f %7.2f %10.1f %10.1f %10ld %10ld %10.0f %10.0f  %s %s %s\n", count,
                f.rows.cpuMs, f.bulk.cpuMs, f.rows.cpuMs / f.bulk.cpuMs, perRow(f.rows.cpuMs * 1000),
                perRow(f.bulk.cpuMs * 1000), f.rows.peakKb, f.bulk.peakKb, perRow(double(f.rows.written)),
                perRow(double(f.bulk.written)), f.rows.digest.constData(),
                f.rows.digest == f.bulk.digest ? "==" : "!=", f.bulk.digest.constData());
  }
  return 0;
}
