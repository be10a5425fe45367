// What the replication benchmarks share beyond the engine: a connection to
// an embedded database through a connection file, and the source's rows
// exported by a one-line replication definition.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <cstdlib>

#include "data/odac_connection.h"
#include "platform/date_time.h"
#include "replication/repli_def.h"

namespace bench {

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

// The rows of kvd_bench in the open source database, exported into out by
// that definition.
inline void exportByDefinition(TnmqODACConnection &connection, const QString &out) {
  createDefinition(connection);
  TDateTime last = 0.0;
  if (!transportExportRepliDef({.remoteServer = &connection,
                                .sid = QStringLiteral("1"),
                                .compareUpdDates = true,
                                .outputFolder = out,
                                .filePart = QStringLiteral("bench"),
                                .defNumber = QStringLiteral("001")},
                               last))
    std::abort();
}

}  // namespace bench
