// The engine's LIKE, registered by the data layer with the engine's answers
// and bounded by the call's deadline.
#include "platform/db/engine_like.h"

#include "platform/db/oracle_function_support.h"
#include "platform/db/sqlite_untrusted.h"

#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

// How much work a match does between two looks at the deadline.
constexpr size_t kUnitsPerLook = size_t(1) << 16;

// What a lead byte contributes to its code point (the engine's table).
char32_t leadBits(unsigned char lead) {
  if (lead < 0xe0) return lead & 0x1f;
  if (lead < 0xf0) return lead & 0x0f;
  if (lead < 0xf8) return lead & 0x07;
  if (lead < 0xfc) return lead & 0x03;
  if (lead < 0xfe) return lead & 0x01;
  return 0;
}

// The character at *at as the engine reads it; *at moves past it.
char32_t readCharacter(std::string_view s, size_t *at) {
  const auto byte = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char first = byte((*at)++);
  if (first < 0xc0) return first;
  char32_t c = leadBits(first);
  while (*at < s.size() && (byte(*at) & 0xc0) == 0x80) c = (c << 6) + (byte((*at)++) & 0x3f);
  if (c < 0x80 || (c & 0xfffff800) == 0xd800 || (c & 0xfffffffe) == 0xfffe) c = 0xfffd;
  return c;
}

char32_t foldAscii(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The engine's comparison of a pattern's character with a text's.
bool sameCharacter(char32_t pattern, char32_t text) {
  return pattern == text || (pattern < 0x80 && text < 0x80 && foldAscii(pattern) == foldAscii(text));
}

}  // namespace

std::string_view engineLikeText(std::string_view s) {
  const void *nul = std::memchr(s.data(), 0, s.size());
  return nul ? s.substr(0, size_t(static_cast<const char *>(nul) - s.data())) : s;
}

bool engineLikeSkipsBlobs() {
  static const bool never = sqlite3_compileoption_used("LIKE_DOESNT_MATCH_BLOBS") != 0;
  return never;
}

EngineLikePattern::EngineLikePattern(std::string_view pattern, bool hasEscape, char32_t escape)
    : hasEscape_(hasEscape), escape_(escape), runs_(1) {
  pattern = engineLikeText(pattern);
  // The escape character takes the place of a wildcard that is spelt alike.
  const bool anyRun = !hasEscape || escape != U'%';
  const bool anyOne = !hasEscape || escape != U'_';
  for (size_t at = 0; at < pattern.size();) {
    char32_t c = readCharacter(pattern, &at);
    if (hasEscape && c == escape) {
      if (at >= pattern.size()) {
        matchesNothing_ = true;
        return;
      }
      runs_.back().push_back({readCharacter(pattern, &at), false});
    } else if (anyRun && c == U'%') {
      runs_.emplace_back();
    } else {
      runs_.back().push_back({c, anyOne && c == U'_'});
    }
  }
}

// Whether run matches text at at; *end is where the match ends.
bool EngineLikePattern::matchAt(const Run &run, std::string_view text, size_t at, size_t *end) const {
  for (const Item &item : run) {
    if (at >= text.size()) return false;
    const char32_t c = readCharacter(text, &at);
    if (!item.any && !sameCharacter(item.c, c)) return false;
  }
  *end = at;
  return true;
}

// The first match of run at *at or later: *at becomes its end.
bool EngineLikePattern::findFrom(const Run &run, std::string_view text, size_t *at, SearchMeter &meter) const {
  for (size_t from = *at; from < text.size();) {
    if (!meter.add(run.size())) return false;
    size_t end = 0;
    if (matchAt(run, text, from, &end)) {
      *at = end;
      return true;
    }
    readCharacter(text, &from);
  }
  return false;
}

// Whether the text from from on ends with run.
bool EngineLikePattern::endsWith(const Run &run, std::string_view text, size_t from, SearchMeter &meter) const {
  size_t characters = 0;
  for (size_t at = from; at < text.size(); ++characters) readCharacter(text, &at);
  if (!meter.add(text.size() - from) || characters < run.size()) return false;
  for (size_t skip = characters - run.size(); skip > 0; --skip) readCharacter(text, &from);
  size_t end = 0;
  return matchAt(run, text, from, &end) && end == text.size();
}

bool EngineLikePattern::matches(std::string_view text, const KeepSearching &keepGoing, bool *stopped) const {
  *stopped = false;
  if (matchesNothing_) return false;
  text = engineLikeText(text);
  size_t at = 0;
  if (!matchAt(runs_.front(), text, 0, &at)) return false;
  if (runs_.size() == 1) return at == text.size();
  SearchMeter meter(keepGoing, kUnitsPerLook);
  bool found = true;
  for (size_t i = 1; found && i + 1 < runs_.size(); ++i)
    found = runs_[i].empty() || findFrom(runs_[i], text, &at, meter);
  found = found && (runs_.back().empty() || endsWith(runs_.back(), text, at, meter));
  *stopped = meter.stopped();
  return found;
}

int64_t engineLikeCharacters(std::string_view text) {
  text = engineLikeText(text);
  int64_t characters = 0;
  for (size_t at = 0; at < text.size(); ++characters) readCharacter(text, &at);
  return characters;
}

namespace oracle_fn {
namespace {

void forgetPattern(void *pattern) { delete static_cast<EngineLikePattern *>(pattern); }

// like(pattern, text, [escape]), which "text LIKE pattern [ESCAPE escape]"
// calls: the engine's answers in the engine's order of checks (BLOBs, the
// pattern's length, the escape character, NULL). A constant pattern is
// read once for the whole statement.
void fnLike(sqlite3_context *ctx, int n, sqlite3_value **a) {
  if (engineLikeSkipsBlobs() && (sqlite3_value_type(a[0]) == SQLITE_BLOB || sqlite3_value_type(a[1]) == SQLITE_BLOB))
    return sqlite3_result_int(ctx, 0);
  if (sqlite3_value_bytes(a[0]) > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))
    return resultError(ctx, "LIKE or GLOB pattern too complex");
  char32_t escape = 0;
  if (n > 2) {
    if (isNull(a[2])) return sqlite3_result_null(ctx);
    const std::string_view escapeText = utf8Of(a[2]);
    if (engineLikeCharacters(escapeText) != 1)
      return resultError(ctx, "ESCAPE expression must be a single character");
    size_t at = 0;
    escape = readCharacter(escapeText, &at);
  }
  if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(ctx);
  auto *kept = static_cast<EngineLikePattern *>(sqlite3_get_auxdata(ctx, 0));
  std::unique_ptr<EngineLikePattern> made;
  if (!kept || kept->hasEscape() != (n > 2) || kept->escape() != escape)
    kept = (made = std::make_unique<EngineLikePattern>(utf8Of(a[0]), n > 2, escape)).get();
  bool stopped = false;
  const bool match = kept->matches(utf8Of(a[1]), keepSearching(ctx), &stopped);
  if (stopped) return SqliteCallBounds::refuse(ctx);
  sqlite3_result_int(ctx, match ? 1 : 0);
  if (made) sqlite3_set_auxdata(ctx, 0, made.release(), forgetPattern);
}

}  // namespace

std::vector<Entry> likeFunctions() {
  return {
      {"like", 2, true, fnLike},
      {"like", 3, true, fnLike},
  };
}

}  // namespace oracle_fn
