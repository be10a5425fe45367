// The statements of the table cache and the dataset routines as the
// embedded engine receives them: row counts, deletion blocks limited by
// rownum, per-key look-ups with a bound key or literal conditions, and the
// catalogue of cached tables.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db/sqlite_driver.h"

namespace {

// Works on a file database made on open, with 250 rows in t where x alternates between 1 and 0,
// one extra row with a quoted name and x 7, and a catalogue table KVD_S01 with one cached table.
class LookupStatementShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    DbConnectParams p;
    p.database = dir.path() + QStringLiteral("/shapes.db");
    p.createIfMissing = true;
    ASSERT_TRUE(db.open(p)) << db.lastError().text.toStdString();
    // The Oracle type names varchar2 and number are given as written; the engine takes any type
    // name.
    exec("create table t (id varchar2(32), sid number(10), code varchar2(20), bez varchar2(40), "
         "x number(5), deleted number(5))");
    for (int i = 1; i <= 250; ++i)
      exec(QStringLiteral("insert into t values ('%1', %1, 'C%1', 'Bez %1', %2, 0)").arg(i).arg(i % 2));
    // The doubled quote stores O'Neil, which the literal look-up below finds again.
    exec("insert into t values ('O1', 900, 'O''Neil', 'Ire', 7, 0)");
    exec("create table KVD_S01 (ID varchar2(32), SID number(10), TABELLENNAME varchar2(30), "
         "TABELLENBEZ varchar2(80), DATA_CACHE_MOD number(5), DELETED number(5))");
    exec("insert into KVD_S01 values ('K1', 1, 'KVD_A0101', 'Anreden', 1, 0)");
  }

  // A failed ASSERT here only leaves this helper, so SetUp goes on with the next statement.
  void exec(const QString &sql) { ASSERT_TRUE(db.execute(sql)) << sql.toStdString() << ": " << db.lastError().text.toStdString(); }
  void exec(const char *sql) { exec(QString::fromUtf8(sql)); }

  // Column names and all rows' first value as text.
  struct Result {
    QStringList columns;
    QStringList firstValues;
  };
  // Binds each value by its name, runs the statement and collects the column names and every row's
  // first column as text; a statement that cannot be prepared gives an empty result after its
  // failure is recorded.
  Result run(const QString &sql, const std::vector<std::pair<QString, DbValue>> &binds = {}) {
    Result r;
    auto st = db.prepare(sql);
    EXPECT_TRUE(st) << sql.toStdString() << ": " << db.lastError().text.toStdString();
    if (!st) return r;
    for (const auto &[name, value] : binds) EXPECT_TRUE(st->bindValue(name, value)) << name.toStdString();
    EXPECT_TRUE(st->execute()) << sql.toStdString() << ": " << st->lastError().text.toStdString();
    for (int i = 0; i < st->columnCount(); ++i) r.columns << st->column(i).name;
    while (st->next()) r.firstValues << st->value(0).toText();
    return r;
  }

  QTemporaryDir dir;
  SqliteConnection db;
};

TEST_F(LookupStatementShapes, CountReadsAsColumnAnzahl) {
  // The alias written Anzahl is reported as ANZAHL; x is 1 for the odd ids 1 to 249, which makes
  // 125 rows.
  const Result r = run(QStringLiteral("select  count(*) as Anzahl  from t where x = 1 "));
  EXPECT_EQ(r.columns, QStringList{QStringLiteral("ANZAHL")});
  EXPECT_EQ(r.firstValues, QStringList{QStringLiteral("125")});
}

TEST_F(LookupStatementShapes, RownumLimitsEachDeletionBlock) {
  const struct {
    const char *sql;
    int rows;
  } cases[] = {
      {"select * from t where x = 1 and \r\n  rownum < 101 ", 100},
      {"select * from t where (x = 1 or code = 'C2') and \r\n  rownum < 101 ", 100},
      {"select * from t where (x = 7 or code = 'C2') and \r\n  rownum < 101 ", 2},
      {"select id from t where x = 0 and \r\n  rownum < 101 order by sid desc", 100},
  };
  for (const auto &c : cases)
    EXPECT_EQ(run(QString::fromUtf8(c.sql)).firstValues.size(), c.rows) << c.sql;
}

TEST_F(LookupStatementShapes, PerKeyStatementsBoundOrLiteral) {
  const QString head = QStringLiteral("select code\r\n, deleted  \r\n, bez\r\nfrom t\r\nwhere ");
  // The name is bound without its colon, and the key is a text, so only code C7 matches.
  EXPECT_EQ(run(head + QStringLiteral("code = :ID"), {{QStringLiteral("ID"), DbValue(QStringLiteral("C7"))}})
                .firstValues,
            QStringList{QStringLiteral("C7")});
  // The key is bound as an integer, and the first value, the stored 12, reads back as the text
  // "12".
  EXPECT_EQ(run(QStringLiteral("select sid\r\n, bez\r\nfrom t\r\nwhere sid = :sid"),
                {{QStringLiteral("sid"), DbValue(qint64(12))}})
                .firstValues,
            QStringList{QStringLiteral("12")});
  // The literal '7' is quoted but still matches the number 7 stored in x, and the doubled quote
  // matches the stored O'Neil.
  EXPECT_EQ(run(head + QStringLiteral("(code = 'O''Neil')\r\n AND (x = '7')\r\n")).firstValues,
            QStringList{QStringLiteral("O'Neil")});
}

TEST_F(LookupStatementShapes, CatalogueOfCachedTables) {
  const Result r = run(QStringLiteral("select ID, SID, TABELLENNAME, TABELLENBEZ, DATA_CACHE_MOD \r\nfrom KVD_S01"));
  // The column names come back in the case the statement wrote them.
  EXPECT_EQ(r.columns, (QStringList{QStringLiteral("ID"), QStringLiteral("SID"), QStringLiteral("TABELLENNAME"),
                                    QStringLiteral("TABELLENBEZ"), QStringLiteral("DATA_CACHE_MOD")}));
  EXPECT_EQ(r.firstValues, QStringList{QStringLiteral("K1")});
}

}  // namespace
