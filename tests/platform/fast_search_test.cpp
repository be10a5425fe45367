// Fast position search: directions, start positions, letter case and
// counting.
#include "platform/fast_search.h"

#include <gtest/gtest.h>

namespace {

struct PosCase {
  const char *sub;
  const char *text;
  bool caseSensitive;
  int start;
  bool forward;
  int expected;
};

}  // namespace

TEST(FastSearch, PositionTable) {
  const PosCase cases[] = {
      {"b", "abcabc", true, 1, true, 2},
      {"b", "abcabc", true, 3, true, 5},
      {"b", "abcabc", true, 0, true, 2},     // start below 1 counts as 1
      {"b", "abcabc", true, 6, true, 0},     // nothing at or after 6
      {"bc", "abcabc", true, 6, true, 0},    // longer than the rest
      {"", "abc", true, 1, true, 0},         // empty search text
      {"abcd", "abc", true, 1, true, 0},     // longer than the text
      {"B", "abcabc", true, 1, true, 0},
      {"B", "abcabc", false, 1, true, 2},
      {"b", "abcabc", true, 0, false, 5},    // backward from the end
      {"b", "abcabc", true, 4, false, 2},
      {"b", "abcabc", true, 5, false, 5},    // start itself counts
      {"bc", "abcabc", true, 6, false, 5},   // too close to the end: from the last
      {"a", "abcabc", true, 99, false, 4},
      {"x", "abc", true, 0, false, 0},
      {"Ä", "xäx", false, 1, true, 2},       // code-page folding of umlauts
      {"ä", "xÄx", false, 0, false, 2},
      {"Ä", "xäx", true, 1, true, 0},
  };
  for (const PosCase &c : cases) {
    SCOPED_TRACE(QString("%1 in %2 from %3").arg(c.sub, c.text).arg(c.start).toStdString());
    EXPECT_EQ(fastPos(QString::fromUtf8(c.sub), QString::fromUtf8(c.text), c.caseSensitive,
                      c.start, c.forward),
              c.expected);
  }
}

TEST(FastSearch, CountsNonOverlappingOccurrences) {
  EXPECT_EQ(fastCount("(", "f((a))", true), 2);
  EXPECT_EQ(fastCount("aa", "aaaa a", true), 2);
  EXPECT_EQ(fastCount("A", "aAa", false), 3);
  EXPECT_EQ(fastCount("A", "aAa", true), 1);
  EXPECT_EQ(fastCount("", "abc", true), 0);
}
