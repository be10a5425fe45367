// The manager's schema on a database of the embedded engine, for the tests
// that set up installations: the script's place and a routine that runs it.
#pragma once

#include <QFile>
#include <QString>

#include "data/custom_connection.h"

inline QString managerSchemaFile() {
  return QStringLiteral(NMQ_SOURCE_DIR "/manager/schema/syncomat_schema.sql");
}

// Runs the schema script on the connection and gives the installation its
// data id (distinct per installation, so their new keys never meet).
// Answers the database's error text, empty on success.
inline QString createManagerSchema(TnmqCustomConnection &connection, int datId) {
  QFile file(managerSchemaFile());
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("Datei nicht lesbar: ") + file.fileName();
  const QString error = connection.exec_script(QString::fromUtf8(file.readAll()));
  if (!error.isEmpty()) return error;
  return connection.exec_sql(
      QStringLiteral("insert into kvd_S00 (id, sid, dat_id) values (sys_guid(), 1, %1)").arg(datId));
}
