// Oracle's text functions for the embedded engine: the concatenation that
// the rewrites call for "||" (nmq_concat), upper and lower, instr, substr,
// lpad and rpad, replace and the trims, dbms_lob.substr and compare, and
// the GUID and RAW texts. Like Oracle they answer NULL for an empty text.
#include "platform/db/oracle_function_support.h"

#include <QRandomGenerator>
#include <cctype>
#include <sqlite3.h>

namespace oracle_fn {
namespace {

// ---- Concatenation -------------------------------------------------------------

// Every operand as Oracle converts it to a text: NULL adds nothing, a number
// its Oracle form, RAW its hexadecimal digits.
void fnConcat(sqlite3_context *ctx, int n, sqlite3_value **a) {
  QByteArray out;
  for (int i = 0; i < n; ++i) {
    switch (sqlite3_value_type(a[i])) {
      case SQLITE_NULL: break;
      case SQLITE_FLOAT: out += numberText(sqlite3_value_double(a[i])).toUtf8(); break;
      case SQLITE_BLOB:
        out += QByteArray(static_cast<const char *>(sqlite3_value_blob(a[i])), sqlite3_value_bytes(a[i]))
                   .toHex()
                   .toUpper();
        break;
      default:  // texts and integers: SQLite's text is Oracle's
        out.append(reinterpret_cast<const char *>(sqlite3_value_text(a[i])), sqlite3_value_bytes(a[i]));
    }
  }
  if (out.isEmpty()) return sqlite3_result_null(ctx);
  sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// ---- Case ----------------------------------------------------------------------

// One character at a time, as Oracle maps them: "ß" stays, where a full
// Unicode mapping would make "SS" of it.
QString mapEachCharacter(const QString &s, bool upper) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    char32_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(s[i], s[i + 1]);
      ++i;
    }
    const char32_t m = upper ? QChar::toUpper(c) : QChar::toLower(c);
    if (QChar::requiresSurrogates(m)) {
      out += QChar(QChar::highSurrogate(m));
      out += QChar(QChar::lowSurrogate(m));
    } else {
      out += QChar(char16_t(m));
    }
  }
  return out;
}

void changeCase(sqlite3_context *ctx, sqlite3_value *v, bool upper) {
  if (isNull(v)) return sqlite3_result_null(ctx);
  const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
  const int size = sqlite3_value_bytes(v);
  bool ascii = true;
  for (int i = 0; i < size && ascii; ++i) ascii = uchar(p[i]) < 0x80;
  if (!ascii) return resultText(ctx, mapEachCharacter(QString::fromUtf8(p, size), upper));
  if (size == 0) return sqlite3_result_null(ctx);
  QByteArray out(p, size);
  for (char &c : out) c = upper ? char(std::toupper(uchar(c))) : char(std::tolower(uchar(c)));
  sqlite3_result_text(ctx, out.constData(), size, SQLITE_TRANSIENT);
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **a) { changeCase(ctx, a[0], true); }
void fnLower(sqlite3_context *ctx, int, sqlite3_value **a) { changeCase(ctx, a[0], false); }

// ---- Searching and cutting -------------------------------------------------------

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

// dbms_lob.compare(lob, lob): 0 when both hold the same bytes, -1 or 1
// by their first difference, NULL when one is NULL.
void fnLobCompare(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(ctx);
  const auto bytes = [](sqlite3_value *v) {
    const void *data = sqlite3_value_type(v) == SQLITE_BLOB ? sqlite3_value_blob(v) : sqlite3_value_text(v);
    return QByteArrayView(static_cast<const char *>(data), sqlite3_value_bytes(v));
  };
  const int order = bytes(a[0]).compare(bytes(a[1]));
  sqlite3_result_int(ctx, order < 0 ? -1 : order > 0 ? 1 : 0);
}

// replace(text, search, [replacement]): a NULL search leaves the text, a
// NULL replacement removes what is found.
void fnReplace(sqlite3_context *ctx, int n, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  if (isNull(a[1])) return resultText(ctx, textOf(a[0]));
  const QString with = n > 2 && !isNull(a[2]) ? textOf(a[2]) : QString();
  resultText(ctx, textOf(a[0]).replace(textOf(a[1]), with));
}

// ltrim and rtrim(text, [set]) take the characters of the set (a blank
// when none is given) from one end; trim(text) takes blanks from both.
void trimEnds(sqlite3_context *ctx, int n, sqlite3_value **a, bool left, bool right) {
  if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(ctx);
  const QString s = textOf(a[0]);
  const QString set = n > 1 ? textOf(a[1]) : QStringLiteral(" ");
  qsizetype from = 0, to = s.size();
  while (left && from < to && set.contains(s[from])) ++from;
  while (right && to > from && set.contains(s[to - 1])) --to;
  resultText(ctx, s.mid(from, to - from));
}

void fnTrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, true, true); }
void fnLtrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, true, false); }
void fnRtrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, false, true); }

// ---- GUIDs and RAW ---------------------------------------------------------------

// A RAW(16) as Oracle hands it to a text: 32 upper-case hexadecimal digits.
void fnSysGuid(sqlite3_context *ctx, int, sqlite3_value **) {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  const QByteArray hex = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex().toUpper();
  sqlite3_result_text(ctx, hex.constData(), int(hex.size()), SQLITE_TRANSIENT);
}

// rawtohex of bytes; a text argument is read as the hexadecimal digits of
// a RAW, as Oracle converts it.
void fnRawToHex(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  if (sqlite3_value_type(a[0]) == SQLITE_BLOB) {
    const QByteArray b(static_cast<const char *>(sqlite3_value_blob(a[0])), sqlite3_value_bytes(a[0]));
    return resultText(ctx, QString::fromLatin1(b.toHex().toUpper()));
  }
  QString hex = textOf(a[0]).toUpper();
  for (QChar c : hex)
    if (!c.isDigit() && (c < QLatin1Char('A') || c > QLatin1Char('F')))
      return resultError(ctx, "ORA-01465: invalid hex number");
  if (hex.size() % 2) hex.prepend(QLatin1Char('0'));
  resultText(ctx, hex);
}

}  // namespace

std::vector<Entry> textFunctions() {
  return {
      {"nmq_concat", -1, true, fnConcat},
      {"upper", 1, true, fnUpper},
      {"lower", 1, true, fnLower},
      {"instr", 2, true, fnInstr},
      {"instr", 3, true, fnInstr},
      {"instr", 4, true, fnInstr},
      {"lpad", 2, true, fnLpad},
      {"lpad", 3, true, fnLpad},
      {"rpad", 2, true, fnRpad},
      {"rpad", 3, true, fnRpad},
      {"substr", 2, true, fnSubstr},
      {"substr", 3, true, fnSubstr},
      {"dbms_lob_substr", 1, true, fnLobSubstr},
      {"dbms_lob_substr", 2, true, fnLobSubstr},
      {"dbms_lob_substr", 3, true, fnLobSubstr},
      {"dbms_lob_compare", 2, true, fnLobCompare},
      {"replace", 2, true, fnReplace},
      {"replace", 3, true, fnReplace},
      {"trim", 1, true, fnTrim},
      {"ltrim", 1, true, fnLtrim},
      {"ltrim", 2, true, fnLtrim},
      {"rtrim", 1, true, fnRtrim},
      {"rtrim", 2, true, fnRtrim},
      {"sys_guid", 0, false, fnSysGuid},
      {"rawtohex", 1, true, fnRawToHex},
  };
}

}  // namespace oracle_fn
