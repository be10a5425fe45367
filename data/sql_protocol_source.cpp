// What the SQL protocol reads of a datasource.
#include "data/sql_protocol_source.h"

#include "data/datasource.h"

// The datasource carries no object code of its own here, so the protocol
// takes the global Obj_Code.
TSqlProtocolSource sqlProtocolSource(TnmqDatasource *datasource) {
  TSqlProtocolSource source;
  if (!datasource) return source;
  source.recordCount = datasource->RecordCount();
  source.lastSql = datasource->GetInternLastSQL();
  return source;
}
