// Oracle's SQL functions for the embedded engine: the registration, and the
// functions of no particular kind (nvl, nvl2, decode, greatest, least,
// sysdate, userenv). Dates, numbers and texts have files of their own.
#include "platform/db/oracle_functions.h"

#include "platform/clock.h"
#include "platform/db/oracle_function_support.h"
#include "platform/db/sqlite_callback_guard.h"
#include "platform/db/sqlite_untrusted.h"

#include <sqlite3.h>

namespace {

using namespace oracle_fn;

int sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Oracle's comparison: numerically when one side is a number and the other
// reads as one, otherwise as texts by their bytes, which orders UTF-8 by
// code points (as the engine's own comparisons do) and tells apart bytes
// that are not UTF-8.
int compareValues(sqlite3_value *a, sqlite3_value *b) {
  double x = 0, y = 0;
  if ((isNumber(a) || isNumber(b)) && numberOf(a, &x) && numberOf(b, &y)) return sign(x - y);
  const std::string_view left = utf8Of(a);
  return sign(left.compare(utf8Of(b)));
}

void fnNvl(sqlite3_context *ctx, int, sqlite3_value **a) {
  sqlite3_result_value(ctx, isNull(a[0]) ? a[1] : a[0]);
}

void fnNvl2(sqlite3_context *ctx, int, sqlite3_value **a) {
  sqlite3_result_value(ctx, isNull(a[0]) ? a[2] : a[1]);
}

// decode(expr, search1, result1, ..., [default]); NULL matches NULL.
// Each comparison reads both texts: the deadline is asked before each.
void fnDecode(sqlite3_context *ctx, int n, sqlite3_value **a) {
  if (n < 3) return resultError(ctx, "ORA-00938: not enough arguments for function");
  int i = 1;
  for (; i + 1 < n; i += 2) {
    if (pastDeadline(ctx)) return;
    const bool match = isNull(a[0]) || isNull(a[i]) ? isNull(a[0]) && isNull(a[i])
                                                    : compareValues(a[0], a[i]) == 0;
    if (match) return sqlite3_result_value(ctx, a[i + 1]);
  }
  if (i < n) return sqlite3_result_value(ctx, a[i]);
  sqlite3_result_null(ctx);
}

// greatest and least: each comparison reads both texts, the deadline is
// asked before each.
void extreme(sqlite3_context *ctx, int n, sqlite3_value **a, int wanted) {
  sqlite3_value *best = a[0];
  for (int i = 0; i < n; ++i) {
    if (isNull(a[i])) return sqlite3_result_null(ctx);
    if (pastDeadline(ctx)) return;
    if (compareValues(a[i], best) == wanted) best = a[i];
  }
  sqlite3_result_value(ctx, best);
}

void fnGreatest(sqlite3_context *ctx, int n, sqlite3_value **a) { extreme(ctx, n, a, 1); }
void fnLeast(sqlite3_context *ctx, int n, sqlite3_value **a) { extreme(ctx, n, a, -1); }

void fnSysdate(sqlite3_context *ctx, int, sqlite3_value **) {
  const QDateTime now = systemClock().now().ToQDateTime();
  resultDate(ctx, wallClock(now.date(), now.time()));
}

void fnUserenv(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (textOf(a[0]).trimmed().compare(QLatin1String("SESSIONID"), Qt::CaseInsensitive) == 0)
    return sqlite3_result_int64(ctx, sessionOf(ctx).sessionId);
  resultError(ctx, "ORA-02003: invalid USERENV parameter");
}

void fnSessionUser(sqlite3_context *ctx, int, sqlite3_value **) { resultText(ctx, sessionOf(ctx).user); }

std::vector<Entry> generalFunctions() {
  return {
      {"nvl", 2, true, fnNvl},
      {"nvl2", 3, true, fnNvl2},
      {"decode", -1, true, fnDecode},
      {"greatest", -1, true, fnGreatest},
      {"least", -1, true, fnLeast},
      {"sysdate", 0, false, fnSysdate},
      {"userenv", 1, false, fnUserenv, false},
      {"nmq_session_user", 0, false, fnSessionUser, false},
  };
}

// Every registered function is called through here: not past the
// execution's deadline, and no exception out into SQLite.
void callRegistered(sqlite3_context *ctx, int n, sqlite3_value **a) noexcept {
  const Registration &r = registrationOf(ctx);
  sqliteGuardedCall(ctx, [&] {
    if (r.bounds->expired()) return SqliteCallBounds::refuse(ctx);
    r.body(ctx, n, a);
    if (r.bounds->expired()) SqliteCallBounds::refuse(ctx);
  });
}

void forgetRegistration(void *registration) { delete static_cast<Registration *>(registration); }

}  // namespace

int registerOracleFunctionList(sqlite3 *db, const std::vector<Entry> &entries, const OracleSession *session,
                               SqliteCallBounds *bounds) {
  for (const Entry &r : entries) {
    const int flags =
        SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0) | (r.innocuous ? SQLITE_INNOCUOUS : 0);
    // SQLite owns the registration from here on, also when it fails.
    const int rc = sqlite3_create_function_v2(db, r.name, r.args, flags, new Registration{r.body, session, bounds},
                                              callRegistered, nullptr, nullptr, forgetRegistration);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

int registerOracleFunctions(sqlite3 *db, const OracleSession *session, SqliteCallBounds *bounds) {
  for (const auto &list : {generalFunctions(), dateFunctions(), numberFunctions(), textFunctions(), likeFunctions(),
                           engineTextFunctions(), caseKeyFunctions()}) {
    const int rc = registerOracleFunctionList(db, list, session, bounds);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

QString oracleStatementFunction(const QString &name) {
  static const QStringList shadowed{QStringLiteral("upper"), QStringLiteral("lower"), QStringLiteral("substr"),
                                    QStringLiteral("instr"), QStringLiteral("replace"), QStringLiteral("trim"),
                                    QStringLiteral("ltrim"), QStringLiteral("rtrim"), QStringLiteral("round"),
                                    QStringLiteral("trunc")};
  const QString lower = name.toLower();
  return shadowed.contains(lower) ? QStringLiteral("nmq_") + lower : QString();
}
