// The benchmarks' source table: NMQ_BENCH_ROWS rows (default 1,000,000) of
// ten columns (integers, texts with umlauts, dates, an amount and a CLOB),
// built once per run in a database file in a temporary folder, and the
// raw sqlite3 helpers both benchmark programs measure against.
#pragma once

#include <QDateTime>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "platform/db/sqlite_driver.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>
#include <unistd.h>

namespace bench {

// Printf pattern with one %s for the table name, used for the source table and for the insert
// target alike; SQLite accepts the Oracle-style type names and gives each column its type affinity
// from them.
inline const char *const kCreate =
    "CREATE TABLE %s (id NUMBER(10,0) PRIMARY KEY, n1 NUMBER(10,0), n2 NUMBER(10,0), "
    "t1 VARCHAR2(40), t2 VARCHAR2(40), t3 VARCHAR2(100), d1 DATE, d2 DATE, "
    "amount NUMBER(12,2), memo CLOB)";
// Positional parameters ?1 to ?10 follow the column order of kCreate, and bindNative binds them by
// these same numbers.
inline const char *const kInsert = "INSERT INTO %s VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
// Must match both the ten columns of kCreate and the ten parameters of kInsert: fetch loops read
// this many columns and DbBatch.columnCount splits the flat value list by it.
inline constexpr int kColumns = 10;

// Unset, non-numeric, zero or negative values all fall back to 1,000,000, since atoi gives 0 for
// text it cannot read: "5000" gives 5000, "-3" or "abc" gives 1000000.
inline int benchRows() {
  const char *env = std::getenv("NMQ_BENCH_ROWS");
  const int rows = env ? std::atoi(env) : 0;
  return rows > 0 ? rows : 1000000;
}

// The pattern must hold exactly one %s; snprintf cuts the result at 511 characters, far above the
// patterns used here.
inline std::string sqlFor(const char *pattern, const char *table) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, pattern, table);
  return buffer;
}

// One row in the raw API's terms: what the raw loops bind and the driver's
// batch carries as DbValues.
struct NativeRow {
  qint64 id, n1, n2;
  // Dates are held as "yyyy-MM-dd HH:mm:ss" text and texts as UTF-8 bytes, so the raw side binds
  // them as text without conversion.
  std::string t1, t2, t3, d1, d2;
  double amount;
  std::string memo;
};

// Depends on r alone, so the raw and the driver side produce identical rows; ids run 1..rows,
// which the id <= n filters and changedId of the dataset benchmarks rely on. Example r=1: id
// 1+1=2, n1 1, n2 7, d1 "2020-01-01 00:01:01", d2 "2020-01-02 00:00:00", amount 0.25, memo ending
// in 41 'x'.
inline NativeRow nativeRow(int r) {
  const QDateTime base(QDate(2020, 1, 1), QTime(0, 0));
  NativeRow row;
  row.id = r + 1;
  row.n1 = r % 1000;
  row.n2 = qint64(r) * 7;
  row.t1 = "Teilnehmer " + std::to_string(r % 5000);
  row.t2 = "Müller & Söhne " + std::to_string(r % 77);
  row.t3 = "Straße " + std::to_string(r) + ", 12345 Musterstadt, Postfach " + std::to_string(r % 99);
  // Each row is 61 seconds later: row 999,999 lies 60,999,939 seconds, about 706 days, after the
  // base.
  row.d1 = base.addSecs(qint64(r) * 61).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
  // Cycles every 3650 rows, so d2 repeats while d1 does not.
  row.d2 = base.addDays(r % 3650).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
  row.amount = r * 0.25;
  // The padding runs from 40 to 79 characters and repeats every 40 rows, so memo lengths vary row
  // to row.
  row.memo = "Bemerkung zu Zeile " + std::to_string(r) + ": " + std::string(size_t(40 + r % 40), 'x');
  return row;
}

// SQLITE_STATIC makes SQLite use the strings without copying, so row must stay alive and unchanged
// until the statement has been stepped; insertNative steps each row before binding the next.
inline void bindNative(sqlite3_stmt *stmt, const NativeRow &row) {
  sqlite3_bind_int64(stmt, 1, row.id);
  sqlite3_bind_int64(stmt, 2, row.n1);
  sqlite3_bind_int64(stmt, 3, row.n2);
  sqlite3_bind_text(stmt, 4, row.t1.data(), int(row.t1.size()), SQLITE_STATIC);
  sqlite3_bind_text(stmt, 5, row.t2.data(), int(row.t2.size()), SQLITE_STATIC);
  sqlite3_bind_text(stmt, 6, row.t3.data(), int(row.t3.size()), SQLITE_STATIC);
  sqlite3_bind_text(stmt, 7, row.d1.data(), int(row.d1.size()), SQLITE_STATIC);
  sqlite3_bind_text(stmt, 8, row.d2.data(), int(row.d2.size()), SQLITE_STATIC);
  sqlite3_bind_double(stmt, 9, row.amount);
  sqlite3_bind_text(stmt, 10, row.memo.data(), int(row.memo.size()), SQLITE_STATIC);
}

// Appends one row as ten values in column order to the flat batch.values; the batch's columnCount
// turns the list back into rows. Texts are decoded from the same UTF-8 and dates parsed from the
// same text nativeRow wrote, so both sides insert the same data.
inline void appendDriverRow(DbBatch &batch, const NativeRow &row) {
  const auto text = [](const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); };
  const auto date = [&](const std::string &s) {
    return QDateTime::fromString(text(s), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  };
  batch.values.emplace_back(row.id);
  batch.values.emplace_back(row.n1);
  batch.values.emplace_back(row.n2);
  batch.values.emplace_back(text(row.t1));
  batch.values.emplace_back(text(row.t2));
  batch.values.emplace_back(text(row.t3));
  batch.values.emplace_back(date(row.d1));
  batch.values.emplace_back(date(row.d2));
  batch.values.emplace_back(row.amount);
  batch.values.emplace_back(text(row.memo));
}

// SQLITE_DONE and SQLITE_ROW count as success beside SQLITE_OK; any other code prints what and the
// connection's message, then aborts the whole run instead of measuring on a broken database.
inline void check(int rc, sqlite3 *db, const char *what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
  std::abort();
}

inline void execRaw(sqlite3 *db, const std::string &sql) {
  // The SQL text itself serves as the label of an error.
  check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// The rows inserted in one transaction through the C API alone.
inline void insertNative(sqlite3 *db, const char *table, const std::vector<NativeRow> &rows) {
  // One transaction around all rows; without it every insert would commit on its own.
  execRaw(db, "BEGIN");
  sqlite3_stmt *stmt = nullptr;
  // Prepared once and reused: each row rebinds all ten parameters, and the reset readies the
  // statement for the next step.
  check(sqlite3_prepare_v2(db, sqlFor(kInsert, table).c_str(), -1, &stmt, nullptr), db, "prepare");
  for (const NativeRow &row : rows) {
    bindNative(stmt, row);
    check(sqlite3_step(stmt), db, "insert");
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  execRaw(db, "COMMIT");
}

inline std::vector<NativeRow> nativeRows(int count) {
  std::vector<NativeRow> rows;
  // Reserving the full count avoids regrowth while all rows are built in memory up front.
  rows.reserve(size_t(count));
  for (int r = 0; r < count; ++r) rows.push_back(nativeRow(r));
  return rows;
}

// The database file with the source table, built once per run.
class BenchDatabase {
 public:
  // A function-local static: the first call creates the folder and fills the table, so that caller
  // pays the build; later calls return the same object.
  static BenchDatabase &instance() {
    static BenchDatabase db;
    return db;
  }
  QString path() const { return dir_.filePath(QStringLiteral("bench.db")); }
  std::string nativePath() const { return path().toStdString(); }
  int rows() const { return rows_; }

  // Each call opens a new connection, which the caller must close with sqlite3_close.
  sqlite3 *openRaw() const {
    sqlite3 *db = nullptr;
    check(sqlite3_open(nativePath().c_str(), &db), db, "open");
    return db;
  }

 private:
  BenchDatabase() : rows_(benchRows()) {
    sqlite3 *db = openRaw();
    // WAL mode is stored in the database file, so every later connection to it, raw or driver,
    // runs in WAL as well.
    execRaw(db, "PRAGMA journal_mode=WAL");
    execRaw(db, sqlFor(kCreate, "bench_rows"));
    insertNative(db, "bench_rows", nativeRows(rows_));
    sqlite3_close(db);
  }

  // Owns the temporary folder holding bench.db; the folder goes when the static instance is
  // destroyed at program exit.
  QTemporaryDir dir_;
  int rows_;
};

// Builds the shared table on first use and aborts the run if the driver cannot open it, so callers
// never get a null connection.
inline std::unique_ptr<SqliteConnection> openDriver() {
  auto connection = std::make_unique<SqliteConnection>();
  DbConnectParams params;
  params.database = BenchDatabase::instance().path();
  if (!connection->open(params)) {
    std::fprintf(stderr, "open: %s\n", qPrintable(connection->lastError().text));
    std::abort();
  }
  return connection;
}

// The second field of /proc/self/statm is resident pages; times page size over 1024 gives KB:
// 25,000 pages of 4096 bytes give 100,000 KB. Returns 0 when the file cannot be opened or read.
inline long residentKb() {
  long pages = 0, resident = 0;
  FILE *f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace bench
