// Oracle's number functions for the embedded engine: to_number, and the
// exact division that the rewrites call for "/" (nmq_div).
#include "platform/db/oracle_function_support.h"

#include <sqlite3.h>

namespace oracle_fn {
namespace {

void fnToNumber(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  double d = 0;
  if (!numberOf(a[0], &d)) return resultError(ctx, "ORA-01722: invalid number");
  resultNumber(ctx, d);
}

// a / b as a decimal, also for two integers (7 / 2 is 3.5); SQLite would
// divide integers without the remainder and answer NULL for a 0.
void fnDiv(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(ctx);
  double x = 0, y = 0;
  if (!numberOf(a[0], &x) || !numberOf(a[1], &y)) return resultError(ctx, "ORA-01722: invalid number");
  if (y == 0) return resultError(ctx, "ORA-01476: divisor is equal to zero");
  sqlite3_result_double(ctx, x / y);
}

}  // namespace

std::vector<Entry> numberFunctions() {
  return {{"to_number", 1, true, fnToNumber}, {"to_number", 2, true, fnToNumber}, {"nmq_div", 2, true, fnDiv}};
}

}  // namespace oracle_fn
