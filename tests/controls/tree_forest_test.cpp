// The tree list's pure logic: building with orphans and cycles, codes,
// the search matcher, the ExecForAll walk and the renumbering of moves.
#include <QStringList>
#include <gtest/gtest.h>

#include "controls/tree_forest.h"

namespace {

// A 1 (A1 (A1a), A2), B, orphan X under a missing parent, a cycle C <-> D.
TnmqTreeForest sample() {
  TnmqTreeForest f;
  // "-1" marks a root. X names the missing parent 99, and C and D name each other.
  f.Build({{"A", "-1"}, {"A1", "A"}, {"A2", "A"}, {"A1a", "A1"}, {"B", "-1"}, {"X", "99"}, {"C", "D"}, {"D", "C"}});
  return f;
}

QStringList keys(const TnmqTreeForest &f, const std::vector<int> &nodes) {
  QStringList list;
  for (int n : nodes) list << f.Node(n).key;
  return list;
}

TEST(TreeForest, OrphansAndCyclesStandAtTheTopLevel) {
  const TnmqTreeForest f = sample();
  // Roots lists C but not D, while depth-first order puts D right after C, so the cycle is cut
  // with D placed under C.
  EXPECT_EQ(keys(f, f.DepthFirst()), QStringList({"A", "A1", "A1a", "A2", "B", "X", "C", "D"}));
  EXPECT_EQ(keys(f, f.Roots()), QStringList({"A", "B", "X", "C"}));
  EXPECT_EQ(f.Depth(f.FindKey("A1a")), 2);
  EXPECT_EQ(f.SiblingIndex(f.FindKey("A2")), 1);
  EXPECT_EQ(f.FindKey("nope"), -1);
}

TEST(TreeForest, PositionTextsPadToTheSiblingCount) {
  // The pad width is the digit count of the sibling count: 12 gives two digits and 150 gives
  // three. Joining the texts along a path gives codes like "0503".
  EXPECT_EQ(treePositionText(5, 12), "05");
  EXPECT_EQ(treePositionText(5, 12) + treePositionText(3, 4), "0503");
  EXPECT_EQ(treePositionText(1, 150), "001");
  EXPECT_EQ(treePositionText(150, 150), "150");
}

TEST(TreeForest, SearchWords) {
  struct Case { const char *input, *text; bool match; };
  // A leading "*" matches anywhere, ignoring case, and without it only a prefix matches. "?"
  // stands for any one character, "#" matches nothing, and an empty word does not even match empty
  // text.
  const Case cases[] = {
      {"*abc", "XABCY", true}, {"abc", "abcd", true}, {"abc", "xabc", false},
      {"#", "anything", false}, {"?b", "abc", true}, {"", "", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(treeSearchMatches(parseTreeSearchWord(QString::fromUtf8(c.input)), QString::fromUtf8(c.text)), c.match)
        << c.input << " / " << c.text;
  // The parsed word is cut to 255 characters.
  EXPECT_EQ(parseTreeSearchWord(QStringLiteral("*") + QString(300, 'x')).word.size(), 255);
}

TEST(TreeForest, WalkOrders) {
  const TnmqTreeForest f = sample();
  const int a = f.FindKey("A");
  struct Case { std::vector<int> starts; TnmqTreeWalk how; int stopAfter; QStringList expected; };
  const Case cases[] = {
      {{a}, {}, -1, {"A", "A1", "A1a", "A2"}},
      {{a}, {true, false, -1, true}, -1, {"A1a", "A1", "A2", "A"}},
      {{a}, {true, true, 1, false}, -1, {"A1", "A2"}},
      {{a}, {true, false, 0, false}, -1, {"A"}},
      {{a}, {false, false, -1, false}, -1, {"A"}},
      {f.Roots(), {}, 2, {"A", "A1"}},
      {f.Roots(), {false, false, -1, false}, -1, {"A", "B", "X", "C"}},
  };
  for (const Case &c : cases) {
    QStringList seen;
    walkTree(f, c.starts, c.how, [&](int node, bool &stop) {
      seen << f.Node(node).key;
      // stop turns true once stopAfter nodes have been seen; -1 is never reached, so those walks
      // run to the end.
      stop = seen.size() == c.stopAfter;
    });
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(TreeForest, InsertRenumbersTheTargetAndFollowingSiblings) {
  TnmqTreeForest f;
  f.Build({{"A", "-1"}, {"B", "-1"}, {"C", "-1"}, {"D", "-1"}});
  // D dropped on B (position 1): D 1, B 2, C 3.
  const auto values = renumberForInsert(f, 1, 3, 1);
  // Build gives A to D the indexes 0 to 3, and each pair is a node index with its new number. B
  // becomes 2, C 3 and D 1, while A keeps 0 and is not listed.
  const std::vector<std::pair<int, int>> expected{{1, 2}, {2, 3}, {3, 1}};
  EXPECT_EQ(values, expected);
}

}  // namespace
