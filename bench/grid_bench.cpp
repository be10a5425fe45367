// Speed and memory of the framework grid on an in-memory dataset of
// NMQ_BENCH_ROWS rows (default 1,000,000) and ten columns, offscreen:
// opening a grid (create, bind, show, first paint), paging through it and
// jumping to the end, sorting by one column, posting one changed cell of
// that sorted column (and painting), and the memory the grid adds per row
// without and with the sort (the heap the process holds: the allocator's
// small blocks and the large blocks it maps one by one); each next to the
// same steps on a bare
// QTableView over a minimal table model reading the same dataset (sorting
// there through QSortFilterProxyModel, which keeps the posted row sorted).
// After the run each step's time is printed as a ratio to its bare one.
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>

#include "bench_ratios.h"
#include "controls/db_grid.h"
#include "data/datasource.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

namespace {

constexpr int kColumns = 10;
const char *const kNames[kColumns] = {"ID", "N1", "N2", "T1", "T2", "T3", "D1", "D2", "AMOUNT", "MEMO"};

int benchRows() {
  const char *env = std::getenv("NMQ_BENCH_ROWS");
  const int rows = env ? std::atoi(env) : 0;
  return rows > 0 ? rows : 1000000;
}

// Bytes the process holds on its heap: a large block (a vector of a
// million rows) is mapped alone and counts in hblkhd, not in uordblks.
size_t heapInUse() {
  malloc_trim(0);
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The dataset, filled once per run.
struct BenchData {
  TClientDataSet cds;
  TnmqDatasource ds;

  BenchData() {
    TFieldDefs &defs = cds.FieldDefs();
    defs.Add(QStringLiteral("ID"), ftInteger);
    defs.Add(QStringLiteral("N1"), ftInteger);
    defs.Add(QStringLiteral("N2"), ftInteger);
    defs.Add(QStringLiteral("T1"), ftString, 40);
    defs.Add(QStringLiteral("T2"), ftString, 40);
    defs.Add(QStringLiteral("T3"), ftString, 100);
    defs.Add(QStringLiteral("D1"), ftDateTime);
    defs.Add(QStringLiteral("D2"), ftDateTime);
    defs.Add(QStringLiteral("AMOUNT"), ftFloat);
    defs.Add(QStringLiteral("MEMO"), ftString, 100);
    cds.CreateDataSet();
    cds.SetLogChanges(false);
    const int rows = benchRows();
    TField *f[kColumns];
    for (int c = 0; c < kColumns; ++c) f[c] = cds.FieldByName(QString::fromLatin1(kNames[c]));
    for (int r = 0; r < rows; ++r) {
      cds.Append();
      f[0]->SetAsInteger(r + 1);
      f[1]->SetAsInteger(r % 1000);
      f[2]->SetAsInteger((r * 7919) % 100003);
      f[3]->SetAsString(QStringLiteral("Teilnehmer %1").arg((r * 7919) % 5000));
      f[4]->SetAsString(QStringLiteral("Müller & Söhne %1").arg(r % 77));
      f[5]->SetAsString(QStringLiteral("Straße %1, 12345 Musterstadt").arg(r));
      f[6]->SetAsFloat(43831.0 + r / 1440.0);
      f[7]->SetAsFloat(43831.0 + r % 3650);
      f[8]->SetAsFloat((r % 100000) / 100.0);
      f[9]->SetAsString(QStringLiteral("Notiz %1").arg(r % 313));
      cds.Post();
    }
    cds.First();
    ds.nmqStandardFieldParams()->Enabled = false;
    ds.SetDataSet(&cds);
  }
  static BenchData &instance() {
    static BenchData data;
    return data;
  }
};

// The minimal table model of the comparison: the dataset's rows by index.
class BareModel : public QAbstractTableModel {
 public:
  explicit BareModel(TDataSet &data) : data_(data) {
    for (int c = 0; c < kColumns; ++c) fields_[c] = data.FieldByName(QString::fromLatin1(kNames[c]));
  }
  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : data_.RecordCount(); }
  int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return data_.ViewRowText(index.row(), fields_[index.column()]);
  }
  // The cell posted through the cursor, as the grid posts it.
  bool setData(const QModelIndex &index, const QVariant &value, int role) override {
    if (role != Qt::EditRole || !index.isValid()) return false;
    data_.SetRecNo(index.row() + 1);
    data_.Edit();
    fields_[index.column()]->SetAsString(value.toString());
    data_.Post();
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumns - 1));
    return true;
  }

 private:
  TDataSet &data_;
  TField *fields_[kColumns];
};

std::unique_ptr<TnmqDBGrid> openGrid() {
  auto grid = std::make_unique<TnmqDBGrid>();
  grid->resize(1000, 700);
  for (const char *name : kNames) grid->AddColumn(QString::fromLatin1(name));
  grid->SetnmqGridModus(nmqShowGrid);
  grid->SetDatasource(&BenchData::instance().ds);
  grid->InitForForm(true);
  grid->show();
  grid->grab();
  return grid;
}

struct BareView {
  BareModel model{BenchData::instance().cds};
  QSortFilterProxyModel proxy;
  QTableView view;
  explicit BareView(bool sorting) {
    view.resize(1000, 700);
    if (sorting) {
      proxy.setSourceModel(&model);
      view.setModel(&proxy);
    } else {
      view.setModel(&model);
    }
    view.show();
    view.grab();
  }
};

void pageAndJump(QAbstractItemView &view) {
  QScrollBar *bar = view.verticalScrollBar();
  for (int page = 0; page < 50; ++page) {
    bar->setValue(bar->value() + bar->pageStep());
    view.viewport()->grab();
  }
  bar->setValue(bar->maximum());
  view.viewport()->grab();
  bar->setValue(0);
}

void BM_Open_Grid(benchmark::State &state) {
  BenchData::instance();
  for (auto _ : state) openGrid();
}

void BM_Open_BareTableView(benchmark::State &state) {
  BenchData::instance();
  for (auto _ : state) BareView bare(false);
}

void BM_PageAndJump_Grid(benchmark::State &state) {
  auto grid = openGrid();
  for (auto _ : state) pageAndJump(*grid->View());
}

void BM_PageAndJump_BareTableView(benchmark::State &state) {
  BareView bare(false);
  for (auto _ : state) pageAndJump(bare.view);
}

void BM_Sort_Grid(benchmark::State &state) {
  auto grid = openGrid();
  for (auto _ : state) {
    grid->SetSortOrderByField(QStringLiteral("T1"), soAscending, false);
    grid->grab();
    state.PauseTiming();
    grid->ClearSortOrder();
    state.ResumeTiming();
  }
}

void BM_Sort_BareTableView(benchmark::State &state) {
  BareView bare(true);
  for (auto _ : state) {
    bare.proxy.sort(3, Qt::AscendingOrder);
    bare.view.grab();
    state.PauseTiming();
    bare.proxy.sort(-1);
    state.ResumeTiming();
  }
}

// The row of the n-th post: spread over the rows.
int postRow(int n) { return int((qint64(n) * 7919) % BenchData::instance().cds.RecordCount()); }
QString postText(int n) { return QStringLiteral("Teilnehmer %1 neu").arg(n % 5000); }
// Posts of every run and repetition count on, so that each post changes
// its row (a value posted again would leave the row where it is).
int nextPost() {
  static int posts = 0;
  return posts++;
}

// One cell of the sorted column posted: the record moves to its place.
void BM_Post_Grid(benchmark::State &state) {
  auto grid = openGrid();
  grid->SetSortOrderByField(QStringLiteral("T1"), soAscending, false);
  grid->grab();
  TnmqDatasource &ds = BenchData::instance().ds;
  for (auto _ : state) {
    state.PauseTiming();
    const int n = nextPost();
    ds.DataSet()->SetRecNo(postRow(n) + 1);
    state.ResumeTiming();
    ds.asString(QStringLiteral("T1"), postText(n));
    ds.post();
    grid->grab();
  }
}

void BM_Post_BareTableView(benchmark::State &state) {
  BareView bare(true);
  bare.proxy.sort(3, Qt::AscendingOrder);
  bare.view.grab();
  for (auto _ : state) {
    state.PauseTiming();
    const int n = nextPost();
    BenchData::instance().cds.SetRecNo(postRow(n) + 1);
    const QModelIndex cell = bare.model.index(postRow(n), 3);
    state.ResumeTiming();
    bare.model.setData(cell, postText(n), Qt::EditRole);
    bare.view.grab();
  }
}

// Heap added per row by an open view, then by a sort on it.
void BM_Memory_Grid(benchmark::State &state) {
  const double rows = BenchData::instance().cds.RecordCount();
  for (auto _ : state) {
    const size_t before = heapInUse();
    auto grid = openGrid();
    const size_t open = heapInUse();
    grid->SetSortOrderByField(QStringLiteral("T1"), soAscending, false);
    const size_t sorted = heapInUse();
    state.counters["bytes_per_row"] = double(open - before) / rows;
    state.counters["bytes_per_row_sorted"] = double(sorted - before) / rows;
  }
}

void BM_Memory_BareTableView(benchmark::State &state) {
  const double rows = BenchData::instance().cds.RecordCount();
  for (auto _ : state) {
    const size_t before = heapInUse();
    BareView bare(true);
    const size_t open = heapInUse();
    bare.proxy.sort(3, Qt::AscendingOrder);
    const size_t sorted = heapInUse();
    state.counters["bytes_per_row"] = double(open - before) / rows;
    state.counters["bytes_per_row_sorted"] = double(sorted - before) / rows;
  }
}

BENCHMARK(BM_Open_Grid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Open_BareTableView)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PageAndJump_Grid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PageAndJump_BareTableView)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sort_Grid)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Sort_BareTableView)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Post_Grid)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Post_BareTableView)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Memory_Grid)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Memory_BareTableView)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"BM_Open_Grid", "BM_Open_BareTableView"},
                          {"BM_PageAndJump_Grid", "BM_PageAndJump_BareTableView"},
                          {"BM_Sort_Grid", "BM_Sort_BareTableView"},
                          {"BM_Post_Grid", "BM_Post_BareTableView"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
