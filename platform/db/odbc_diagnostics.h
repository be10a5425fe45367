// Turning the diagnostic records of an ODBC handle into one DbError.
#pragma once

#include "platform/db/db_driver.h"

#include <sql.h>

// Reads every diagnostic record of the handle: the code is the first
// record's native error, the SQLSTATE its state, the text all records'
// messages joined by line breaks, and every record kept in records. withLine asks MS SQL Server's drivers for
// the line in the batch. A failure without records gives the text
// fallback and SQLSTATE "HY000".
DbError odbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, bool withLine,
                        const QString &fallback);

// Text in the driver's wide characters (UTF-16 on unixODBC) and back.
const SQLWCHAR *toSqlWChar(const QString &text);
QString fromSqlWChar(const SQLWCHAR *text, qsizetype length);
