// Oracle's SQL functions for the embedded engine, and the stored form of
// dates that they and the driver share.
#pragma once

#include <QDateTime>
#include <QString>

struct sqlite3;

// Registers nvl, nvl2, decode, to_date, to_char, to_number, sysdate,
// sys_guid, rawtohex, instr, lpad, rpad, trunc, substr, upper, lower,
// userenv, greatest, least and dbms_lob_substr on db. sessionId must outlive
// the connection; userenv('SESSIONID') answers it. Returns an SQLite result
// code.
int registerOracleFunctions(sqlite3 *db, const qint64 *sessionId);

// Dates are stored as "yyyy-mm-dd hh:nn:ss" texts.
QString storedDateText(const QDateTime &value);
// Reads a stored date ("yyyy-mm-dd hh:nn:ss" or "yyyy-mm-dd"); invalid when
// the text has another shape.
QDateTime parseStoredDate(const QString &text);
