// Look-ups of one row by "upper(name) = :x" on a table with an index on
// upper(name) (German surnames and a number, many with umlauts or an "S"
// that Oracle's upper gives a long s as well): the embedded driver, whose
// statement asks for Oracle's upper and reads the index's key ranges,
// against the raw sqlite3 C API looking up the engine's key by the same
// index, and the driver's Oracle upper of every row without the index
// ("upper(name) || '' = :x"), what the index saves. Each call looks for
// another row. And the first page of a grid ordered by upper(name), which
// the raw side reads from the index in the engine's order and the driver
// sorts in Oracle's.
// Rows: NMQ_BENCH_ROWS (default 1,000,000); the database file lives in a
// temporary folder for the run.
#include "platform/db/sqlite_driver.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "bench_ratios.h"
#include "bench_table.h"

namespace {

using bench::check;
using bench::execRaw;

const char *const kSurnames[] = {"Müller",  "Schmidt", "Schneider", "Fischer", "Weber",  "Schäfer", "Köhler",
                                 "Schröder", "Krüger", "Weiß",      "Möller",  "Schulz", "Becker",  "König"};

std::string nameOf(int r) { return kSurnames[r % std::size(kSurnames)] + std::string(" ") + std::to_string(r); }

// The table and its index on upper(name), built once per run.
class CaseDatabase {
 public:
  static CaseDatabase &instance() {
    static CaseDatabase db;
    return db;
  }
  std::string path() const { return dir_.filePath(QStringLiteral("case.db")).toStdString(); }

 private:
  CaseDatabase() {
    sqlite3 *db = nullptr;
    check(sqlite3_open(path().c_str(), &db), db, "open");
    execRaw(db, "PRAGMA journal_mode=WAL");
    execRaw(db, "CREATE TABLE bench_case (id NUMBER(10,0) PRIMARY KEY, name VARCHAR2(40))");
    execRaw(db, "BEGIN");
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO bench_case VALUES (?1, ?2)", -1, &insert, nullptr), db, "prepare");
    for (int r = 0; r < bench::benchRows(); ++r) {
      const std::string name = nameOf(r);
      sqlite3_bind_int64(insert, 1, r + 1);
      sqlite3_bind_text(insert, 2, name.data(), int(name.size()), SQLITE_TRANSIENT);
      check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    execRaw(db, "COMMIT");
    execRaw(db, "CREATE INDEX bench_case_up ON bench_case (upper(name))");
    sqlite3_close(db);
  }

  QTemporaryDir dir_;
};

// The row the k-th call looks for, spread over the table.
int rowOf(int k) { return int((qint64(k) * 7919) % bench::benchRows()); }

void BM_UpperLookup_Raw(benchmark::State &state) {
  sqlite3 *db = nullptr;
  check(sqlite3_open(CaseDatabase::instance().path().c_str(), &db), db, "open");
  sqlite3_stmt *stmt = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT id FROM bench_case WHERE upper(name) = upper(?1)", -1, &stmt, nullptr), db,
        "prepare");
  int k = 0;
  qint64 rows = 0;
  for (auto _ : state) {
    const std::string name = nameOf(rowOf(++k));
    sqlite3_bind_text(stmt, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) ++rows;
    sqlite3_reset(stmt);
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// The first page of a grid ordered by upper(name): the engine's order by
// the index on the raw side, Oracle's by a sort on the driver's.
constexpr int kPageRows = 50;

void BM_UpperOrderFirstPage_Raw(benchmark::State &state) {
  sqlite3 *db = nullptr;
  check(sqlite3_open(CaseDatabase::instance().path().c_str(), &db), db, "open");
  sqlite3_stmt *stmt = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT id, name FROM bench_case ORDER BY upper(name)", -1, &stmt, nullptr), db,
        "prepare");
  for (auto _ : state) {
    for (int r = 0; r < kPageRows && sqlite3_step(stmt) == SQLITE_ROW; ++r)
      benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

void runDriver(benchmark::State &state, const char *sql) {
  SqliteConnection connection;
  DbConnectParams params;
  params.database = QString::fromStdString(CaseDatabase::instance().path());
  if (!connection.open(params)) return state.SkipWithError(qPrintable(connection.lastError().text));
  int k = 0;
  qint64 rows = 0;
  for (auto _ : state) {
    auto statement = connection.prepare(QString::fromLatin1(sql));
    QString name = QString::fromStdString(nameOf(rowOf(++k)));
    for (QChar &c : name) c = c.toUpper();  // Oracle's: one letter at a time, "ß" stays
    if (!statement || !statement->bindValue(0, DbValue(name)) || !statement->execute())
      return state.SkipWithError(qPrintable(connection.lastError().text));
    while (statement->next()) ++rows;
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

void BM_UpperLookup_Driver(benchmark::State &state) {
  runDriver(state, "SELECT id FROM bench_case WHERE upper(name) = :x");
}
void BM_UpperLookupWithoutIndex_Driver(benchmark::State &state) {
  runDriver(state, "SELECT id FROM bench_case WHERE upper(name) || '' = :x");
}

void BM_UpperOrderFirstPage_Driver(benchmark::State &state) {
  SqliteConnection connection;
  DbConnectParams params;
  params.database = QString::fromStdString(CaseDatabase::instance().path());
  if (!connection.open(params)) return state.SkipWithError(qPrintable(connection.lastError().text));
  for (auto _ : state) {
    auto statement = connection.prepare(QStringLiteral("SELECT id, name FROM bench_case ORDER BY upper(name)"));
    if (!statement || !statement->execute()) return state.SkipWithError(qPrintable(connection.lastError().text));
    for (int r = 0; r < kPageRows && statement->next(); ++r) benchmark::DoNotOptimize(statement->value(1));
  }
}

BENCHMARK(BM_UpperLookup_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpperLookup_Driver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpperLookupWithoutIndex_Driver)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UpperOrderFirstPage_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpperOrderFirstPage_Driver)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  CaseDatabase::instance();  // built before the first measure
  RatioReporter reporter({{"BM_UpperLookup_Driver", "BM_UpperLookup_Raw"},
                          {"BM_UpperLookupWithoutIndex_Driver", "BM_UpperLookup_Raw"},
                          {"BM_UpperOrderFirstPage_Driver", "BM_UpperOrderFirstPage_Raw"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
