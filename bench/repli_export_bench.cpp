// The definition run's transport export of one single-table line, packed
// with its sidecar, against sqlite3 -csv piped into zip -6 on the same rows;
// times, archive sizes and memory at 100,000 and NMQ_BENCH_ROWS rows. With
// NMQ_BENCH_VALUE_MB set, each row's CLOB holds a text of that many MB and
// only NMQ_BENCH_ROWS rows are measured.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_table.h"
#include "bench/engine_setup.h"
#include "bench/repli_bench_setup.h"
#include "data/odac_connection.h"
#include "platform/date_time.h"
#include "platform/zip_archive.h"
#include "replication/runs/repli_def.h"

namespace {

// Ten columns; id and deleted carry the standard filters of the data layer.
const char *const kCreateRows =
    "CREATE TABLE kvd_bench (id NUMBER(10,0) PRIMARY KEY, deleted NUMBER(3,0), n1 NUMBER(10,0), "
    "t1 VARCHAR2(40), t2 VARCHAR2(40), t3 VARCHAR2(100), d1 DATE, d2 DATE, amount NUMBER(12,2), memo CLOB)";

// The size of the CLOB of each row in bytes; 0 leaves the ordinary rows.
qint64 valueBytes() {
  const char *env = std::getenv("NMQ_BENCH_VALUE_MB");
  // The variable counts megabytes, and shifting by 20 turns them into bytes, so "3" gives
  // 3,145,728; an unset or non-numeric variable gives 0, and the callers treat anything not above
  // 0 as the ordinary rows.
  return env ? qint64(std::atoi(env)) << 20 : 0;
}

// A text of size bytes that differs from row to row and packs about as
// text does (letters and blanks from a simple generator).
std::string longValue(int row, qint64 size) {
  std::string text(size_t(size), ' ');
  // Seeding from the row number makes every row's text differ while staying the same from one run
  // to the next.
  quint32 state = quint32(row) * 2654435761u + 1u;
  for (char &c : text) {
    state = state * 1664525u + 1013904223u;
    // The top five bits give 0 to 31; 0 to 25 become 'a' to 'z' and 26 to 31 a blank, so about 6
    // characters in 32 are blanks.
    const quint32 pick = state >> 27;
    c = pick < 26 ? char('a' + pick) : ' ';
  }
  return text;
}

void fillRows(const QString &file, int count) {
  sqlite3 *db = nullptr;
  bench::check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
  bench::execRaw(db, kCreateRows);
  // One transaction around all inserts, so the rows are committed once rather than row by row.
  bench::execRaw(db, "BEGIN");
  sqlite3_stmt *stmt = nullptr;
  bench::check(sqlite3_prepare_v2(db, "INSERT INTO kvd_bench VALUES (?1, 0, ?2, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", -1,
                                  &stmt, nullptr),
               db, "prepare");
  const qint64 size = valueBytes();
  for (int r = 0; r < count; ++r) {
    bench::NativeRow row = bench::nativeRow(r);
    // Only the memo is replaced; the other columns keep what bench::nativeRow gives for the row.
    if (size > 0) row.memo = longValue(r, size);
    bench::bindNative(stmt, row);
    bench::check(sqlite3_step(stmt), db, "insert");
    // Resetting lets the one prepared statement be bound and stepped again for the next row.
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  bench::execRaw(db, "COMMIT");
  sqlite3_close(db);
}

// Wall clock and processor milliseconds of the three steps, byte sizes of the transport files,
// their archives and the peer's archive, and resident memory in KB.
struct Figures {
  double exportMs = 0, packMs = 0, peerMs = 0;
  double exportCpu = 0, packCpu = 0, peerCpu = 0;
  qint64 trpBytes = 0, archiveBytes = 0, peerBytes = 0;
  long rssBeforeKb = 0, rssAfterKb = 0, peakKb = 0;
  int files = 0;
};

// Fills rows.db in folder, times the definition run's export and the packing of each written file,
// then the sqlite3 and zip pipe on the same database.
Figures measure(const QString &folder, int count) {
  Figures f;
  const QString db = folder + QStringLiteral("/rows.db");
  fillRows(db, count);
  TnmqODACConnection connection;
  bench::connectTo(connection, folder, db);
  bench::createDefinition(connection);
  const QString out = folder + QStringLiteral("/out");
  QDir().mkpath(out);

  // Taken after the rows are filled and the connection is set up, and the peak is reset, so the
  // memory figures cover only export and packing.
  f.rssBeforeKb = bench::residentKb();
  bench::resetPeak();
  TDateTime last = 0.0;
  QStringList written;
  QElapsedTimer timer;
  double cpu = bench::cpuMs(RUSAGE_SELF);
  timer.start();
  const bool ok = transportExportRepliDef({.remoteServer = &connection,
                                           .sid = QStringLiteral("1"),
                                           .compareUpdDates = true,
                                           .outputFolder = out,
                                           .filePart = QStringLiteral("081124_103000_S"),
                                           .defNumber = QStringLiteral("001"),
                                           .writtenFiles = &written},
                                          last);
  f.exportMs = double(timer.nsecsElapsed()) / 1e6;
  f.exportCpu = bench::cpuMs(RUSAGE_SELF) - cpu;
  // A failed export or one that wrote no file would leave nothing to pack or size, so the run
  // stops with the result and protocol texts.
  if (!ok || written.isEmpty()) {
    std::fprintf(stderr, "export failed: %s\n%s\n", qPrintable(repliResultText), qPrintable(repliProtocolText));
    std::abort();
  }
  cpu = bench::cpuMs(RUSAGE_SELF);
  timer.restart();
  // Each file the export wrote into an archive of its own, with its sidecar.
  for (const QString &name : written) {
    const QString trp = out + QLatin1Char('/') + name;
    TZipArchive zip(folder + QLatin1Char('/') + name + QStringLiteral(".zip"));
    zip.FSpecArgs() << trp << trp + QStringLiteral(".md5");
    // Anything but 2 from Add counts as a failed packing.
    if (zip.Add() != 2) {
      std::fprintf(stderr, "packing failed: %s\n", qPrintable(zip.ErrorText()));
      std::abort();
    }
    f.trpBytes += QFileInfo(trp).size();
    f.archiveBytes += QFileInfo(zip.ArchiveName()).size();
  }
  f.files = int(written.size());
  f.packMs = double(timer.nsecsElapsed()) / 1e6;
  f.packCpu = bench::cpuMs(RUSAGE_SELF) - cpu;
  f.rssAfterKb = bench::residentKb();
  f.peakKb = bench::peakKb();
  connection.disconnect();

  const QString peer = folder + QStringLiteral("/peer.zip");
  // The pipe runs in child processes, so its processor time is read from RUSAGE_CHILDREN;
  // QProcess::execute waits for the shell, so its time is counted before the second reading.
  cpu = bench::cpuMs(RUSAGE_CHILDREN);
  timer.restart();
  QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sqlite3 -csv '%1' 'select * from kvd_bench' | "
                                                                 "zip -6 -q '%2' -").arg(db, peer)});
  f.peerMs = double(timer.nsecsElapsed()) / 1e6;
  f.peerCpu = bench::cpuMs(RUSAGE_CHILDREN) - cpu;
  f.peerBytes = QFileInfo(peer).size();
  return f;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  bench::Engine engine;
  std::printf("%10s %10s %10s %10s %7s %12s %12s %12s %10s %10s %6s %12s   %s\n", "rows", "export ms", "pack ms",
              "peer ms", "ratio", "trp bytes", "zip bytes", "peer bytes", "rss +KB", "peak KB", "files",
              "us/row (cpu)", "processor ms: export pack peer ratio");
  // With a CLOB size set, only NMQ_BENCH_ROWS rows are measured; otherwise 100,000 first and then
  // NMQ_BENCH_ROWS.
  const std::vector<int> counts =
      valueBytes() > 0 ? std::vector<int>{bench::benchRows()} : std::vector<int>{100000, bench::benchRows()};
  for (const int count : counts) {
    // A fresh temporary folder per count, so no database or archive of an earlier count is reused.
    QTemporaryDir dir;
    bench::Engine::UseFolder(dir.path());
    const Figures f = measure(dir.path(), count);
    // The ratio is export plus pack over the peer's wall time; processor time per row is in
    // microseconds, so 2,000 ms over 100,000 rows prints 20.00.
    std::printf("%10d %10.0f %10.0f %10.0f %7.2f %12lld %12lld %12lld %10ld %10ld %6d %12.2f   %.0f %.0f %.0f %.2f\n",
                count, f.exportMs, f.packMs, f.peerMs, (f.exportMs + f.packMs) / f.peerMs, qint64(f.trpBytes),
                qint64(f.archiveBytes), qint64(f.peerBytes), f.rssAfterKb - f.rssBeforeKb, f.peakKb, f.files,
                (f.exportCpu + f.packCpu) * 1e3 / count, f.exportCpu, f.packCpu, f.peerCpu,
                (f.exportCpu + f.packCpu) / f.peerCpu);
    // Flushing shows each count's line as soon as it is measured, even when stdout is not a
    // terminal.
    std::fflush(stdout);
  }
  return 0;
}
