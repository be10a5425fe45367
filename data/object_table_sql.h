// The SELECT of an object table from its catalogue row.
#pragma once

#include <QString>

class TnmqDatasource;

// "SELECT * FROM <tabellenname>" with "skz = <n>" for an skz of 0 or more
// and, for the client tables KVD_A0001, KVD_A0150, KVD_A030502 and
// KVD_A030506 (exact names), the current client as a quoted literal. A
// blank table name leaves sql unchanged.
void BuildObjectTableSql(TnmqDatasource *row, QString &sql);
