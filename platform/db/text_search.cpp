// LIKE patterns matched in linear space: the pattern splits at its "%"
// into runs of fixed length; the first run must start the text, the last
// end it, and each one between is taken where it first occurs, which
// leaves the most room for the runs after it.
#include "platform/db/text_search.h"

#include <algorithm>
#include <cstring>

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

constexpr size_t kUnitsPerLook = size_t(1) << 20;

// The needle's first occurrence in hay: candidates by the needle's first
// byte (memchr, as fast as a scan gets) while comparing them costs no
// more than twice the text passed, then glibc's memmem, which stays
// linear on a text full of near misses.
const char *occurrence(const char *hay, size_t size, std::string_view needle) {
  const char *const end = hay + size;
  size_t compared = 0;
  for (const char *p = hay; size_t(end - p) >= needle.size(); ++p) {
    if (compared > 2 * size_t(p - hay) + 64)
      return static_cast<const char *>(memmem(p, size_t(end - p), needle.data(), needle.size()));
    p = static_cast<const char *>(std::memchr(p, needle[0], size_t(end - p) - needle.size() + 1));
    if (!p) return nullptr;
    compared += needle.size();
    if (std::memcmp(p + 1, needle.data() + 1, needle.size() - 1) == 0) return p;
  }
  return nullptr;
}

}  // namespace

LikePattern::LikePattern(std::string_view pattern, std::string_view escape)
    : pattern_(pattern), escape_(escape), segments_(1) {
  for (size_t at = 0; at < pattern_.size();) {
    size_t end = utf8CharacterEnd(pattern_, at);
    const std::string_view character(pattern_.data() + at, end - at);
    if (!escape_.empty() && character == escape_) {
      if (end >= pattern_.size()) {
        matchesNothing_ = true;
        return;
      }
      at = end;
      end = utf8CharacterEnd(pattern_, at);
      segments_.back().items.push_back({at, end - at});
    } else if (character == "%") {
      segments_.emplace_back();
    } else {
      segments_.back().items.push_back({at, character == "_" ? 0 : end - at});
    }
    at = end;
  }
  for (size_t i = 1; i + 1 < segments_.size(); ++i) {
    Segment &segment = segments_[i];
    while (segment.skip < segment.items.size() && segment.items[segment.skip].size == 0) ++segment.skip;
    segment.items.erase(segment.items.begin(), segment.items.begin() + std::ptrdiff_t(segment.skip));
  }
  for (Segment &segment : segments_) {
    for (const Item &item : segment.items) {
      segment.fixed = segment.fixed && item.size;
      segment.bytes.append(pattern_, item.at, item.size);
    }
    // A first byte that continues a character may stand inside one of the text's.
    segment.literal =
        segment.fixed && !segment.bytes.empty() && !isContinuation(static_cast<unsigned char>(segment.bytes[0]));
  }
}

// Whether segment matches text at at; *end is where the match ends.
bool LikePattern::matchAt(const Segment &segment, std::string_view text, size_t at, size_t *end) const {
  for (const Item &item : segment.items) {
    if (at >= text.size()) return false;
    const size_t next = utf8CharacterEnd(text, at);
    if (item.size && (next - at != item.size || std::memcmp(text.data() + at, pattern_.data() + item.at, item.size)))
      return false;
    at = next;
  }
  *end = at;
  return true;
}

// The first match of segment at *at or later: *at becomes its end.
bool LikePattern::findFrom(const Segment &segment, std::string_view text, size_t *at, SearchMeter &meter) const {
  if (segment.literal) return findBytes(segment, text, at, meter);
  // A first character that is a byte of its own or a lead byte is where a
  // character starts, so the search may jump to it.
  const Item &head = segment.items[0];
  const unsigned char first = head.size ? static_cast<unsigned char>(pattern_[head.at]) : 0;
  const bool jump = head.size && !isContinuation(first);
  for (size_t from = *at; from < text.size(); from = utf8CharacterEnd(text, from)) {
    if (jump) {
      const void *hit = std::memchr(text.data() + from, first, text.size() - from);
      if (!hit) return false;
      from = size_t(static_cast<const char *>(hit) - text.data());
    }
    if (!meter.add(segment.items.size() + 1)) return false;
    size_t end = 0;
    if (matchAt(segment, text, from, &end)) {
      *at = end;
      return true;
    }
  }
  return false;
}

// findFrom of a segment without "_": the bytes' occurrences (linear) a
// window of text at a time, each tried as characters, since bytes alike
// may still be read as other characters.
bool LikePattern::findBytes(const Segment &segment, std::string_view text, size_t *at, SearchMeter &meter) const {
  const std::string &needle = segment.bytes;
  for (size_t from = *at; from < text.size();) {
    const size_t window = std::min(text.size() - from, kUnitsPerLook);
    if (!meter.add(window)) return false;
    const size_t span = std::min(text.size() - from, window + needle.size() - 1);
    const char *hit = occurrence(text.data() + from, span, needle);
    if (!hit) {
      from += window;
      continue;
    }
    const size_t found = size_t(hit - text.data());
    size_t end = 0;
    if (matchAt(segment, text, found, &end)) {
      *at = end;
      return true;
    }
    from = found + 1;
  }
  return false;
}

// Whether the text from from on ends with segment. Its bytes, when their
// first starts a character, can only stand at the text's end.
bool LikePattern::endsWith(const Segment &segment, std::string_view text, size_t from, SearchMeter &meter) const {
  size_t end = 0;
  if (segment.literal) {
    const size_t size = segment.bytes.size();
    return text.size() - from >= size && matchAt(segment, text, text.size() - size, &end) && end == text.size();
  }
  size_t characters = 0;
  for (size_t at = from; at < text.size(); at = utf8CharacterEnd(text, at)) ++characters;
  if (!meter.add(text.size() - from) || characters < segment.items.size()) return false;
  for (size_t skip = characters - segment.items.size(); skip > 0; --skip) from = utf8CharacterEnd(text, from);
  return matchAt(segment, text, from, &end) && end == text.size();
}

bool LikePattern::matches(std::string_view text, const KeepSearching &keepGoing) const {
  if (matchesNothing_) return false;
  // Most texts differ from a prefix in its first bytes: they are compared
  // before its characters.
  const Segment &front = segments_.front();
  if (front.fixed && text.substr(0, front.bytes.size()) != front.bytes) return false;
  size_t at = 0;
  if (!matchAt(segments_.front(), text, 0, &at)) return false;
  if (segments_.size() == 1) return at == text.size();
  SearchMeter meter(keepGoing, kUnitsPerLook);
  for (size_t i = 1; i + 1 < segments_.size(); ++i) {
    for (size_t k = 0; k < segments_[i].skip; ++k, at = utf8CharacterEnd(text, at))
      if (at >= text.size()) return false;
    if (!segments_[i].items.empty() && !findFrom(segments_[i], text, &at, meter)) return false;
  }
  return segments_.back().items.empty() || endsWith(segments_.back(), text, at, meter);
}

std::string globPatternOfLike(std::string_view pattern, std::string_view escape) {
  std::string glob;
  glob.reserve(pattern.size() + 8);
  for (size_t at = 0; at < pattern.size();) {
    size_t end = utf8CharacterEnd(pattern, at);
    std::string_view character = pattern.substr(at, end - at);
    // The escape character comes first: "%" or "_" chosen as it is no
    // wildcard any more.
    const bool escaped = !escape.empty() && character == escape;
    if (escaped) {
      if (end >= pattern.size()) return "[";
      at = end;
      end = utf8CharacterEnd(pattern, at);
      character = pattern.substr(at, end - at);
    }
    if (!escaped && character == "%")
      glob += '*';
    else if (!escaped && character == "_")
      glob += '?';
    else if (character == "*" || character == "?" || character == "[")
      glob.append("[").append(character).append("]");
    else
      glob += character;
    at = end;
  }
  return glob;
}

bool globFormNeedsLike(std::string_view glob, long long limit) {
  if (static_cast<long long>(glob.size()) > limit) return true;
  if (glob.empty() || (glob[0] != '*' && glob[0] != '?' && glob[0] != '[')) return false;
  bool afterStar = false;
  for (size_t i = 0; i < glob.size(); ++i) {
    const char c = glob[i];
    if (c == '*') {
      afterStar = true;
    } else if (c == '[') {
      if (afterStar) return true;
      // The class: "[", an optional "^", a "]" of its own, up to the "]".
      size_t j = i + 1;
      if (j < glob.size() && glob[j] == '^') ++j;
      if (j < glob.size() && glob[j] == ']') ++j;
      while (j < glob.size() && glob[j] != ']') ++j;
      i = j;
    } else if (c != '?') {
      afterStar = false;  // "?" after "*" is skipped with it
    }
  }
  return false;
}
