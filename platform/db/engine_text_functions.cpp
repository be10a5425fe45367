// The engine's instr, replace and trims as every connection of the embedded
// engine runs them: the schema's indexes, CHECK constraints, generated
// columns, views and triggers call them, so they answer as the engine's
// own (what the file stores, the engine's tools read alike), while each
// call keeps within the bounds a file sets: a linear search that asks the
// deadline, a result sized before it is built. The statements' calls are
// Oracle's (nmq_instr, nmq_replace, nmq_trim, ...; oracle_text_functions.cpp).
// upper, lower, substr, round and trunc of one argument are left to the
// engine: they work in time linear in their argument and do not grow it.
#include "platform/db/oracle_function_support.h"
#include "platform/db/sqlite_untrusted.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace oracle_fn {
namespace {

bool isContinuation(char c) { return (uchar(c) & 0xC0) == 0x80; }

// The bytes of a value as the engine's text functions read them: its text
// with every byte, also those after a NUL.
std::string_view engineText(sqlite3_value *v) { return utf8Of(v); }

// A text result of the engine's kind: an empty one is a text, not NULL.
void resultEngineText(sqlite3_context *ctx, std::string_view text) {
  if (resultFits(ctx, qint64(text.size())))
    sqlite3_result_text64(ctx, text.data(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// ---- instr --------------------------------------------------------------------

// instr(haystack, needle): the engine counts characters where both are
// texts (or one a text), bytes where both are BLOBs; it looks for the
// needle where a character starts (and at the first byte), and answers 1
// for an empty needle, 0 when it is not found.
void fnInstr(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(ctx);
  const bool bytes = sqlite3_value_type(a[0]) == SQLITE_BLOB && sqlite3_value_type(a[1]) == SQLITE_BLOB;
  const auto view = [bytes](sqlite3_value *v) {
    return bytes ? std::string_view(static_cast<const char *>(sqlite3_value_blob(v)), size_t(sqlite3_value_bytes(v)))
                 : engineText(v);
  };
  const std::string_view haystack = view(a[0]), needle = view(a[1]);
  if (needle.empty()) return sqlite3_result_int(ctx, 1);
  qint64 found = -1;
  TextOccurrences<char>(needle).scan(haystack, 0, true, keepSearching(ctx), [&](size_t at) {
    if (at > 0 && !bytes && isContinuation(haystack[at])) return true;
    found = qint64(at);
    return false;
  });
  if (found < 0 || bytes) return sqlite3_result_int64(ctx, found + 1);
  qint64 position = 1;
  for (qint64 at = 1; at <= found; ++at) position += isContinuation(haystack[size_t(at)]) ? 0 : 1;
  sqlite3_result_int64(ctx, position);
}

// ---- replace ------------------------------------------------------------------

// replace(text, search, replacement): the occurrences of search taken left
// to right, each after the one before, on the bytes; the result a text.
// A search that is empty or starts with a NUL byte gives the first
// argument as it is; a NULL anywhere before that point gives NULL.
void fnReplace(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(ctx);
  const std::string_view text = engineText(a[0]);
  const std::string_view search = engineText(a[1]);
  if (search.empty() || search[0] == '\0') return sqlite3_result_value(ctx, a[0]);
  if (isNull(a[2])) return sqlite3_result_null(ctx);
  const std::string_view with = engineText(a[2]);
  const TextOccurrences<char> occurrences(search);
  const KeepSearching keepGoing = keepSearching(ctx);
  qint64 found = 0;
  if (!occurrences.scan(text, 0, false, keepGoing, [&](size_t) { return ++found, true; })) return;
  const qint64 bytes = qint64(text.size()) + found * (qint64(with.size()) - qint64(search.size()));
  if (!resultFits(ctx, bytes)) return;
  std::string out;
  out.reserve(size_t(bytes));
  size_t copied = 0;
  occurrences.scan(text, 0, false, keepGoing, [&](size_t at) {
    out.append(text.substr(copied, at - copied)).append(with);
    copied = at + search.size();
    return true;
  });
  out.append(text.substr(copied));
  resultEngineText(ctx, out);
}

// ---- The trims ----------------------------------------------------------------

// The characters of a trim set as the engine reads them (a lead byte with
// the continuation bytes after it, any other byte alone, up to the first
// NUL), each with the place it first stands: where two of them end or
// start the text, the one that stands first in the set is taken.
class EngineTrimSet {
 public:
  explicit EngineTrimSet(std::string_view set) {
    std::fill(std::begin(byteIndex_), std::end(byteIndex_), kNone);
    set = set.substr(0, std::min(set.size(), set.find('\0')));
    for (size_t at = 0, index = 0; at < set.size(); ++index) {
      const size_t end = utf8CharacterEnd(set, at);
      const std::string_view character = set.substr(at, end - at);
      longest_ = std::max(longest_, character.size());
      if (character.size() == 1 && byteIndex_[uchar(character[0])] == kNone)
        byteIndex_[uchar(character[0])] = index;
      else if (character.size() > 1)
        longer_.emplace(std::string(character), index);
      at = end;
    }
    empty_ = longest_ == 0;
  }
  bool empty() const { return empty_; }

  // The length of the set's character that starts text at from (before
  // to), 0 for none: the lead byte alone or with some of the continuation
  // bytes after it.
  size_t atStart(std::string_view text, size_t from, size_t to, SearchMeter &meter) const {
    Choice choice;
    size_t end = from + 1;
    do {
      if (!meter.add(end - from)) return 0;
      consider(text.substr(from, end - from), choice);
    } while (uchar(text[from]) >= 0xC0 && end < to && end - from < longest_ && isContinuation(text[end++]));
    return choice.length;
  }

  // The length of the set's character that ends text at to (from on), 0
  // for none: the last byte alone, or the lead byte before the last
  // continuation bytes with them.
  size_t atEnd(std::string_view text, size_t from, size_t to, SearchMeter &meter) const {
    Choice choice;
    consider(text.substr(to - 1, 1), choice);
    size_t lead = to - 1;
    while (lead > from && isContinuation(text[lead]) && to - lead < longest_) --lead;
    if (!meter.add(to - lead)) return 0;
    if (lead + 1 < to && uchar(text[lead]) >= 0xC0) consider(text.substr(lead, to - lead), choice);
    return choice.length;
  }

 private:
  static constexpr size_t kNone = SIZE_MAX;
  struct Choice {
    size_t length = 0;
    size_t index = kNone;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  void consider(std::string_view character, Choice &choice) const {
    size_t index = kNone;
    if (character.size() == 1) {
      index = byteIndex_[uchar(character[0])];
    } else if (const auto it = longer_.find(character); it != longer_.end()) {
      index = it->second;
    }
    if (index >= choice.index) return;
    choice.length = character.size();
    choice.index = index;
  }

  size_t byteIndex_[256];
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> longer_;
  size_t longest_ = 0;
  bool empty_ = true;
};

constexpr size_t kTrimUnitsPerLook = size_t(1) << 20;

void forgetTrimSet(void *set) { delete static_cast<EngineTrimSet *>(set); }

// The set of the call: a blank, or the second argument's, read once for
// the statement where it is a constant.
const EngineTrimSet &trimSetOf(sqlite3_context *ctx, int n, sqlite3_value **a, std::unique_ptr<EngineTrimSet> &made) {
  static const EngineTrimSet blank(" ");
  if (n < 2) return blank;
  if (const auto *kept = static_cast<const EngineTrimSet *>(sqlite3_get_auxdata(ctx, 1))) return *kept;
  made = std::make_unique<EngineTrimSet>(engineText(a[1]));
  return *made;
}

void trimEnds(sqlite3_context *ctx, int n, sqlite3_value **a, bool left, bool right) {
  if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(ctx);
  const std::string_view text = engineText(a[0]);
  std::unique_ptr<EngineTrimSet> made;
  const EngineTrimSet &set = trimSetOf(ctx, n, a, made);
  size_t from = 0, to = text.size();
  const KeepSearching keepGoing = keepSearching(ctx);
  SearchMeter meter(keepGoing, kTrimUnitsPerLook);
  while (left && !set.empty() && from < to) {
    const size_t taken = set.atStart(text, from, to, meter);
    if (taken == 0) break;
    from += taken;
  }
  while (right && !set.empty() && to > from) {
    const size_t taken = set.atEnd(text, from, to, meter);
    if (taken == 0) break;
    to -= taken;
  }
  if (meter.stopped()) return SqliteCallBounds::refuse(ctx);
  resultEngineText(ctx, text.substr(from, to - from));
  if (made) sqlite3_set_auxdata(ctx, 1, made.release(), forgetTrimSet);
}

void fnTrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, true, true); }
void fnLtrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, true, false); }
void fnRtrim(sqlite3_context *ctx, int n, sqlite3_value **a) { trimEnds(ctx, n, a, false, true); }

}  // namespace

std::vector<Entry> engineTextFunctions() {
  return {
      {"instr", 2, true, fnInstr},  {"replace", 3, true, fnReplace}, {"trim", 1, true, fnTrim},
      {"trim", 2, true, fnTrim},    {"ltrim", 1, true, fnLtrim},     {"ltrim", 2, true, fnLtrim},
      {"rtrim", 1, true, fnRtrim},  {"rtrim", 2, true, fnRtrim},
  };
}

}  // namespace oracle_fn
