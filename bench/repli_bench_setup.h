// What the replication benchmarks share beyond the engine: a connection to
// an embedded database through a connection file, and the source's rows
// exported by a one-line replication definition.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <string>

#include "bench/bench_table.h"
#include "data/odac_connection.h"
#include "platform/date_time.h"
#include "replication/runs/repli_def.h"

namespace bench {

// The table kvd_bench in file: all rows newer (a source), or every second
// key older with other texts (what a target holds before); withInsDate adds
// the insert date the online road compares.
inline void fillRows(const QString &file, int count, bool olderHalf, bool withInsDate) {
  sqlite3 *db = nullptr;
  check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
  const std::string insDate = withInsDate ? "ins_date DATE, " : "";
  execRaw(db, ("CREATE TABLE kvd_bench (id NUMBER(10,0) PRIMARY KEY, deleted NUMBER(3,0), " + insDate +
               "upd_date DATE, n1 NUMBER(10,0), t1 VARCHAR2(40), t2 VARCHAR2(40), t3 VARCHAR2(100), d1 DATE, "
               "amount NUMBER(12,2), memo CLOB)")
);
  execRaw(db, "BEGIN");
  const std::string insert = std::string("INSERT INTO kvd_bench VALUES (?1, 0, ") +
                             (withInsDate ? "'2024-01-01 00:00:00', " : "") + "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
  sqlite3_stmt *stmt = nullptr;
  check(sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr), db, "prepare");
  for (int r = 0; r < count; r += olderHalf ? 2 : 1) {
    const NativeRow row = nativeRow(r);
    const std::string t1 = olderHalf ? "alt " + row.t1 : row.t1;
    sqlite3_bind_int64(stmt, 1, row.id);
    sqlite3_bind_text(stmt, 2, olderHalf ? "2024-01-01 00:00:00" : "2024-03-05 12:00:00", -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 3, row.n1);
    sqlite3_bind_text(stmt, 4, t1.data(), int(t1.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 5, row.t2.data(), int(row.t2.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 6, row.t3.data(), int(row.t3.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 7, row.d1.data(), int(row.d1.size()), SQLITE_STATIC);
    sqlite3_bind_double(stmt, 8, row.amount);
    sqlite3_bind_text(stmt, 9, row.memo.data(), int(row.memo.size()), SQLITE_STATIC);
    check(sqlite3_step(stmt), db, "insert");
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  execRaw(db, "COMMIT");
  sqlite3_close(db);
}

inline void connectTo(TnmqODACConnection &connection, const QString &folder, const QString &db) {
  const QString ini = folder + QStringLiteral("/conn_") + QFileInfo(db).baseName() + QStringLiteral(".ini");
  QFile file(ini);
  if (!file.open(QIODevice::WriteOnly)) std::abort();
  file.write("[login]\r\nuser=nmq\r\nalias=" + db.toUtf8() + "\r\n");
  file.close();
  connection.LoadFromConnectionFile(ini);
  if (!connection.openConnection(true, false)) std::abort();
}

// A replication definition (sid 1) of one line over all rows of kvd_bench.
inline void createDefinition(TnmqODACConnection &connection) {
  const QString script = QStringLiteral(
      "create table kvd_s1711 (sid number(10), id varchar2(40), bez varchar2(40), s17_sid number(10), "
      "deleted number(3) default 0);\r\n"
      "create table kvd_s1710 (sid number(10), id varchar2(40), s17_sid number(10), lfdnr number(5), "
      "inhalt varchar2(400), params varchar2(200), bez varchar2(40), inaktiv number(1), deleted number(3));\r\n"
      "insert into kvd_s1711 (sid, id, bez, s17_sid, deleted) values (1, 'B1', 'Bench', 10, 0);\r\n"
      "insert into kvd_s1710 values (1, 'L1', 10, 1, 'select * from kvd_bench', null, 'Zeilen', 0, 0)");
  if (!connection.exec_script(script).isEmpty()) std::abort();
}

// The rows of kvd_bench exported into out by the definition made before,
// into the file REPLI_<filePart>_001_001.trp.
inline void exportDefinition(TnmqODACConnection &connection, const QString &out, const QString &filePart) {
  TDateTime last = 0.0;
  if (!transportExportRepliDef({.remoteServer = &connection,
                                .sid = QStringLiteral("1"),
                                .compareUpdDates = true,
                                .outputFolder = out,
                                .filePart = filePart,
                                .defNumber = QStringLiteral("001")},
                               last))
    std::abort();
}

// The rows of kvd_bench in the open source database, exported into out by
// that definition.
inline void exportByDefinition(TnmqODACConnection &connection, const QString &out) {
  createDefinition(connection);
  exportDefinition(connection, out, QStringLiteral("bench"));
}

}  // namespace bench
