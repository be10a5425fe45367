// Oracle's SQL functions for the embedded engine. They share the stored form
// of dates (stored_date.h) with the driver.
#pragma once

#include "platform/db/oracle_session.h"

#include <vector>

struct sqlite3;
class SqliteCallBounds;
namespace oracle_fn {
struct Entry;
}

// Registers on db the Oracle functions the system's SQL uses (nvl, nvl2,
// decode, to_date, to_char, to_number, sysdate, sys_guid, rawtohex, instr,
// lpad, rpad, trunc, round, substr, replace, trim, ltrim, rtrim, upper,
// lower, userenv, greatest, least, dbms_lob_substr), the functions the
// rewrites call (nmq_concat, nmq_div, nmq_add, nmq_sub, and nmq_like for
// LIKE under limits), nmq_session_user() for the dictionary views, and
// like() in the engine's stead with the engine's answers (engine_like.h),
// for the schema's LIKE (the rewrite makes the statements' case-sensitive).
// The text functions count characters as code points and pass bytes that
// are not UTF-8 on unchanged (utf8_characters.h). Every one but userenv
// and nmq_session_user, which tell of the session, is innocuous, so the
// schema's views and triggers may call it. Each call keeps within bounds:
// no result beyond its result bytes, no call past its deadline (the
// budget's error), no exception out of it (SQLite's error instead).
// session and bounds must outlive the connection. Returns an SQLite
// result code.
int registerOracleFunctions(sqlite3 *db, const OracleSession *session, SqliteCallBounds *bounds);

// Registers entries on db the way registerOracleFunctions registers its
// own, each call kept within bounds alike.
int registerOracleFunctionList(sqlite3 *db, const std::vector<oracle_fn::Entry> &entries,
                               const OracleSession *session, SqliteCallBounds *bounds);
