// Helpers shared by the files of the embedded engine's Oracle functions.
#include "platform/db/oracle_function_support.h"

#include "platform/db/sqlite_untrusted.h"
#include "platform/db/stored_date.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sqlite3.h>

namespace oracle_fn {

// The user data is the Registration that registerOracleFunctionList allocates for each function,
// so every call of that function reaches the same session and bounds.
const Registration &registrationOf(sqlite3_context *ctx) {
  return *static_cast<const Registration *>(sqlite3_user_data(ctx));
}

const OracleSession &sessionOf(sqlite3_context *ctx) { return *registrationOf(ctx).session; }

// The limit comes from the bounds for this call's connection; on false the "too big" error is
// already set, so the caller only returns.
bool resultFits(sqlite3_context *ctx, qint64 bytes) {
  if (bytes <= registrationOf(ctx).bounds->resultBytes(sqlite3_context_db_handle(ctx))) return true;
  sqlite3_result_error_toobig(ctx);
  return false;
}

// The lambda holds only the bounds pointer and asks the deadline anew on each call.
KeepSearching keepSearching(sqlite3_context *ctx) {
  SqliteCallBounds *bounds = registrationOf(ctx).bounds;
  return [bounds] { return !bounds->expired(); };
}

bool pastDeadline(sqlite3_context *ctx) {
  if (!registrationOf(ctx).bounds->expired()) return false;
  SqliteCallBounds::refuse(ctx);
  return true;
}

QString textOf(sqlite3_value *v) {
  const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
  return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

// A NULL value gives no text pointer; an empty view stands in for it, never a view on a null
// pointer.
std::string_view utf8Of(sqlite3_value *v) {
  const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
  return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

bool isNull(sqlite3_value *v) { return sqlite3_value_type(v) == SQLITE_NULL; }

bool isNumber(sqlite3_value *v) {
  const int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

void resultText(sqlite3_context *ctx, const QString &s) { resultUtf8(ctx, s.toUtf8()); }

void resultUtf8(sqlite3_context *ctx, const QByteArray &utf8) {
  resultUtf8(ctx, std::string_view(utf8.constData(), size_t(utf8.size())));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as resultText's QByteArray may
// go away after the call.
void resultUtf8(sqlite3_context *ctx, std::string_view utf8) {
  if (utf8.empty()) return sqlite3_result_null(ctx);
  if (resultFits(ctx, qint64(utf8.size())))
    sqlite3_result_text64(ctx, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void resultError(sqlite3_context *ctx, const char *oracleText) { sqlite3_result_error(ctx, oracleText, -1); }

// 9.2e18 stays below 2^63, so the cast cannot overflow: 3.0 becomes the integer 3, while 2.5 and
// 1e19 stay doubles.
void resultNumber(sqlite3_context *ctx, double d) {
  if (std::floor(d) == d && std::fabs(d) < 9.2e18)
    sqlite3_result_int64(ctx, qint64(d));
  else
    sqlite3_result_double(ctx, d);
}

bool numberOf(sqlite3_value *v, double *out) {
  if (isNumber(v)) {
    *out = sqlite3_value_double(v);
    return true;
  }
  if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
  // A comma counts as the decimal separator only when there is no point, so "1,5" reads as 1.5.
  QString s = textOf(v).trimmed();
  if (!s.contains(QLatin1Char('.'))) s.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  *out = s.toDouble(&ok);
  return ok;
}

QString numberText(double d) {
  if (std::floor(d) == d && std::fabs(d) < 9.2e18) return QString::number(qint64(d));
  QString s = QString::number(d, 'g', 15);
  // An exponent is written out: 1.5e-7 gives "1.5e-07", its exponent is -7, so 21 places give
  // "0.000000150000000000000", trimmed to "0.00000015" and finally ".00000015".
  if (s.contains(QLatin1Char('e'))) {
    const int exponent = int(std::floor(std::log10(std::fabs(d))));
    s = QString::number(d, 'f', qBound(0, 14 - exponent, 340));
    if (s.contains(QLatin1Char('.'))) {
      while (s.endsWith(QLatin1Char('0'))) s.chop(1);
      if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
  }
  // "0.5" becomes ".5" and "-0.5" becomes "-.5".
  if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
  if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
  return s;
}

double decimalRound(double d, int places, bool truncate) {
  if (!std::isfinite(d) || d == 0) return d;
  // The 15 significant digits d stands for: d.dddddddddddddde±x.
  char text[40];
  // One digit, a point and 14 more: 0.29 gives "2.90000000000000e-01".
  std::snprintf(text, sizeof text, "%.14e", std::fabs(d));
  std::string digits;
  digits += text[0];
  digits.append(text + 2, 14);
  const int exponent = std::atoi(std::strchr(text, 'e') + 1);
  const int keep = exponent + places + 1;  // digits that stay
  // With 15 or more kept digits nothing is dropped.
  if (keep >= int(digits.size())) return d;
  // When keep is 0 or less, every digit lies beyond places; only rounding at keep 0 can make the
  // result nonzero.
  std::string kept = keep > 0 ? digits.substr(0, size_t(keep)) : std::string("0");
  if (!truncate && keep >= 0 && digits[size_t(keep)] >= '5') {
    int k = int(kept.size()) - 1;
    while (k >= 0 && kept[size_t(k)] == '9') kept[size_t(k--)] = '0';
    if (k >= 0)
      ++kept[size_t(k)];
    else
      kept.insert(kept.begin(), '1');
    // round(0.6, 0): keep is 0, so the result is "1e0".
    if (keep == 0) kept.assign(1, '1');
  }
  std::string result = std::move(kept);
  result += 'e';
  result += std::to_string(keep > 0 ? exponent - keep + 1 : -places);
  const double magnitude = std::strtod(result.c_str(), nullptr);
  return d < 0 ? -magnitude : magnitude;
}

// UTC serves only as a zone without daylight saving.
QDateTime wallClock(const QDate &date, const QTime &time) { return QDateTime(date, time, Qt::UTC); }

QDateTime dateOf(sqlite3_value *v) {
  // Numbers and BLOBs are never dates.
  if (sqlite3_value_type(v) != SQLITE_TEXT) return QDateTime();
  const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
  DbDateTime value;
  if (!parseStoredDate(p, sqlite3_value_bytes(v), value)) return QDateTime();
  return wallClock(value.date, value.time);
}

void resultDate(sqlite3_context *ctx, const QDateTime &date) { resultText(ctx, storedDateText(date)); }

}  // namespace oracle_fn
