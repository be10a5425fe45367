// Oracle's SQL functions for the embedded engine. They share the stored form
// of dates (stored_date.h) with the driver.
#pragma once

#include "platform/db/stored_date.h"

#include <QDateTime>
#include <QString>

struct sqlite3;

// Registers nvl, nvl2, decode, to_date, to_char, to_number, sysdate,
// sys_guid, rawtohex, instr, lpad, rpad, trunc, substr, upper, lower,
// userenv, greatest, least and dbms_lob_substr on db. sessionId must outlive
// the connection; userenv('SESSIONID') answers it. Returns an SQLite result
// code.
int registerOracleFunctions(sqlite3 *db, const qint64 *sessionId);

