// The import of an input folder holding one archive of a ten-column table,
// half of whose keys are already in the target with older rows, against the
// same rows as CSV: unzip, .import into a staging table of the sqlite3
// shell and one newer-wins INSERT ... ON CONFLICT; times (wall clock and
// processor, and per row), the ratio, the import's peak memory and the
// bytes it read of the transport file, at 300,000 and NMQ_BENCH_ROWS rows
// and for a file of one row whose CLOB holds 10 MB. Then the row-wise road
// on the same rows (the file's blocks in mode 3) against the bulk road
// (mode 8): processor time per row, peak memory, the bytes each writes to
// disk per row and how often each reads its file. All targets must end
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
#include "foundation/txt_file.h"
#include "platform/date_time.h"
#include "platform/ui_service.h"
#include "replication/file/archives.h"
#include "replication/import/transport_import.h"
#include "replication/runs/repli_def.h"
#include "replication/runs/transport_import_dir.h"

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

// The file of filePart packed with its sidecar into the input folder in;
// answers the transport file's size.
qint64 packInto(const QString &out, const QString &filePart, const QString &in) {
  QString packed = out + QStringLiteral("REPLI_") + filePart + QStringLiteral("_001_001.trp");
  const qint64 size = QFileInfo(packed).size();
  if (!zipFile(packed, false, true, false, true)) std::abort();
  QDir().mkpath(in);
  QFile::rename(packed, in + QStringLiteral("/") + QFileInfo(packed).fileName());
  return size;
}

// The transport files' sizes: the bulk road's (mode 8) and the row-wise
// road's (mode 3).
struct FileSizes {
  qint64 bulk = 0, rows = 0;
};

// The source (its first memo longMemo bytes long where that is above 0)
// exported by a definition run and packed with its sidecar into the input
// folder "in"; the same rows in mode 3 into "in_rows"; the CSV of the same
// rows zipped for the peer.
FileSizes prepareFiles(const QString &folder, int count, int longMemo) {
  const QString source = folder + QStringLiteral("/source.db");
  bench::fillRows(source, count, false, false);
  if (longMemo > 0) setLongMemo(source, longMemo);
  TnmqODACConnection connection;
  bench::connectTo(connection, folder, source);
  const QString out = folder + QStringLiteral("/out/");
  QDir().mkpath(out);
  bench::exportByDefinition(connection, out);
  if (!connection.exec_script(QStringLiteral("update kvd_s1710 set params = 'ImportMode=3'")).isEmpty()) std::abort();
  bench::exportDefinition(connection, out, QStringLiteral("rows"));
  connection.disconnect();
  FileSizes sizes;
  sizes.bulk = packInto(out, QStringLiteral("bench"), folder + QStringLiteral("/in"));
  sizes.rows = packInto(out, QStringLiteral("rows"), folder + QStringLiteral("/in_rows"));
  QProcess::execute(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("cd '%1' && sqlite3 -csv source.db 'select %2 from kvd_bench' "
                                                          "> rows.csv && zip -6 -q peer.zip rows.csv && rm rows.csv")
                                               .arg(folder, QLatin1String(kColumns))});
  return sizes;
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

// Sets the peak to what the process holds now, after returning what
// earlier steps freed, so that the import's own peak shows.
void resetPeak() {
  malloc_trim(0);
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1) std::fprintf(stderr, "peak memory not reset\n");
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
  qint64 fileBytes = 0, readBytes = 0;  // the transport file's size, and what the import read of it
  QByteArray digest;

  double reads() const { return double(readBytes) / double(fileBytes); }
};

Road importFolder(const QString &folder, const QString &in, const QString &target, int count, qint64 fileBytes) {
  bench::fillRows(target, count, true, false);
  TnmqODACConnection connection;
  bench::connectTo(connection, folder, target);
  // As a program sets it at login; single-table files then take the bulk road.
  nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), GetSessionID(&connection));
  Road road;
  road.fileBytes = fileBytes;
  resetPeak();
  road.rssBeforeKb = bench::residentKb();
  const qint64 written = writtenBytes();
  const qint64 read = TTxtFile::FileBytesRead();
  QElapsedTimer timer;
  const double cpu = bench::cpuMs(RUSAGE_SELF);
  timer.start();
  const bool ok = transportImportDir(nullptr, &connection, in + QStringLiteral("/"), nullptr, nullptr, nullptr,
                                     nullptr, false, false, TImportParticipant{});
  road.ms = double(timer.nsecsElapsed()) / 1e6;
  road.cpuMs = bench::cpuMs(RUSAGE_SELF) - cpu;
  road.written = writtenBytes() - written;
  road.readBytes = TTxtFile::FileBytesRead() - read;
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

Figures measure(const QString &folder, int count, int longMemo) {
  Figures f;
  const FileSizes sizes = prepareFiles(folder, count, longMemo);
  bench::fillRows(folder + QStringLiteral("/peer.db"), count, true, false);
  f.bulk = importFolder(folder, folder + QStringLiteral("/in"), folder + QStringLiteral("/target.db"), count,
                        sizes.bulk);
  f.peerMs = peerMs(folder, f.peerCpuMs);
  f.peer = digest(folder + QStringLiteral("/peer.db"));
  f.rows = importFolder(folder, folder + QStringLiteral("/in_rows"), folder + QStringLiteral("/rows.db"), count,
                        sizes.rows);
  return f;
}

// A run: its rows, the bytes of its long memo (0: none) and its figures.
struct Run {
  int rows = 0, memo = 0;
  Figures figures;
};

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  TnmqContextStorer storer;
  CreateNmqContext(&storer);
  initGloVars();
  installUiService(std::make_unique<UnattendedUiService>([](const QString &) {}));
  SetUnattendedImport(true);
  std::vector<Run> runs;
  std::printf("%10s %10s %10s %10s %10s %7s %9s %10s %10s %10s %10s %10s %6s  %s\n", "rows", "import ms", "cpu ms",
              "peer ms", "cpu ms", "ratio", "us/row", "cpu us/row", "rss +KB", "peak KB", "peak +KB", "file MB",
              "reads", "targets (rows, text digest, newer rows)");
  constexpr int longMemo = 10 << 20;
  const Run cases[] = {{std::min(300000, bench::benchRows()), 0, {}}, {bench::benchRows(), 0, {}}, {1, longMemo, {}}};
  for (const Run &c : cases) {
    QTemporaryDir dir;
    nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), dir.path() + QStringLiteral("/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserPath"), dir.path() + QStringLiteral("/"));
    setTempFolder(dir.path() + QStringLiteral("/"));
    const Figures f = measure(dir.path(), c.rows, c.memo);
    const Road &b = f.bulk;
    std::printf("%10d %10.0f %10.0f %10.0f %10.0f %7.2f %9.2f %10.2f %10ld %10ld %10ld %10.1f %6.2f  %s %s %s%s\n",
                c.rows, b.ms, b.cpuMs, f.peerMs, f.peerCpuMs, b.ms / f.peerMs, 1e3 * b.ms / c.rows,
                1e3 * b.cpuMs / c.rows, b.rssAfterKb - b.rssBeforeKb, b.peakKb, b.peakKb - b.rssBeforeKb,
                double(b.fileBytes) / (1 << 20), b.reads(), b.digest.constData(), b.digest == f.peer ? "==" : "!=",
                f.peer.constData(),
                c.memo ? qPrintable(QStringLiteral(", a value of 10 MB: peak %1 times its size")
                                        .arg(double(b.peakKb - b.rssBeforeKb) * 1024 / c.memo, 0, 'f', 2))
                       : "");
    std::fflush(stdout);
    runs.push_back({c.rows, c.memo, f});
    setTempFolder(QString());
  }
  std::printf("\nrow-wise (mode 3) against bulk (mode 8): processor ms, per row processor µs, peak KB and its growth "
              "over what the process held before, per row bytes written to disk, file reads\n");
  std::printf("%10s %10s %10s %7s %10s %10s %10s %10s %10s %10s %10s %10s %6s %6s  %s\n", "rows", "rows cpu",
              "bulk cpu", "ratio", "rows µs", "bulk µs", "rows peak", "bulk peak", "rows +KB", "bulk +KB", "rows B",
              "bulk B", "rows r", "bulk r", "targets");
  for (const Run &run : runs) {
    const Road &r = run.figures.rows, &b = run.figures.bulk;
    const auto perRow = [&run](double value) { return value / double(run.rows); };
    std::printf("%10d %10.0f %10.0f %7.2f %10.1f %10.1f %10ld %10ld %10ld %10ld %10.0f %10.0f %6.2f %6.2f  "
                "%s %s %s%s\n",
                run.rows, r.cpuMs, b.cpuMs, r.cpuMs / b.cpuMs, perRow(r.cpuMs * 1000), perRow(b.cpuMs * 1000),
                r.peakKb, b.peakKb, r.peakKb - r.rssBeforeKb, b.peakKb - b.rssBeforeKb, perRow(double(r.written)),
                perRow(double(b.written)), r.reads(), b.reads(), r.digest.constData(),
                r.digest == b.digest ? "==" : "!=", b.digest.constData(), run.memo ? ", a value of 10 MB" : "");
  }
  return 0;
}
