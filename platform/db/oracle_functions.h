// Oracle's SQL functions for the embedded engine. They share the stored form
// of dates (stored_date.h) with the driver.
#pragma once

#include "platform/db/oracle_session.h"

#include <QString>
#include <vector>

struct sqlite3;
class SqliteCallBounds;
namespace oracle_fn {
struct Entry;
}

// Registers on db the Oracle functions the system's SQL uses (nvl, nvl2,
// decode, to_date, to_char, to_number, sysdate, sys_guid, rawtohex, lpad,
// rpad, userenv, greatest, least, dbms_lob_substr), the functions the
// rewrites call (nmq_concat, nmq_div, nmq_add, nmq_sub, and nmq_like for
// LIKE under limits), nmq_session_user() for the dictionary views, and
// like() in the engine's stead with the engine's answers (engine_like.h),
// for the schema's LIKE (the rewrite makes the statements' case-sensitive).
// Where the engine has a function of the name built in (upper, lower,
// substr, instr, replace, trim, ltrim, rtrim, round, trunc), Oracle's is
// registered as "nmq_" and the name (oracleStatementFunction), which the
// statements call, and the schema keeps the engine's answers: instr,
// replace and the trims in its stead, bounded (engine_text_functions.cpp),
// the others the engine's own; the forms the engine lacks (instr of three
// or four arguments, replace of two, trunc of two) are Oracle's under the
// plain name too. So what an index, a CHECK or a generated column stores
// the engine's own tools read alike.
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

// The name under which a statement calls Oracle's function of this name
// ("nmq_upper" for "upper", any case): the engine has a function of that
// name built in that answers otherwise. Empty for any other name.
QString oracleStatementFunction(const QString &name);
