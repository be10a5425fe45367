// Errors of the embedded engine in Oracle's words: "ORA-nnnnn: ..." texts
// with their numbers, so the data layer reads them as it reads Oracle's.
#pragma once

#include "platform/db/db_driver.h"

// Builds the error for an SQLite failure. message is SQLite's text (or an
// "ORA-nnnnn: ..." text raised by one of our functions), statement the
// statement as the caller wrote it, position the offset of the fault in it
// (-1 unknown).
DbError oracleError(const QString &message, const QString &statement, int position);

// An error with a given Oracle number and text after the "ORA-nnnnn: ".
DbError oracleError(int number, const QString &text, int position = -1);
