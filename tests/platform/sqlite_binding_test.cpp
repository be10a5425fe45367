// Bindings and fetched values of the embedded engine's statements: texts
// stay bound while other parameters change, batches leave their last row
// bound, and text and date columns come back as they were stored.
#include "platform/db/sqlite_driver.h"

#include <gtest/gtest.h>
#include <ctime>

namespace {

class SqliteBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    DbConnectParams p;
    p.database = QStringLiteral(":memory:");
    ASSERT_TRUE(db_.open(p)) << db_.lastError().text.toStdString();
    ASSERT_TRUE(db_.execute(QStringLiteral("CREATE TABLE t (k NUMBER(10,0), a VARCHAR2(4000), b CLOB, d DATE)")));
  }

  // Every row of t in insertion order, each value as text ("<null>" for NULL).
  std::vector<QStringList> rows() {
    std::vector<QStringList> result;
    auto st = db_.prepare(QStringLiteral("SELECT k, a, b, d FROM t ORDER BY rowid"));
    EXPECT_TRUE(st && st->execute());
    while (st && st->next()) {
      QStringList row;
      for (int i = 0; i < 4; ++i) row << (st->value(i).isNull() ? QStringLiteral("<null>") : st->value(i).toText());
      result.push_back(row);
    }
    return result;
  }

  SqliteConnection db_;
};

TEST_F(SqliteBinding, TextsStayBoundWhileOtherParametersChange) {
  auto ins = db_.prepare(QStringLiteral("INSERT INTO t VALUES (:k, :a, :b, :d)"));
  ASSERT_TRUE(ins);
  const QString umlauts = QStringLiteral("Müller & Söhne, Straße 1 – €");
  ASSERT_TRUE(ins->bindValue(0, DbValue(1)));
  ASSERT_TRUE(ins->bindValue(1, DbValue(umlauts)));
  ASSERT_TRUE(ins->bindValue(2, DbValue(QStringLiteral("kurz"))));
  ASSERT_TRUE(ins->bindValue(3, DbValue(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)))));
  ASSERT_TRUE(ins->execute());
  // A much longer text for b only; a and d keep their values.
  const QString longText = QString(100000, QChar(0x00e4)) + QStringLiteral("Ende");
  ASSERT_TRUE(ins->bindValue(QStringLiteral("k"), DbValue(2)));
  ASSERT_TRUE(ins->bindValue(QStringLiteral("b"), DbValue(longText)));
  ASSERT_TRUE(ins->execute());
  // Back to a short text in the grown buffer, and a date as text.
  ASSERT_TRUE(ins->bindValue(QStringLiteral("k"), DbValue(3)));
  ASSERT_TRUE(ins->bindValue(QStringLiteral("b"), DbValue(QStringLiteral("x"))));
  ASSERT_TRUE(ins->bindValue(QStringLiteral("a"), DbValue(QString())));  // empty text is NULL
  ASSERT_TRUE(ins->execute());

  const auto r = rows();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (QStringList{"1", umlauts, "kurz", "2024-05-06 07:08:09"}));
  EXPECT_EQ(r[1], (QStringList{"2", umlauts, longText, "2024-05-06 07:08:09"}));
  EXPECT_EQ(r[2], (QStringList{"3", "<null>", "x", "2024-05-06 07:08:09"}));
}

TEST_F(SqliteBinding, ABatchLeavesItsLastRowBound) {
  auto ins = db_.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"));
  ASSERT_TRUE(ins);
  DbBatch batch;
  batch.columnCount = 4;
  for (int i = 1; i <= 3; ++i) {
    batch.values.emplace_back(i);
    batch.values.emplace_back(QString(i * 50, QLatin1Char('a' + i)));
    if (i == 2)
      batch.values.emplace_back();
    else
      batch.values.emplace_back(QStringLiteral("Zeile %1").arg(i));
    batch.values.emplace_back(DbDateTime{QDate(2020, 1, i), QTime(i, 0)});
  }
  ASSERT_TRUE(ins->executeBatch(batch)) << ins->lastError().text.toStdString();
  ASSERT_TRUE(ins->execute());  // runs the last row again
  ASSERT_TRUE(ins->bindValue(0, DbValue(4)));
  ASSERT_TRUE(ins->execute());

  const auto r = rows();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[1], (QStringList{"2", QString(100, 'c'), "<null>", "2020-01-02 02:00:00"}));
  const QStringList last{"3", QString(150, 'd'), "Zeile 3", "2020-01-03 03:00:00"};
  EXPECT_EQ(r[2], last);
  EXPECT_EQ(r[3], last);
  EXPECT_EQ(r[4], (QStringList{"4", QString(150, 'd'), "Zeile 3", "2020-01-03 03:00:00"}));
}

// A statement run again keeps its table columns' description from a run
// without rows; an expression's type waits for the first row of a later run.
TEST_F(SqliteBinding, ARunWithoutRowsLeavesOnlyExpressionTypesOpen) {
  auto st = db_.prepare(QStringLiteral("SELECT k, d, max(k) + 0.5 AS e FROM t WHERE k > :k GROUP BY k, d"));
  ASSERT_TRUE(st && st->bindValue(0, DbValue(0)) && st->execute());
  EXPECT_FALSE(st->next());
  EXPECT_EQ(st->column(0).type, DbColumnType::Integer);
  EXPECT_EQ(st->column(1).type, DbColumnType::DateTime);
  ASSERT_TRUE(db_.execute(QStringLiteral("INSERT INTO t (k, d) VALUES (7, '2024-01-02 03:04:05')")));
  ASSERT_TRUE(st->execute() && st->next());
  EXPECT_EQ(st->column(0).type, DbColumnType::Integer);
  EXPECT_EQ(st->column(2).type, DbColumnType::Double);
  EXPECT_EQ(st->value(2).toText(), QStringLiteral("7.5"));
}

TEST_F(SqliteBinding, ColumnsGiveBackWhatWasStored) {
  ASSERT_TRUE(db_.execute(QStringLiteral(
      "INSERT INTO t VALUES (1, 'Grüße', '', '2024-02-29 23:59:59')")));
  ASSERT_TRUE(db_.execute(QStringLiteral("INSERT INTO t (k, a, d) VALUES (2, 42, 'kein Datum')")));
  auto st = db_.prepare(QStringLiteral(
      "SELECT a, b, d, '2024-01-02 03:04:05' AS e, '2024-01-02T03:04:05' AS f, '2024-01-02' AS g "
      "FROM t ORDER BY k"));
  ASSERT_TRUE(st && st->execute() && st->next());
  EXPECT_EQ(st->value(0).kind(), DbValue::Kind::Text);
  EXPECT_EQ(st->value(0).toText(), QStringLiteral("Grüße"));
  // An empty literal is NULL, as on Oracle.
  EXPECT_TRUE(st->value(1).isNull());
  EXPECT_EQ(st->value(2).kind(), DbValue::Kind::DateTime);
  EXPECT_EQ(st->value(2).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
  // Expressions: only the full stored form with a blank reads as a date.
  EXPECT_EQ(st->column(3).type, DbColumnType::DateTime);
  EXPECT_EQ(st->column(4).type, DbColumnType::Text);
  EXPECT_EQ(st->column(5).type, DbColumnType::Text);
  EXPECT_EQ(st->value(3).kind(), DbValue::Kind::DateTime);
  EXPECT_EQ(st->value(4).toText(), QStringLiteral("2024-01-02T03:04:05"));

  ASSERT_TRUE(st->next());
  // A number in a text column is text; a date column's text that is no date
  // comes back as the text it is.
  EXPECT_EQ(st->value(0).kind(), DbValue::Kind::Text);
  EXPECT_EQ(st->value(0).toText(), QStringLiteral("42"));
  EXPECT_TRUE(st->value(1).isNull());
  EXPECT_EQ(st->value(2).kind(), DbValue::Kind::Text);
  EXPECT_EQ(st->value(2).toText(), QStringLiteral("kein Datum"));
  EXPECT_FALSE(st->next());
}

// A stored date is a wall-clock value: one that the local zone skips (the
// spring-forward hour) still reads as a date and goes back unchanged.
TEST_F(SqliteBinding, DatesKeepTheirWallClockWhateverTheLocalZone) {
  const QByteArray oldZone = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  tzset();
  ASSERT_TRUE(db_.execute(QStringLiteral("INSERT INTO t (k, d) VALUES (1, '2024-03-31 02:30:00')")));
  auto sel = db_.prepare(QStringLiteral("SELECT d FROM t"));
  ASSERT_TRUE(sel && sel->execute() && sel->next());
  const DbValue d = sel->value(0);
  EXPECT_EQ(d.kind(), DbValue::Kind::DateTime);
  EXPECT_EQ(d.toText(), QStringLiteral("2024-03-31 02:30:00"));
  EXPECT_EQ(d.toWallClock(), (DbDateTime{QDate(2024, 3, 31), QTime(2, 30)}));
  auto ins = db_.prepare(QStringLiteral("INSERT INTO t (k, d) VALUES (2, :d)"));
  ASSERT_TRUE(ins && ins->bindValue(0, d) && ins->execute());
  if (oldZone.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", oldZone);
  tzset();
  EXPECT_EQ(rows().back(), (QStringList{"2", "<null>", "<null>", "2024-03-31 02:30:00"}));
}

}  // namespace
