// What the SQL protocol reads of a datasource.
#include "data/sql_protocol_source.h"

// The datasource class lands with the data-request work; until then a
// request without one is all there is to read.
TSqlProtocolSource sqlProtocolSource(TnmqDatasource *) { return TSqlProtocolSource(); }
