// Oracle's SQL functions for the embedded engine. Map of this file: value
// helpers, date format models, then the functions in the order they are
// registered at the end.
#include "platform/db/oracle_functions.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <cmath>
#include <sqlite3.h>
#include <vector>

namespace {

// ---- Value helpers -------------------------------------------------------

QString textOf(sqlite3_value *v) {
  const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
  return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

bool isNull(sqlite3_value *v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Oracle knows no empty text: a function result "" is NULL.
void resultText(sqlite3_context *ctx, const QString &s) {
  if (s.isEmpty()) {
    sqlite3_result_null(ctx);
    return;
  }
  const QByteArray b = s.toUtf8();
  sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const char *oracleText) { sqlite3_result_error(ctx, oracleText, -1); }

// Number of a value: numbers as they are, texts when they read as numbers
// (point or comma as decimal separator).
bool numberOf(sqlite3_value *v, double *out) {
  const int t = sqlite3_value_type(v);
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
    *out = sqlite3_value_double(v);
    return true;
  }
  if (t != SQLITE_TEXT) return false;
  QString s = textOf(v).trimmed();
  if (!s.contains(QLatin1Char('.'))) s.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  *out = s.toDouble(&ok);
  return ok;
}

int sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Oracle's comparison: numerically when one side is a number and the other
// reads as one, otherwise as texts.
int compareValues(sqlite3_value *a, sqlite3_value *b) {
  const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
  const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
  const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
  double x = 0, y = 0;
  if ((na || nb) && numberOf(a, &x) && numberOf(b, &y)) return sign(x - y);
  return sign(textOf(a).compare(textOf(b)));
}

QString numberText(double d) {
  if (std::floor(d) == d && std::fabs(d) < 9.2e18) return QString::number(qint64(d));
  QString s = QString::number(d, 'g', 15);
  // Oracle writes no zero before the point: ".5", "-.5".
  if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
  if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
  return s;
}

// ---- Date format models ---------------------------------------------------

struct FormatToken {
  enum Kind { Literal, Year4, Year2, Month, Day, Hour24, Hour12, Minute, Second } kind;
  QString literal;
};

std::vector<FormatToken> parseFormat(const QString &format) {
  static const std::pair<const char *, FormatToken::Kind> names[] = {
      {"YYYY", FormatToken::Year4}, {"HH24", FormatToken::Hour24}, {"HH12", FormatToken::Hour12},
      {"YY", FormatToken::Year2},   {"MM", FormatToken::Month},    {"MI", FormatToken::Minute},
      {"DD", FormatToken::Day},     {"SS", FormatToken::Second},   {"HH", FormatToken::Hour12}};
  std::vector<FormatToken> tokens;
  const QString upper = format.toUpper();
  int i = 0;
  while (i < upper.size()) {
    bool found = false;
    for (const auto &[name, kind] : names) {
      if (upper.mid(i).startsWith(QLatin1String(name))) {
        tokens.push_back({kind, QString()});
        i += int(qstrlen(name));
        found = true;
        break;
      }
    }
    if (found) continue;
    if (upper[i] == QLatin1Char('"')) {
      const int close = int(format.indexOf(QLatin1Char('"'), i + 1));
      const int end = close < 0 ? int(format.size()) : close;
      tokens.push_back({FormatToken::Literal, format.mid(i + 1, end - i - 1)});
      i = end + 1;
      continue;
    }
    tokens.push_back({FormatToken::Literal, format.mid(i, 1)});
    ++i;
  }
  return tokens;
}

// Date arithmetic of the SQL functions runs on wall-clock values: a local
// time zone would make the hour skipped at a daylight-saving change invalid.
QDateTime wallClock(const QDate &date, const QTime &time) {
  return QDateTime(date, time, Qt::UTC);
}

QString formatDate(const QDateTime &dt, const QString &format) {
  const QDate d = dt.date();
  const QTime t = dt.time();
  auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  QString out;
  for (const FormatToken &tok : parseFormat(format)) {
    switch (tok.kind) {
      case FormatToken::Literal: out += tok.literal; break;
      case FormatToken::Year4: out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')); break;
      case FormatToken::Year2: out += two(d.year() % 100); break;
      case FormatToken::Month: out += two(d.month()); break;
      case FormatToken::Day: out += two(d.day()); break;
      case FormatToken::Hour24: out += two(t.hour()); break;
      case FormatToken::Hour12: out += two(t.hour() % 12 == 0 ? 12 : t.hour() % 12); break;
      case FormatToken::Minute: out += two(t.minute()); break;
      case FormatToken::Second: out += two(t.second()); break;
    }
  }
  return out;
}

// Reads text by the format model the way Oracle does: numbers may be shorter
// than their field, separators match any separator. Invalid on mismatch.
QDateTime parseDate(const QString &text, const QString &format) {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int i = 0;
  for (const FormatToken &tok : parseFormat(format)) {
    if (tok.kind == FormatToken::Literal) {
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
    const int width = tok.kind == FormatToken::Year4 ? 4 : 2;
    int start = i;
    while (i < text.size() && i - start < width && text[i].isDigit()) ++i;
    if (i == start) return QDateTime();
    const int n = text.mid(start, i - start).toInt();
    switch (tok.kind) {
      case FormatToken::Year4: year = n; break;
      case FormatToken::Year2: year = 2000 + n; break;
      case FormatToken::Month: month = n; break;
      case FormatToken::Day: day = n; break;
      case FormatToken::Hour24: hour = n; break;
      case FormatToken::Hour12: hour = n % 12; break;
      case FormatToken::Minute: minute = n; break;
      case FormatToken::Second: second = n; break;
      default: break;
    }
  }
  while (i < text.size() && text[i].isSpace()) ++i;
  if (i != text.size()) return QDateTime();
  const QDate d(year, month, day);
  const QTime t(hour, minute, second);
  return d.isValid() && t.isValid() ? wallClock(d, t) : QDateTime();
}

// A date argument: a stored date text, or anything to_date would read.
// A stored date as wall-clock time; invalid for any other text.
QDateTime wallClockDate(const QString &text) {
  DbDateTime value;
  return parseStoredDate(QStringView(text), value) ? wallClock(value.date, value.time) : QDateTime();
}

QDateTime dateOf(sqlite3_value *v) { return wallClockDate(textOf(v).trimmed()); }

// ---- The functions ---------------------------------------------------------

void fnNvl(sqlite3_context *ctx, int, sqlite3_value **a) {
  sqlite3_result_value(ctx, isNull(a[0]) ? a[1] : a[0]);
}

void fnNvl2(sqlite3_context *ctx, int, sqlite3_value **a) {
  sqlite3_result_value(ctx, isNull(a[0]) ? a[2] : a[1]);
}

// decode(expr, search1, result1, ..., [default]); NULL matches NULL.
void fnDecode(sqlite3_context *ctx, int n, sqlite3_value **a) {
  if (n < 3) return resultError(ctx, "ORA-00938: not enough arguments for function");
  int i = 1;
  for (; i + 1 < n; i += 2) {
    const bool match = isNull(a[0]) || isNull(a[i]) ? isNull(a[0]) && isNull(a[i])
                                                    : compareValues(a[0], a[i]) == 0;
    if (match) return sqlite3_result_value(ctx, a[i + 1]);
  }
  if (i < n) return sqlite3_result_value(ctx, a[i]);
  sqlite3_result_null(ctx);
}

void fnToDate(sqlite3_context *ctx, int n, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  const QString text = textOf(a[0]).trimmed();
  // German date literals reach us already rewritten to the stored form.
  QDateTime dt = wallClockDate(text);
  if (!dt.isValid() && n > 1 && !isNull(a[1])) dt = parseDate(text, textOf(a[1]));
  if (!dt.isValid() && n == 1) dt = parseDate(text, QStringLiteral("dd.mm.yyyy hh24:mi:ss"));
  if (!dt.isValid() && n == 1) dt = parseDate(text, QStringLiteral("dd.mm.yyyy"));
  if (!dt.isValid()) return resultError(ctx, "ORA-01858: a non-numeric character was found where a numeric was expected");
  resultText(ctx, storedDateText(dt));
}

// to_char of a number with a format of 9, 0, point or D and an optional FM:
// the digits after the point set the rounding, a 0 forces digits before it.
QString formatNumber(double d, QString format) {
  const bool fm = format.startsWith(QLatin1String("FM"), Qt::CaseInsensitive);
  if (fm) format = format.mid(2);
  static const QRegularExpression decimalPoint(QStringLiteral("[.Dd]"));
  const int point = int(format.indexOf(decimalPoint));
  const int decimals = point < 0 ? 0 : int(format.size()) - point - 1;
  const QString intPart = point < 0 ? format : format.left(point);
  const int zeroAt = int(intPart.indexOf(QLatin1Char('0')));
  const int forced = zeroAt < 0 ? 0 : int(intPart.size()) - zeroAt;
  QString s = QString::number(std::fabs(d), 'f', decimals);
  const int intDigits = s.contains(QLatin1Char('.')) ? int(s.indexOf(QLatin1Char('.'))) : int(s.size());
  if (intDigits < forced)
    s.prepend(QString(forced - intDigits, QLatin1Char('0')));
  else if (forced == 0 && point >= 0 && s.startsWith(QLatin1String("0.")))
    s.remove(0, 1);
  if (d < 0) s.prepend(QLatin1Char('-'));
  if (!fm) s = s.rightJustified(int(format.size()) + 1, QLatin1Char(' '));
  return s;
}

void fnToChar(sqlite3_context *ctx, int n, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  const int t = sqlite3_value_type(a[0]);
  const bool number = t == SQLITE_INTEGER || t == SQLITE_FLOAT;
  if (n < 2 || isNull(a[1])) return resultText(ctx, number ? numberText(sqlite3_value_double(a[0])) : textOf(a[0]));
  if (number) return resultText(ctx, formatNumber(sqlite3_value_double(a[0]), textOf(a[1])));
  const QDateTime dt = dateOf(a[0]);
  if (!dt.isValid()) return resultError(ctx, "ORA-01722: invalid number");
  resultText(ctx, formatDate(dt, textOf(a[1])));
}

void fnToNumber(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  double d = 0;
  if (!numberOf(a[0], &d)) return resultError(ctx, "ORA-01722: invalid number");
  if (std::floor(d) == d && std::fabs(d) < 9.2e18)
    sqlite3_result_int64(ctx, qint64(d));
  else
    sqlite3_result_double(ctx, d);
}

void fnSysdate(sqlite3_context *ctx, int, sqlite3_value **) {
  resultText(ctx, storedDateText(QDateTime::currentDateTime()));
}

void fnSysGuid(sqlite3_context *ctx, int, sqlite3_value **) {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  sqlite3_result_blob(ctx, words, sizeof words, SQLITE_TRANSIENT);
}

void fnRawToHex(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  const QByteArray b(static_cast<const char *>(sqlite3_value_blob(a[0])), sqlite3_value_bytes(a[0]));
  resultText(ctx, QString::fromLatin1(b.toHex().toUpper()));
}

// instr(text, sub, [position, [occurrence]]); a negative position searches
// backwards from that far before the end.
void fnInstr(sqlite3_context *ctx, int n, sqlite3_value **a) {
  for (int i = 0; i < n; ++i)
    if (isNull(a[i])) return sqlite3_result_null(ctx);
  const QString s = textOf(a[0]), sub = textOf(a[1]);
  const qint64 pos = n > 2 ? sqlite3_value_int64(a[2]) : 1;
  const qint64 occ = n > 3 ? sqlite3_value_int64(a[3]) : 1;
  if (pos == 0 || occ < 1) {
    if (occ < 1) return resultError(ctx, "ORA-01428: argument is out of range");
    return sqlite3_result_int64(ctx, 0);
  }
  qsizetype found = -1;
  qsizetype from = pos > 0 ? pos - 1 : s.size() + pos;
  for (qint64 k = 0; k < occ; ++k) {
    if (from < 0 || from > s.size()) return sqlite3_result_int64(ctx, 0);
    found = pos > 0 ? s.indexOf(sub, from) : s.lastIndexOf(sub, from);
    if (found < 0) return sqlite3_result_int64(ctx, 0);
    from = pos > 0 ? found + 1 : found - 1;
  }
  sqlite3_result_int64(ctx, found + 1);
}

void pad(sqlite3_context *ctx, int n, sqlite3_value **a, bool left) {
  if (isNull(a[0]) || isNull(a[1]) || (n > 2 && isNull(a[2]))) return sqlite3_result_null(ctx);
  const qint64 width = sqlite3_value_int64(a[1]);
  const QString s = textOf(a[0]);
  const QString fill = n > 2 ? textOf(a[2]) : QStringLiteral(" ");
  if (width < 1 || width > 32767) return sqlite3_result_null(ctx);
  if (s.size() >= width) return resultText(ctx, s.left(width));
  QString padding;
  while (fill.size() > 0 && padding.size() < width - s.size()) padding += fill;
  padding.truncate(width - s.size());
  resultText(ctx, left ? padding + s : s + padding);
}

void fnLpad(sqlite3_context *ctx, int n, sqlite3_value **a) { pad(ctx, n, a, true); }
void fnRpad(sqlite3_context *ctx, int n, sqlite3_value **a) { pad(ctx, n, a, false); }

QDateTime truncDate(const QDateTime &dt, const QString &unit) {
  const QDate d = dt.date();
  const QString u = unit.toUpper();
  if (u == QLatin1String("YYYY") || u == QLatin1String("YEAR") || u == QLatin1String("YY"))
    return wallClock(QDate(d.year(), 1, 1), QTime(0, 0));
  if (u == QLatin1String("MM") || u == QLatin1String("MONTH") || u == QLatin1String("MON"))
    return wallClock(QDate(d.year(), d.month(), 1), QTime(0, 0));
  if (u == QLatin1String("HH") || u == QLatin1String("HH24"))
    return wallClock(d, QTime(dt.time().hour(), 0));
  if (u == QLatin1String("MI")) return wallClock(d, QTime(dt.time().hour(), dt.time().minute()));
  return wallClock(d, QTime(0, 0));
}

void fnTrunc(sqlite3_context *ctx, int n, sqlite3_value **a) {
  if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(ctx);
  if (sqlite3_value_type(a[0]) == SQLITE_TEXT) {
    const QDateTime dt = dateOf(a[0]);
    if (dt.isValid()) return resultText(ctx, storedDateText(truncDate(dt, n > 1 ? textOf(a[1]) : QString())));
  }
  double d = 0;
  if (!numberOf(a[0], &d)) return resultError(ctx, "ORA-01722: invalid number");
  const int places = n > 1 ? int(sqlite3_value_int64(a[1])) : 0;
  const double scale = std::pow(10.0, places);
  const double r = std::trunc(d * scale) / scale;
  if (places <= 0 && std::fabs(r) < 9.2e18)
    sqlite3_result_int64(ctx, qint64(r));
  else
    sqlite3_result_double(ctx, r);
}

// substr(text, start, [length]): start 0 counts as 1, a negative start
// counts from the end; no text or a length below 1 gives NULL.
void fnSubstr(sqlite3_context *ctx, int n, sqlite3_value **a) {
  for (int i = 0; i < n; ++i)
    if (isNull(a[i])) return sqlite3_result_null(ctx);
  const QString s = textOf(a[0]);
  qint64 start = sqlite3_value_int64(a[1]);
  if (start == 0) start = 1;
  if (start < 0) start = s.size() + start + 1;
  if (start < 1 || start > s.size()) return sqlite3_result_null(ctx);
  const qint64 len = n > 2 ? sqlite3_value_int64(a[2]) : s.size();
  if (len < 1) return sqlite3_result_null(ctx);
  resultText(ctx, s.mid(start - 1, len));
}

// dbms_lob.substr(lob, [amount], [offset]) on texts and bytes.
void fnLobSubstr(sqlite3_context *ctx, int n, sqlite3_value **a) {
  for (int i = 0; i < n; ++i)
    if (isNull(a[i])) return sqlite3_result_null(ctx);
  const qint64 amount = n > 1 ? sqlite3_value_int64(a[1]) : 32767;
  const qint64 offset = n > 2 ? sqlite3_value_int64(a[2]) : 1;
  if (amount < 1 || offset < 1) return sqlite3_result_null(ctx);
  if (sqlite3_value_type(a[0]) == SQLITE_BLOB) {
    const QByteArray b(static_cast<const char *>(sqlite3_value_blob(a[0])), sqlite3_value_bytes(a[0]));
    const QByteArray part = b.mid(offset - 1, amount);
    if (part.isEmpty()) return sqlite3_result_null(ctx);
    return sqlite3_result_blob(ctx, part.constData(), int(part.size()), SQLITE_TRANSIENT);
  }
  resultText(ctx, textOf(a[0]).mid(offset - 1, amount));
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  resultText(ctx, textOf(a[0]).toUpper());
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  resultText(ctx, textOf(a[0]).toLower());
}

void fnUserenv(sqlite3_context *ctx, int, sqlite3_value **a) {
  const auto *session = static_cast<const qint64 *>(sqlite3_user_data(ctx));
  if (textOf(a[0]).trimmed().compare(QLatin1String("SESSIONID"), Qt::CaseInsensitive) == 0)
    return sqlite3_result_int64(ctx, *session);
  resultError(ctx, "ORA-02003: invalid USERENV parameter");
}

void extreme(sqlite3_context *ctx, int n, sqlite3_value **a, int wanted) {
  sqlite3_value *best = a[0];
  for (int i = 0; i < n; ++i) {
    if (isNull(a[i])) return sqlite3_result_null(ctx);
    if (compareValues(a[i], best) == wanted) best = a[i];
  }
  sqlite3_result_value(ctx, best);
}

void fnGreatest(sqlite3_context *ctx, int n, sqlite3_value **a) { extreme(ctx, n, a, 1); }
void fnLeast(sqlite3_context *ctx, int n, sqlite3_value **a) { extreme(ctx, n, a, -1); }

struct Registration {
  const char *name;
  int args;
  bool deterministic;
  void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

const Registration kFunctions[] = {
    {"nvl", 2, true, fnNvl},           {"nvl2", 3, true, fnNvl2},
    {"decode", -1, true, fnDecode},    {"to_date", 1, true, fnToDate},
    {"to_date", 2, true, fnToDate},    {"to_char", 1, true, fnToChar},
    {"to_char", 2, true, fnToChar},    {"to_number", 1, true, fnToNumber},
    {"to_number", 2, true, fnToNumber}, {"sysdate", 0, false, fnSysdate},
    {"sys_guid", 0, false, fnSysGuid}, {"rawtohex", 1, true, fnRawToHex},
    {"instr", 2, true, fnInstr},       {"instr", 3, true, fnInstr},
    {"instr", 4, true, fnInstr},       {"lpad", 2, true, fnLpad},
    {"lpad", 3, true, fnLpad},         {"rpad", 2, true, fnRpad},
    {"rpad", 3, true, fnRpad},         {"trunc", 1, true, fnTrunc},
    {"trunc", 2, true, fnTrunc},       {"substr", 2, true, fnSubstr},
    {"substr", 3, true, fnSubstr},     {"upper", 1, true, fnUpper},
    {"lower", 1, true, fnLower},       {"userenv", 1, false, fnUserenv},
    {"greatest", -1, true, fnGreatest}, {"least", -1, true, fnLeast},
    {"dbms_lob_substr", 1, true, fnLobSubstr}, {"dbms_lob_substr", 2, true, fnLobSubstr},
    {"dbms_lob_substr", 3, true, fnLobSubstr},
};

}  // namespace

int registerOracleFunctions(sqlite3 *db, const qint64 *sessionId) {
  for (const Registration &r : kFunctions) {
    const int flags = SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
    const int rc = sqlite3_create_function_v2(db, r.name, r.args, flags, const_cast<qint64 *>(sessionId),
                                              r.fn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}
