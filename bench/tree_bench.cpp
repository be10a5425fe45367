// Speed of the framework tree list on in-memory trees of 10,000 and 100,000
// nodes, offscreen: opening a tree (create, bind, sort by TV_POS, show,
// first paint), ReCalcTreeFieldsAll (every node's TV_LVL, TV_HC and TV_CODE
// written again), ExecForAll over all nodes, and moving one node before
// another of the top level (and painting). Each step runs next to the same
// work on a bare QTreeView over a minimal tree model of the same rows: the
// fields written or the rows walked through the dataset in the model's
// order, the moved row and its siblings written, and after each the model
// built again and painted, as a view over the rows must after a bulk change
// of them. The counter
// ns_per_node divides each time by the nodes; after the run each step is
// printed as a ratio to its bare one.
//
// The tree: 100 top-level nodes, every further node i the child of node
// (i - 100) / 10, so ten children each, five levels at 100,000 nodes.
#include <QAbstractItemModel>
#include <QApplication>
#include <QScrollBar>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "bench_ratios.h"
#include "controls/db_tree_list.h"
#include "controls/tree_forest.h"
#include "controls/tree_models.h"
#include "data/datasource.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

namespace {

constexpr int kRoots = 100;
constexpr int kFanOut = 10;

int parentOf(int i) { return i < kRoots ? -1 : (i - kRoots) / kFanOut; }

// The rows of a tree of n nodes (SID i + 1), filled once per size.
struct TreeData {
  TClientDataSet cds;
  TnmqDatasource ds;

  explicit TreeData(int nodes) {
    TFieldDefs &defs = cds.FieldDefs();
    defs.Add(QStringLiteral("SID"), ftLargeint);
    defs.Add(QStringLiteral("TV_OWN"), ftLargeint);
    defs.Add(QStringLiteral("NAME"), ftString, 40);
    defs.Add(QStringLiteral("TV_LVL"), ftLargeint);
    defs.Add(QStringLiteral("TV_HC"), ftLargeint);
    defs.Add(QStringLiteral("TV_POS"), ftLargeint);
    defs.Add(QStringLiteral("TV_CODE"), ftString, 40);
    defs.Add(QStringLiteral("TV_IMG"), ftLargeint);
    cds.CreateDataSet();
    cds.SetLogChanges(false);
    std::vector<int> children(size_t(nodes), 0);
    int roots = 0;
    for (int i = 0; i < nodes; ++i) {
      const int parent = parentOf(i);
      cds.Append();
      cds.FieldByName(QStringLiteral("SID"))->SetAsInteger(i + 1);
      cds.FieldByName(QStringLiteral("TV_OWN"))->SetAsInteger(parent < 0 ? -1 : parent + 1);
      cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Knoten %1").arg(i + 1));
      cds.FieldByName(QStringLiteral("TV_POS"))->SetAsInteger(parent < 0 ? roots++ : children[size_t(parent)]++);
      cds.FieldByName(QStringLiteral("TV_IMG"))->SetAsInteger(1);
      cds.Post();
    }
    cds.First();
    ds.nmqStandardFieldParams()->Enabled = false;
    ds.SetDataSet(&cds);
  }
  static TreeData &of(int nodes) {
    static std::map<int, std::unique_ptr<TreeData>> data;
    auto &entry = data[nodes];
    if (!entry) entry = std::make_unique<TreeData>(nodes);
    return *entry;
  }
  // TV_LVL, TV_HC and TV_CODE of every row made wrong again (not timed).
  void Spoil() {
    cds.DisableControls();
    for (int r = 1; r <= cds.RecordCount(); ++r) {
      cds.SetRecNo(r);
      cds.Edit();
      cds.FieldByName(QStringLiteral("TV_LVL"))->SetAsInteger(-1);
      cds.FieldByName(QStringLiteral("TV_HC"))->SetAsInteger(-1);
      cds.FieldByName(QStringLiteral("TV_CODE"))->SetAsString(QStringLiteral("x"));
      cds.Post();
    }
    cds.First();
    cds.EnableControls();
  }
};

// The minimal tree model of the comparison: a forest of the rows by SID
// and TV_OWN, siblings by TV_POS, NAME shown.
class BareTreeModel : public QAbstractItemModel {
 public:
  explicit BareTreeModel(TDataSet &data) : data_(data) { Build(); }

  void Build() {
    beginResetModel();
    TField *sid = data_.FieldByName(QStringLiteral("SID")), *own = data_.FieldByName(QStringLiteral("TV_OWN"));
    TField *pos = data_.FieldByName(QStringLiteral("TV_POS"));
    std::vector<TnmqTreeForest::Row> rows(size_t(data_.RecordCount()));
    for (int r = 0; r < data_.RecordCount(); ++r)
      rows[size_t(r)] = {data_.ViewRowValue(r, sid).ToString(), data_.ViewRowValue(r, own).ToString()};
    forest_.Build(rows);
    for (int parent = -1; parent < forest_.Count(); ++parent) {
      std::vector<int> children = forest_.Children(parent);
      std::stable_sort(children.begin(), children.end(), [&](int a, int b) {
        return data_.ViewRowValue(forest_.Node(a).row, pos).ToInt64() < data_.ViewRowValue(forest_.Node(b).row, pos).ToInt64();
      });
      forest_.SetChildren(parent, std::move(children));
    }
    endResetModel();
  }
  const TnmqTreeForest &Forest() const { return forest_; }

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override {
    if (!hasIndex(row, column, parent)) return {};
    return createIndex(row, column, quintptr(forest_.Children(node(parent))[size_t(row)]));
  }
  QModelIndex parent(const QModelIndex &child) const override {
    const int p = child.isValid() ? forest_.Node(node(child)).parent : -1;
    return p < 0 ? QModelIndex() : createIndex(forest_.SiblingIndex(p), 0, quintptr(p));
  }
  int rowCount(const QModelIndex &parent = {}) const override {
    return parent.column() > 0 ? 0 : int(forest_.Children(node(parent)).size());
  }
  int columnCount(const QModelIndex & = {}) const override { return 1; }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return data_.ViewRowText(forest_.Node(node(index)).row, data_.FieldByName(QStringLiteral("NAME")));
  }

 private:
  int node(const QModelIndex &index) const { return index.isValid() ? int(index.internalId()) : -1; }
  TDataSet &data_;
  TnmqTreeForest forest_;
};

std::unique_ptr<TnmqDBTreeList> openTree(TreeData &data) {
  auto tree = std::make_unique<TnmqDBTreeList>();
  tree->resize(800, 600);
  tree->AddColumn(QStringLiteral("NAME"));
  tree->AddColumn(QStringLiteral("TV_POS"));
  tree->AddColumn(QStringLiteral("TV_CODE"));
  tree->nmqTreeFieldParams.Enabled = tree->nmqTreeFieldParams.SortFieldEnabled = true;
  tree->SetDatasource(&data.ds);
  tree->EnsureSortFieldOrder();
  tree->show();
  tree->grab();
  return tree;
}

struct BareTree {
  BareTreeModel model;
  QTreeView view;
  explicit BareTree(TreeData &data) : model(data.cds) {
    view.resize(800, 600);
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.show();
    view.grab();
  }
};

void perNode(benchmark::State &state) {
  state.counters["ns_per_node"] =
      benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Open_Tree(benchmark::State &state) {
  TreeData &data = TreeData::of(int(state.range(0)));
  for (auto _ : state) openTree(data);
  perNode(state);
}

void BM_Open_BareTreeView(benchmark::State &state) {
  TreeData &data = TreeData::of(int(state.range(0)));
  for (auto _ : state) BareTree bare(data);
  perNode(state);
}

void BM_ReCalc_Tree(benchmark::State &state) {
  TreeData &data = TreeData::of(int(state.range(0)));
  auto tree = openTree(data);
  for (auto _ : state) {
    state.PauseTiming();
    data.Spoil();
    state.ResumeTiming();
    tree->ReCalcTreeFieldsAll();
    tree->grab();
  }
  perNode(state);
}

// The same fields written through the dataset, the nodes walked depth
// first over the bare model's forest.
void BM_ReCalc_BareTreeView(benchmark::State &state) {
  TreeData &data = TreeData::of(int(state.range(0)));
  BareTree bare(data);
  TDataSet &ds = data.cds;
  TField *lvl = ds.FieldByName(QStringLiteral("TV_LVL")), *hc = ds.FieldByName(QStringLiteral("TV_HC"));
  TField *code = ds.FieldByName(QStringLiteral("TV_CODE"));
  for (auto _ : state) {
    state.PauseTiming();
    data.Spoil();
    state.ResumeTiming();
    const TnmqTreeForest &forest = bare.model.Forest();
    std::vector<QString> codes(size_t(forest.Count()));
    ds.DisableControls();
    for (int node : forest.DepthFirst()) {
      const TnmqTreeNode &n = forest.Node(node);
      const int parent = n.parent;
      const QString position =
          treePositionText(n.siblingIndex + 1, int(forest.Children(parent).size()));
      codes[size_t(node)] = parent < 0 ? position : codes[size_t(parent)] + position;
      ds.SetRecNo(n.row + 1);
      ds.Edit();
      lvl->SetAsInteger(forest.Depth(node));
      hc->SetAsInteger(n.children.empty() ? 0 : 1);
      code->SetAsString(codes[size_t(node)]);
      ds.Post();
    }
    ds.EnableControls();
    bare.model.Build();
    bare.view.grab();
  }
  perNode(state);
}

void BM_ExecForAll_Tree(benchmark::State &state) {
  TreeData &data = TreeData::of(int(state.range(0)));
  auto tree = openTree(data);
  qint64 length = 0;
  for (auto _ : state) {
    tree->ExecForAll(true, true, [&](TnmqDatasource *ds, int, const Variant &, const Variant &, bool &) {
      length += ds->asString(QStringLiteral("NAME")).size();
    });
    tree->grab();
  }
  benchmark::DoNotOptimize(length);
  perNode(state);
}

void BM_ExecForAll_BareTreeView(benchmark::State &state) {
  TreeData &data = TreeData::of(int(state.range(0)));
  BareTree bare(data);
  TDataSet &ds = data.cds;
  qint64 length = 0;
  for (auto _ : state) {
    ds.DisableControls();
    for (int node : bare.model.Forest().DepthFirst()) {
      ds.SetRecNo(bare.model.Forest().Node(node).row + 1);
      length += ds.FieldByName(QStringLiteral("NAME"))->AsString().size();
    }
    ds.EnableControls();
    bare.model.Build();
    bare.view.grab();
  }
  benchmark::DoNotOptimize(length);
  perNode(state);
}

// The last top-level node goes before the first and back (each timed
// move is one of the two), so the tree stays as it was.
void BM_Move_Tree(benchmark::State &state) {
  TreeData &data = TreeData::of(int(state.range(0)));
  auto tree = openTree(data);
  const TnmqTreeForest &forest = tree->Model()->Forest();
  bool back = false;
  for (auto _ : state) {
    const std::vector<int> &roots = forest.Roots();
    const int moved = back ? roots.front() : roots.back();
    const int attach = back ? roots.back() : roots.front();
    tree->MoveNodes(attach, tlamInsert, {moved}, false, false);
    tree->grab();
    back = !back;
  }
  perNode(state);
}

// The moved row and the renumbered siblings written, the model built again.
void BM_Move_BareTreeView(benchmark::State &state) {
  TreeData &data = TreeData::of(int(state.range(0)));
  BareTree bare(data);
  TDataSet &ds = data.cds;
  TField *pos = ds.FieldByName(QStringLiteral("TV_POS"));
  bool back = false;
  for (auto _ : state) {
    const TnmqTreeForest &forest = bare.model.Forest();
    std::vector<int> roots = forest.Roots();
    const int moved = back ? roots.front() : roots.back();
    roots.erase(std::find(roots.begin(), roots.end(), moved));
    roots.insert(back ? roots.end() : roots.begin(), moved);
    ds.DisableControls();
    for (size_t i = 0; i < roots.size(); ++i) {
      ds.SetRecNo(forest.Node(roots[i]).row + 1);
      ds.Edit();
      pos->SetAsInteger(int(i));
      ds.Post();
    }
    ds.EnableControls();
    bare.model.Build();
    bare.view.grab();
    back = !back;
  }
  perNode(state);
}

void sizes(benchmark::internal::Benchmark *b) { b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_Open_Tree)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_Open_BareTreeView)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_ReCalc_Tree)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_ReCalc_BareTreeView)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_ExecForAll_Tree)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_ExecForAll_BareTreeView)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_Move_Tree)->Apply(sizes)->Iterations(4);
BENCHMARK(BM_Move_BareTreeView)->Apply(sizes)->Iterations(4);

}  // namespace

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"BM_Open_Tree", "BM_Open_BareTreeView"},
                          {"BM_ReCalc_Tree", "BM_ReCalc_BareTreeView"},
                          {"BM_ExecForAll_Tree", "BM_ExecForAll_BareTreeView"},
                          {"BM_Move_Tree", "BM_Move_BareTreeView"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
