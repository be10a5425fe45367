// The record-tree export of NMQ_BENCH_ROWS root rows (default 10,000) with
// two detail tables (three rows each per root) against the flat transport
// export of the rows of one detail table: wall clock and processor time per
// written row, the ratio of processor time against the flat export reading
// and writing its rows, and against its writing alone; the memory the tree
// export adds to the root set it is given, at its peak; and the import of
// the tree's file again, by hand and as a participant's file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "bench/bench_table.h"
#include "bench/engine_setup.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/odac_connection.h"
#include "data/temp_datasource.h"
#include "replication/export/transport_export.h"
#include "replication/import/transport_import.h"
#include "replication/trees/trans_replica.h"

namespace {

constexpr int kChildren = 3;  // per root and detail table

int rootCount() {
  const char *env = std::getenv("NMQ_BENCH_ROWS");
  return env && std::atoi(env) > 0 ? std::atoi(env) : 10000;
}

sqlite3_stmt *prepared(sqlite3 *db, const char *sql) {
  sqlite3_stmt *stmt = nullptr;
  bench::check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, "prepare");
  return stmt;
}

void fillTree(const QString &file, int roots) {
  sqlite3 *db = nullptr;
  bench::check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
  bench::execRaw(db, "CREATE TABLE kvd_broot (sid NUMBER(10,0) PRIMARY KEY, bez VARCHAR2(40), deleted NUMBER(3,0))");
  for (const char *table : {"kvd_bdet1", "kvd_bdet2"})
    bench::execRaw(db, std::string("CREATE TABLE ") + table +
                           " (sid NUMBER(10,0) PRIMARY KEY, broot_sid NUMBER(10,0), t1 VARCHAR2(40), "
                           "amount NUMBER(12,2), d1 DATE, deleted NUMBER(3,0));"
                           "CREATE INDEX " + table + "_link ON " + table + " (broot_sid)");
  bench::execRaw(db, "BEGIN");
  sqlite3_stmt *root = prepared(db, "INSERT INTO kvd_broot VALUES (?1, ?2, 0)");
  sqlite3_stmt *details[] = {
      prepared(db, "INSERT INTO kvd_bdet1 VALUES (?1, ?2, ?3, ?4, '2023-12-24 10:30:00', 0)"),
      prepared(db, "INSERT INTO kvd_bdet2 VALUES (?1, ?2, ?3, ?4, '2023-12-24 10:30:00', 0)")};
  for (int r = 1; r <= roots; ++r) {
    const std::string name = "Wurzel " + std::to_string(r);
    sqlite3_bind_int64(root, 1, r);
    sqlite3_bind_text(root, 2, name.data(), int(name.size()), SQLITE_TRANSIENT);
    bench::check(sqlite3_step(root), db, "insert");
    sqlite3_reset(root);
    for (int c = 0; c < kChildren; ++c) {
      const qint64 sid = qint64(r) * 10 + c;
      const std::string text = "Zeile " + std::to_string(sid);
      for (sqlite3_stmt *detail : details) {
        sqlite3_bind_int64(detail, 1, sid);
        sqlite3_bind_int64(detail, 2, r);
        sqlite3_bind_text(detail, 3, text.data(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(detail, 4, c + 0.25);
        bench::check(sqlite3_step(detail), db, "insert");
        sqlite3_reset(detail);
      }
    }
  }
  for (sqlite3_stmt *stmt : {root, details[0], details[1]}) sqlite3_finalize(stmt);
  bench::execRaw(db, "COMMIT");
  sqlite3_close(db);
}

struct Cost {
  double wallMs = 0, cpuMs = 0;
};

template <typename Run>
Cost timed(Run run) {
  QElapsedTimer timer;
  const double cpu = bench::cpuMs();
  timer.start();
  if (!run()) {
    std::fprintf(stderr, "export failed: %s\n",
                 qPrintable(nmqContext()->GetGloParam(QStringLiteral("GloError"), QString())));
    std::abort();
  }
  return {double(timer.nsecsElapsed()) / 1e6, bench::cpuMs() - cpu};
}

// Reads the rows of a query into the datasource.
bool readRows(TnmqODACConnection &connection, TnmqDatasource *rows, const QString &sql) {
  return data_request(&connection, rows, sql) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  bench::Engine engine;
  QTemporaryDir dir;
  bench::Engine::UseFolder(dir.path());
  const QString db = dir.path() + QStringLiteral("/tree.db");
  const int roots = rootCount();
  fillTree(db, roots);
  {
    QFile ini(dir.path() + QStringLiteral("/conn.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[login]\r\nuser=nmq\r\nalias=" + db.toUtf8() + "\r\n");
  }
  TnmqODACConnection connection;
  connection.LoadFromConnectionFile(dir.path() + QStringLiteral("/conn.ini"));
  if (!connection.openConnection(true, false)) std::abort();

  Cost tree;
  long rootsKb = 0, peakKb = 0;
  {
    TempDatasource roots(&connection);
    if (!readRows(connection, roots.get(), QStringLiteral("select * from kvd_broot order by sid"))) std::abort();
    TTransReplica replica;
    if (!replica.Parse(&connection, QStringLiteral("kvd_broot"),
                       QStringLiteral("kvd_broot sid;kvd_bdet1 sid broot_sid=kvd_broot.sid;"
                                      "kvd_bdet2 sid broot_sid=kvd_broot.sid")))
      std::abort();
    rootsKb = bench::residentKb();
    bench::resetPeak();
    tree = timed([&] {
      return replica.transportExportReplica(roots.get(), dir.path() + QStringLiteral("/tree.trp"), QString(),
                                            QStringLiteral("Baum"), true, false, true, false, 3, nullptr);
    });
    peakKb = bench::peakKb();
  }

  // The tree's file imported into a second database, whose tables carry
  // the application's id column besides: once to fill them, then again by
  // hand, and as a participant's file, which notes each detail row it
  // shows, the first time (every note new) and once more (every note read,
  // none written). Then every row is as the table holds it: none is
  // written.
  Cost imported[3];
  {
    const QString copy = dir.path() + QStringLiteral("/copy.db");
    QFile(copy).open(QIODevice::WriteOnly);
    QFile ini(dir.path() + QStringLiteral("/copy.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[login]\r\nuser=nmq\r\nalias=" + copy.toUtf8() + "\r\n");
    ini.close();
    TnmqODACConnection target;
    target.LoadFromConnectionFile(ini.fileName());
    if (!target.openConnection(true, false)) std::abort();
    QString tables;
    for (const char *table : {"kvd_broot", "kvd_bdet1", "kvd_bdet2"})
      tables += QStringLiteral("create table %1 (id varchar2(32), sid number(10,0) primary key, broot_sid number(10,0), "
                               "bez varchar2(40), t1 varchar2(40), amount number(12,2), d1 date, deleted number(3,0), upd_date date, "
                               "del_user number(10), del_date date);\r\n")
                    .arg(QLatin1String(table));
    if (target.exec_script(tables) != QString()) std::abort();
    for (int run = 0; run < 4; ++run) {
      TTransportImportArgs args;
      args.connection = &target;
      args.fileName = dir.path() + QStringLiteral("/tree.trp");
      if (run > 1) args.participant.code = QStringLiteral("K01");
      const Cost cost = timed([&] { return transportImport(args); });
      if (run > 0) imported[run - 1] = cost;
    }
  }

  // The tree reads its detail rows; the flat export is timed reading its
  // rows and writing them, and writing alone.
  TempDatasource flat(&connection);
  const Cost flatRead = timed([&] {
    return readRows(connection, flat.get(), QStringLiteral("select * from kvd_bdet1 order by sid"));
  });
  const Cost flatCost = timed([&] {
    return transportExport({.datasource = flat.get(),
                            .fileName = dir.path() + QStringLiteral("/flat.trp"),
                            .mode = 3,
                            .keyField = QStringLiteral("sid"),
                            .protocolTitle = QStringLiteral("Flach"),
                            .reportAtEnd = true});
  });
  connection.disconnect();

  const double treeRows = double(roots) * (1 + 2 * kChildren);
  const double flatRows = double(roots) * kChildren;
  const double treeCpu = tree.cpuMs * 1e3 / treeRows;
  const double flatCpu = flatCost.cpuMs * 1e3 / flatRows;
  const double flatReadCpu = (flatRead.cpuMs + flatCost.cpuMs) * 1e3 / flatRows;
  std::printf("%8s %10s %12s %12s %12s %14s %12s %12s %10s %10s\n", "roots", "tree rows", "tree us/row",
              "flat us/row", "tree cpu us", "flat cpu write", "+read", "ratio cpu", "roots KB", "peak KB");
  std::printf("%8d %10.0f %12.2f %12.2f %12.2f %14.2f %12.2f %6.2f/%-5.2f %10ld %10ld\n", roots, treeRows,
              tree.wallMs * 1e3 / treeRows, (flatRead.wallMs + flatCost.wallMs) * 1e3 / flatRows, treeCpu, flatCpu,
              flatReadCpu, treeCpu / flatReadCpu, treeCpu / flatCpu, rootsKb, peakKb);
  std::printf("%28s %12s %12s %12s\n", "import of the tree's file", "us/row", "cpu us/row", "cpu ratio");
  const char *imports[] = {"by hand", "participant's, new notes", "participant's, again"};
  for (int run = 0; run < 3; ++run)
    std::printf("%28s %12.2f %12.2f %12.2f\n", imports[run], imported[run].wallMs * 1e3 / treeRows,
                imported[run].cpuMs * 1e3 / treeRows, imported[run].cpuMs / imported[0].cpuMs);
  return 0;
}
