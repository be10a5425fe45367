// Oracle's SQL functions for the embedded engine. They share the stored form
// of dates (stored_date.h) with the driver.
#pragma once

#include "platform/db/oracle_session.h"

struct sqlite3;

// Registers on db the Oracle functions the system's SQL uses (nvl, nvl2,
// decode, to_date, to_char, to_number, sysdate, sys_guid, rawtohex, instr,
// lpad, rpad, trunc, round, substr, replace, trim, ltrim, rtrim, upper,
// lower, userenv, greatest, least, dbms_lob_substr), the functions the
// rewrites call (nmq_concat, nmq_div, nmq_add, nmq_sub), and
// nmq_session_user() for the dictionary views. Every one but userenv and
// nmq_session_user, which tell of the session, is innocuous, so the
// schema's views and triggers may call it. session must outlive the
// connection. Returns an SQLite result code.
int registerOracleFunctions(sqlite3 *db, const OracleSession *session);
