// Oracle's date functions for the embedded engine: the date format models,
// to_date, to_char, trunc and round (of dates and numbers), and the date
// arithmetic that the rewrites call for + and - (nmq_add, nmq_sub).
#include "platform/db/oracle_function_support.h"

#include "platform/db/stored_date.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace oracle_fn {
namespace {

// The one error text shared by to_date, to_char and trunc when a format model or a truncation unit
// cannot be read.
const char *const kFormatNotRecognized = "ORA-01821: date format not recognized";

// ---- Date format models ------------------------------------------------------

struct FormatToken {
  // A Literal token carries its text in literal; every other kind stands for one numeric field.
  // Both HH and HH12 become Hour12, and no kind reads or writes AM/PM.
  enum Kind { Literal, Year4, Year2, Month, Day, Hour24, Hour12, Minute, Second } kind;
  QString literal;
};

// The elements the system's SQL uses; false for any other letter outside
// a quoted text, which Oracle would read as an element of its own.
bool parseFormat(const QString &format, std::vector<FormatToken> &tokens) {
  // The first name that matches wins, so each longer name comes before its prefix: YYYY before YY,
  // and HH24 and HH12 before HH. If YY came first, "YYYY" would read as two Year2 tokens.
  static const std::pair<const char *, FormatToken::Kind> names[] = {
      {"YYYY", FormatToken::Year4}, {"HH24", FormatToken::Hour24}, {"HH12", FormatToken::Hour12},
      {"YY", FormatToken::Year2},   {"MM", FormatToken::Month},    {"MI", FormatToken::Minute},
      {"DD", FormatToken::Day},     {"SS", FormatToken::Second},   {"HH", FormatToken::Hour12}};
  // These are the only characters a format may hold outside quotes and elements.
  static const QString punctuation = QStringLiteral(" -/,.;:");
  tokens.clear();
  const QString upper = format.toUpper();
  int i = 0;
  while (i < upper.size()) {
    bool found = false;
    for (const auto &[name, kind] : names) {
      // The elements are matched in an upper-cased copy, so "yyyy-mm-dd" reads like "YYYY-MM-DD".
      if (QStringView(upper).mid(i).startsWith(QLatin1String(name))) {
        tokens.push_back({kind, QString()});
        i += int(qstrlen(name));
        found = true;
        break;
      }
    }
    if (found) continue;
    if (upper[i] == QLatin1Char('"')) {
      // The closing quote is looked up in the original format, so quoted text keeps its case. A
      // quote that is never closed fails the whole format.
      const int close = int(format.indexOf(QLatin1Char('"'), i + 1));
      if (close < 0) return false;
      tokens.push_back({FormatToken::Literal, format.mid(i + 1, close - i - 1)});
      i = close + 1;
      continue;
    }
    // Any other character rejects the format. For example, "MON" fails at its M because "MO"
    // matches no element.
    if (!punctuation.contains(upper[i])) return false;
    tokens.push_back({FormatToken::Literal, format.mid(i, 1)});
    ++i;
  }
  return true;
}

// Writes every numeric field as two zero-padded digits, except Year4, which is padded to four
// digits.
QString formatDate(const QDateTime &dt, const std::vector<FormatToken> &tokens) {
  const QDate d = dt.date();
  const QTime t = dt.time();
  auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  QString out;
  for (const FormatToken &tok : tokens) {
    switch (tok.kind) {
      case FormatToken::Literal: out += tok.literal; break;
      case FormatToken::Year4: out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')); break;
      // Keeps only the last two digits, so 2005 becomes "05".
      case FormatToken::Year2: out += two(d.year() % 100); break;
      case FormatToken::Month: out += two(d.month()); break;
      case FormatToken::Day: out += two(d.day()); break;
      case FormatToken::Hour24: out += two(t.hour()); break;
      // Maps the hour into 1..12: hour 0 gives "12", 13 gives "01" and 12 stays "12".
      case FormatToken::Hour12: out += two(t.hour() % 12 == 0 ? 12 : t.hour() % 12); break;
      case FormatToken::Minute: out += two(t.minute()); break;
      case FormatToken::Second: out += two(t.second()); break;
    }
  }
  return out;
}

// Reads text by the format model the way Oracle does: numbers may be shorter
// than their field, separators match any separator. Invalid on mismatch.
QDateTime parseDate(const QString &text, const std::vector<FormatToken> &tokens) {
  // A field the format leaves out keeps its default of 1 January of year 1 at midnight. For
  // example, "HH24:MI" applied to "14:30" gives 0001-01-01 14:30.
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int i = 0;
  for (const FormatToken &tok : tokens) {
    if (tok.kind == FormatToken::Literal) {
      // A space in the model skips any run of whitespace, including an empty one. Any other model
      // character consumes either one non-alphanumeric text character, whatever it is, or the same
      // letter in either case. So "DD-MM-YYYY" also reads "05/03/2024".
      for (QChar c : tok.literal) {
        if (c.isSpace()) {
          while (i < text.size() && text[i].isSpace()) ++i;
        } else if (i < text.size() && !text[i].isLetterOrNumber()) {
          ++i;
        } else if (i < text.size() && text[i].toUpper() == c.toUpper()) {
          ++i;
        } else {
          return QDateTime();
        }
      }
      continue;
    }
    // A field reads at most its width in digits, four for Year4 and two otherwise. So "5-3-2024"
    // reads day 5 and month 3, and "05032024" reads with "DDMMYYYY".
    const int width = tok.kind == FormatToken::Year4 ? 4 : 2;
    int start = i;
    while (i < text.size() && i - start < width && text[i].isDigit()) ++i;
    // Each numeric field needs at least one digit.
    if (i == start) return QDateTime();
    const int n = text.mid(start, i - start).toInt();
    switch (tok.kind) {
      case FormatToken::Year4: year = n; break;
      // A two-digit year is always placed in the 2000s, so "99" becomes 2099.
      case FormatToken::Year2: year = 2000 + n; break;
      case FormatToken::Month: month = n; break;
      case FormatToken::Day: day = n; break;
      case FormatToken::Hour24: hour = n; break;
      // "12" becomes hour 0, and since no meridian token exists, HH12 can only produce hours 0 to
      // 11.
      case FormatToken::Hour12: hour = n % 12; break;
      case FormatToken::Minute: minute = n; break;
      case FormatToken::Second: second = n; break;
      default: break;
    }
  }
  while (i < text.size() && text[i].isSpace()) ++i;
  // Trailing whitespace is allowed; any other leftover text fails the parse.
  if (i != text.size()) return QDateTime();
  const QDate d(year, month, day);
  const QTime t(hour, minute, second);
  // QDate and QTime reject out-of-range values such as month 13, 30 February or minute 60.
  return d.isValid() && t.isValid() ? wallClock(d, t) : QDateTime();
}

// ---- Conversions -------------------------------------------------------------

void fnToDate(sqlite3_context *ctx, int n, sqlite3_value **a) {
  // A NULL input gives a NULL result.
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  std::vector<FormatToken> format;
  // If the format argument is NULL, format stays empty and n is still 2. In that case neither
  // parseDate nor the free-form reading runs, so only a value that dateOf accepts succeeds.
  if (n > 1 && !isNull(a[1]) && !parseFormat(textOf(a[1]), format)) return resultError(ctx, kFormatNotRecognized);
  const QString text = textOf(a[0]).trimmed();
  // Date literals that meet a date arrive in the stored form already.
  QDateTime dt = dateOf(a[0]);
  if (!dt.isValid() && !format.empty()) dt = parseDate(text, format);
  // The free-form reading runs only for to_date of one argument. With a format given, a mismatch
  // is an error and does not fall back to it.
  if (!dt.isValid() && n == 1) {
    DbDateTime value;
    if (parseDateText(QStringView(text), value)) dt = wallClock(value.date, value.time);
  }
  if (!dt.isValid()) return resultError(ctx, "ORA-01858: a non-numeric character was found where a numeric was expected");
  resultDate(ctx, dt);
}

// to_char of a number with a format of 9, 0, point or D and an optional FM:
// the digits after the point set the rounding, a 0 forces digits before it.
bool formatNumber(double d, QString format, QString &out) {
  // The accepted models are an optional FM, then 9s and 0s, then optionally a point or D followed
  // by more 9s and 0s, as in "FM990.00". Anything else, such as a comma or a currency sign,
  // returns false.
  static const QRegularExpression model(QStringLiteral("^(FM)?[09]*([.D][09]*)?$"),
                                        QRegularExpression::CaseInsensitiveOption);
  if (!model.match(format).hasMatch()) return false;
  const bool fm = format.startsWith(QLatin1String("FM"), Qt::CaseInsensitive);
  if (fm) format = format.mid(2);
  static const QRegularExpression decimalPoint(QStringLiteral("[.Dd]"));
  const int point = int(format.indexOf(decimalPoint));
  // The decimal places are the characters after the point: "990.00" has its point at 3, giving 2
  // decimals.
  const int decimals = point < 0 ? 0 : int(format.size()) - point - 1;
  const QString intPart = point < 0 ? format : format.left(point);
  const int zeroAt = int(intPart.indexOf(QLatin1Char('0')));
  // Every digit from the first 0 to the end of the integer part is forced. "9090" has zeroAt 1, so
  // 3 digits are forced.
  const int forced = zeroAt < 0 ? 0 : int(intPart.size()) - zeroAt;
  const double rounded = decimalRound(d, decimals, false);
  // Works on the absolute value so that zero padding goes between the sign and the digits. For
  // example, 3.14159 with "990.00" rounds to 3.14; forced is 1, so "3.14" stands as it is.
  QString s = QString::number(std::fabs(rounded), 'f', decimals);
  const int intDigits = s.contains(QLatin1Char('.')) ? int(s.indexOf(QLatin1Char('.'))) : int(s.size());
  if (intDigits < forced)
    s.prepend(QString(forced - intDigits, QLatin1Char('0')));
  else if (forced == 0 && point >= 0 && s.startsWith(QLatin1String("0.")))
    s.remove(0, 1);
  if (rounded < 0) s.prepend(QLatin1Char('-'));
  // The width is one more than the model (FM already removed), which leaves a column for the sign.
  // So "3.14" under "990.00" becomes "   3.14". FM skips this padding.
  if (!fm) s = s.rightJustified(int(format.size()) + 1, QLatin1Char(' '));
  out = s;
  return true;
}

void fnToChar(sqlite3_context *ctx, int n, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  const bool number = isNumber(a[0]);
  // With one argument or a NULL format, a number goes through numberText and any other value is
  // returned as its own UTF-8 text.
  if (n < 2 || isNull(a[1]))
    return number ? resultText(ctx, numberText(sqlite3_value_double(a[0]))) : resultUtf8(ctx, utf8Of(a[0]));
  if (number) {
    QString out;
    if (!formatNumber(sqlite3_value_double(a[0]), textOf(a[1]), out))
      return resultError(ctx, "ORA-01481: invalid number format model");
    return resultText(ctx, out);
  }
  const QDateTime dt = dateOf(a[0]);
  // A non-numeric value that dateOf cannot read is rejected here, before the format is looked at.
  if (!dt.isValid()) return resultError(ctx, "ORA-01722: invalid number");
  std::vector<FormatToken> format;
  if (!parseFormat(textOf(a[1]), format)) return resultError(ctx, kFormatNotRecognized);
  resultText(ctx, formatDate(dt, format));
}

// ---- trunc and round -----------------------------------------------------------

// trunc(date, unit); false for a unit the engine does not know.
bool truncDate(const QDateTime &dt, const QString &unit, QDateTime &out) {
  const QDate d = dt.date();
  // Trimming and upper-casing let ' mm ' work as 'MM'. For 2024-03-15 14:37:52, 'MM' gives
  // 2024-03-01 00:00, 'HH24' gives 14:00 and 'MI' gives 14:37:00.
  const QString u = unit.trimmed().toUpper();
  auto is = [&](std::initializer_list<const char *> names) {
    for (const char *name : names)
      if (u == QLatin1String(name)) return true;
    return false;
  };
  if (is({"YYYY", "YEAR", "YY"}))
    out = wallClock(QDate(d.year(), 1, 1), QTime(0, 0));
  else if (is({"MM", "MONTH", "MON"}))
    out = wallClock(QDate(d.year(), d.month(), 1), QTime(0, 0));
  else if (is({"DD", "DDD", "J"}))
    out = wallClock(d, QTime(0, 0));
  else if (is({"HH", "HH12", "HH24"}))
    out = wallClock(d, QTime(dt.time().hour(), 0));
  else if (is({"MI"}))
    out = wallClock(d, QTime(dt.time().hour(), dt.time().minute()));
  else
    return false;
  return true;
}

void roundOrTrunc(sqlite3_context *ctx, int n, sqlite3_value **a, bool truncate) {
  // A NULL value or a NULL second argument gives a NULL result.
  if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(ctx);
  const QDateTime dt = dateOf(a[0]);
  if (dt.isValid()) {
    // Dates can only be truncated; round of a date is reported as unimplemented.
    if (!truncate) return resultError(ctx, "ORA-03001: unimplemented feature");
    QDateTime out;
    // Without a unit, a date is truncated to its day, as with 'DD'.
    if (!truncDate(dt, n > 1 ? textOf(a[1]) : QStringLiteral("DD"), out)) return resultError(ctx, kFormatNotRecognized);
    return resultDate(ctx, out);
  }
  double d = 0, places = 0;
  if (!numberOf(a[0], &d) || (n > 1 && !numberOf(a[1], &places))) return resultError(ctx, "ORA-01722: invalid number");
  // Beyond 400 places either way every double stays or is 0.
  const double r = decimalRound(d, std::isnan(places) ? 0 : int(std::clamp(places, -400.0, 400.0)), truncate);
  // Zero or negative places send the result through resultNumber; positive places always return a
  // double.
  if (places <= 0)
    resultNumber(ctx, r);
  else
    sqlite3_result_double(ctx, r);
}

// Both functions share roundOrTrunc and differ only in the truncate flag.
void fnTrunc(sqlite3_context *ctx, int n, sqlite3_value **a) { roundOrTrunc(ctx, n, a, true); }
void fnRound(sqlite3_context *ctx, int n, sqlite3_value **a) { roundOrTrunc(ctx, n, a, false); }

// ---- Date arithmetic -------------------------------------------------------------

// Days as a number: whole seconds, as a DATE holds them.
QDateTime addDays(const QDateTime &date, double days) { return date.addSecs(qint64(std::llround(days * 86400.0))); }

// Two numbers the way SQLite adds or subtracts them: integers stay integers.
void numericResult(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b, int sign) {
  // When both operands are integers, the exact 64-bit result is returned. Only an overflow, such
  // as the largest qint64 plus 1, falls through to doubles.
  if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
    qint64 r = 0;
    const qint64 x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
    if (!(sign > 0 ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r)))
      return sqlite3_result_int64(ctx, r);
  }
  double x = 0, y = 0;
  // Any other operand that numberOf cannot read as a number gives ORA-01722.
  if (!numberOf(a, &x) || !numberOf(b, &y)) return resultError(ctx, "ORA-01722: invalid number");
  sqlite3_result_double(ctx, x + sign * y);
}

// date + n and n + date: n days later.
void fnAdd(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(ctx);
  const QDateTime x = dateOf(a[0]), y = dateOf(a[1]);
  // Two dates cannot be added; exactly one operand may be a date.
  if (x.isValid() && y.isValid()) return resultError(ctx, "ORA-00975: date + date not allowed");
  // When neither operand is a date, this is plain addition.
  if (!x.isValid() && !y.isValid()) return numericResult(ctx, a[0], a[1], 1);
  double days = 0;
  // The number is whichever operand is not the date. For example, date + 1.5 is 129600 seconds, or
  // 36 hours, later.
  if (!numberOf(x.isValid() ? a[1] : a[0], &days)) return resultError(ctx, "ORA-01722: invalid number");
  resultDate(ctx, addDays(x.isValid() ? x : y, days));
}

// date - n is n days earlier; date - date the days between as a decimal.
void fnSub(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(ctx);
  const QDateTime x = dateOf(a[0]), y = dateOf(a[1]);
  // y.secsTo(x) is x minus y, so the result is positive when the first date is later. Noon minus
  // the previous midnight gives 0.5.
  if (x.isValid() && y.isValid()) return sqlite3_result_double(ctx, double(y.secsTo(x)) / 86400.0);
  // Only a number minus a date reaches here, because two dates and date minus number are handled
  // on the lines around it.
  if (y.isValid()) return resultError(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
  if (!x.isValid()) return numericResult(ctx, a[0], a[1], -1);
  double days = 0;
  if (!numberOf(a[1], &days)) return resultError(ctx, "ORA-01722: invalid number");
  // Subtracting n days is adding -n days, rounded to whole seconds the same way.
  resultDate(ctx, addDays(x, -days));
}

}  // namespace

// Each arity of to_date, to_char, nmq_trunc and nmq_round is registered as a separate entry, all
// using one callback per function.
std::vector<Entry> dateFunctions() {
  return {
      {"to_date", 1, true, fnToDate}, {"to_date", 2, true, fnToDate}, {"to_char", 1, true, fnToChar},
      {"to_char", 2, true, fnToChar}, {"nmq_trunc", 1, true, fnTrunc}, {"nmq_trunc", 2, true, fnTrunc},
      {"nmq_round", 1, true, fnRound}, {"nmq_round", 2, true, fnRound}, {"nmq_add", 2, true, fnAdd},
      {"nmq_sub", 2, true, fnSub},
      // The engine has no trunc of two arguments: the schema's is Oracle's.
      {"trunc", 2, true, fnTrunc},
  };
}

}  // namespace oracle_fn
