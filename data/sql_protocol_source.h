// What the SQL protocol reads of a datasource: its object code, its record
// count and the statement it sent.
#pragma once

#include <QString>

class TnmqDatasource;

struct TSqlProtocolSource {
  QString objCode;          // empty when the datasource has none
  qint64 recordCount = -1;  // -1 when not open
  QString lastSql;          // the statement as sent
};

TSqlProtocolSource sqlProtocolSource(TnmqDatasource *datasource);
