// The tree list's forest of nodes: building it from rows, the depth-first
// order, codes, the search matcher, ExecForAll and the renumbering of
// siblings.
#include "controls/tree_forest.h"

#include <algorithm>

#include "foundation/small_text_routines.h"

// Builds in passes: index the rows by key, link each row to its parent, cut parent cycles, then
// fill the root and children lists.
void TnmqTreeForest::Build(const std::vector<Row> &rows, const QString &rootValue) {
  nodes_.assign(rows.size(), {});
  roots_.clear();
  byKey_.clear();
  byKey_.reserve(qsizetype(rows.size()));
  // Clearing the cached positions makes the next DepthFirstPosition call recompute them for the
  // new forest.
  depthFirstPosition_.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    nodes_[i].key = rows[i].key;
    nodes_[i].parentKey = rows[i].parentKey;
    nodes_[i].row = int(i);
    // Of rows sharing a key, only the first goes into byKey_. Later rows with that key still
    // become nodes, but no child links to them and FindKey never returns them.
    if (!byKey_.contains(rows[i].key)) byKey_.insert(rows[i].key, int(i));
  }
  for (TnmqTreeNode &node : nodes_) {
    // rootValue is tested before the lookup, so a row whose parentKey equals rootValue is
    // top-level even if some row has that key.
    const auto it = node.parentKey == rootValue ? byKey_.cend() : byKey_.constFind(node.parentKey);
    node.parent = it == byKey_.cend() ? -1 : it.value();
  }
  // A parent chain that returns to itself would hide its rows: the cycle's
  // first node in row order goes to the top level. Every node is walked
  // over once: a walk ends at a node whose way up an earlier walk knows.
  std::vector<int> walkOf(nodes_.size(), -1);
  // walkOf records which walk first reached each node. Walk i climbs parents until it reaches the
  // top level or a node already marked. Stopping at a node marked by walk i itself means the chain
  // loops.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    int step = int(i);
    while (step >= 0 && walkOf[size_t(step)] < 0) {
      walkOf[size_t(step)] = int(i);
      step = nodes_[size_t(step)].parent;
    }
    // Stopping at a node marked by an earlier walk means that node's way up was already checked.
    if (step < 0 || walkOf[size_t(step)] != int(i)) continue;
    int first = step;
    // Goes once around the cycle from step and keeps the smallest index. For example, if node 0's
    // parent is 2, 2's parent is 5 and 5's parent is 0, then node 0 becomes a root, 5 its child
    // and 2 sits below 5.
    for (int n = nodes_[size_t(step)].parent; n != step; n = nodes_[size_t(n)].parent) first = std::min(first, n);
    nodes_[size_t(first)].parent = -1;
  }
  // Children are appended in node index order, which is row order, so siblings keep the rows'
  // order until SetChildren replaces it.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].parent < 0)
      roots_.push_back(int(i));
    else
      nodes_[size_t(nodes_[i].parent)].children.push_back(int(i));
  }
  NumberSiblings(roots_);
  for (const TnmqTreeNode &node : nodes_) NumberSiblings(node.children);
}

void TnmqTreeForest::NumberSiblings(const std::vector<int> &siblings) {
  for (size_t i = 0; i < siblings.size(); ++i) nodes_[size_t(siblings[i])].siblingIndex = int(i);
}

const std::vector<int> &TnmqTreeForest::Children(int parent) const {
  return parent < 0 ? roots_ : nodes_[size_t(parent)].children;
}

int TnmqTreeForest::Depth(int node) const {
  int depth = 0;
  // Counts parent steps to the top, so the cost grows with the node's depth.
  for (int p = nodes_[size_t(node)].parent; p >= 0; p = nodes_[size_t(p)].parent) ++depth;
  return depth;
}

int TnmqTreeForest::FindKey(const QString &key) const { return byKey_.value(key, -1); }

std::vector<int> TnmqTreeForest::DepthFirst() const {
  std::vector<int> order;
  order.reserve(nodes_.size());
  // Roots and children are pushed in reverse, so the first one is popped first and the result is a
  // preorder with siblings in order.
  std::vector<int> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    const int node = stack.back();
    stack.pop_back();
    order.push_back(node);
    const std::vector<int> &children = nodes_[size_t(node)].children;
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return order;
}

int TnmqTreeForest::DepthFirstPosition(int node) const {
  // Build and SetChildren clear the cache, so a size mismatch means it is stale and is rebuilt
  // from a fresh DepthFirst walk.
  if (depthFirstPosition_.size() != nodes_.size()) {
    depthFirstPosition_.assign(nodes_.size(), -1);
    const std::vector<int> order = DepthFirst();
    for (size_t i = 0; i < order.size(); ++i) depthFirstPosition_[size_t(order[i])] = int(i);
  }
  return depthFirstPosition_[size_t(node)];
}

void TnmqTreeForest::SetChildren(int parent, std::vector<int> children) {
  // Siblings are numbered before the move, because after std::move the local vector no longer
  // holds the list.
  NumberSiblings(children);
  (parent < 0 ? roots_ : nodes_[size_t(parent)].children) = std::move(children);
  depthFirstPosition_.clear();
}

QString treePositionText(int position, int siblingCount) {
  // With 7 siblings, position 3 gives "03". With 120 siblings it gives "003".
  const int width = std::max(2, int(QString::number(siblingCount).size()));
  return padLeftTo(QString::number(position), width, QStringLiteral("0"));
}

TnmqTreeSearchWord parseTreeSearchWord(const QString &input) {
  TnmqTreeSearchWord result;
  // The first character is only read when the input is non-empty.
  if (!input.isEmpty() && QStringLiteral("#*?").contains(input.front())) {
    result.contains = true;
    result.word = input.mid(1, 255);
  } else {
    result.word = input;
  }
  return result;
}

bool treeSearchMatches(const TnmqTreeSearchWord &word, const QString &text) {
  if (word.word.isEmpty()) return false;
  return word.contains ? text.contains(word.word, Qt::CaseInsensitive)
                       : text.startsWith(word.word, Qt::CaseInsensitive);
}

namespace {

struct Walker {
  const TnmqTreeForest &forest;
  const TnmqTreeWalk &how;
  const std::function<void(int, bool &)> &visit;
  bool stop = false;
  int depth = 0;

  // depth counts levels below the start nodes and is checked before descending. With maxDepth 1,
  // the starts' children are visited but not their grandchildren.
  void Children(int node) {
    ++depth;
    if (how.maxDepth == -1 || depth <= how.maxDepth)
      for (int child : forest.Children(node)) {
        // stop is tested before each child, so setting it halts the remaining siblings and,
        // through walkTree, the remaining starts.
        if (stop) break;
        Node(child);
      }
    --depth;
  }
  void Node(int node) {
    if (how.childrenFirst && how.recursive) Children(node);
    // skipStartLevel leaves out only the start nodes themselves. Their descendants are still
    // walked and visited.
    if (!(how.skipStartLevel && depth == 0)) visit(node, stop);
    if (!how.childrenFirst && how.recursive) Children(node);
  }
};

}  // namespace

void walkTree(const TnmqTreeForest &forest, const std::vector<int> &starts, const TnmqTreeWalk &how,
              const std::function<void(int node, bool &stop)> &visit) {
  Walker walker{forest, how, visit};
  for (int start : starts) {
    if (walker.stop) break;
    walker.Node(start);
  }
}

// With siblings A, B, C, D, attach B, moved D and newPosition 5, the result is (B,6), (C,7),
// (D,5). A is left out because it comes before attach, and D is left out of the loop because it is
// the moved node.
std::vector<std::pair<int, int>> renumberForInsert(const TnmqTreeForest &forest, int attach, int moved,
                                                   int newPosition) {
  std::vector<std::pair<int, int>> values;
  // The siblings come from attach's parent, and a top-level attach (parent -1) uses the root list.
  const std::vector<int> &siblings = forest.Children(forest.Node(attach).parent);
  int next = newPosition;
  bool from = false;
  for (int sibling : siblings) {
    from = from || sibling == attach;
    if (from && sibling != moved) values.emplace_back(sibling, ++next);
  }
  values.emplace_back(moved, newPosition);
  return values;
}
