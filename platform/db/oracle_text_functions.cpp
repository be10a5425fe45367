// Oracle's text functions for the embedded engine: the concatenation that
// the rewrites call for "||" (nmq_concat), upper and lower, instr, substr,
// lpad and rpad, replace and the trims, the LIKE of statements prepared
// under limits (nmq_like), dbms_lob.substr and compare, and the GUID and
// RAW texts. Like Oracle they answer NULL for an empty text, and they count
// characters, one a code point (utf8_characters.h). Their arguments may
// come from outside: each works in time linear in its arguments (LIKE asks
// the deadline between), and a result that may grow beyond them is sized
// before it is built.
#include "platform/db/engine_like.h"
#include "platform/db/oracle_function_support.h"

#include <QRandomGenerator>
#include <QVarLengthArray>
#include <algorithm>
#include <limits>
#include <memory>
#include <sqlite3.h>

namespace oracle_fn {
namespace {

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
// Unicode mapping would make "SS" of it. Bytes that are not UTF-8 stay.
template <class Take>
void mapEachCharacter(std::string_view text, bool upper, Take &&take) {
  for (size_t at = 0; at < text.size();) {
    const size_t end = utf8CharacterEnd(text, at);
    const std::string_view character = text.substr(at, end - at);
    char32_t c = 0;
    if (utf8Decode(character, &c)) {
      char bytes[4];
      const int size = utf8Encode(upper ? QChar::toUpper(c) : QChar::toLower(c), bytes);
      take(std::string_view(bytes, size_t(size)));
    } else {
      take(character);
    }
    at = end;
  }
}

void changeCase(sqlite3_context *ctx, sqlite3_value *v, bool upper) {
  if (isNull(v)) return sqlite3_result_null(ctx);
  const std::string_view text = utf8Of(v);
  if (std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; })) {
    if (!resultFits(ctx, qint64(text.size()))) return;
    QByteArray out(text.data(), qsizetype(text.size()));
    const char from = upper ? 'a' : 'A', to = upper ? 'z' : 'Z';
    for (char &c : out)
      if (c >= from && c <= to) c = char(c ^ 0x20);
    return resultUtf8(ctx, out);
  }
  qint64 bytes = 0;
  mapEachCharacter(text, upper, [&](std::string_view c) { bytes += qint64(c.size()); });
  if (!resultFits(ctx, bytes)) return;
  QByteArray out;
  out.reserve(bytes);
  mapEachCharacter(text, upper, [&](std::string_view c) { out.append(c.data(), qsizetype(c.size())); });
  resultUtf8(ctx, out);
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **a) { changeCase(ctx, a[0], true); }
void fnLower(sqlite3_context *ctx, int, sqlite3_value **a) { changeCase(ctx, a[0], false); }

// ---- Searching and cutting -------------------------------------------------------

// The functions below count characters and search on the UTF-8 bytes. A
// search, fill or trim text must be whole characters to match anything,
// and an occurrence counts only where it ends a character of the text, so
// no result holds part of a character.

// Where the occ-th occurrence of needle in text starts that starts at byte
// from or later, occurrences overlapping; -1 none.
qint64 nthOccurrence(std::string_view text, std::string_view needle, size_t from, qint64 occ,
                     const KeepSearching &keepGoing) {
  qint64 seen = 0, found = -1;
  TextOccurrences<char>(needle).scan(text, from, true, keepGoing, [&](size_t at) {
    if (!utf8EndsCharacterAt(text, at + needle.size(), needle) || ++seen < occ) return true;
    found = qint64(at);
    return false;
  });
  return found;
}

// The same searching backwards: the occ-th occurrence, from the last one
// that starts at byte last or earlier on.
qint64 nthOccurrenceBefore(std::string_view text, std::string_view needle, qint64 last, qint64 occ,
                           const KeepSearching &keepGoing) {
  const qint64 size = qint64(text.size()), width = qint64(needle.size());
  const std::string reversed(text.rbegin(), text.rend()), reversedNeedle(needle.rbegin(), needle.rend());
  qint64 seen = 0, found = -1;
  const size_t from = size_t(std::max<qint64>(0, size - last - width));
  TextOccurrences<char>(reversedNeedle).scan(reversed, from, true, keepGoing, [&](size_t at) {
    const qint64 start = size - qint64(at) - width;
    if (!utf8EndsCharacterAt(text, size_t(start + width), needle) || ++seen < occ) return true;
    found = start;
    return false;
  });
  return found;
}

// instr(text, sub, [position, [occurrence]]) in characters; a negative
// position searches backwards from that far before the end.
void fnInstr(sqlite3_context *ctx, int n, sqlite3_value **a) {
  for (int i = 0; i < n; ++i)
    if (isNull(a[i])) return sqlite3_result_null(ctx);
  const std::string_view s = utf8Of(a[0]), sub = utf8Of(a[1]);
  const qint64 pos = n > 2 ? sqlite3_value_int64(a[2]) : 1;
  const qint64 occ = n > 3 ? sqlite3_value_int64(a[3]) : 1;
  if (occ < 1) return resultError(ctx, "ORA-01428: argument is out of range");
  // Oracle knows no empty text: an empty one searched for is NULL.
  if (sub.empty()) return sqlite3_result_null(ctx);
  if (pos == 0 || !utf8IsWhole(sub)) return sqlite3_result_int64(ctx, 0);
  qint64 found = -1;
  if (pos > 0) {
    int64_t skipped = 0;
    const size_t from = utf8Skip(s, 0, pos - 1, &skipped);
    if (skipped == pos - 1) found = nthOccurrence(s, sub, from, occ, keepSearching(ctx));
  } else if (const qint64 from = utf8Characters(s) + pos; from >= 0) {
    found = nthOccurrenceBefore(s, sub, qint64(utf8Skip(s, 0, from)), occ, keepSearching(ctx));
  }
  sqlite3_result_int64(ctx, found < 0 ? 0 : utf8Characters(s.substr(0, size_t(found))) + 1);
}

// lpad and rpad(text, width, [fill]) in characters: a longer text is cut
// to the width, a shorter one filled with fill (a blank when none is
// given) repeated and cut.
void pad(sqlite3_context *ctx, int n, sqlite3_value **a, bool left) {
  if (isNull(a[0]) || isNull(a[1]) || (n > 2 && isNull(a[2]))) return sqlite3_result_null(ctx);
  const qint64 width = sqlite3_value_int64(a[1]);
  if (width < 1 || width > 32767) return sqlite3_result_null(ctx);
  const std::string_view s = utf8Of(a[0]);
  int64_t characters = 0;
  const size_t cut = utf8Skip(s, 0, width, &characters);
  if (characters == width) return resultUtf8(ctx, s.substr(0, cut));
  const std::string_view fill = n > 2 ? utf8Of(a[2]) : std::string_view(" ");
  if (fill.empty() || !utf8IsWhole(fill)) return resultUtf8(ctx, s);
  const qint64 room = width - characters, fillCharacters = utf8Characters(fill);
  const qint64 repeats = room / fillCharacters;
  const size_t rest = utf8Skip(fill, 0, room % fillCharacters);
  const qint64 bytes = qint64(s.size()) + repeats * qint64(fill.size()) + qint64(rest);
  if (!resultFits(ctx, bytes)) return;
  QByteArray out;
  out.reserve(bytes);
  if (!left) out.append(s.data(), qsizetype(s.size()));
  for (qint64 k = 0; k < repeats; ++k) out.append(fill.data(), qsizetype(fill.size()));
  out.append(fill.data(), qsizetype(rest));
  if (left) out.append(s.data(), qsizetype(s.size()));
  resultUtf8(ctx, out);
}

void fnLpad(sqlite3_context *ctx, int n, sqlite3_value **a) { pad(ctx, n, a, true); }
void fnRpad(sqlite3_context *ctx, int n, sqlite3_value **a) { pad(ctx, n, a, false); }

// The characters of text from the start-th on (1-based; 0 counts as 1, a
// negative start counts from the end), at most count of them; empty when
// start lies outside the text.
std::string_view characterRange(std::string_view text, qint64 start, qint64 count) {
  if (start == 0) start = 1;
  if (start < 0) start += utf8Characters(text) + 1;
  if (start < 1) return {};
  int64_t skipped = 0;
  const size_t from = utf8Skip(text, 0, start - 1, &skipped);
  if (skipped < start - 1 || from >= text.size()) return {};
  return text.substr(from, utf8Skip(text, from, count) - from);
}

// substr(text, start, [length]); no text or a length below 1 gives NULL.
void fnSubstr(sqlite3_context *ctx, int n, sqlite3_value **a) {
  for (int i = 0; i < n; ++i)
    if (isNull(a[i])) return sqlite3_result_null(ctx);
  const qint64 len = n > 2 ? sqlite3_value_int64(a[2]) : std::numeric_limits<qint64>::max();
  if (len < 1) return sqlite3_result_null(ctx);
  resultUtf8(ctx, characterRange(utf8Of(a[0]), sqlite3_value_int64(a[1]), len));
}

// dbms_lob.substr(lob, [amount], [offset]): bytes of a BLOB, characters of
// a text.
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
  resultUtf8(ctx, characterRange(utf8Of(a[0]), offset, amount));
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

// replace(text, search, [replacement]): a NULL or empty search leaves the
// text, a NULL replacement removes what is found. Takes the occurrences
// left to right, each after the one before. Counts first, so the result
// is sized before it is built.
void fnReplace(sqlite3_context *ctx, int n, sqlite3_value **a) {
  if (isNull(a[0])) return sqlite3_result_null(ctx);
  const std::string_view text = utf8Of(a[0]);
  const std::string_view search = isNull(a[1]) ? std::string_view() : utf8Of(a[1]);
  const std::string_view with = n > 2 && !isNull(a[2]) ? utf8Of(a[2]) : std::string_view();
  if (search.empty() || !utf8IsWhole(search)) return resultUtf8(ctx, text);
  const TextOccurrences<char> occurrences(search);
  const KeepSearching keepGoing = keepSearching(ctx);
  const auto eachTaken = [&](auto &&take) {
    size_t next = 0;
    return occurrences.scan(text, 0, true, keepGoing, [&](size_t at) {
      if (at < next || !utf8EndsCharacterAt(text, at + search.size(), search)) return true;
      next = at + search.size();
      take(at);
      return true;
    });
  };
  qint64 found = 0;
  if (!eachTaken([&](size_t) { ++found; })) return;
  const qint64 bytes = qint64(text.size()) + found * (qint64(with.size()) - qint64(search.size()));
  if (bytes == 0) return sqlite3_result_null(ctx);
  if (!resultFits(ctx, bytes)) return;
  QByteArray out;
  out.reserve(bytes);
  size_t copied = 0;
  eachTaken([&](size_t at) {
    out.append(text.data() + copied, qsizetype(at - copied)).append(with.data(), qsizetype(with.size()));
    copied = at + search.size();
  });
  out.append(text.data() + copied, qsizetype(text.size() - copied));
  resultUtf8(ctx, out);
}

// The characters of a trim set, looked up by their bytes.
class CharacterSet {
 public:
  explicit CharacterSet(std::string_view set) {
    for (size_t at = 0; at < set.size();) {
      const size_t end = utf8CharacterEnd(set, at);
      keys_.append(key(set.substr(at, end - at)));
      at = end;
    }
    std::sort(keys_.begin(), keys_.end());
  }
  // A character of a set is one to four bytes.
  bool contains(std::string_view character) const {
    return character.size() <= 4 && std::binary_search(keys_.begin(), keys_.end(), key(character));
  }

 private:
  // Distinct for distinct characters: the lead byte tells the length.
  static quint32 key(std::string_view character) {
    quint32 k = 0;
    for (char c : character) k = (k << 8) | uchar(c);
    return k;
  }

  QVarLengthArray<quint32, 16> keys_;
};

// The start of the last character of text[from, to) where it may be a
// set's (at most four bytes), else to - 1: a byte of its own no set holds.
size_t lastCharacterStart(std::string_view text, size_t from, size_t to) {
  size_t at = to - 1;
  while (at > from && to - at < 4 && (uchar(text[at]) & 0xC0) == 0x80) --at;
  return uchar(text[at]) >= 0xC0 || at == to - 1 ? at : to - 1;
}

// ltrim and rtrim(text, [set]) take the characters of the set (a blank
// when none is given) from one end, trim(text, [set]) from both.
void trimEnds(sqlite3_context *ctx, int n, sqlite3_value **a, bool left, bool right) {
  if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(ctx);
  const std::string_view s = utf8Of(a[0]);
  const std::string_view setText = n > 1 ? utf8Of(a[1]) : std::string_view(" ");
  if (!utf8IsWhole(setText)) return resultUtf8(ctx, s);
  const CharacterSet set(setText);
  size_t from = 0, to = s.size();
  while (left && from < to) {
    const size_t end = utf8CharacterEnd(s, from);
    if (!set.contains(s.substr(from, end - from))) break;
    from = end;
  }
  while (right && to > from) {
    const size_t at = lastCharacterStart(s, from, to);
    if (!set.contains(s.substr(at, to - at))) break;
    to = at;
  }
  resultUtf8(ctx, s.substr(from, to - from));
}

void fnTrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, true, true); }
void fnLtrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, true, false); }
void fnRtrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, false, true); }

// ---- LIKE where limits are set -------------------------------------------------------

// A constant pattern read once for the whole statement (auxdata of the
// pattern's argument): its matcher, its bytes for the engine's limit, and
// the budget's question the matcher asks.
struct KeptLikePattern {
  LikePattern pattern;
  qint64 bytes;
  KeepSearching keepGoing;
};

void forgetPattern(void *pattern) { delete static_cast<KeptLikePattern *>(pattern); }

// A value as the engine's LIKE reads it: its text up to its first NUL.
std::string_view likeText(sqlite3_value *v) {
  const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
  return p ? std::string_view(p) : std::string_view();
}

// nmq_like(text, pattern, [escape]): "text LIKE pattern [ESCAPE escape]" in
// a statement prepared while limits are set, and elsewhere where the
// pattern is no literal or parameter that GLOB can take with its index.
// Matches in linear space, asking the deadline as it goes, with the
// connection's limit on the pattern's length, in the engine's order of
// checks (BLOBs, the pattern's length, the escape character, NULL). A kept
// pattern passed the checks of the pattern's side once for every row.
void matchLike(sqlite3_context *ctx, int n, sqlite3_value **a, int text, int pattern) {
  auto *kept = static_cast<KeptLikePattern *>(sqlite3_get_auxdata(ctx, pattern));
  const int textType = sqlite3_value_type(a[text]);
  if (engineLikeSkipsBlobs() &&
      (textType == SQLITE_BLOB || (!kept && sqlite3_value_type(a[pattern]) == SQLITE_BLOB)))
    return sqlite3_result_int(ctx, 0);
  const qint64 patternBytes = kept ? kept->bytes : sqlite3_value_bytes(a[pattern]);
  if (patternBytes > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))
    return resultError(ctx, "LIKE or GLOB pattern too complex");
  std::string_view escape;
  if (n > 2) {
    if (isNull(a[2])) return sqlite3_result_null(ctx);
    escape = utf8Of(a[2]);
    if (escape.empty() || utf8CharacterEnd(escape, 0) != escape.size())
      return resultError(ctx, "ESCAPE expression must be a single character");
  }
  if (textType == SQLITE_NULL || (!kept && isNull(a[pattern]))) return sqlite3_result_null(ctx);
  std::unique_ptr<KeptLikePattern> made;
  if (!kept || kept->pattern.escape() != escape) {
    made.reset(new KeptLikePattern{LikePattern(likeText(a[pattern]), escape), patternBytes, keepSearching(ctx)});
    kept = made.get();
  }
  sqlite3_result_int(ctx, kept->pattern.matches(likeText(a[text]), kept->keepGoing) ? 1 : 0);
  if (made) sqlite3_set_auxdata(ctx, pattern, made.release(), forgetPattern);
}

void fnBoundedLike(sqlite3_context *ctx, int n, sqlite3_value **a) { matchLike(ctx, n, a, 0, 1); }

// nmq_like_call(pattern, text, [escape]): a statement's like(pattern, text)
// called as a function, case-sensitive as its operator; match(), which a
// statement's LIKE becomes where its left operand is read first by an
// operator of its level, the same.
void fnLikeCall(sqlite3_context *ctx, int n, sqlite3_value **a) { matchLike(ctx, n, a, 1, 0); }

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
      {"nmq_upper", 1, true, fnUpper},
      {"nmq_lower", 1, true, fnLower},
      {"nmq_instr", 2, true, fnInstr},
      {"nmq_instr", 3, true, fnInstr},
      {"nmq_instr", 4, true, fnInstr},
      {"lpad", 2, true, fnLpad},
      {"lpad", 3, true, fnLpad},
      {"rpad", 2, true, fnRpad},
      {"rpad", 3, true, fnRpad},
      {"nmq_substr", 2, true, fnSubstr},
      {"nmq_substr", 3, true, fnSubstr},
      {"dbms_lob_substr", 1, true, fnLobSubstr},
      {"dbms_lob_substr", 2, true, fnLobSubstr},
      {"dbms_lob_substr", 3, true, fnLobSubstr},
      {"dbms_lob_compare", 2, true, fnLobCompare},
      {"nmq_replace", 2, true, fnReplace},
      {"nmq_replace", 3, true, fnReplace},
      {"nmq_trim", 1, true, fnTrim},
      {"nmq_trim", 2, true, fnTrim},
      {"nmq_ltrim", 1, true, fnLtrim},
      {"nmq_ltrim", 2, true, fnLtrim},
      {"nmq_rtrim", 1, true, fnRtrim},
      {"nmq_rtrim", 2, true, fnRtrim},
      // The forms the engine has not built in: the schema's are Oracle's.
      {"instr", 3, true, fnInstr},
      {"instr", 4, true, fnInstr},
      {"replace", 2, true, fnReplace},
      {"sys_guid", 0, false, fnSysGuid},
      {"rawtohex", 1, true, fnRawToHex},
      {"nmq_like", 2, true, fnBoundedLike},
      {"nmq_like", 3, true, fnBoundedLike},
      {"nmq_like_call", 2, true, fnLikeCall},
      {"nmq_like_call", 3, true, fnLikeCall},
      {"match", 2, true, fnLikeCall},
      {"match", 3, true, fnLikeCall},
  };
}

}  // namespace oracle_fn
