// Online replication against the transport road on the same rows: a
// replication database with NMQ_BENCH_ROWS rows (default 100,000) of a
// ten-column table, a target holding every second key with older rows.
// Online: one line in write mode "D" copies the newer and the missing rows
// straight into the target. Transport: the same rows exported by a
// definition run, packed with the sidecar, and imported newer-wins into a
// second copy of the target. Prints rows per second of both roads, with
// processor time beside the wall clock, and checks that both targets end
// equal; the memory the online road holds at its peak and keeps after it
// returns.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "bench/bench_table.h"
#include "bench/engine_setup.h"
#include "bench/repli_bench_setup.h"
#include "data/db_utils.h"
#include "data/odac_connection.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "foundation/temp_folder.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/ui_service.h"
#include "replication/file/archives.h"
#include "replication/import/transport_import.h"
#include "replication/runs/repli_def.h"
#include "replication/runs/transport_import_dir.h"
#include "replication/trees/trans_replica.h"

namespace {


// Row count and a digest of the texts, to see that both targets agree.
QByteArray digest(const QString &file) {
  QProcess shell;
  shell.start(QStringLiteral("sqlite3"), {file, QStringLiteral("select count(*), sum(length(t1)), sum(length(memo)), "
                                                                "sum(upd_date > '2024-02-01') from kvd_bench")});
  shell.waitForFinished(-1);
  return shell.readAllStandardOutput().trimmed();
}

// Processor time of this process (user and system) in milliseconds.
double cpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

// The heap in use, in KB.
long heapKb() {
  const struct mallinfo2 info = mallinfo2();
  return long((info.uordblks + info.hblkhd) / 1024);
}

struct Timing {
  double wallMs = 0, cpuMs = 0;
  long peakKb = 0, keptKb = 0;  // above the resident memory before the road
  long heapKeptKb = 0;          // the heap in use, above that before the road
};

class Stopwatch {
 public:
  Stopwatch() : cpu_(cpuMs()) { timer_.start(); }
  Timing Read() const { return {double(timer_.nsecsElapsed()) / 1e6, cpuMs() - cpu_}; }

 private:
  QElapsedTimer timer_;
  double cpu_;
};

// The server side of one line: from the replication database (source.db,
// named by trans_rep.ini) into the own database (online.db).
Timing online(const QString &folder) {
  QFile settings(folder + QStringLiteral("/trans_rep.ini"));
  if (!settings.open(QIODevice::WriteOnly)) std::abort();
  settings.write("[login]\r\nUser=nmq\r\nOraLogin=1\r\nAlias=" + (folder + QStringLiteral("/source.db")).toUtf8() +
                 "\r\n");
  settings.close();
  TnmqODACConnection own;
  bench::connectTo(own, folder, folder + QStringLiteral("/online.db"));
  TTransReplica replica;
  replica.ServerSide = true;
  replica.WriteMode = 1;
  replica.ProtocolFileName = folder + QStringLiteral("/online.txt");
  malloc_trim(0);
  const long beforeKb = bench::residentKb();
  const long heapBeforeKb = heapKb();
  bench::resetPeak();
  const Stopwatch watch;
  if (!replica.directConnectOpen(&own)) std::abort();
  const QString sql = QStringLiteral("select * from kvd_bench b where 1 = 1");
  if (!replica.onlineLineReplication(&own, sql, Now(), true, nullptr, sql)) {
    QFile protocol(replica.ProtocolFileName);
    protocol.open(QIODevice::ReadOnly);
    std::fprintf(stderr, "online line failed:\n%s\n", protocol.readAll().constData());
    std::abort();
  }
  replica.directConnectClose();
  Timing timing = watch.Read();
  timing.peakKb = bench::peakKb() - beforeKb;
  timing.keptKb = bench::residentKb() - beforeKb;
  timing.heapKeptKb = heapKb() - heapBeforeKb;
  return timing;
}

void exportDefinition(const QString &folder, const QString &out) {
  TnmqODACConnection connection;
  bench::connectTo(connection, folder, folder + QStringLiteral("/source.db"));
  bench::exportByDefinition(connection, out);
  connection.disconnect();
}

// Export, pack and import newer-wins into transport.db.
Timing transport(const QString &folder) {
  const QString out = folder + QStringLiteral("/out/"), in = folder + QStringLiteral("/in/");
  QDir().mkpath(out);
  QDir().mkpath(in);
  const Stopwatch watch;
  exportDefinition(folder, out);
  // Each file the export wrote, into an archive of its own.
  for (QString packed : QDir(out).entryList({QStringLiteral("*.trp")}, QDir::Files)) {
    packed.prepend(out);
    if (!zipFile(packed, false, true, false, true)) std::abort();
  }
  for (const QString &name : QDir(out).entryList({QStringLiteral("*.zip")}, QDir::Files))
    QFile::rename(out + name, in + name);
  TnmqODACConnection target;
  bench::connectTo(target, folder, folder + QStringLiteral("/transport.db"));
  nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), GetSessionID(&target));
  if (!transportImportDir(nullptr, &target, in, nullptr, nullptr, nullptr, nullptr, false, false,
                          TImportParticipant{})) {
    std::fprintf(stderr, "import failed: %s\n%s\n", qPrintable(repliResultText), qPrintable(repliProtocolText));
    std::abort();
  }
  target.disconnect();
  return watch.Read();
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  TnmqContextStorer storer;
  CreateNmqContext(&storer);
  initGloVars();
  installUiService(std::make_unique<UnattendedUiService>([](const QString &) {}));
  SetUnattendedImport(true);
  const int count = std::getenv("NMQ_BENCH_ROWS") ? bench::benchRows() : 100000;
  QTemporaryDir dir;
  const QString folder = dir.path();
  nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), folder + QStringLiteral("/"));
  nmqContext()->SetGloParamStr(QStringLiteral("GloUserPath"), folder + QStringLiteral("/"));
  setTempFolder(folder + QStringLiteral("/"));
  bench::fillRows(folder + QStringLiteral("/source.db"), count, false, true);
  bench::fillRows(folder + QStringLiteral("/online.db"), count, true, true);
  bench::fillRows(folder + QStringLiteral("/transport.db"), count, true, true);
  const Timing o = online(folder);
  const Timing t = transport(folder);
  const QByteArray ours = digest(folder + QStringLiteral("/online.db"));
  const QByteArray theirs = digest(folder + QStringLiteral("/transport.db"));
  std::printf("%10s %12s %12s %12s %12s\n", "road", "wall ms", "processor ms", "rows/s", "rows/s (cpu)");
  for (const auto &[name, timing] : {std::pair<const char *, Timing>{"online", o}, {"transport", t}})
    std::printf("%10s %12.0f %12.0f %12.0f %12.0f\n", name, timing.wallMs, timing.cpuMs,
                count / timing.wallMs * 1e3, count / timing.cpuMs * 1e3);
  std::printf("rows %d; online/transport wall %.2f, processor %.2f; targets %s %s %s\n", count, o.wallMs / t.wallMs,
              o.cpuMs / t.cpuMs, ours.constData(), ours == theirs ? "==" : "!=", theirs.constData());
  std::printf("online: %.2f us/row (cpu), peak +%ld KB, kept after it returned +%ld KB (heap in use +%ld KB)\n",
              o.cpuMs * 1e3 / count, o.peakKb, o.keptKb, o.heapKeptKb);
  setTempFolder(QString());
  return ours == theirs ? 0 : 1;
}
