// Look-ups by a typed prefix on an indexed text column through the embedded
// driver against the raw sqlite3 C API on the same file and index: a LIKE
// with a written prefix, a LIKE with a bound prefix (a new one each time),
// and a grid's first page (50 rows of a prefix in name order); one bound
// text searched in two indexed columns (":p" twice, "?1" twice) and beside
// another use of it; a pattern built from a bound prefix ("? || '%'" and
// ":p || '%'") over every row's name; patterns holding GLOB's
// metacharacters after "%" over every row's note; and the preparing of a
// statement of 3,200 LIKEs, each with a parameter of its own (":pN" and
// "?"). Both sides keep their statements prepared between calls, as the
// driver's pool does, but for the preparing, whose statement differs each
// time.
// Rows: NMQ_BENCH_ROWS (default 1,000,000); the database file lives in a
// temporary folder for the run.
#include "platform/db/sqlite_driver.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "bench_ratios.h"
#include "bench_table.h"

namespace {

using bench::check;
using bench::execRaw;

constexpr int kPageRows = 50;

// "N" and six digits, the rows in another order than their names.
std::string nameOf(int r) {
  char name[16];
  std::snprintf(name, sizeof name, "N%06d", int((qint64(r) * 7919) % 1000000));
  return name;
}

// A delivery note: one in 50 urgent ("[eilig]"), one in 200 with a "*",
// one in 500 with a "?".
std::string noteOf(int r) {
  std::string note = "Lieferung " + std::to_string(r) + " an Lager " + std::to_string(r % 31);
  if (r % 50 == 0) note += " [eilig]";
  if (r % 200 == 1) note += " 2*5 Paletten";
  if (r % 500 == 2) note += " Rampe frei?";
  return note;
}

// The table with its indexes on name and city, built once per run.
class LikeDatabase {
 public:
  static LikeDatabase &instance() {
    static LikeDatabase db;
    return db;
  }
  std::string path() const { return dir_.filePath(QStringLiteral("like.db")).toStdString(); }

  // A raw connection whose LIKE is the engine's own, case-sensitive, as
  // the driver's is.
  sqlite3 *openRaw() const {
    sqlite3 *db = nullptr;
    check(sqlite3_open(path().c_str(), &db), db, "open");
    execRaw(db, "PRAGMA case_sensitive_like=ON");
    return db;
  }

 private:
  LikeDatabase() {
    sqlite3 *db = nullptr;
    check(sqlite3_open(path().c_str(), &db), db, "open");
    execRaw(db, "PRAGMA journal_mode=WAL");
    execRaw(db, "CREATE TABLE bench_names (id NUMBER(10,0) PRIMARY KEY, name VARCHAR2(40), city VARCHAR2(40), "
                "amount NUMBER(12,2), note VARCHAR2(80))");
    execRaw(db, "BEGIN");
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO bench_names VALUES (?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr), db,
          "prepare");
    const int rows = bench::benchRows();
    for (int r = 0; r < rows; ++r) {
      const std::string name = nameOf(r);
      const std::string city = "Musterstadt " + std::to_string(r % 997);
      const std::string note = noteOf(r);
      sqlite3_bind_int64(insert, 1, r + 1);
      sqlite3_bind_text(insert, 2, name.data(), int(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, city.data(), int(city.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 4, r * 0.25);
      sqlite3_bind_text(insert, 5, note.data(), int(note.size()), SQLITE_TRANSIENT);
      check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    execRaw(db, "COMMIT");
    execRaw(db, "CREATE INDEX bench_names_name ON bench_names (name)");
    execRaw(db, "CREATE INDEX bench_names_city ON bench_names (city)");
    sqlite3_close(db);
  }

  QTemporaryDir dir_;
};

std::unique_ptr<SqliteConnection> openDriver() {
  auto connection = std::make_unique<SqliteConnection>();
  DbConnectParams params;
  params.database = QString::fromStdString(LikeDatabase::instance().path());
  if (!connection->open(params)) {
    std::fprintf(stderr, "open: %s\n", qPrintable(connection->lastError().text));
    std::abort();
  }
  return connection;
}

const char *const kPrefixSql = "SELECT id, name FROM bench_names WHERE name LIKE 'N00123%'";
const char *const kTwoFieldsSql = "SELECT id, name, city FROM bench_names WHERE name LIKE :p OR city LIKE :p";
const char *const kTwoFieldsNumberedSql = "SELECT id, name, city FROM bench_names WHERE name LIKE ?1 OR city LIKE ?1";
const char *const kAlsoElsewhereSql = "SELECT id, name, city FROM bench_names WHERE name LIKE :p AND length(:p) > 1";
const char *const kBracketSql = "SELECT count(*) FROM bench_names WHERE note LIKE '%[%'";
const char *const kStarSql = "SELECT count(*) FROM bench_names WHERE note LIKE '%*%'";
const char *const kBoundClassSql = "SELECT count(*) FROM bench_names WHERE note LIKE :p";
const char *const kBoundSql = "SELECT id, name, city FROM bench_names WHERE name LIKE :p";
const char *const kPageSql = "SELECT * FROM bench_names WHERE name LIKE 'N998%' ORDER BY name";
// A pattern built from the bound prefix: no index on either side, every
// row's name read once.
const char *const kBuiltSql = "SELECT id, name, city FROM bench_names WHERE name LIKE ? || '%'";
const char *const kBuiltNamedSql = "SELECT id, name, city FROM bench_names WHERE name LIKE :p || '%'";

// A prefix of five digits, another one each call: 10 rows each; without
// its "%" where the statement appends it.
std::string nextPrefix(int &k, bool withPercent = true) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, withPercent ? "N%05d%%" : "N%05d", k);
  k = (k + 7) % 100000;
  return prefix;
}

// Reads every column of the rows of a stepped raw statement, at most limit.
qint64 readRaw(sqlite3_stmt *stmt, qint64 limit) {
  qint64 rows = 0;
  const int columns = sqlite3_column_count(stmt);
  while (rows < limit && sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER) {
        benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
      } else {
        benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
      }
    }
    ++rows;
  }
  sqlite3_reset(stmt);
  return rows;
}

qint64 readDriver(DbStatement &statement, qint64 limit) {
  qint64 rows = 0;
  while (rows < limit && statement.next()) {
    for (int c = 0; c < statement.columnCount(); ++c) benchmark::DoNotOptimize(statement.value(c));
    ++rows;
  }
  return rows;
}

// A bound pattern: a new prefix each call (with its "%" or without), or
// the same text.
struct Bound {
  bool prefix = false;
  const char *text = nullptr;
  bool bare = false;
  std::string next(int &k) const { return prefix ? nextPrefix(k, !bare) : std::string(text ? text : ""); }
  bool any() const { return prefix || text; }
};

constexpr Bound kNoBinding{};
constexpr Bound kNewPrefix{true, nullptr};
constexpr Bound kNewBarePrefix{true, nullptr, true};
constexpr Bound kUrgent{false, "%[eilig]%"};

// One look-up on each side, in functions of their own so that callgrind
// counts what one costs, whatever else runs on the machine:
// --toggle-collect='*lookUp*' (the pattern is made outside them). The
// driver's answers -1 when it fails.
[[gnu::noinline]] qint64 lookUpRaw(sqlite3_stmt *stmt, const std::string *pattern, qint64 limit) {
  if (pattern) sqlite3_bind_text(stmt, 1, pattern->data(), int(pattern->size()), SQLITE_TRANSIENT);
  return readRaw(stmt, limit);
}

[[gnu::noinline]] qint64 lookUpDriver(SqliteConnection &connection, const char *sql, const std::string *pattern,
                                      qint64 limit) {
  auto statement = connection.prepare(QString::fromLatin1(sql));
  if (pattern && statement) statement->bindValue(0, DbValue(QString::fromStdString(*pattern)));
  if (!statement || !statement->execute()) return -1;
  return readDriver(*statement, limit);
}

void runRaw(benchmark::State &state, const char *sql, qint64 limit, Bound bound) {
  sqlite3 *db = LikeDatabase::instance().openRaw();
  sqlite3_stmt *stmt = nullptr;
  check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, "prepare");
  int k = 0;
  qint64 rows = 0;
  for (auto _ : state) {
    const std::string pattern = bound.next(k);
    rows += lookUpRaw(stmt, bound.any() ? &pattern : nullptr, limit);
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

void runDriver(benchmark::State &state, const char *sql, qint64 limit, Bound bound) {
  auto connection = openDriver();
  int k = 0;
  qint64 rows = 0;
  for (auto _ : state) {
    const std::string pattern = bound.next(k);
    const qint64 read = lookUpDriver(*connection, sql, bound.any() ? &pattern : nullptr, limit);
    if (read < 0) {
      state.SkipWithError(qPrintable(connection->lastError().text));
      return;
    }
    rows += read;
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

constexpr qint64 kAll = std::numeric_limits<qint64>::max();

// A statement of n LIKEs, each with its own parameter (":pN" or "?"),
// different in its first condition each time, so nothing prepared waits.
// The LIKEs go in brackets of 40, which keeps the expression within the
// engine's depth of 1,000.
std::string manyLikes(int n, bool named, int k) {
  std::string sql = "SELECT id FROM bench_names WHERE id <> " + std::to_string(k) + " AND ((";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) sql += i % 40 == 1 ? ") OR (" : " OR ";
    sql += (i % 2 ? "name LIKE " : "city LIKE ") + (named ? ":p" + std::to_string(i) : std::string("?"));
  }
  return sql + "))";
}

constexpr int kManyLikes = 3200;

// One preparing on each side, counted as a look-up is (the text is made
// outside them): --toggle-collect='*prepareOnce*'.
[[gnu::noinline]] void prepareOnceRaw(sqlite3 *db, const std::string &sql) {
  sqlite3_stmt *stmt = nullptr;
  check(sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr), db, "prepare");
  sqlite3_finalize(stmt);
}

[[gnu::noinline]] bool prepareOnceDriver(SqliteConnection &connection, const QString &sql) {
  return connection.prepare(sql) != nullptr;
}

void prepareRaw(benchmark::State &state, bool named) {
  sqlite3 *db = LikeDatabase::instance().openRaw();
  int k = 0;
  for (auto _ : state) prepareOnceRaw(db, manyLikes(kManyLikes, named, ++k));
  sqlite3_close(db);
}

void prepareDriver(benchmark::State &state, bool named) {
  auto connection = openDriver();
  int k = 0;
  for (auto _ : state) {
    if (!prepareOnceDriver(*connection, QString::fromStdString(manyLikes(kManyLikes, named, ++k)))) {
      state.SkipWithError(qPrintable(connection->lastError().text));
      return;
    }
  }
}

void BM_PrefixLike_Raw(benchmark::State &state) { runRaw(state, kPrefixSql, kAll, kNoBinding); }
void BM_PrefixLike_Driver(benchmark::State &state) { runDriver(state, kPrefixSql, kAll, kNoBinding); }
void BM_BoundLookup_Raw(benchmark::State &state) { runRaw(state, kBoundSql, kAll, kNewPrefix); }
void BM_BoundLookup_Driver(benchmark::State &state) { runDriver(state, kBoundSql, kAll, kNewPrefix); }
void BM_GridFirstPage_Raw(benchmark::State &state) { runRaw(state, kPageSql, kPageRows, kNoBinding); }
void BM_GridFirstPage_Driver(benchmark::State &state) { runDriver(state, kPageSql, kPageRows, kNoBinding); }
void BM_TwoFields_Raw(benchmark::State &state) { runRaw(state, kTwoFieldsSql, kAll, kNewPrefix); }
void BM_TwoFields_Driver(benchmark::State &state) { runDriver(state, kTwoFieldsSql, kAll, kNewPrefix); }
void BM_TwoFieldsNumbered_Raw(benchmark::State &state) { runRaw(state, kTwoFieldsNumberedSql, kAll, kNewPrefix); }
void BM_TwoFieldsNumbered_Driver(benchmark::State &state) {
  runDriver(state, kTwoFieldsNumberedSql, kAll, kNewPrefix);
}
void BM_AlsoElsewhere_Raw(benchmark::State &state) { runRaw(state, kAlsoElsewhereSql, kAll, kNewPrefix); }
void BM_AlsoElsewhere_Driver(benchmark::State &state) { runDriver(state, kAlsoElsewhereSql, kAll, kNewPrefix); }
void BM_BuiltPattern_Raw(benchmark::State &state) { runRaw(state, kBuiltSql, kAll, kNewBarePrefix); }
void BM_BuiltPattern_Driver(benchmark::State &state) { runDriver(state, kBuiltSql, kAll, kNewBarePrefix); }
void BM_BuiltPatternNamed_Raw(benchmark::State &state) { runRaw(state, kBuiltNamedSql, kAll, kNewBarePrefix); }
void BM_BuiltPatternNamed_Driver(benchmark::State &state) {
  runDriver(state, kBuiltNamedSql, kAll, kNewBarePrefix);
}
void BM_NoteBracket_Raw(benchmark::State &state) { runRaw(state, kBracketSql, kAll, kNoBinding); }
void BM_NoteBracket_Driver(benchmark::State &state) { runDriver(state, kBracketSql, kAll, kNoBinding); }
void BM_NoteStar_Raw(benchmark::State &state) { runRaw(state, kStarSql, kAll, kNoBinding); }
void BM_NoteStar_Driver(benchmark::State &state) { runDriver(state, kStarSql, kAll, kNoBinding); }
void BM_NoteBoundClass_Raw(benchmark::State &state) { runRaw(state, kBoundClassSql, kAll, kUrgent); }
void BM_NoteBoundClass_Driver(benchmark::State &state) { runDriver(state, kBoundClassSql, kAll, kUrgent); }
void BM_Prepare3200Named_Raw(benchmark::State &state) { prepareRaw(state, true); }
void BM_Prepare3200Named_Driver(benchmark::State &state) { prepareDriver(state, true); }
void BM_Prepare3200Plain_Raw(benchmark::State &state) { prepareRaw(state, false); }
void BM_Prepare3200Plain_Driver(benchmark::State &state) { prepareDriver(state, false); }

BENCHMARK(BM_PrefixLike_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefixLike_Driver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoundLookup_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoundLookup_Driver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridFirstPage_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridFirstPage_Driver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoFields_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoFields_Driver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoFieldsNumbered_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoFieldsNumbered_Driver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlsoElsewhere_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlsoElsewhere_Driver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuiltPattern_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltPattern_Driver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltPatternNamed_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltPatternNamed_Driver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteBracket_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteBracket_Driver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteStar_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteStar_Driver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteBoundClass_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteBoundClass_Driver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare3200Named_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare3200Named_Driver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare3200Plain_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare3200Plain_Driver)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  LikeDatabase::instance();  // built before the first measure
  RatioReporter reporter({{"BM_PrefixLike_Driver", "BM_PrefixLike_Raw"},
                          {"BM_BoundLookup_Driver", "BM_BoundLookup_Raw"},
                          {"BM_GridFirstPage_Driver", "BM_GridFirstPage_Raw"},
                          {"BM_TwoFields_Driver", "BM_TwoFields_Raw"},
                          {"BM_TwoFieldsNumbered_Driver", "BM_TwoFieldsNumbered_Raw"},
                          {"BM_AlsoElsewhere_Driver", "BM_AlsoElsewhere_Raw"},
                          {"BM_BuiltPattern_Driver", "BM_BuiltPattern_Raw"},
                          {"BM_BuiltPatternNamed_Driver", "BM_BuiltPatternNamed_Raw"},
                          {"BM_NoteBracket_Driver", "BM_NoteBracket_Raw"},
                          {"BM_NoteStar_Driver", "BM_NoteStar_Raw"},
                          {"BM_NoteBoundClass_Driver", "BM_NoteBoundClass_Raw"},
                          {"BM_Prepare3200Named_Driver", "BM_Prepare3200Named_Raw"},
                          {"BM_Prepare3200Plain_Driver", "BM_Prepare3200Plain_Raw"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
