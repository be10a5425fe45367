// Speed and memory of the embedded database driver against the raw sqlite3
// C API: a forward-only fetch of a large table, a batch insert of its rows
// in one transaction, and the memory a fetch holds as the rows go by.
// Rows: NMQ_BENCH_ROWS (default 1,000,000); the database file lives in a
// temporary folder for the run.
#include "platform/db/sqlite_driver.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include "bench_table.h"

namespace {

using namespace bench;

// Every column is read by its stored type, integer, float or otherwise as text with its byte
// length, so the raw side touches each value as the driver's value call does; the prepare is timed
// on both sides.
void BM_FetchRawSqlite(benchmark::State &state) {
  BenchDatabase &bench = BenchDatabase::instance();
  sqlite3 *db = bench.openRaw();
  for (auto _ : state) {
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM bench_rows", -1, &stmt, nullptr), db, "prepare");
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < kColumns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
          case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
          default:
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
        }
      }
      ++rows;
    }
    sqlite3_finalize(stmt);
    state.counters["rows"] = double(rows);
  }
  sqlite3_close(db);
}

// The table is built before the connection is opened, keeping the build out of the measured loop.
void BM_FetchDriver(benchmark::State &state) {
  BenchDatabase::instance();
  auto connection = openDriver();
  for (auto _ : state) {
    auto statement = connection->prepare(QStringLiteral("SELECT * FROM bench_rows"));
    if (!statement || !statement->execute()) {
      state.SkipWithError("driver fetch failed");
      return;
    }
    qint64 rows = 0;
    while (statement->next()) {
      for (int c = 0; c < kColumns; ++c) benchmark::DoNotOptimize(statement->value(c));
      ++rows;
    }
    state.counters["rows"] = double(rows);
  }
}

// Resident memory growth while fetching the first state.range(0) rows:
// flat means the same figure for a tenth of the rows and for all of them.
void BM_FetchDriverMemory(benchmark::State &state) {
  BenchDatabase &bench = BenchDatabase::instance();
  // Capped at the table size, like BM_FillMemory's argument.
  const qint64 limit = qMin<qint64>(state.range(0), bench.rows());
  auto connection = openDriver();
  for (auto _ : state) {
    auto statement = connection->prepare(QStringLiteral("SELECT * FROM bench_rows"));
    if (!statement || !statement->execute()) {
      state.SkipWithError("driver fetch failed");
      return;
    }
    const long before = residentKb();
    long peak = before;
    qint64 rows = 0;
    while (rows < limit && statement->next()) {
      for (int c = 0; c < kColumns; ++c) benchmark::DoNotOptimize(statement->value(c));
      if (++rows % 10000 == 0) peak = std::max(peak, residentKb());
    }
    state.counters["rows"] = double(rows);
    state.counters["rss_growth_kb"] = double(peak - before);
  }
}

// Each round starts with an empty table of the same layout, so every insert run writes into the
// same state.
void recreateTarget(sqlite3 *db) {
  execRaw(db, "DROP TABLE IF EXISTS bench_target");
  execRaw(db, sqlFor(kCreate, "bench_target"));
}

void BM_InsertRawSqlite(benchmark::State &state) {
  BenchDatabase &bench = BenchDatabase::instance();
  // Rows are built once before the loop, so only the insert itself is measured; the table
  // recreation is paused.
  const std::vector<NativeRow> rows = nativeRows(bench.rows());
  sqlite3 *db = bench.openRaw();
  for (auto _ : state) {
    state.PauseTiming();
    recreateTarget(db);
    state.ResumeTiming();
    insertNative(db, "bench_target", rows);
  }
  sqlite3_close(db);
}

void BM_InsertDriverBatch(benchmark::State &state) {
  BenchDatabase &bench = BenchDatabase::instance();
  DbBatch batch;
  batch.columnCount = kColumns;
  // All rows times ten values are reserved and filled once, outside the timed loop.
  batch.values.reserve(size_t(bench.rows()) * kColumns);
  for (int r = 0; r < bench.rows(); ++r) appendDriverRow(batch, nativeRow(r));
  auto connection = openDriver();
  for (auto _ : state) {
    state.PauseTiming();
    // Its result is ignored, so a missing table on the first round does not stop the run.
    connection->execute(QStringLiteral("DROP TABLE bench_target"));
    if (!connection->execute(QString::fromStdString(sqlFor(kCreate, "bench_target")))) {
      state.SkipWithError("create failed");
      return;
    }
    state.ResumeTiming();
    // Ten placeholders, one per column, matching batch.columnCount; the prepare is timed as on the
    // raw side.
    auto statement = connection->prepare(QStringLiteral(
        "INSERT INTO bench_target VALUES (:id, :n1, :n2, :t1, :t2, :t3, :d1, :d2, :amount, :memo)"));
    // Stops at the first failing step; one transaction wraps the whole batch, as BEGIN and COMMIT
    // do in insertNative.
    const bool ok = statement && connection->beginTransaction() && statement->executeBatch(batch)
                 && connection->commit();
    if (!ok) {
      state.SkipWithError(qPrintable(connection->lastError().text));
      return;
    }
  }
}

BENCHMARK(BM_FetchRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FetchDriver)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FetchDriverMemory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InsertRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertDriverBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
