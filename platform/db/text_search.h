// Searches in texts for the embedded engine's text functions, whose
// arguments may come from outside: the occurrences of one text in another
// in time linear in both whatever they hold (Knuth-Morris-Pratt), and the
// LIKE patterns of Oracle's SQL in linear space. Both ask a caller's
// function now and then whether to go on, so a search can give up at a
// deadline.
#pragma once

#include "platform/db/utf8_characters.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Asked about every million units of work; false stops the search, whose
// answer then means nothing.
using KeepSearching = std::function<bool()>;

// The occurrences of a needle in texts of the same character type (UTF-8
// bytes or UTF-16 units): O(text + needle) time, O(needle) memory.
template <class Char>
class TextOccurrences {
 public:
  explicit TextOccurrences(std::basic_string_view<Char> needle) : needle_(needle), border_(needle.size(), 0) {
    size_t k = 0;
    for (size_t i = 1; i < needle.size(); ++i) {
      while (k > 0 && needle[i] != needle[k]) k = border_[k - 1];
      if (needle[i] == needle[k]) ++k;
      border_[i] = k;
    }
  }

  // Calls found(start) for each occurrence in text that starts at from or
  // later, left to right, until found answers false. Overlapping
  // occurrences count each ("aa" twice in "aaa"), otherwise the search
  // goes on after each one. An empty needle occurs nowhere. False when
  // keepGoing stopped it.
  template <class Found>
  bool scan(std::basic_string_view<Char> text, size_t from, bool overlapping, const KeepSearching &keepGoing,
            Found &&found) const {
    const size_t m = needle_.size();
    if (m == 0) return true;
    size_t k = 0;
    for (size_t i = from; i < text.size(); ++i) {
      if ((i & kLookEvery) == kLookEvery && !keepGoing()) return false;
      while (k > 0 && text[i] != needle_[k]) k = border_[k - 1];
      if (text[i] == needle_[k]) ++k;
      if (k < m) continue;
      if (!found(i + 1 - m)) return true;
      k = overlapping ? border_[m - 1] : 0;
    }
    return true;
  }

 private:
  static constexpr size_t kLookEvery = (size_t(1) << 20) - 1;

  std::basic_string_view<Char> needle_;
  std::vector<size_t> border_;  // longest proper border of needle[0..i]
};

// Counts a search's work and asks keepGoing each time unitsPerLook units
// have been spent; once told to stop, it stays stopped.
class SearchMeter {
 public:
  SearchMeter(const KeepSearching &keepGoing, size_t unitsPerLook)
      : keepGoing_(keepGoing), unitsPerLook_(unitsPerLook) {}
  bool add(size_t units) {
    spent_ += units;
    if (spent_ < unitsPerLook_) return true;
    spent_ = 0;
    stopped_ = stopped_ || !keepGoing_();
    return !stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  const KeepSearching &keepGoing_;
  size_t unitsPerLook_;
  size_t spent_ = 0;
  bool stopped_ = false;
};

// A LIKE pattern read once and matched against many texts: "%" stands for
// any run of characters, "_" for one character, and the escape character
// makes the next character stand for itself. Characters are UTF-8
// sequences as the engine reads them: a lead byte with the continuation
// bytes after it, any other byte alone. Case counts.
class LikePattern {
 public:
  // escape: one character's bytes, or empty for none. A pattern that ends
  // in the escape character matches nothing.
  LikePattern(std::string_view pattern, std::string_view escape);

  // Whether the whole text matches: O(text) work where no run of the
  // pattern stands between two "%", O(text x pattern) at worst, asking
  // keepGoing between; false when it stopped.
  bool matches(std::string_view text, const KeepSearching &keepGoing) const;

  const std::string &escape() const { return escape_; }

 private:
  // One character of a segment: bytes of the pattern, or any one (size 0).
  struct Item {
    size_t at = 0;
    size_t size = 0;
  };
  struct Segment {
    std::vector<Item> items;
    // Its characters' bytes: a text that matches holds them where it
    // matches, where the segment has no "_" (fixed). Searched as bytes
    // where its first byte starts a character too (literal).
    std::string bytes;
    bool fixed = true;
    bool literal = true;
    // Characters any at all that stand before items: a run between two
    // "%" is taken where its first other character is first found this
    // many characters on, so the search may jump to that character.
    size_t skip = 0;
  };

  bool matchAt(const Segment &segment, std::string_view text, size_t at, size_t *end) const;
  bool findFrom(const Segment &segment, std::string_view text, size_t *at, SearchMeter &meter) const;
  bool findBytes(const Segment &segment, std::string_view text, size_t *at, SearchMeter &meter) const;
  bool endsWith(const Segment &segment, std::string_view text, size_t from, SearchMeter &meter) const;

  std::string pattern_;
  std::string escape_;
  // The runs between the "%" of the pattern; one without any "%".
  std::vector<Segment> segments_;
  bool matchesNothing_ = false;
};

// The GLOB pattern that matches exactly what "LIKE pattern [ESCAPE escape]"
// matches with case counting, as the engine reads both: "%" becomes "*",
// "_" becomes "?", and "*", "?" and "[" stand for themselves in brackets.
// The engine runs such a GLOB over an index on the column where the pattern
// starts with a fixed prefix. escape: one character's bytes, or empty for
// none; "%" or "_" as the escape character is no wildcard, as in the
// engine's LIKE. A pattern that ends in the escape character matches
// nothing, so does "[".
std::string globPatternOfLike(std::string_view pattern, std::string_view escape);

// Whether the engine's GLOB would run a GLOB form slower than LIKE runs its
// pattern, or not at all: longer than limit bytes (the engine's limit on a
// pattern), or with no fixed prefix for an index to narrow the rows and a
// bracket right after a "*", which the engine tries at every character of
// the text where its LIKE looks for one character.
bool globFormNeedsLike(std::string_view glob, long long limit);
