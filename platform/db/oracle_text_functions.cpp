// Oracle's text functions for the embedded engine: the concatenation that
// the rewrites call for "||" (nmq_concat), upper and lower, instr, substr,
// lpad and rpad, replace and the trims, LIKE, dbms_lob.substr and compare,
// and the GUID and RAW texts. Like Oracle they answer NULL for an empty
// text. Their arguments may come from outside: each works in time linear
// in its arguments (LIKE asks the deadline between), and a result that may
// grow beyond them is sized before it is built.
#include "platform/db/oracle_function_support.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cctype>
#include <memory>
#include <sqlite3.h>

namespace oracle_fn {
namespace {

// The UTF-8 text of a value (numbers as SQLite writes them).
std::string_view utf8Of(sqlite3_value *v) {
  const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
  return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

std::u16string_view unitsOf(const QString &s) {
  return std::u16string_view(reinterpret_cast<const char16_t *>(s.constData()), size_t(s.size()));
}

// ---- Concatenation -------------------------------------------------------------

// The bytes of an operand as Oracle converts it to a text: NULL adds
// nothing, a number its Oracle form, RAW its hexadecimal digits.
qint64 operandBytes(sqlite3_value *v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return 0;
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v)).size();
    case SQLITE_BLOB: return 2 * qint64(sqlite3_value_bytes(v));
    default: return qint64(utf8Of(v).size());  // texts and integers: SQLite's text is Oracle's
  }
}

void appendOperand(QByteArray &out, sqlite3_value *v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: break;
    case SQLITE_FLOAT: out += numberText(sqlite3_value_double(v)).toUtf8(); break;
    case SQLITE_BLOB:
      out += QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)).toHex().toUpper();
      break;
    default: {
      const std::string_view text = utf8Of(v);
      out.append(text.data(), qsizetype(text.size()));
    }
  }
}

void fnConcat(sqlite3_context *ctx, int n, sqlite3_value **a) {
  qint64 bytes = 0;
  for (int i = 0; i < n; ++i) bytes += operandBytes(a[i]);
  if (bytes == 0) return sqlite3_result_null(ctx);
  if (!resultFits(ctx, bytes)) return;
  QByteArray out;
  out.reserve(bytes);
  for (int i = 0; i < n; ++i) appendOperand(out, a[i]);
  resultUtf8(ctx, out);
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
  if (!resultFits(ctx, size)) return;
  QByteArray out(p, size);
  for (char &c : out) c = upper ? char(std::toupper(uchar(c))) : char(std::tolower(uchar(c)));
  resultUtf8(ctx, out);
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **a) { changeCase(ctx, a[0], true); }
void fnLower(sqlite3_context *ctx, int, sqlite3_value **a) { changeCase(ctx, a[0], false); }

// ---- Searching and cutting -------------------------------------------------------

// Where the occ-th occurrence of needle in text starts that starts at from
// or later, occurrences overlapping; -1 none.
qint64 nthOccurrence(std::u16string_view text, std::u16string_view needle, size_t from, qint64 occ,
                     const KeepSearching &keepGoing) {
  qint64 seen = 0, found = -1;
  TextOccurrences<char16_t>(needle).scan(text, from, true, keepGoing, [&](size_t at) {
    if (++seen < occ) return true;
    found = qint64(at);
    return false;
  });
  return found;
}

// The same searching backwards: the occ-th occurrence, from the last one
// that starts at last or earlier on.
qint64 nthOccurrenceBefore(std::u16string_view text, std::u16string_view needle, qint64 last, qint64 occ,
                           const KeepSearching &keepGoing) {
  const qint64 size = qint64(text.size()), width = qint64(needle.size());
  const std::u16string reversed(text.rbegin(), text.rend()), reversedNeedle(needle.rbegin(), needle.rend());
  const qint64 found = nthOccurrence(reversed, reversedNeedle, size_t(std::max<qint64>(0, size - last - width)), occ,
                                     keepGoing);
  return found < 0 ? -1 : size - found - width;
}

// instr(text, sub, [position, [occurrence]]); a negative position searches
// backwards from that far before the end.
void fnInstr(sqlite3_context *ctx, int n, sqlite3_value **a) {
  for (int i = 0; i < n; ++i)
    if (isNull(a[i])) return sqlite3_result_null(ctx);
  const QString s = textOf(a[0]), sub = textOf(a[1]);
  const qint64 pos = n > 2 ? sqlite3_value_int64(a[2]) : 1;
  const qint64 occ = n > 3 ? sqlite3_value_int64(a[3]) : 1;
  if (occ < 1) return resultError(ctx, "ORA-01428: argument is out of range");
  // Oracle knows no empty text: an empty one searched for is NULL.
  if (sub.isEmpty()) return sqlite3_result_null(ctx);
  const qint64 from = pos > 0 ? pos - 1 : s.size() + pos;
  if (pos == 0 || from < 0 || from > s.size()) return sqlite3_result_int64(ctx, 0);
  const qint64 found = pos > 0 ? nthOccurrence(unitsOf(s), unitsOf(sub), size_t(from), occ, keepSearching(ctx))
                               : nthOccurrenceBefore(unitsOf(s), unitsOf(sub), from, occ, keepSearching(ctx));
  sqlite3_result_int64(ctx, found + 1);
}

void pad(sqlite3_context *ctx, int n, sqlite3_value **a, bool left) {
  if (isNull(a[0]) || isNull(a[1]) || (n > 2 && isNull(a[2]))) return sqlite3_result_null(ctx);
  const qint64 width = sqlite3_value_int64(a[1]);
  const QString s = textOf(a[0]);
  const QString fill = n > 2 ? textOf(a[2]) : QStringLiteral(" ");
  if (width < 1 || width > 32767) return sqlite3_result_null(ctx);
  if (s.size() >= width) return resultText(ctx, s.left(width));
  const qsizetype room = width - s.size();
  QString padding;
  padding.reserve(room);
  while (!fill.isEmpty() && padding.size() < room) padding += QStringView(fill).left(room - padding.size());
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
    if (!resultFits(ctx, part.size())) return;
    return sqlite3_result_blob64(ctx, part.constData(), sqlite3_uint64(part.size()), SQLITE_TRANSIENT);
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

// replace(text, search, [replacement]): a NULL (or empty) search leaves the
// text, a NULL replacement removes what is found. Works on the UTF-8 bytes,
// where a character found starts a character. Counts first, so the result
// is sized before it is built.
void fnReplace(sqlite3_context *ctx, int n, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  const std::string_view text = utf8Of(a[0]);
  const std::string_view search = isNull(a[1]) ? std::string_view() : utf8Of(a[1]);
  const std::string_view with = n > 2 && !isNull(a[2]) ? utf8Of(a[2]) : std::string_view();
  const TextOccurrences<char> occurrences(search);
  const KeepSearching keepGoing = keepSearching(ctx);
  qint64 found = 0;
  const auto count = [&](size_t) { return ++found > 0; };
  if (!occurrences.scan(text, 0, false, keepGoing, count)) return;
  const qint64 bytes = qint64(text.size()) + found * (qint64(with.size()) - qint64(search.size()));
  if (bytes == 0) return sqlite3_result_null(ctx);
  if (!resultFits(ctx, bytes)) return;
  QByteArray out;
  out.reserve(bytes);
  size_t copied = 0;
  occurrences.scan(text, 0, false, keepGoing, [&](size_t at) {
    out.append(text.data() + copied, qsizetype(at - copied)).append(with.data(), qsizetype(with.size()));
    copied = at + search.size();
    return true;
  });
  out.append(text.data() + copied, qsizetype(text.size() - copied));
  resultUtf8(ctx, out);
}

// ltrim and rtrim(text, [set]) take the characters of the set (a blank
// when none is given) from one end, trim(text, [set]) from both.
void trimEnds(sqlite3_context *ctx, int n, sqlite3_value **a, bool left, bool right) {
  if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(ctx);
  const QString s = textOf(a[0]);
  const QString set = n > 1 ? textOf(a[1]) : QStringLiteral(" ");
  std::vector<char16_t> chars(unitsOf(set).begin(), unitsOf(set).end());
  std::sort(chars.begin(), chars.end());
  const auto inSet = [&](QChar c) { return std::binary_search(chars.begin(), chars.end(), c.unicode()); };
  qsizetype from = 0, to = s.size();
  while (left && from < to && inSet(s[from])) ++from;
  while (right && to > from && inSet(s[to - 1])) --to;
  resultText(ctx, s.mid(from, to - from));
}

void fnTrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, true, true); }
void fnLtrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, true, false); }
void fnRtrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, false, true); }

// ---- LIKE --------------------------------------------------------------------------

void forgetPattern(void *pattern) { delete static_cast<LikePattern *>(pattern); }

// like(pattern, text, [escape]) as the engine calls it for "text LIKE
// pattern [ESCAPE escape]", with the engine's own limit on the pattern's
// length. A constant pattern is read once for the whole statement.
void fnLike(sqlite3_context *ctx, int n, sqlite3_value **a) {
  const std::string_view pattern = utf8Of(a[0]);
  if (qint64(pattern.size()) > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))
    return resultError(ctx, "LIKE or GLOB pattern too complex");
  const std::string_view escape = n > 2 ? utf8Of(a[2]) : std::string_view();
  if (n > 2 && isNull(a[2])) return sqlite3_result_null(ctx);
  if (n > 2 && (escape.empty() || utf8CharacterEnd(escape, 0) != escape.size()))
    return resultError(ctx, "ESCAPE expression must be a single character");
  if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(ctx);
  auto *kept = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
  std::unique_ptr<LikePattern> made;
  if (!kept || kept->escape() != escape) kept = (made = std::make_unique<LikePattern>(pattern, escape)).get();
  sqlite3_result_int(ctx, kept->matches(utf8Of(a[1]), keepSearching(ctx)) ? 1 : 0);
  if (made) sqlite3_set_auxdata(ctx, 0, made.release(), forgetPattern);
}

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
      {"trim", 2, true, fnTrim},
      {"ltrim", 1, true, fnLtrim},
      {"ltrim", 2, true, fnLtrim},
      {"rtrim", 1, true, fnRtrim},
      {"rtrim", 2, true, fnRtrim},
      {"sys_guid", 0, false, fnSysGuid},
      {"rawtohex", 1, true, fnRawToHex},
      {"like", 2, true, fnLike},
      {"like", 3, true, fnLike},
  };
}

}  // namespace oracle_fn
