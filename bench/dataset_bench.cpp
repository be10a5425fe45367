// Speed and memory of the dataset family on the driver benchmark's table:
// filling a client dataset through the provider against raw sqlite3
// stepping the same query into an array of rows; changing 100,000 rows and
// saving them with ApplyUpdates against a raw prepared UPDATE loop in one
// transaction; and the heap a filled dataset holds per row against the raw
// size of the row's data (8 bytes per number or date, UTF-8 bytes per text).
#include "bench_table.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_provider.h"
#include "platform/dataset/driver_query.h"
#include "platform/dataset/local_connection.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

using namespace bench;

// The number of rows both update benchmarks change, capped at a tenth of the table: 1,000,000 rows
// give 100,000, NMQ_BENCH_ROWS=50000 gives 5,000.
constexpr int kChangedRows = 100000;

// The query of the benchmarks' table, keyed by ID.
class BenchQuery : public TDriverQuery {
 public:
  using TDriverQuery::TDriverQuery;
  // Returns ID whatever argument it gets.
  QStringList KeyFieldNames(const QString &) override { return {QStringLiteral("ID")}; }
};

// "p0" over the benchmarks' table.
struct Server {
  // Declared first so it is constructed before, and destroyed after, the query and provider that
  // use it.
  std::unique_ptr<SqliteConnection> connection = openDriver();
  TLocalConnection local;
  BenchQuery query;
  TDataSetProvider provider;

  // Wires connection into query, query into provider, and registers the provider under "p0" with
  // local, the name open() asks for.
  Server() {
    query.SetConnection(connection.get());
    provider.setObjectName(QStringLiteral("p0"));
    provider.SetDataSet(&query);
    provider.SetOptions({poAllowCommandText});
    local.RegisterProvider(&provider);
  }

  // Every call builds a new client dataset that reaches the provider through local and opens it
  // with sql; the caller owns it and frees it with reset.
  std::unique_ptr<TClientDataSet> open(const QString &sql) {
    auto cds = std::make_unique<TClientDataSet>();
    cds->SetRemoteServer(&local);
    cds->SetProviderName(QStringLiteral("p0"));
    cds->SetCommandText(sql);
    cds->Open();
    return cds;
  }
};

// One row as a program without the dataset layer would keep it.
struct RawRow {
  qint64 id, n1, n2;
  std::string t1, t2, t3, d1, d2;
  double amount;
  std::string memo;
};

// A NULL column gives an empty string; the byte count is read after the text call so it measures
// the UTF-8 form just returned, and the copy does not rely on a terminating zero.
std::string columnText(sqlite3_stmt *stmt, int c) {
  const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
  return p ? std::string(p, size_t(sqlite3_column_bytes(stmt, c))) : std::string();
}

// Each iteration prepares, steps and collects all rows into a new vector, which is freed at the
// end of the iteration inside the timed part.
void BM_FillRawSqlite(benchmark::State &state) {
  BenchDatabase &bench = BenchDatabase::instance();
  sqlite3 *db = bench.openRaw();
  for (auto _ : state) {
    std::vector<RawRow> rows;
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM bench_rows", -1, &stmt, nullptr), db, "prepare");
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      rows.push_back(RawRow{sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1),
                            sqlite3_column_int64(stmt, 2), columnText(stmt, 3), columnText(stmt, 4),
                            columnText(stmt, 5), columnText(stmt, 6), columnText(stmt, 7),
                            sqlite3_column_double(stmt, 8), columnText(stmt, 9)});
    }
    sqlite3_finalize(stmt);
    state.counters["rows"] = double(rows.size());
    benchmark::DoNotOptimize(rows.data());
  }
  sqlite3_close(db);
}

// The table is built before the Server opens its connection, so the build never falls into a
// measured iteration.
void BM_FillClientDataSet(benchmark::State &state) {
  BenchDatabase::instance();
  Server server;
  for (auto _ : state) {
    auto cds = server.open(QStringLiteral("SELECT * FROM bench_rows"));
    state.counters["rows"] = double(cds->RecordCount());
    // Unlike the raw side, the release of the dataset is left out of the timing, so only the fill
    // counts.
    state.PauseTiming();
    cds.reset();
    state.ResumeTiming();
  }
}

// The raw size of the first n rows: 8 bytes per number or date, the UTF-8
// bytes of each text.
double rawBytesPerRow(int n) {
  // 6 * 8 stands for the three integers, two dates and the amount; CAST AS BLOB makes length count
  // bytes, not characters, so "Müller" counts 7. The average runs over ids 1..n, the first n rows.
  sqlite3 *db = BenchDatabase::instance().openRaw();
  sqlite3_stmt *stmt = nullptr;
  check(sqlite3_prepare_v2(db,
                           "SELECT avg(6 * 8 + length(CAST(t1 AS BLOB)) + length(CAST(t2 AS BLOB)) + "
                           "length(CAST(t3 AS BLOB)) + length(CAST(memo AS BLOB))) FROM bench_rows WHERE id <= ?1",
                           -1, &stmt, nullptr),
        db, "prepare");
  sqlite3_bind_int(stmt, 1, n);
  check(sqlite3_step(stmt), db, "size");
  const double size = sqlite3_column_double(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return size;
}

// Bytes the allocator reports in use (uordblks), after malloc_trim has handed free memory back.
size_t heapInUse() {
  malloc_trim(0);
  return mallinfo2().uordblks;
}

void BM_FillMemory(benchmark::State &state) {
  BenchDatabase &bench = BenchDatabase::instance();
  // The argument is capped at the table size: Arg(1000000) with NMQ_BENCH_ROWS=200000 measures
  // 200,000 rows.
  const int rows = int(qMin<qint64>(state.range(0), bench.rows()));
  Server server;
  for (auto _ : state) {
    const size_t before = heapInUse();
    auto cds = server.open(QStringLiteral("SELECT * FROM bench_rows WHERE id <= %1").arg(rows));
    const size_t after = heapInUse();
    // Only the heap growth across the open counts; rawBytesPerRow runs after the second reading,
    // so its own allocations are left out.
    const double perRow = double(after - before) / cds->RecordCount();
    const double raw = rawBytesPerRow(rows);
    state.counters["rows"] = cds->RecordCount();
    state.counters["heap_bytes_per_row"] = perRow;
    state.counters["raw_bytes_per_row"] = raw;
    // Example: 400 heap bytes per row over 160 raw bytes gives 2.5.
    state.counters["ratio"] = perRow / raw;
  }
}

// The rows changed by both sides: every tenth row up to kChangedRows of them.
int changedId(int i) { return 1 + 10 * i; }

// round makes every iteration write new values: round 2, i 5 sets n1 to 2,000,005 and t1 to
// "Geändert 2/5"; the prepare is timed too.
void BM_UpdateRawSqlite(benchmark::State &state) {
  BenchDatabase &bench = BenchDatabase::instance();
  const int changes = qMin(kChangedRows, bench.rows() / 10);
  sqlite3 *db = bench.openRaw();
  int round = 0;
  for (auto _ : state) {
    ++round;
    execRaw(db, "BEGIN");
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, "UPDATE bench_rows SET n1 = ?1, t1 = ?2 WHERE id = ?3", -1, &stmt, nullptr), db,
          "prepare");
    for (int i = 0; i < changes; ++i) {
      const std::string text = "Geändert " + std::to_string(round) + "/" + std::to_string(i);
      sqlite3_bind_int64(stmt, 1, round * 1000000 + i);
      sqlite3_bind_text(stmt, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(stmt, 3, changedId(i));
      check(sqlite3_step(stmt), db, "update");
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    execRaw(db, "COMMIT");
  }
  state.counters["rows"] = changes;
  sqlite3_close(db);
}

// round starts at 100, so the values written here differ from those the raw update left in the
// shared file, and each iteration again writes new ones.
void BM_UpdateApplyUpdates(benchmark::State &state) {
  BenchDatabase &bench = BenchDatabase::instance();
  const int changes = qMin(kChangedRows, bench.rows() / 10);
  Server server;
  int round = 100;
  double applySeconds = 0;
  for (auto _ : state) {
    // The full fill and the field look-ups are left out of the timing; only the edits and the
    // apply are measured.
    state.PauseTiming();
    auto cds = server.open(QStringLiteral("SELECT * FROM bench_rows"));
    TField *n1 = cds->FieldByName(QStringLiteral("N1"));
    TField *t1 = cds->FieldByName(QStringLiteral("T1"));
    ++round;
    state.ResumeTiming();
    cds->First();
    for (int i = 0; i < changes; ++i) {
      // Moves to the record numbered changedId(i), counting from 1, the same numbers the raw side
      // uses as ids.
      cds->SetRecNo(changedId(i));
      cds->Edit();
      n1->SetAsLargeInt(round * 1000000 + i);
      t1->SetAsString(QStringLiteral("Geändert %1/%2").arg(round).arg(i));
      cds->Post();
    }
    // The apply alone is timed here as well; apply_ms averages it over the iterations: 1.5 seconds
    // over 3 iterations give 500 ms.
    const auto start = std::chrono::steady_clock::now();
    const int errors = cds->ApplyUpdates(-1);
    applySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Any error reported, or changes still pending after the apply, end the benchmark instead of
    // measuring a partial save.
    if (errors != 0 || cds->ChangeCount() != 0) {
      state.SkipWithError("apply failed");
      return;
    }
    state.PauseTiming();
    cds.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = changes;
  state.counters["apply_ms"] = 1000.0 * applySeconds / double(state.iterations());
}

// Each iteration handles the whole table, so a fixed small count of iterations keeps the run
// short.
BENCHMARK(BM_FillRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillClientDataSet)->Unit(benchmark::kMillisecond)->Iterations(3);
// One iteration per argument: the heap figure is read once for 100,000 and once for 1,000,000
// rows.
BENCHMARK(BM_FillMemory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UpdateRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateApplyUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Uses the library's plain main, with no ratio reporter.
BENCHMARK_MAIN();
