// The import of an input folder holding one archive of a ten-column table,
// half of whose keys are already in the target with older rows, against the
// same rows as CSV: unzip, .import into a staging table of the sqlite3
// shell and one newer-wins INSERT ... ON CONFLICT; times (wall clock and
// processor), the ratio and memory at 100,000 and NMQ_BENCH_ROWS rows.
// Both targets must end equal.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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

// The source exported by a definition run and packed with its sidecar into
// the input folder; the CSV of the same rows zipped for the peer.
void prepareFiles(const QString &folder, int count) {
  const QString source = folder + QStringLiteral("/source.db");
  bench::fillRows(source, count, false, false);
  TnmqODACConnection connection;
  bench::connectTo(connection, folder, source);
  const QString out = folder + QStringLiteral("/out/");
  QDir().mkpath(out);
  bench::exportByDefinition(connection, out);
  connection.disconnect();
  QString packed = out + QStringLiteral("REPLI_bench_001_001.trp");
  if (!zipFile(packed, false, true, false, true)) std::abort();
  QDir().mkpath(folder + QStringLiteral("/in"));
  QFile::rename(packed, folder + QStringLiteral("/in/") + QFileInfo(packed).fileName());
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

long peakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Figures {
  double importMs = 0, peerMs = 0, importCpuMs = 0, peerCpuMs = 0;
  long rssBeforeKb = 0, rssAfterKb = 0, peakKb = 0;
  QByteArray ours, peer;
};

Figures measure(const QString &folder, int count) {
  Figures f;
  prepareFiles(folder, count);
  const QString target = folder + QStringLiteral("/target.db");
  bench::fillRows(target, count, true, false);
  bench::fillRows(folder + QStringLiteral("/peer.db"), count, true, false);
  TnmqODACConnection connection;
  bench::connectTo(connection, folder, target);
  // As a program sets it at login; single-table files then take the bulk road.
  nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), GetSessionID(&connection));
  f.rssBeforeKb = bench::residentKb();
  QElapsedTimer timer;
  const double cpu = bench::cpuMs(RUSAGE_SELF);
  timer.start();
  const bool ok = transportImportDir(nullptr, &connection, folder + QStringLiteral("/in/"), nullptr, nullptr, nullptr,
                                     nullptr, false, false, TImportParticipant{});
  f.importMs = double(timer.nsecsElapsed()) / 1e6;
  f.importCpuMs = bench::cpuMs(RUSAGE_SELF) - cpu;
  f.rssAfterKb = bench::residentKb();
  f.peakKb = peakKb();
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
  std::printf("%10s %10s %10s %10s %10s %7s %10s %10s  %s\n", "rows", "import ms", "cpu ms", "peer ms", "cpu ms",
              "ratio", "rss +KB", "peak KB",
              "targets (rows, text digest, newer rows)");
  for (const int count : {std::min(100000, bench::benchRows()), bench::benchRows()}) {
    QTemporaryDir dir;
    nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), dir.path() + QStringLiteral("/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserPath"), dir.path() + QStringLiteral("/"));
    setTempFolder(dir.path() + QStringLiteral("/"));
    const Figures f = measure(dir.path(), count);
    std::printf("%10d %10.0f %10.0f %10.0f %10.0f %7.2f %10ld %10ld  %s %s %s\n", count, f.importMs,
                f.importCpuMs, f.peerMs, f.peerCpuMs,
                f.importMs / f.peerMs, f.rssAfterKb - f.rssBeforeKb, f.peakKb, f.ours.constData(),
                f.ours == f.peer ? "==" : "!=", f.peer.constData());
    std::fflush(stdout);
    setTempFolder(QString());
  }
  return 0;
}
