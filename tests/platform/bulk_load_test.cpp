// Bulk loading on the embedded engine: the control and data files as
// bytes, the built-in loader, the loader program's argument list and
// parameter file, and the rewrites of the bulk import's DDL and MERGE.
#include "platform/db/bulk_load_files.h"
#include "platform/db/bulk_loader.h"
#include "platform/db/oracle_rewrite.h"
#include "platform/db/oracle_rewrite_bulk.h"
#include "platform/db/oracle_schema.h"
#include "platform/db/sqlite_driver.h"
#include "platform/db/sqlite_schema_cache.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <stdexcept>

// Lets gtest show a QString in failure messages as quoted UTF-8 text, so a failed EXPECT_EQ
// between two QStrings prints both texts rather than their bytes.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Returns the whole file, or an empty byte array when it cannot be opened, so a missing fixture
// shows up as a byte mismatch in the golden comparisons.
QByteArray readFile(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A pragma's value on a raw engine handle.
int pragmaValue(sqlite3 *handle, const char *pragma) {
  // The statement is finalized on every path, including the null pointer left when prepare fails,
  // which sqlite3_finalize accepts.
  sqlite3_stmt *st = nullptr;
  int value = -1;
  if (sqlite3_prepare_v2(handle, pragma, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    value = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return value;
}

// NMQ_FIXTURES is a string macro joined to "/bulk_load/" at compile time; the golden control and
// data files are kept there.
QString fixture(const char *name) { return QStringLiteral(NMQ_FIXTURES "/bulk_load/") + QLatin1String(name); }

// The four columns shared by the golden files, the built-in loader's table and every row source
// below, one of each kind. Every data record and every row handed in lists its fields in this
// order, and the later checks of columns[0].size (32) and columns[3].kind (Raw) depend on it.
const std::vector<BulkLoadColumn> columns{{QStringLiteral("ID"), BulkLoadColumn::Kind::Text, 32},
                                          {QStringLiteral("BETRAG"), BulkLoadColumn::Kind::Number, 0},
                                          {QStringLiteral("UPD_DATE"), BulkLoadColumn::Kind::Date, 0},
                                          {QStringLiteral("BILD"), BulkLoadColumn::Kind::Raw, 4000}};

// Each test gets a new database file, bulk.db, in its own temporary directory, so tables made by
// one test never meet another.
class BulkLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp keeps the test body from running when the directory or the database
    // cannot be made.
    ASSERT_TRUE(dir.isValid());
    DbConnectParams p;
    p.database = dir.filePath(QStringLiteral("bulk.db"));
    p.createIfMissing = true;
    ASSERT_TRUE(db.open(p)) << db.lastError().text.toStdString();
  }

  // The statement must succeed, and on failure the engine's message and the SQL are printed. An
  // ASSERT inside this helper only leaves the helper, so the calling test keeps running after a
  // failed statement.
  void run(const QString &sql) { ASSERT_TRUE(db.execute(sql)) << db.lastError().text.toStdString() << "\n" << sql.toStdString(); }

  // The rows of a query, values joined by "|", rows by " ".
  QString rows(const QString &sql) {
    // A failed prepare or execute returns the error text in place of rows, so a test can match an
    // error prefix such as ORA-00942 through the same helper. NULL prints as "-": the rows ("A1",
    // 1.5) and ("B", NULL) give "A1|1.5 B|-".
    auto st = db.prepare(sql);
    if (!st) return db.lastError().text;
    if (!st->execute()) return st->lastError().text;
    QStringList out;
    while (st->next()) {
      QStringList row;
      for (int i = 0; i < st->columnCount(); ++i)
        row << (st->value(i).isNull() ? QStringLiteral("-") : st->value(i).toText());
      out << row.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char(' '));
  }

  // Creates the load's target table with id as its primary key, copies the golden control file
  // beside it and writes the data file that control names with the given bytes, then returns the
  // control file's path. The create makes a second call in one test fail, so a test that later
  // needs other data writes WKD_IMP_7_1.dat itself.
  QString writeLoad(const QByteArray &data) {
    run(QStringLiteral("create table WKD_IMP_7_1 (id varchar2(32) primary key, betrag number(10,2), upd_date date, bild blob)"));
    QFile::copy(fixture("control.ctl"), dir.filePath(QStringLiteral("WKD_IMP_7_1.ctl")));
    QFile f(dir.filePath(QStringLiteral("WKD_IMP_7_1.dat")));
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return dir.filePath(QStringLiteral("WKD_IMP_7_1.ctl"));
  }

  // Declared before db, so db is destroyed first and the database is closed before the temporary
  // directory and its file are removed.
  QTemporaryDir dir;
  SqliteConnection db;
};

// The control text and two data records must equal the fixture files byte for byte. The first
// record fills every kind, with a decimal comma in "1,5" and the two raw bytes 00 FF. The second
// puts CR LF, quotes, a comma and an umlaut into its text and leaves the other three fields null.
TEST(BulkLoadFiles, ControlAndDataFilesMatchTheirGoldenBytes) {
  BulkLoadControl control{QStringLiteral("WKD_IMP_7_1"), QStringLiteral("WKD_IMP_7_1.dat"),
                          QStringLiteral("WKD_IMP_7_1.bad"), columns};
  EXPECT_EQ(bulkControlText(control), readFile(fixture("control.ctl")));
  const QByteArray data =
      bulkDataRecord(columns, {DbValue(QStringLiteral("A1")), DbValue(QStringLiteral("1,5")),
                               DbValue(DbDateTime{QDate(2024, 12, 31), QTime(23, 59, 58)}), DbValue(QByteArray("\0\xff", 2))}) +
      bulkDataRecord(columns, {DbValue(QStringLiteral("Zeile\r\n\"zwei\", ä")), DbValue(), DbValue(), DbValue()});
  EXPECT_EQ(data, readFile(fixture("data.dat")));

  // Reading the control text back must give the same table, data file and columns, kinds and sizes
  // included, so that writer and parser agree on one format.
  BulkLoadControl read;
  QString error;
  ASSERT_TRUE(parseBulkControl(bulkControlText(control), read, error)) << error.toStdString();
  EXPECT_EQ(read.table, control.table);
  EXPECT_EQ(read.dataFile, control.dataFile);
  ASSERT_EQ(read.columns.size(), columns.size());
  EXPECT_EQ(read.columns[3].kind, BulkLoadColumn::Kind::Raw);
  EXPECT_EQ(read.columns[0].size, 32);
}

TEST(BulkLoadFiles, RecordsReadBackAndDamageIsNamed) {
  QBuffer buffer;
  buffer.setData(readFile(fixture("data.dat")));
  buffer.open(QIODevice::ReadOnly);
  std::vector<BulkField> fields;
  QString error;
  // Both golden records are read with a field count of 4. The second read overwrites fields, so
  // the checks that follow are on the second record.
  ASSERT_TRUE(readBulkDataRecord(buffer, 4, fields, error));
  ASSERT_TRUE(readBulkDataRecord(buffer, 4, fields, error));
  EXPECT_EQ(fields[0].text, QStringLiteral("Zeile\r\n\"zwei\", ä"));
  EXPECT_TRUE(fields[1].null && fields[2].null && fields[3].null);
  // A read after the last record fails with an empty error. End of data is not damage, and the
  // empty error is how a caller tells the two apart.
  EXPECT_FALSE(readBulkDataRecord(buffer, 4, fields, error));
  EXPECT_TRUE(error.isEmpty());

  // Each record starts with ten digits; in the record written by hand in the built-in loader test
  // they give the 13 bytes that follow. These four records break that: an 8-byte body that holds
  // two fields where one is read, a count that runs past the end, a count one above the 4 bytes
  // present, and a count with a non-digit in it.
  for (const QByteArray &damaged : {QByteArray("0000000009\"A\",\"B\"\n"), QByteArray("0000000099\"A\"\n"),
                                    QByteArray("0000000005\"A\"\n"), QByteArray("00000000x4\"A\"\n")}) {
    QBuffer b;
    b.setData(damaged);
    b.open(QIODevice::ReadOnly);
    EXPECT_FALSE(readBulkDataRecord(b, 1, fields, error)) << damaged.constData();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Die Ladedatei ist beschädigt"))) << damaged.constData();
  }
}

// Only the full shape reads: two-digit day, month, hour, minute and second and a four-digit year.
// 29 February passes in 2024 and fails in 2023, and 31 April and hour 24 fail, as do an unpadded
// day and month, missing seconds, a trailing space and a letter in the day.
TEST(BulkLoadFiles, DateFieldsReadOnlyInTheMasksShape) {
  const BulkLoadColumn date{QStringLiteral("UPD_DATE"), BulkLoadColumn::Kind::Date, 0};
  struct Case {
    const char *text;
    bool ok;
  } cases[] = {
      {"31.12.2024 23:59:58", true}, {"29.02.2024 00:00:00", true}, {"29.02.2023 00:00:00", false},
      {"31.04.2024 10:00:00", false}, {"01.01.2024 24:00:00", false}, {"1.1.2024 10:00:00", false},
      {"01.01.2024 10:00", false},   {"01.01.2024 10:00:00 ", false}, {"0a.01.2024 10:00:00", false},
  };
  for (const auto &c : cases) {
    DbValue value;
    EXPECT_EQ(bulkFieldValue(date, BulkField{false, QString::fromLatin1(c.text)}, value), c.ok) << c.text;
  }
  DbValue value;
  ASSERT_TRUE(bulkFieldValue(date, BulkField{false, QStringLiteral("05.03.2024 12:07:09")}, value));
  // A valid text gives exactly that wall-clock date and time, with day and month in that order:
  // 05.03.2024 is 5 March.
  EXPECT_EQ(value.toWallClock(), (DbDateTime{QDate(2024, 3, 5), QTime(12, 7, 9)}));
}

TEST_F(BulkLoadTest, BuiltInLoaderInsertsAllRowsOrNone) {
  // The engine sorts NULL first in betrag's order, so the second golden record leads. "1,5"
  // arrives as 1.5, the date comes back in the same shape, and the raw bytes show as hex 00FF.
  const QString control = writeLoad(readFile(fixture("data.dat")));
  EmbeddedBulkLoader loader(db);
  BulkLoadError error;
  ASSERT_TRUE(loader.load(control, error)) << error.message.toStdString();
  EXPECT_EQ(rows(QStringLiteral("select id, betrag, to_char(upd_date, 'dd.mm.yyyy hh24:mi:ss'), rawtohex(bild) "
                                "from WKD_IMP_7_1 order by betrag")),
            QStringLiteral("Zeile\r\n\"zwei\", ä|-|-|- A1|1.5|31.12.2024 23:59:58|00FF"));

  // A duplicate key in the third row: nothing of this load stays, the row is named.
  run(QStringLiteral("delete from WKD_IMP_7_1"));
  // The data file is rewritten in place rather than through writeLoad, whose table already exists;
  // each record gives only an ID.
  QFile f(dir.filePath(QStringLiteral("WKD_IMP_7_1.dat")));
  f.open(QIODevice::WriteOnly);
  for (const char *id : {"B1", "B2", "B1"}) f.write(bulkDataRecord(columns, {DbValue(QString::fromLatin1(id))}));
  f.close();
  ASSERT_FALSE(loader.load(control, error));
  // Rows count from 1 in data-file order, so the second B1 is record 3.
  EXPECT_EQ(error.row, 3);
  // Records 1 and 2 went in before the clash, yet the count is 0, so the whole load is undone.
  EXPECT_EQ(rows(QStringLiteral("select count(*) from WKD_IMP_7_1")), QStringLiteral("0"));

  // A value that does not read as its column's kind names row and column.
  f.open(QIODevice::WriteOnly);
  // Opening WriteOnly truncates the file, so this single record written by hand replaces the three
  // before it: ID C1, "abc" for BETRAG and two empty fields.
  f.write("0000000013\"C1\",\"abc\",,\n");
  f.close();
  ASSERT_FALSE(loader.load(control, error));
  EXPECT_EQ(error.row, 1);
  EXPECT_EQ(error.column, QStringLiteral("BETRAG"));
}

// Rows handed to the built-in loader end as the same rows written to its
// data file end; a bad value or an exception of the source leaves nothing.
TEST_F(BulkLoadTest, RowsHandedInLoadAsTheirDataFileLoads) {
  // Covers the ways a value may be handed in. The number comes as text with a decimal comma, as
  // qint64, as double or as an empty string. The date comes as a DbDateTime with milliseconds, as
  // text in the file's shape or not at all. The raw value comes as bytes, as hex text in mixed
  // case or empty, and one ID holds quotes, a comma and CR LF. The same rows go once through the
  // data file and once straight into loadRows.
  const std::vector<std::vector<DbValue>> given{
      {DbValue(QStringLiteral("T1")), DbValue(QStringLiteral("12,5")), DbValue(DbDateTime{QDate(2024, 3, 5), QTime(12, 7, 9, 450)}),
       DbValue(QByteArray("\x00\xff", 2))},
      {DbValue(QStringLiteral("T2")), DbValue(qint64(7)), DbValue(QStringLiteral("05.03.2024 12:07:09")), DbValue(QStringLiteral("0aFF"))},
      {DbValue(QStringLiteral("T3")), DbValue(5.0), DbValue(), DbValue(QByteArray())},
      {DbValue(QStringLiteral("T4")), DbValue(QString()), DbValue(), DbValue()},
      {DbValue(QStringLiteral("ä \"x\",\r\n")), DbValue(QStringLiteral("-3")), DbValue(), DbValue()}};
  // The empty data from writeLoad is replaced right below by the given rows, written as data
  // records.
  const QString control = writeLoad(QByteArray());
  QFile f(dir.filePath(QStringLiteral("WKD_IMP_7_1.dat")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  for (const auto &row : given) f.write(bulkDataRecord(columns, row));
  f.close();
  EmbeddedBulkLoader loader(db);
  BulkLoadError error;
  ASSERT_TRUE(loader.load(control, error)) << error.message.toStdString();
  // An empty copy with the same columns, so the rows handed in land in a table shaped like the one
  // loaded from the file.
  run(QStringLiteral("create table WKD_IMP_7_2 as select * from WKD_IMP_7_1 where 1 = 2"));
  // Builds a row source over given. Each call fills values with the next row, and the source
  // returns false once all rows are out. next is held by reference, so the caller can reset it,
  // and a new source made on the same counter carries on where the last one stopped.
  const auto source = [&given](size_t &next) {
    return [&given, &next](std::vector<DbValue> &values) {
      if (next == given.size()) return false;
      values = given[next++];
      return true;
    };
  };
  size_t next = 0;
  ASSERT_TRUE(loader.loadRows(QStringLiteral("WKD_IMP_7_2"), columns, source(next), error)) << error.message.toStdString();
  // typeof(betrag) makes the comparison cover the storage class too. "12,5" handed in must be
  // stored as the same kind the file gives it, not merely print the same.
  const QString shape = QStringLiteral("select id, typeof(betrag), betrag, upd_date, hex(bild) from %1 order by id");
  EXPECT_EQ(rows(shape.arg(QStringLiteral("WKD_IMP_7_2"))), rows(shape.arg(QStringLiteral("WKD_IMP_7_1"))));
  EXPECT_EQ(rows(QStringLiteral("select count(*) from WKD_IMP_7_2")), QStringLiteral("5"));

  run(QStringLiteral("delete from WKD_IMP_7_2"));
  // The second row's BETRAG "abc" fails after the first row has gone in. The error names row 2
  // (counted from 1), the column and the value, and the first row is gone as well.
  const std::vector<std::vector<DbValue>> bad{given[0], {DbValue(QStringLiteral("U2")), DbValue(QStringLiteral("abc")), DbValue(), DbValue()}};
  size_t at = 0;
  const auto badRows = [&bad, &at](std::vector<DbValue> &values) {
    if (at == bad.size()) return false;
    values = bad[at++];
    return true;
  };
  ASSERT_FALSE(loader.loadRows(QStringLiteral("WKD_IMP_7_2"), columns, badRows, error));
  EXPECT_EQ(error.row, 2);
  EXPECT_EQ(error.column, QStringLiteral("BETRAG"));
  EXPECT_EQ(error.message, QStringLiteral("Ungültiger Wert: abc"));
  EXPECT_EQ(rows(QStringLiteral("select count(*) from WKD_IMP_7_2")), QStringLiteral("0"));

  next = 0;
  // Each call builds a new source on the shared counter. After two rows next is 2, and the third
  // pull throws. The exception leaves loadRows, yet the table stays empty and db has no
  // transaction left open.
  const auto throwing = [&](std::vector<DbValue> &values) {
    if (next == 2) throw std::runtime_error("Abbruch");
    return source(next)(values);
  };
  EXPECT_THROW(loader.loadRows(QStringLiteral("WKD_IMP_7_2"), columns, throwing, error), std::runtime_error);
  EXPECT_EQ(rows(QStringLiteral("select count(*) from WKD_IMP_7_2")), QStringLiteral("0"));
  EXPECT_FALSE(db.inTransaction());
}

// A load into a table of the session's own takes no lock of the database:
// another connection writes while it runs (with no time to wait); a load
// into a table of the file holds the lock until it ends. Either is all or
// nothing.
TEST_F(BulkLoadTest, ALoadIntoTheSessionsOwnTableLeavesTheDatabaseToOtherWriters) {
  // The second connection writes into kvd_x. WKD_IMP_7_1 has no key here, and WKD_IMP_7_3 becomes
  // a temporary table of db's own.
  run(QStringLiteral("create table kvd_x (k number(10))"));
  run(QStringLiteral("create table WKD_IMP_7_1 (id varchar2(32), betrag number(10,2), upd_date date, bild blob)"));
  run(QStringLiteral("create global temporary table WKD_IMP_7_3 (id varchar2(32), betrag number(10,2), upd_date date, "
                     "bild blob) on commit preserve rows"));
  sqlite3 *other = nullptr;
  // A raw second connection to the same file with no busy handler set, so an insert that meets
  // another connection's lock returns SQLITE_BUSY at once.
  ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.filePath(QStringLiteral("bulk.db"))).constData(), &other), SQLITE_OK);
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "the session's table" : "a table of the file");
    const QString table = own ? QStringLiteral("WKD_IMP_7_3") : QStringLiteral("WKD_IMP_7_1");
    // written stays -1 until the second row is pulled, and then takes the result of the other
    // connection's insert.
    int row = 0, written = -1;
    // Pulled three times: row 1, then row 2 after the other connection has tried its insert in the
    // middle of the load, then the end. written therefore shows whether the load held the
    // database's write lock between rows.
    const auto twoRows = [&](std::vector<DbValue> &values) {
      if (++row == 3) return false;
      if (row == 2) written = sqlite3_exec(other, "insert into kvd_x values (1)", nullptr, nullptr, nullptr);
      values = {DbValue(QStringLiteral("T%1").arg(row)), DbValue(qint64(row)), DbValue(), DbValue()};
      return true;
    };
    EmbeddedBulkLoader loader(db);
    BulkLoadError error;
    ASSERT_TRUE(loader.loadRows(table, columns, twoRows, error)) << error.message.toStdString();
    // Into the temporary table the other connection's insert succeeds; into the file's table it
    // gets SQLITE_BUSY.
    EXPECT_EQ(written, own ? SQLITE_OK : SQLITE_BUSY);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ") + table), QStringLiteral("2"));
    // The failing load reuses row. U1 goes in before U2's "abc" fails, and the count stays at the
    // 2 rows of the first load, so U1 is undone for both tables and db is left with no open
    // transaction.
    row = 0;
    const auto failing = [&](std::vector<DbValue> &values) {
      if (++row == 3) return false;
      values = {DbValue(QStringLiteral("U%1").arg(row)), DbValue(row == 2 ? QStringLiteral("abc") : QStringLiteral("1")),
                DbValue(), DbValue()};
      return true;
    };
    ASSERT_FALSE(loader.loadRows(table, columns, failing, error));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ") + table), QStringLiteral("2"));
    EXPECT_FALSE(db.inTransaction());
  }
  sqlite3_close(other);
  // Only the insert made during the load into the temporary table stayed.
  EXPECT_EQ(rows(QStringLiteral("select count(*) from kvd_x")), QStringLiteral("1"));
}

// A number text handed in reads as the same text read from the data file
// (comma as point): the same kind and, for decimals, the same double to
// the last bit, on the short road's shapes and on those next to them.
TEST(BulkLoadFiles, NumberTextsHandedInReadAsTheirFieldText) {
  const BulkLoadColumn number{QStringLiteral("BETRAG"), BulkLoadColumn::Kind::Number, 0};
  // Fixed shapes on either side of what a number may look like: zero and negative zero, leading
  // zeros, 18, 19 and 20 digits (20 nines exceed qint64), long decimals, a trailing or leading
  // separator, two separators, a sign, spaces, an exponent, and a bare or doubled minus. Both ways
  // must agree on each shape, whether they accept it or not.
  QStringList texts{QStringLiteral("0"), QStringLiteral("-0"), QStringLiteral("007"), QStringLiteral("-12"),
                    QStringLiteral("123456789012345678"), QStringLiteral("1234567890123456789"),
                    QStringLiteral("99999999999999999999"), QStringLiteral("-0,0"), QStringLiteral("0,1"),
                    QStringLiteral("12.50"), QStringLiteral("-1234,75"), QStringLiteral("999999999999,999"),
                    QStringLiteral("1,23456789012345"), QStringLiteral("1,234567890123456"),
                    QStringLiteral("0,000000000000001"), QStringLiteral("12,"), QStringLiteral(",5"),
                    QStringLiteral("1,2,3"), QStringLiteral("+5"), QStringLiteral(" 5"), QStringLiteral("5 "),
                    QStringLiteral("1e3"), QStringLiteral("--1"), QStringLiteral("-"), QStringLiteral("abc")};
  // Adds 4286 generated decimals. i runs 1, 8, 15 and so on below 30000, and i*7919 is negated for
  // even i. A separator goes in with 1 + i % 4 digits after it, a comma unless i % 3 is 0. So i =
  // 8 gives -63352 and "-6335,2", and i = 15 gives 118785 and "11.8785".
  for (qint64 i = 1; i < 30000; i += 7) {
    QString text = QString::number(i * 7919 * (i % 2 ? 1 : -1));
    texts << text.insert(text.size() - 1 - i % 4, QLatin1Char(i % 3 ? ',' : '.'));
  }
  for (const QString &text : texts) {
    DbValue direct, read;
    QString failed;
    // The text handed in keeps its comma. The file's field gets the same text with every comma
    // made a point, so both ways see one number.
    const bool ok = bulkDirectValue(number, DbValue(text), direct, failed);
    QString fileText = text;
    // ASSERT stops at the first text where only one way accepts it or where the kinds differ, and
    // prints that text.
    ASSERT_EQ(ok, bulkFieldValue(number, BulkField{false, fileText.replace(QLatin1Char(','), QLatin1Char('.'))}, read))
        << text.toStdString();
    ASSERT_EQ(direct.kind(), read.kind()) << text.toStdString();
    // Doubles are compared bit for bit with memcmp, because EXPECT_EQ would count -0.0 and 0.0 as
    // equal and miss a sign lost on one way, as with "-0,0".
    const double a = direct.toDouble(), b = read.toDouble();
    if (read.kind() == DbValue::Kind::Integer) {
      EXPECT_EQ(direct.toInt(), read.toInt()) << text.toStdString();
    } else if (read.kind() == DbValue::Kind::Double) {
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text.toStdString();
    }
  }
}

// Full batches go in statements of several rows: rows of many batches end
// as loaded one by one, and a duplicate key deep in a later batch is named
// by its row with nothing of the load left.
TEST_F(BulkLoadTest, ManyBatchesLoadWholeOrNotAtAll) {
  // This gives the table with its key on id. The empty data file goes unused, since rows come from
  // the source.
  writeLoad(QByteArray());
  constexpr int count = 2345;
  // A source of count rows numbered 1 to count. The ID is K<n>, except that row duplicateAt takes
  // K7, the key of row 7; 0 never matches because next starts at 1. BETRAG is n * 0.5 as text with
  // one decimal, and UPD_DATE is 1 January 2024 plus n % 300 days at 01:02:03. BILD is one byte,
  // n's low 8 bits, on odd rows and NULL on even ones.
  const auto source = [](int &next, int duplicateAt) {
    return [&next, duplicateAt](std::vector<DbValue> &values) {
      if (next == count) return false;
      ++next;
      const int key = next == duplicateAt ? 7 : next;
      values = {DbValue(QStringLiteral("K%1").arg(key)), DbValue(QString::number(next * 0.5, 'f', 1)),
                DbValue(DbDateTime{QDate(2024, 1, 1).addDays(next % 300), QTime(1, 2, 3)}),
                next % 2 ? DbValue(QByteArray(1, char(next))) : DbValue()};
      return true;
    };
  };
  EmbeddedBulkLoader loader(db);
  BulkLoadError error;
  int next = 0;
  ASSERT_TRUE(loader.loadRows(QStringLiteral("WKD_IMP_7_1"), columns, source(next, 0), error)) << error.message.toStdString();
  // BETRAG totals 0.5 * 2345 * 2346 / 2 = 1375342.5, and the 1173 odd rows carry one byte each. n
  // % 300 runs from 0 to 299, so in the leap year 2024 the dates span 1 January to 26 October.
  EXPECT_EQ(rows(QStringLiteral("select count(*), count(distinct id), sum(betrag), sum(length(bild)), "
                                "min(upd_date), max(upd_date) from WKD_IMP_7_1")),
            QStringLiteral("2345|2345|1375342.5|1173|2024-01-01 01:02:03|2024-10-26 01:02:03"));
  // K1001 is odd and 1001 - 768 = 233, hex E9. K1000 is even and has no byte. K2345 gives 41, hex
  // 29, and BETRAG 1172.5.
  EXPECT_EQ(rows(QStringLiteral("select id, betrag, hex(bild) from WKD_IMP_7_1 where id in ('K1', 'K1000', 'K1001', 'K2345')"
                                " order by id")),
            QStringLiteral("K1|0.5|01 K1000|500| K1001|500.5|E9 K2345|1172.5|29"));

  run(QStringLiteral("delete from WKD_IMP_7_1"));
  next = 0;
  // Row 1700 repeats K7, long after row 7 went in. The error names row 1700 with the engine's
  // unique-key message, and none of the rows stay.
  ASSERT_FALSE(loader.loadRows(QStringLiteral("WKD_IMP_7_1"), columns, source(next, 1700), error));
  EXPECT_EQ(error.row, 1700);
  EXPECT_TRUE(error.message.startsWith(QLatin1String("ORA-00001"))) << error.message.toStdString();
  EXPECT_EQ(rows(QStringLiteral("select count(*) from WKD_IMP_7_1")), QStringLiteral("0"));
}

TEST_F(BulkLoadTest, LoaderProgramGetsNoPasswordOnItsArgumentsAndAPrivateParameterFile) {
  // The script below appends to record.txt every argument it gets, the permission bits of its
  // parameter file and that file's contents, so the test can check what the loader passes and how.
  const QString record = dir.filePath(QStringLiteral("record.txt"));
  const QString script = dir.filePath(QStringLiteral("fake_loader.sh"));
  QFile s(script);
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  // Records its arguments, the parameter file's mode and contents; with
  // "fail" in the control file's name it rejects record 3 and ends with 2.
  s.write("#!/bin/sh\n"
          "for a in \"$@\"; do echo \"ARG $a\" >> '" + record.toUtf8() + "'; done\n"
          "for a in \"$@\"; do case \"$a\" in parfile=*) p=\"${a#parfile=}\";; log=*) l=\"${a#log=}\";; "
          "control=*) c=\"${a#control=}\";; esac; done\n"
          "echo \"MODE $(stat -c %a \"$p\")\" >> '" + record.toUtf8() + "'\n"
          "echo \"PAR $(cat \"$p\")\" >> '" + record.toUtf8() + "'\n"
          "case \"$c\" in *fail*) echo 'Record 3: Rejected - Error on table T, column NAME.' > \"$l\"; exit 2;; esac\n"
          "exit 0\n");
  s.close();
  // Owner read, write and execute only, so the script can be started as a program.
  s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  // User, a password holding a double quote, and connect name. The password must reach the program
  // only through the parameter file.
  ProgramBulkLoader loader(script, QStringLiteral("kavor"), QStringLiteral("geheim\"9"), QStringLiteral("ORCL"));
  BulkLoadError error;
  // load.ctl need not exist, because the script never reads it. The log, bad and parameter files
  // take the control's base name with their own suffix.
  const QString control = dir.filePath(QStringLiteral("load.ctl"));
  ASSERT_TRUE(loader.load(control, error)) << error.message.toStdString();
  const QString recorded = QString::fromUtf8(readFile(record));
  const QString base = dir.filePath(QStringLiteral("load"));
  // The arguments carry no userid. The parameter file has mode 600 and holds the userid with the
  // password in double quotes and its own quote left out. That file is gone once the load returns.
  EXPECT_EQ(recorded, QStringLiteral("ARG control=%1.ctl\nARG log=%1.log\nARG bad=%1.bad\nARG parfile=%1.par\n"
                                     "ARG direct=true\nARG errors=0\nMODE 600\nPAR userid=kavor/\"geheim9\"@ORCL\n")
                          .arg(base));
  EXPECT_FALSE(QFile::exists(base + QStringLiteral(".par")));

  // With "fail" in the control name the script writes a rejected-record line to the log and ends
  // with status 2. The loader takes row 3 and column NAME from that line, names the status in its
  // message and still removes its parameter file.
  ASSERT_FALSE(loader.load(dir.filePath(QStringLiteral("fail.ctl")), error));
  EXPECT_EQ(error.row, 3);
  EXPECT_EQ(error.column, QStringLiteral("NAME"));
  EXPECT_TRUE(error.message.startsWith(QStringLiteral("Das Ladeprogramm endete mit dem Status 2"))) << error.message.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fail.par"))));

  // A program path that does not exist makes the load fail, and it too leaves no parameter file
  // behind.
  ProgramBulkLoader missing(dir.filePath(QStringLiteral("none")), {}, QStringLiteral("x"), {});
  EXPECT_FALSE(missing.load(control, error));
  EXPECT_FALSE(QFile::exists(base + QStringLiteral(".par")));
}

// A statement and what the rewrite should make of it. An empty expected text means the rewrite
// must return an empty result for that statement.
struct RewriteCase {
  const char *sql;
  const char *expected;
};

// With no schema the rewrite knows no keys, so a MERGE becomes an UPDATE and an INSERT with WHERE
// NOT EXISTS, joined by BEGIN and END when there are several, and never an upsert. Trailing CR LF
// and semicolons go, as do storage clauses and ON COMMIT PRESERVE ROWS.
TEST(BulkRewrite, StatementsBecomeSqliteShapes) {
  const RewriteCase cases[] = {
      {"ALTER TABLE T1 ADD \r\nCONSTRAINT T1_PK PRIMARY KEY (ID)\r\n", "CREATE UNIQUE INDEX T1_PK ON T1 (ID)"},
      {"CREATE TABLE T2 TABLESPACE tmp as \r\n  SELECT \r\n  A\r\n  FROM (select 1 a from dual)\r\n",
       "CREATE TABLE T2 AS SELECT \r\n  A\r\n  FROM (select 1 a from dual)"},
      {"MERGE INTO T DEST \r\nUSING W TEMP \r\nON ( DEST.ID = TEMP.ID ) \r\nWHEN NOT MATCHED THEN \r\nINSERT ( \r\n  ID\r\n ,A\r\n) "
       "values (\r\n  TEMP.ID\r\n ,TEMP.A\r\n);",
       "INSERT INTO T (ID, A) SELECT TEMP.ID\r\n ,TEMP.A FROM W AS TEMP WHERE NOT EXISTS (SELECT 1 FROM T AS DEST WHERE "
       "(DEST.ID = TEMP.ID))"},
      {"MERGE INTO T DEST USING (SELECT * FROM W order by A desc ) TEMP ON ( DEST.ID = TEMP.ID ) WHEN MATCHED THEN "
       "UPDATE SET DEST.A = TEMP.A , DEST.B = TEMP.B WHERE DEST.U < TEMP.U WHEN NOT MATCHED THEN INSERT (ID, A, B, U) "
       "values (TEMP.ID, TEMP.A, TEMP.B, TEMP.U)",
       "BEGIN\nUPDATE T AS DEST SET A = TEMP.A, B = TEMP.B FROM (SELECT * FROM W order by A desc) AS TEMP WHERE "
       "(DEST.ID = TEMP.ID) AND (DEST.U < TEMP.U);\nINSERT INTO T (ID, A, B, U) SELECT TEMP.ID, TEMP.A, TEMP.B, TEMP.U "
       "FROM (SELECT * FROM W order by A desc) AS TEMP WHERE NOT EXISTS (SELECT 1 FROM T AS DEST WHERE (DEST.ID = "
       "TEMP.ID));\nEND;"},
      {"MERGE INTO W DEST USING W_BLOB TEMP ON ( DEST.ID = TEMP.ID ) WHEN MATCHED THEN UPDATE SET DEST.C = TEMP.C",
       "UPDATE W AS DEST SET C = TEMP.C FROM W_BLOB AS TEMP WHERE (DEST.ID = TEMP.ID)"},
      // Without aliases the table names qualify the columns.
      {"merge into t using s on (t.id = s.id) when matched then update set t.a = s.a",
       "UPDATE t SET a = s.a FROM s WHERE (t.id = s.id)"},
      // DELETE WHERE notes the updated rows first and deletes among them last.
      {"merge into t d using s x on (d.id = x.id) when matched then update set d.a = case when x.a > 0 then x.a end "
       "where x.a > 0 delete where d.a = 9 when not matched then insert (d.id, a) values (x.id, x.a) where x.a < 5",
       "BEGIN\nCREATE TEMP TABLE nmq_merge_rows AS SELECT d.rowid AS r FROM t AS d, s AS x WHERE (d.id = x.id) AND "
       "(x.a > 0);\nUPDATE t AS d SET a = case when x.a > 0 then x.a end FROM s AS x WHERE (d.id = x.id) AND (x.a > "
       "0);\nINSERT INTO t (id, a) SELECT x.id, x.a FROM s AS x WHERE NOT EXISTS (SELECT 1 FROM t AS d WHERE (d.id = "
       "x.id)) AND (x.a < 5);\nDELETE FROM t AS d WHERE d.rowid IN (SELECT r FROM nmq_merge_rows) AND EXISTS (SELECT 1 "
       "FROM s AS x WHERE (d.id = x.id) AND (d.a = 9));\nDROP TABLE nmq_merge_rows;\nEND;"},
      // Rows kept over commits: a table of the connection's own.
      {"CREATE GLOBAL TEMPORARY TABLE T4 ON COMMIT PRESERVE ROWS as \r\n  SELECT \r\n  A\r\n  FROM (select 1 a from dual)\r\n",
       "CREATE TEMP TABLE T4 AS SELECT \r\n  A\r\n  FROM (select 1 a from dual)"},
      {"CREATE GLOBAL TEMPORARY TABLE T5 (\r\n ID  VARCHAR2  (32) NOT NULL \r\n ,DOC CLOB\r\n ) ON COMMIT PRESERVE ROWS;",
       "CREATE TEMP TABLE T5 (ID  VARCHAR2  (32) NOT NULL \r\n ,DOC CLOB)"},
      {"create global temporary table t6 (a int)", ""},
      {"create global temporary table t7 on commit delete rows as select a from t", ""},
      {"create global temporary table t8 (a int) on commit preserve rows tablespace x", ""},
      {"create table t3 as select * from t", ""},
      {"merge into t using", ""},
      // Oracle never updates a column the ON condition reads.
      {"merge into t d using s x on (d.id = x.id) when matched then update set d.id = x.id", ""},
  };
  for (const RewriteCase &c : cases) {
    const QString sql = QString::fromUtf8(c.sql);
    // The rewrite is given the statement together with the result of maskOracleStatement on it,
    // and nullptr for the schema.
    EXPECT_EQ(rewriteBulkStatement(sql, maskOracleStatement(sql), nullptr), QString::fromUtf8(c.expected)) << c.sql;
  }
}

// Two tables as the bulk import has them: t and its loader table w, both
// (id VARCHAR2(32), a VARCHAR2(10), b NUMBER, u DATE), unique on id.
class KeySchema : public OracleSchema {
 public:
  // t and w get identical columns and rules, with a unique rule on id and BINARY collation
  // everywhere. Each case below edits its own copy to break one condition of the upsert.
  KeySchema() {
    const std::vector<OracleSchemaColumn> columns{{QStringLiteral("id"), false, QStringLiteral("VARCHAR2(32)")},
                                                  {QStringLiteral("a"), false, QStringLiteral("VARCHAR2(10)")},
                                                  {QStringLiteral("b"), false, QStringLiteral("NUMBER")},
                                                  {QStringLiteral("u"), true, QStringLiteral("DATE")}};
    OracleSchemaRules rules;
    rules.unique.push_back({{QStringLiteral("id")}, {QStringLiteral("BINARY")}});
    for (const OracleSchemaColumn &c : columns) rules.collations.insert(c.name, QStringLiteral("BINARY"));
    for (const char *table : {"t", "w"}) {
      tables[QLatin1String(table)] = columns;
      keys[QLatin1String(table)] = rules;
    }
  }
  // Names are looked up lower-cased, so T and W in the statements find the entries stored as t and
  // w. An unknown table gives nullptr.
  const std::vector<OracleSchemaColumn> *columns(const QString &table) const override {
    auto it = tables.constFind(table.toLower());
    return it == tables.constEnd() ? nullptr : &*it;
  }
  const OracleSchemaRules *rules(const QString &table) const override {
    auto it = keys.constFind(table.toLower());
    return it == keys.constEnd() ? nullptr : &*it;
  }
  // Public, so the cases' change functions can edit columns and rules directly.
  QHash<QString, std::vector<OracleSchemaColumn>> tables;
  QHash<QString, OracleSchemaRules> keys;
};

// The newer-wins MERGE runs as one upsert only where its result is proven
// the same; every other shape keeps the update and the insert.
TEST(BulkRewrite, MergeBecomesOneUpsertOnlyWhereProven) {
  const QString update = QStringLiteral("WHEN MATCHED THEN UPDATE SET DEST.A = TEMP.A , DEST.U = TEMP.U ");
  const QString newer = QStringLiteral("WHERE nvl(DEST.U, '31.12.1920') < nvl(TEMP.U, '31.12.1920') ");
  const QString insert = QStringLiteral("WHEN NOT MATCHED THEN INSERT (ID, A, U) values (TEMP.ID, TEMP.A, TEMP.U)");
  const QString head = QStringLiteral("MERGE INTO T DEST USING W TEMP ON ( DEST.ID = TEMP.ID ) ");
  // merge is the newer-wins statement made from these pieces. Most cases replace one piece of it,
  // so each shape differs from merge in one place.
  const QString merge = head + update + newer + insert;
  // The upsert's common head. Expected texts append the newer-wins condition with TEMP turned into
  // excluded.
  const QString upsert = QStringLiteral(
      "INSERT INTO T AS DEST (ID, A, U) SELECT TEMP.ID, TEMP.A, TEMP.U FROM W AS TEMP WHERE true ON CONFLICT (ID) "
      "DO UPDATE SET A = excluded.A, U = excluded.U");
  using Change = std::function<void(KeySchema &)>;
  const Change none = [](KeySchema &) {};
  const struct {
    const char *what;
    QString sql;
    Change change;
    QString expected;  // empty: the update and the insert
  } cases[] = {
      {"newer wins", merge, none, upsert + QStringLiteral(" WHERE nvl(DEST.U, '31.12.1920') < nvl(excluded.U, '31.12.1920')")},
      {"always", head + update + insert, none, upsert},
      {"key named second, no aliases",
       QStringLiteral("merge into t using w on (w.id = t.id) when matched then update set t.a = upper(w.a) || t.a "
                      "when not matched then insert (id, a) values (w.id, w.a)"),
       none,
       QStringLiteral("INSERT INTO t (id, a) SELECT w.id, w.a FROM w WHERE true ON CONFLICT (id) DO UPDATE SET a = "
                      "upper(excluded.a) || t.a")},
      {"a function of a package", QString(merge).replace(newer, QStringLiteral("WHERE dbms_lob.compare(DEST.A, TEMP.A) <> 0 ")),
       none, upsert + QStringLiteral(" WHERE dbms_lob.compare(DEST.A, excluded.A) <> 0")},
      {"a two-column key", head.left(head.size() - 2) + QStringLiteral("AND DEST.B = TEMP.B ) ") + update +
                               QStringLiteral("WHEN NOT MATCHED THEN INSERT (ID, B, A, U) values (TEMP.ID, TEMP.B, TEMP.A, TEMP.U)"),
       [](KeySchema &s) {
         // The key lists b before id while ON names id, then b. The upsert is still taken, and its
         // conflict target follows the ON condition's order, (ID, B).
         s.keys[QStringLiteral("t")].unique[0] = {{QStringLiteral("b"), QStringLiteral("id")},
                                                  {QStringLiteral("BINARY"), QStringLiteral("BINARY")}};
       },
       QStringLiteral("INSERT INTO T AS DEST (ID, B, A, U) SELECT TEMP.ID, TEMP.B, TEMP.A, TEMP.U FROM W AS TEMP WHERE "
                      "true ON CONFLICT (ID, B) DO UPDATE SET A = excluded.A, U = excluded.U")},
      {"a part of the source's rows",
       QString(merge).replace(QStringLiteral("USING W"), QStringLiteral("USING (SELECT * FROM W WHERE rowid BETWEEN 1 AND 500)")),
       none,
       QString(upsert).replace(QStringLiteral("WHERE true"), QStringLiteral("WHERE (rowid BETWEEN 1 AND 500)")) +
           QStringLiteral(" WHERE nvl(DEST.U, '31.12.1920') < nvl(excluded.U, '31.12.1920')")},
      // Shapes the upsert cannot take.
      {"not an equality", QString(merge).replace(QStringLiteral("DEST.ID = TEMP.ID"), QStringLiteral("DEST.ID >= TEMP.ID")), none, {}},
      {"or", QString(merge).replace(QStringLiteral("DEST.ID = TEMP.ID"), QStringLiteral("DEST.ID = TEMP.ID OR DEST.B = TEMP.B")), none, {}},
      {"not the key", QString(merge).replace(QStringLiteral("DEST.ID = TEMP.ID"), QStringLiteral("DEST.B = TEMP.B")), none, {}},
      {"delete where", head + update + newer + QStringLiteral("DELETE WHERE DEST.A = 'x' ") + insert, none, {}},
      {"insert where", merge + QStringLiteral(" WHERE TEMP.A <> 'x'"), none, {}},
      // A MERGE that only updates reads the source by its key, where it has one.
      {"update only", head + update + newer, none,
       QStringLiteral("UPDATE T AS DEST SET (A, U) = (SELECT TEMP.A, TEMP.U FROM W AS TEMP WHERE (DEST.ID = TEMP.ID) AND "
                      "(nvl(DEST.U, '31.12.1920') < nvl(TEMP.U, '31.12.1920'))) WHERE DEST.rowid IN (SELECT DEST.rowid "
                      "FROM T AS DEST, W AS TEMP WHERE (DEST.ID = TEMP.ID) AND (nvl(DEST.U, '31.12.1920') < "
                      "nvl(TEMP.U, '31.12.1920')))")},
      {"update only, source may repeat a key", head + update, [](KeySchema &s) { s.keys[QStringLiteral("w")].unique.clear(); }, {}},
      {"update only, source key compared otherwise", head + update,
       [](KeySchema &s) { s.keys[QStringLiteral("w")].unique[0].collations[0] = QStringLiteral("NOCASE"); }, {}},
      {"from a query", QString(merge).replace(QStringLiteral("USING W"), QStringLiteral("USING (SELECT * FROM W order by A)")), none, {}},
      {"a part in an order", QString(merge).replace(QStringLiteral("USING W"), QStringLiteral("USING (SELECT * FROM W WHERE rowid > 5 order by A)")), none, {}},
      {"a part chosen by a query", QString(merge).replace(QStringLiteral("USING W"), QStringLiteral("USING (SELECT * FROM W WHERE A IN (SELECT A FROM T))")), none, {}},
      {"a part chosen by a qualified name", QString(merge).replace(QStringLiteral("USING W"), QStringLiteral("USING (SELECT * FROM W WHERE W.A = 'x')")), none, {}},
      {"a join", QString(merge).replace(QStringLiteral("USING W"), QStringLiteral("USING (SELECT * FROM W, T WHERE rowid > 5)")), none, {}},
      {"key from another column", QString(merge).replace(QStringLiteral("values (TEMP.ID, TEMP.A"), QStringLiteral("values (TEMP.A, TEMP.ID")), none, {}},
      {"reads a column not inserted", QString(merge).replace(QStringLiteral("DEST.A = TEMP.A"), QStringLiteral("DEST.A = TEMP.B")), none, {}},
      {"reads a column inserted changed", QString(merge).replace(QStringLiteral("values (TEMP.ID, TEMP.A"), QStringLiteral("values (TEMP.ID, upper(TEMP.A)")), none, {}},
      {"reads a column unqualified", QString(merge).replace(QStringLiteral("DEST.A = TEMP.A"), QStringLiteral("DEST.A = A")), none, {}},
      {"reads in a subquery", QString(merge).replace(QStringLiteral("DEST.A = TEMP.A"), QStringLiteral("DEST.A = (SELECT max(TEMP.A) FROM dual)")), none, {}},
      {"another type", merge, [](KeySchema &s) { s.tables[QStringLiteral("w")][3].declaredType = QStringLiteral("VARCHAR2(20)"); }, {}},
      {"another collation", merge, [](KeySchema &s) { s.keys[QStringLiteral("w")].collations[QStringLiteral("u")] = QStringLiteral("NOCASE"); }, {}},
      {"target without key", merge, [](KeySchema &s) { s.keys[QStringLiteral("t")].unique.clear(); }, {}},
      {"key compared otherwise", merge, [](KeySchema &s) { s.keys[QStringLiteral("t")].unique[0].collations[0] = QStringLiteral("NOCASE"); }, {}},
      {"a second unique key", merge, [](KeySchema &s) { s.keys[QStringLiteral("t")].unique.push_back({{QStringLiteral("a")}, {QStringLiteral("BINARY")}}); }, {}},
      {"source may repeat a key", merge, [](KeySchema &s) { s.keys[QStringLiteral("w")].unique.clear(); }, {}},
      {"source key compared otherwise", merge, [](KeySchema &s) { s.keys[QStringLiteral("w")].unique[0].collations[0] = QStringLiteral("NOCASE"); }, {}},
      {"not null outside the key", merge, [](KeySchema &s) { s.keys[QStringLiteral("t")].notNull << QStringLiteral("b"); }, {}},
      {"check or trigger", merge, [](KeySchema &s) { s.keys[QStringLiteral("t")].rowChecks = true; }, {}},
  };
  for (const auto &c : cases) {
    // A new schema for each case, so one case's change never carries into the next.
    KeySchema schema;
    c.change(schema);
    const QString sql = rewriteBulkStatement(c.sql, maskOracleStatement(c.sql), &schema);
    // Where no upsert is expected, the result must be exactly the rewrite made without a schema
    // and hold neither ON CONFLICT nor the keyed SET (…) form of an update-only MERGE.
    if (c.expected.isEmpty()) {
      EXPECT_EQ(sql, rewriteBulkStatement(c.sql, maskOracleStatement(c.sql), nullptr)) << c.what;
      EXPECT_FALSE(sql.contains(QLatin1String("CONFLICT")) || sql.contains(QLatin1String("SET ("))) << c.what;
    } else {
      EXPECT_EQ(sql, c.expected) << c.what;
    }
  }
}

TEST_F(BulkLoadTest, RewrittenStatementsRunOnTheEngine) {
  // id is the primary key and NAME holds 5 characters at most. Row 1 starts as 'alt' on 1 January
  // 2024 with no DEL_DATE.
  run(QStringLiteral("create table kvd_t (id varchar2(32) primary key, name varchar2(5), upd_date date, del_date date, doc clob)"));
  run(QStringLiteral("insert into kvd_t (id, name, upd_date) values ('1', 'alt', to_date('01.01.2024', 'dd.mm.yyyy'))"));
  // The copy keeps the model's declared types; the storage clause is gone.
  run(QStringLiteral("CREATE TABLE w1  TABLESPACE tmp_ts as \r\n  SELECT \r\n  ID\r\n  ,NAME\r\n  ,UPD_DATE\r\n  ,DEL_DATE\r\n"
                     "  ,DOC\r\n  FROM kvd_t\r\n  WHERE 1 = 2"));
  // The copy's columns must report size 5 for NAME, a date type for UPD_DATE and CLOB for DOC,
  // matching kvd_t's declared types.
  auto st = db.prepare(QStringLiteral("select * from w1"));
  ASSERT_TRUE(st && st->execute());
  EXPECT_EQ(st->column(1).size, 5);
  EXPECT_EQ(st->column(2).type, DbColumnType::DateTime);
  EXPECT_EQ(st->column(4).type, DbColumnType::Clob);
  // The rewritten constraint must reject a second row with ID 1.
  run(QStringLiteral("ALTER TABLE w1 ADD \r\nCONSTRAINT w1_PK PRIMARY KEY (ID)\r\n"));
  run(QStringLiteral("insert into w1 (id, name, upd_date, del_date) values ('1', 'neu', to_date('01.01.2024', 'dd.mm.yyyy'), "
                     "to_date('01.01.1990', 'dd.mm.yyyy'))"));
  EXPECT_FALSE(db.execute(QStringLiteral("insert into w1 (id) values ('1')")));
  // A NULL target DEL_DATE counts as 31.12.1920, older than the file's.
  run(QStringLiteral("MERGE INTO kvd_t DEST USING w1 TEMP ON ( DEST.ID = TEMP.ID ) WHEN MATCHED THEN UPDATE SET "
                     "DEST.NAME = TEMP.NAME WHERE DEST.UPD_DATE < TEMP.UPD_DATE OR nvl( DEST.DEL_DATE, '31.12.1920') < "
                     "TEMP.DEL_DATE WHEN NOT MATCHED THEN INSERT (ID, NAME, UPD_DATE, DEL_DATE) values (TEMP.ID, TEMP.NAME, "
                     "TEMP.UPD_DATE, TEMP.DEL_DATE)"));
  // Row 1's UPD_DATE equals the target's, so that branch fails. Its DEL_DATE, 01.01.1990, is later
  // than the NULL's 31.12.1920, so NAME becomes 'neu'.
  EXPECT_EQ(rows(QStringLiteral("select name from kvd_t")), QStringLiteral("neu"));
  run(QStringLiteral("create table w1_blob (id varchar2(32), doc clob)"));
  run(QStringLiteral("insert into w1_blob values ('1', 'lang')"));
  // w1_BLOB names the table created as w1_blob. The update-only MERGE copies DOC by ID.
  run(QStringLiteral("MERGE INTO w1 DEST USING w1_BLOB TEMP ON ( DEST.ID = TEMP.ID ) WHEN MATCHED THEN UPDATE SET "
                     "DEST.DOC = TEMP.DOC"));
  EXPECT_EQ(rows(QStringLiteral("select doc from w1")), QStringLiteral("lang"));
}

// The session's own loader table: its rows, key index and definition stay
// out of the database file, and the statements after it see its columns.
TEST_F(BulkLoadTest, GlobalTemporaryTablesAreTheConnections) {
  // kvd_t is the table of the file that w2 is copied from and merged into.
  run(QStringLiteral("create table kvd_t (id varchar2(32) primary key, name varchar2(5), upd_date date)"));
  // Asked for before it exists, the name must not stay unknown.
  EXPECT_TRUE(rows(QStringLiteral("select * from w2 where 1 = 2")).startsWith(QLatin1String("ORA-00942")));
  run(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE w2 ON COMMIT PRESERVE ROWS as \r\n  SELECT \r\n  ID\r\n  ,NAME\r\n"
                     "  ,UPD_DATE\r\n  FROM kvd_t\r\n  WHERE 1 = 2;\r\n"));
  run(QStringLiteral("ALTER TABLE w2 ADD \r\nCONSTRAINT w2_PK PRIMARY KEY (ID)\r\n"));
  run(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE w2_BLOB (\r\n ID  VARCHAR2  (32) NOT NULL \r\n ,DOC CLOB\r\n ) "
                     "ON COMMIT PRESERVE ROWS;"));
  // Both tables and the key's index live in the temp schema.
  EXPECT_EQ(rows(QStringLiteral("select type, name from sqlite_temp_master where name like 'w2%' order by name")),
            QStringLiteral("table|w2 table|w2_BLOB index|w2_PK"));
  EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_master where name like 'w2%'")), QStringLiteral("0"));
  // The temporary copy's columns keep kvd_t's size and date type, so the engine knows w2's
  // columns.
  auto st = db.prepare(QStringLiteral("select * from w2"));
  ASSERT_TRUE(st && st->execute());
  EXPECT_EQ(st->column(1).size, 5);
  EXPECT_EQ(st->column(2).type, DbColumnType::DateTime);
  run(QStringLiteral("insert into w2 (id, name, upd_date) values ('1', 'neu', to_date('02.01.2024', 'dd.mm.yyyy'))"));
  // A date text meets the column as a date only where the column is known.
  EXPECT_EQ(rows(QStringLiteral("select id from w2 where upd_date = '02.01.2024'")), QStringLiteral("1"));
  // The key from the rewritten constraint rejects a second ID 1 with the ORA-00001 message.
  EXPECT_FALSE(db.execute(QStringLiteral("insert into w2 (id) values ('1')")));
  EXPECT_TRUE(db.lastError().text.startsWith(QLatin1String("ORA-00001"))) << db.lastError().text.toStdString();
  // A MERGE from the temporary table into the table of the file sees w2's columns like those of
  // any other table.
  run(QStringLiteral("MERGE INTO kvd_t DEST USING w2 TEMP ON ( DEST.ID = TEMP.ID ) WHEN NOT MATCHED THEN INSERT (ID, NAME, "
                     "UPD_DATE) values (TEMP.ID, TEMP.NAME, TEMP.UPD_DATE)"));
  EXPECT_EQ(rows(QStringLiteral("select id, name, to_char(upd_date, 'dd.mm.yyyy') from kvd_t")),
            QStringLiteral("1|neu|02.01.2024"));
  run(QStringLiteral("DROP TABLE w2"));
  run(QStringLiteral("DROP TABLE w2_BLOB"));
  // Dropping both tables removes their definitions and the key index from the temp schema.
  EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_temp_master where name like 'w2%'")), QStringLiteral("0"));
  // Dropping them leaves their freed pages in the session's own file as
  // they are; the database file keeps the engine's setting.
  sqlite3 *bare = nullptr;
  // A bare in-memory connection gives the engine's own secure_delete setting to compare main
  // against, while temp must read 0.
  ASSERT_EQ(sqlite3_open(":memory:", &bare), SQLITE_OK);
  EXPECT_EQ(pragmaValue(db.handle(), "PRAGMA temp.secure_delete"), 0);
  EXPECT_EQ(pragmaValue(db.handle(), "PRAGMA main.secure_delete"), pragmaValue(bare, "PRAGMA main.secure_delete"));
  sqlite3_close(bare);
}

// MERGE on a target without key or index, from a table or a query, in the
// shapes the bulk import sends and with Oracle's other branches.
TEST_F(BulkLoadTest, MergeWorksOnAnyTargetAndSource) {
  // plain has neither key nor index, and NAME is NOT NULL. In src, row 1 is newer than the
  // target's, row 2 is older, and row 3 is unknown to the target and has no dates.
  run(QStringLiteral("create table plain (id varchar2(32), name varchar2(10) not null, upd_date date, del_date date)"));
  run(QStringLiteral("create table src (id varchar2(32), name varchar2(10), upd_date date, del_date date)"));
  run(QStringLiteral("insert into src values ('1', 'neu', to_date('02.01.2024', 'dd.mm.yyyy'), null)"));
  run(QStringLiteral("insert into src values ('2', 'neu', to_date('01.01.2023', 'dd.mm.yyyy'), null)"));
  run(QStringLiteral("insert into src values ('3', 'neu', null, null)"));
  const QString matched = QStringLiteral("WHEN MATCHED THEN \r\nUPDATE SET \r\n   DEST.NAME = TEMP.NAME\r\n"
                                         " , DEST.UPD_DATE = TEMP.UPD_DATE\r\n , DEST.DEL_DATE = TEMP.DEL_DATE\r\n");
  // A NULL source DEL_DATE turns the second comparison into NULL, so here only UPD_DATE can make a
  // row newer.
  const QString newer = QStringLiteral("WHERE DEST.UPD_DATE < TEMP.UPD_DATE \r\n   OR nvl( DEST.DEL_DATE, '31.12.1920') < "
                                       "TEMP.DEL_DATE \r\n");
  const QString insert = QStringLiteral("WHEN NOT MATCHED THEN \r\nINSERT ( \r\n  ID\r\n ,NAME\r\n ,UPD_DATE\r\n ,DEL_DATE\r\n"
                                        ") values (\r\n  TEMP.ID\r\n ,TEMP.NAME\r\n ,TEMP.UPD_DATE\r\n ,TEMP.DEL_DATE\r\n);");
  const QString on = QStringLiteral("ON ( DEST.ID = TEMP.ID ) \r\n");
  const QString table = QStringLiteral("MERGE INTO plain DEST \r\nUSING src TEMP \r\n") + on;
  const QString query = QStringLiteral("MERGE INTO plain DEST \r\nUSING (SELECT * FROM src order by NAME desc ) TEMP \r\n") + on;
  // Row 3's name becomes NULL, so its insert breaks plain's NOT NULL after rows 1 and 2 have been
  // updated.
  const QString nullName = QStringLiteral("MERGE INTO plain DEST USING (SELECT id, CASE WHEN id = '3' THEN NULL ELSE name "
                                          "END AS name, upd_date, del_date FROM src) TEMP ") + on;
  const struct {
    const char *what;
    QString sql;
    const char *expected;
  } cases[] = {
      // The bulk import's own statements: insert only, newer wins, always.
      {"mode 7", table + insert, "1|alt 2|alt 3|neu"},
      {"mode 8", table + matched + newer + insert, "1|neu 2|alt 3|neu"},
      {"mode 9 from a query", query + matched + insert, "1|neu 2|neu 3|neu"},
      {"blob merge", table + matched, "1|neu 2|neu"},
      // Only the rows the update changed, by their new values; never the inserted ones.
      {"delete where", table + matched + newer + QStringLiteral("DELETE WHERE DEST.NAME = 'neu' ") + insert, "2|alt 3|neu"},
      {"insert where", table + QStringLiteral("WHEN NOT MATCHED THEN INSERT (ID, NAME) VALUES (TEMP.ID, 'x') WHERE TEMP.ID <> '3'"),
       "1|alt 2|alt"},
      // A failing insert undoes the update of the same statement.
      {"all or nothing", nullName + matched + insert, "ORA-01400: cannot insert NULL into (\"PLAIN\".\"NAME\")"},
      {"key updated", table + QStringLiteral("WHEN MATCHED THEN UPDATE SET DEST.ID = TEMP.ID"),
       "ORA-38104: Columns referenced in the ON Clause cannot be updated: \"DEST\".\"ID\""},
  };
  // Each case starts from rows 1 and 2 named 'alt' on 1 January 2024. In mode 8, row 1's 2 January
  // is newer and becomes 'neu', row 2's 2023 is older and stays, and row 3 is inserted. In "delete
  // where", row 1 is updated to 'neu' and then deleted, while the inserted row 3, also 'neu',
  // stays.
  for (const auto &c : cases) {
    run(QStringLiteral("delete from plain"));
    run(QStringLiteral("insert into plain values ('1', 'alt', to_date('01.01.2024', 'dd.mm.yyyy'), null)"));
    run(QStringLiteral("insert into plain values ('2', 'alt', to_date('01.01.2024', 'dd.mm.yyyy'), null)"));
    const bool ok = db.execute(c.sql);
    const QString expected = QString::fromUtf8(c.expected);
    // An expected text that starts with ORA- is an error. The message must start with it, and
    // plain must be back at its two 'alt' rows.
    if (expected.startsWith(QLatin1String("ORA-"))) {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_TRUE(db.lastError().text.startsWith(expected)) << c.what << ": " << db.lastError().text.toStdString();
      EXPECT_EQ(rows(QStringLiteral("select id, name from plain order by id")), QStringLiteral("1|alt 2|alt")) << c.what;
      continue;
    }
    EXPECT_TRUE(ok) << c.what << ": " << db.lastError().text.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select id, name from plain order by id")), expected) << c.what;
  }
  // The helper table nmq_merge_rows used by the DELETE WHERE form must be gone after every case,
  // the failing ones included.
  EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_temp_master where name = 'nmq_merge_rows'")),
            QStringLiteral("0"));
}

// The import's newer-wins MERGE on the engine, where it runs as one upsert
// and where it may not: a target whose ON column is no key, a source that
// may hold a key twice.
TEST_F(BulkLoadTest, MergeAsOneUpsertKeepsItsResult) {
  // %1 is the target and %2 the source, either a table or a query in parentheses.
  const QString merge = QStringLiteral(
      "MERGE INTO %1 DEST USING %2 TEMP ON ( DEST.ID = TEMP.ID ) WHEN MATCHED THEN UPDATE SET DEST.NAME = TEMP.NAME, "
      "DEST.UPD_DATE = TEMP.UPD_DATE WHERE nvl(DEST.UPD_DATE, '31.12.1920') < nvl(TEMP.UPD_DATE, '31.12.1920') WHEN "
      "NOT MATCHED THEN INSERT (ID, NAME, UPD_DATE) values (TEMP.ID, TEMP.NAME, TEMP.UPD_DATE)");
  const QString columns = QStringLiteral("(id varchar2(32), name varchar2(10), upd_date date)");
  // A unique key that takes NULLs, unlike a primary key.
  run(QStringLiteral("create table keyed ") + columns);
  run(QStringLiteral("create unique index keyed_id on keyed (id)"));
  run(QStringLiteral("create table plain ") + columns);
  // w is a temporary table whose key, once rewritten, is a unique index, so it can hold the row
  // with a NULL ID.
  run(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE w ON COMMIT PRESERVE ROWS as SELECT ID, NAME, UPD_DATE FROM keyed "
                     "WHERE 1 = 2"));
  run(QStringLiteral("ALTER TABLE w ADD CONSTRAINT w_PK PRIMARY KEY (ID)"));
  // twice has no key and gets a second row with ID 3 below.
  run(QStringLiteral("create table twice ") + columns);
  for (const char *table : {"w", "twice"}) {
    const QString insert = QStringLiteral("insert into %1 values ").arg(QLatin1String(table));
    run(insert + QStringLiteral("('1', 'neu', to_date('02.01.2024', 'dd.mm.yyyy'))"));  // newer: wins
    run(insert + QStringLiteral("('2', 'neu', to_date('01.01.2023', 'dd.mm.yyyy'))"));  // older: loses
    run(insert + QStringLiteral("('3', 'neu', null)"));                                 // new: inserted
    run(insert + QStringLiteral("(null, 'neu', to_date('02.01.2024', 'dd.mm.yyyy'))")); // no key: matches nothing
    run(insert + QStringLiteral("('4', 'neu', null)"));  // no date against a dated row: loses
  }
  run(QStringLiteral("insert into twice values ('3', 'zwei', null)"));
  const struct {
    const char *target, *source, *expected;
  } cases[] = {
      {"keyed", "w", "-|leer -|neu 1|neu 2|alt 3|neu 4|alt"},
      // Both rows of a key that is none are updated.
      {"plain", "w", "-|leer -|neu 1|neu 1|neu 2|alt 3|neu 4|alt"},
      {"keyed", "twice", "ORA-00001"},
      // The same rows in parts, one statement each, on either road.
      {"keyed", "parts", "-|leer -|neu 1|neu 2|alt 3|neu 4|alt"},
      {"plain", "parts", "-|leer -|neu 1|neu 1|neu 2|alt 3|neu 4|alt"},
  };
  for (const auto &c : cases) {
    const QString target = QLatin1String(c.target);
    // Each target starts with rows 1, 2 and 4 named 'alt' on 1 January 2024 and a row 'leer' with
    // a NULL ID, and plain gets a second row 1. With w as source, row 1 becomes 'neu' and 2 stays.
    // 3 and the source row with a NULL ID are inserted. 4 stays, because its missing source date
    // counts as 31.12.1920. Ordering by id lists NULL IDs first.
    run(QStringLiteral("delete from ") + target);
    for (const char *row : {"('1', 'alt', to_date('01.01.2024', 'dd.mm.yyyy'))",
                            "('2', 'alt', to_date('01.01.2024', 'dd.mm.yyyy'))",
                            "('4', 'alt', to_date('01.01.2024', 'dd.mm.yyyy'))",
                            "(null, 'leer', to_date('01.01.2024', 'dd.mm.yyyy'))"})
      run(QStringLiteral("insert into %1 values %2").arg(target, QLatin1String(row)));
    if (target == QLatin1String("plain")) run(QStringLiteral("insert into plain select * from plain where id = '1'"));
    // "parts" splits w by rowid into rows 1 to 2 and rows 3 to 5, with one MERGE for each.
    const QStringList sources = QLatin1String(c.source) == QLatin1String("parts")
                                    ? QStringList{QStringLiteral("(SELECT * FROM w WHERE rowid BETWEEN 1 AND 2)"),
                                                  QStringLiteral("(SELECT * FROM w WHERE rowid BETWEEN 3 AND 5)")}
                                    : QStringList{QLatin1String(c.source)};
    bool ok = true;
    // && stops at the first failing statement, so lastError still holds that statement's message.
    for (const QString &source : sources) ok = ok && db.execute(merge.arg(target, source));
    // On failure only the first nine characters, the ORA code, are compared. Both of twice's rows
    // with ID 3 are new, and inserting both breaks keyed's unique index.
    const QString result = ok ? rows(QStringLiteral("select id, name from %1 order by id, name").arg(target))
                              : db.lastError().text.left(9);
    EXPECT_EQ(result, QLatin1String(c.expected)) << c.target << " " << c.source;
  }
}

// A MERGE that only updates, from a source with a key (the blob table's
// into the loader table): the rows of every target row that matches, by
// the MERGE's condition, and none of a row that matches nothing.
TEST_F(BulkLoadTest, AnUpdateOnlyMergeKeepsItsResult) {
  // w's key makes it a source with a key. Each target is used by only one case, so both start
  // empty.
  const QString columns = QStringLiteral("(id varchar2(32), name varchar2(10), upd_date date)");
  run(QStringLiteral("create table keyed ") + columns);
  run(QStringLiteral("create unique index keyed_id on keyed (id)"));
  run(QStringLiteral("create table plain ") + columns);
  run(QStringLiteral("create table w ") + columns);
  run(QStringLiteral("ALTER TABLE w ADD CONSTRAINT w_PK PRIMARY KEY (ID)"));
  for (const char *row : {"('1', 'neu', to_date('02.01.2024', 'dd.mm.yyyy'))", "('2', 'neu', to_date('01.01.2023', 'dd.mm.yyyy'))",
                          "('3', 'neu', null)", "('4', 'neu', null)"})
    run(QStringLiteral("insert into w values ") + QLatin1String(row));
  // The update puts the source's name before the target's, so 'neualt' shows which rows matched.
  const QString merge = QStringLiteral(
      "MERGE INTO %1 DEST USING w TEMP ON ( DEST.ID = TEMP.ID ) WHEN MATCHED THEN UPDATE SET DEST.NAME = TEMP.NAME || "
      "DEST.NAME WHERE nvl(DEST.UPD_DATE, '31.12.1920') < nvl(TEMP.UPD_DATE, '31.12.1920')");
  const struct {
    const char *target, *expected;
  } cases[] = {
      {"keyed", "-|leer 1|neualt 2|alt 4|alt"},
      {"plain", "-|leer 1|neualt 1|neualt 2|alt 4|alt"},
  };
  // Row 1 (2 January against 1 January) becomes 'neualt', and in plain both its copies do. 2 is
  // older and 4 has no source date, so both stay. The row with a NULL ID matches nothing, and w's
  // row 3 is not inserted.
  for (const auto &c : cases) {
    const QString target = QLatin1String(c.target);
    for (const char *row : {"('1', 'alt', to_date('01.01.2024', 'dd.mm.yyyy'))", "('2', 'alt', to_date('01.01.2024', 'dd.mm.yyyy'))",
                            "('4', 'alt', to_date('01.01.2024', 'dd.mm.yyyy'))", "(null, 'leer', null)"})
      run(QStringLiteral("insert into %1 values %2").arg(target, QLatin1String(row)));
    if (target == QLatin1String("plain")) run(QStringLiteral("insert into plain select * from plain where id = '1'"));
    run(merge.arg(target));
    EXPECT_EQ(rows(QStringLiteral("select id, name from %1 order by id, name").arg(target)), QLatin1String(c.expected))
        << c.target;
  }
}

// What the schema tells the rewrites of a table's keys and rules, and so
// where the MERGE runs as one upsert.
TEST(SqliteSchemaCache, KeysAndRulesDecideTheUpsert) {
  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  // Besides keyed, which meets every condition, each table breaks one: a collation other than
  // BINARY on a column, a partial or an expression unique index, a NOCASE key, a CHECK, a trigger,
  // NOT NULL outside the key, or a second unique rule beside the key. rowkey's integer primary key
  // sits beside its UNIQUE id.
  const char *tables[] = {
      "CREATE TABLE keyed (id VARCHAR2(32) PRIMARY KEY, a VARCHAR2(10), u DATE)",
      "CREATE TABLE folded (id VARCHAR2(32) PRIMARY KEY, a VARCHAR2(10) COLLATE NOCASE, u DATE)",
      "CREATE TABLE partial (id VARCHAR2(32), a VARCHAR2(10), u DATE); CREATE UNIQUE INDEX p1 ON partial (id) WHERE id > '0'",
      "CREATE TABLE expr (id VARCHAR2(32), a VARCHAR2(10), u DATE); CREATE UNIQUE INDEX e1 ON expr (lower(id))",
      "CREATE TABLE nocase (id VARCHAR2(32), a VARCHAR2(10), u DATE); CREATE UNIQUE INDEX n1 ON nocase (id COLLATE NOCASE)",
      "CREATE TABLE checked (id VARCHAR2(32) PRIMARY KEY, a VARCHAR2(10) CHECK (a <> 'x'), u DATE)",
      "CREATE TABLE triggered (id VARCHAR2(32) PRIMARY KEY, a VARCHAR2(10), u DATE);"
      "CREATE TEMP TRIGGER tr AFTER INSERT ON triggered BEGIN SELECT 1; END",
      "CREATE TABLE required (id VARCHAR2(32) NOT NULL PRIMARY KEY, a VARCHAR2(10) NOT NULL, u DATE)",
      "CREATE TEMP TABLE w (id VARCHAR2(32), a VARCHAR2(10), u DATE); CREATE UNIQUE INDEX w_pk ON w (id)",
      // A second unique rule beside the key, of a kind that lists no plain key.
      "CREATE TABLE sidepart (id VARCHAR2(32) PRIMARY KEY, a VARCHAR2(10), u DATE);"
      "CREATE UNIQUE INDEX s1 ON sidepart (a) WHERE a > '0'",
      "CREATE TABLE sideexpr (id VARCHAR2(32) PRIMARY KEY, a VARCHAR2(10), u DATE);"
      "CREATE UNIQUE INDEX s2 ON sideexpr (lower(a))",
      "CREATE TABLE rowkey (n INTEGER PRIMARY KEY, id VARCHAR2(32) UNIQUE, a VARCHAR2(10), u DATE)",
  };
  // An ASSERT here stops the test on a table that cannot be made.
  for (const char *sql : tables) ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  {
    // The braces end the cache before sqlite3_close. refresh reads the schema, and lookups find a
    // table whatever the case of its name, as KEYED shows.
    SqliteSchemaCache schema(db);
    schema.refresh();
    const OracleSchemaRules *keyed = schema.rules(QStringLiteral("KEYED"));
    ASSERT_TRUE(keyed);
    ASSERT_EQ(keyed->unique.size(), 1u);
    EXPECT_EQ(keyed->unique[0].columns, QStringList{QStringLiteral("id")});
    EXPECT_EQ(keyed->unique[0].collations, QStringList{QStringLiteral("BINARY")});
    EXPECT_EQ(keyed->collations.value(QStringLiteral("a")), QStringLiteral("BINARY"));
    EXPECT_EQ(schema.rules(QStringLiteral("folded"))->collations.value(QStringLiteral("a")), QStringLiteral("NOCASE"));
    // NOT NULL columns are listed in declaration order, id then a.
    EXPECT_EQ(schema.rules(QStringLiteral("required"))->notNull, QStringList({QStringLiteral("id"), QStringLiteral("a")}));
    EXPECT_FALSE(schema.rules(QStringLiteral("required"))->rowChecks);
    EXPECT_TRUE(schema.rules(QStringLiteral("checked"))->rowChecks);
    // A temporary trigger counts as a row check, just as a CHECK does.
    EXPECT_TRUE(schema.rules(QStringLiteral("triggered"))->rowChecks);
    EXPECT_EQ(schema.rules(QStringLiteral("nowhere")), nullptr);
    const struct {
      const char *table;
      bool upsert;
    } cases[] = {{"keyed", true},     {"folded", false},  {"partial", false},   {"expr", false},
                 {"nocase", false},   {"checked", false}, {"triggered", false}, {"required", false},
                 {"sidepart", false}, {"sideexpr", false}, {"rowkey", false}};
    // The same newer-wins MERGE from the temporary table w is tried against each table; only keyed
    // may become an upsert.
    for (const auto &c : cases) {
      const QString sql = QStringLiteral(
          "MERGE INTO %1 DEST USING w TEMP ON ( DEST.ID = TEMP.ID ) WHEN MATCHED THEN UPDATE SET DEST.A = TEMP.A "
          "WHERE DEST.U < TEMP.U WHEN NOT MATCHED THEN INSERT (ID, A, U) values (TEMP.ID, TEMP.A, TEMP.U)")
                              .arg(QLatin1String(c.table));
      EXPECT_EQ(rewriteBulkStatement(sql, maskOracleStatement(sql), &schema).contains(QLatin1String("ON CONFLICT")),
                c.upsert)
          << c.table;
    }
    // A key added later is seen once the schema is read again.
    ASSERT_EQ(sqlite3_exec(db, "CREATE UNIQUE INDEX k2 ON keyed (a)", nullptr, nullptr, nullptr), SQLITE_OK);
    // After refresh, the new index k2 on a shows up as keyed's second unique rule.
    EXPECT_TRUE(schema.refresh());
    EXPECT_EQ(schema.rules(QStringLiteral("keyed"))->unique.size(), 2u);
  }
  // The handle is closed only after the cache that reads it is gone.
  sqlite3_close(db);
}

}  // namespace
