// The SQL dialect of the process-wide default connection, as the
// foundation's text routines ask for it. The data layer sets the query when
// it sets its default connection; without one the dialect is Oracle's.
#pragma once

#include <functional>

// Answers true when the default connection speaks MS SQL Server.
using TDialectQuery = std::function<bool()>;

// Installs the query; an empty function stands for "no default connection".
void setDefaultConnectionDialect(TDialectQuery isMsSql);
// True when a query is installed and answers MS SQL Server; false (Oracle)
// otherwise.
bool defaultConnectionIsMsSql();
