// The tree list's pure logic over a forest of nodes built from rows by key
// and parent value: building (rows whose parent is missing stand at the top
// level so that no row vanishes), depth-first order, the hierarchical code,
// the search word and its matcher, the ExecForAll walk and the renumbering
// of the siblings when nodes are inserted before a node.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

struct TnmqTreeNode {
  QString key;
  QString parentKey;
  int row = -1;           // the dataset's view row of the node
  int parent = -1;        // index of the parent node, -1 at the top level
  std::vector<int> children;
  int siblingIndex = 0;   // position among its parent's children
};

class TnmqTreeForest {
 public:
  struct Row {
    QString key;
    QString parentKey;
  };
  // Nodes in row order; siblings keep the rows' order. rootValue marks a
  // top-level row; a parent that is not among the rows (or a cycle) puts
  // the row at the top level too. Of rows with the same key the first one
  // is the node of that key. Building takes time in proportion to the rows
  // (the cycle test in proportion to their depth); the lookups below take
  // constant time, the depth-first position after one walk per build.
  void Build(const std::vector<Row> &rows, const QString &rootValue = QStringLiteral("-1"));

  int Count() const { return int(nodes_.size()); }
  const TnmqTreeNode &Node(int index) const { return nodes_[size_t(index)]; }
  const std::vector<int> &Roots() const { return roots_; }
  // The children of parent (-1: the top-level nodes).
  const std::vector<int> &Children(int parent) const;
  int Depth(int node) const;
  int SiblingIndex(int node) const { return nodes_[size_t(node)].siblingIndex; }
  // The node of the key, -1 without one.
  int FindKey(const QString &key) const;
  // All nodes, a node before its children, siblings in order.
  std::vector<int> DepthFirst() const;
  // The node's 0-based place in DepthFirst.
  int DepthFirstPosition(int node) const;
  // Replaces the children order of a node (the view's sorted order).
  void SetChildren(int parent, std::vector<int> children);

 private:
  void NumberSiblings(const std::vector<int> &siblings);

  std::vector<TnmqTreeNode> nodes_;
  std::vector<int> roots_;
  QHash<QString, int> byKey_;
  mutable std::vector<int> depthFirstPosition_;  // empty until asked for
};

// The node's position text: position (1-based) left-padded with "0" to the
// digits of siblingCount, at least two.
QString treePositionText(int position, int siblingCount);

// The search word after its leading wildcard ("#", "*" or "?": contains
// search, at most 255 characters kept); otherwise a begins-with search.
struct TnmqTreeSearchWord {
  QString word;
  bool contains = false;
};
TnmqTreeSearchWord parseTreeSearchWord(const QString &input);
// Case ignored; an empty word matches nothing.
bool treeSearchMatches(const TnmqTreeSearchWord &word, const QString &text);

// The walk of ExecForAll over starts; visit gets the node and may set stop.
// maxDepth -1 is no limit; depth 0 are the start nodes.
struct TnmqTreeWalk {
  bool recursive = true;
  bool skipStartLevel = false;
  int maxDepth = -1;
  bool childrenFirst = false;
};
void walkTree(const TnmqTreeForest &forest, const std::vector<int> &starts, const TnmqTreeWalk &how,
              const std::function<void(int node, bool &stop)> &visit);

// New sort values when moved is inserted before attach: attach and every
// following sibling except moved get newPosition + 1, + 2, ... (pairs of
// node and value, in sibling order); moved takes newPosition.
std::vector<std::pair<int, int>> renumberForInsert(const TnmqTreeForest &forest, int attach, int moved,
                                                   int newPosition);
