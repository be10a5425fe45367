// The engine's LIKE as every connection of the embedded engine runs it: the
// data layer registers like() in the engine's stead with the engine's
// answers, so the schema's triggers, views, constraints, indexes and
// generated columns may call it untrusted, and a file's budget bounds it.
#pragma once

#include "platform/db/text_search.h"

#include <string>
#include <string_view>
#include <vector>

// A pattern of the engine's LIKE, read once and matched against many texts.
// Both are read as the engine reads them: up to their first NUL byte, in
// characters that are code points (a lead byte takes the continuation bytes
// after it, any other byte stands alone; what no code point may be reads as
// U+FFFD). Case counts for letters outside ASCII only. "%" stands for any
// run of characters, "_" for one, the escape character makes the next one
// stand for itself; "%" or "_" chosen as the escape character is no
// wildcard any more.
class EngineLikePattern {
 public:
  // hasEscape false: no escape character. A pattern that ends in the
  // escape character matches nothing.
  EngineLikePattern(std::string_view pattern, bool hasEscape, char32_t escape);

  // Whether the whole text matches: linear where no run of the pattern
  // stands between two "%", O(text x pattern) at worst, asking keepGoing
  // between. *stopped tells whether keepGoing stopped it (the answer then
  // means nothing).
  bool matches(std::string_view text, const KeepSearching &keepGoing, bool *stopped) const;

  bool hasEscape() const { return hasEscape_; }
  char32_t escape() const { return escape_; }

 private:
  // One character of a run: a code point, or any one.
  struct Item {
    char32_t c = 0;
    bool any = false;
  };
  using Run = std::vector<Item>;

  bool matchAt(const Run &run, std::string_view text, size_t at, size_t *end) const;
  bool findFrom(const Run &run, std::string_view text, size_t *at, SearchMeter &meter) const;
  bool endsWith(const Run &run, std::string_view text, size_t from, SearchMeter &meter) const;

  bool hasEscape_;
  char32_t escape_;
  // The runs between the "%" of the pattern; one without any "%".
  std::vector<Run> runs_;
  bool matchesNothing_ = false;
};

// A text as the engine's LIKE reads it: up to its first NUL byte.
std::string_view engineLikeText(std::string_view s);

// Whether the engine was built to answer 0 wherever a BLOB stands on
// either side of LIKE (Debian's is).
bool engineLikeSkipsBlobs();

// The characters of text as the engine counts them for its ESCAPE check,
// up to the first NUL byte.
int64_t engineLikeCharacters(std::string_view text);
