// Statement shapes the data layer sends to the embedded engine: table
// functions of the server, the text and parameter look-ups, the standard
// filters' date conditions, and prepared statements run again with new
// positional values, as the direct-mode queries send them.
#include "db_conformance_fixture.h"

#include "platform/db/server_function_registry.h"

namespace {

// Splits a comma list into its trimmed items, as a stand-in for the
// server's function that gives the short names of a function area.
bool splitList(const std::vector<DbValue> &arguments, std::vector<DbValue> &rows, DbError &error) {
  // splitList is registered in SetUp as a table function and accepts exactly one argument.
  // Otherwise it sets the ORA-06553 text and returns false, which the "own error" case expects to
  // surface.
  if (arguments.size() != 1) {
    error.text = QStringLiteral("ORA-06553: PLS-306: wrong number or types of arguments");
    return false;
  }
  // Each non-empty comma item becomes one row after trimming: "AB,CD" gives AB and CD, and "x, y"
  // gives x and y.
  for (const QString &item : arguments[0].toText().split(u',', Qt::SkipEmptyParts)) rows.push_back(DbValue(item.trimmed()));
  return true;
}

class OracleStatementShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    db_ = conformance::openEmbedded(dir_.path());
    // The function goes into the process-wide registry here and comes out again in TearDown, so it
    // does not stay registered for other tests.
    ServerFunctionRegistry::global().add(QStringLiteral("nmqUtils.Get_FB2Kurzb"), splitList);
    // The abmeldung values give the date cases their ranges: null for 1, then 2020, 2000, 2024 and
    // 1910 for ids 2 to 5, all written as dd.mm.yyyy text.
    for (const char *sql : {
             "create table kvd_d0101 (id number(10) primary key, fb varchar2(40), abmeldung date)",
             "insert into kvd_d0101 values (1, 'AB,CD', null)",
             "insert into kvd_d0101 values (2, 'CD', '10.01.2020')",
             "insert into kvd_d0101 values (3, 'EF', '30.06.2000')",
             "insert into kvd_d0101 values (4, null, '07.03.2024')",
             "insert into kvd_d0101 values (5, 'AB', '05.05.1910')",
             "create table kvd_s1710 (sid number(10) primary key, inhalt clob)",
             "insert into kvd_s1710 values (17, 'select * from dual')",
             "create table kvd_s0010 (abschnitt varchar2(40), param varchar2(40), wert varchar2(200))",
             "insert into kvd_s0010 values ('SQLPARAMS', 'Jahr', '2024')",
             "insert into kvd_s0010 values ('ANDERES', 'x', 'y')",
         })
      ASSERT_TRUE(db_->execute(QString::fromUtf8(sql))) << sql << ": " << db_->lastError().text.toStdString();
  }
  void TearDown() override { ServerFunctionRegistry::global().remove(QStringLiteral("nmqUtils.Get_FB2Kurzb")); }

  // The rows of a query, values joined by "|", rows by ";"; or the error text.
  QString answer(const QString &sql, const std::vector<DbValue> &values = {}) {
    // Values are bound by zero-based position. An error from next() is returned in place of the
    // rows, so a failure during the fetch cannot look like a short result.
    auto st = db_->prepare(sql);
    if (!st) return db_->lastError().text;
    for (size_t i = 0; i < values.size(); ++i) st->bindValue(int(i), values[i]);
    if (!st->execute()) return st->lastError().text;
    QStringList rows;
    while (st->next()) {
      QStringList row;
      for (int i = 0; i < st->columnCount(); ++i) row.append(st->value(i).isNull() ? QStringLiteral("<null>") : st->value(i).toText());
      rows.append(row.join(u'|'));
    }
    return st->lastError().isError() ? st->lastError().text : rows.join(u';');
  }

  QTemporaryDir dir_;
  std::unique_ptr<DbConnection> db_;
};

TEST_F(OracleStatementShapes, AnswerAsTheServerDoes) {
  struct Case {
    const char *what;
    const char *sql;
    const char *expected;  // "ORA-nnnnn" where the engine refuses
  };
  // Row 4 has a null FB and yields no items, which the select-list case expects as <null>.
  const Case cases[] = {
      {"a table function correlated with the outer row",
       "select id from kvd_d0101 d where 'CD' in (SELECT * FROM TABLE(nmqUtils.Get_FB2Kurzb(d.FB))) order by id", "1;2"},
      {"a table function in the select list's sub-select",
       "select id, (SELECT * FROM TABLE(nmqUtils.Get_FB2Kurzb(d.FB))) from kvd_d0101 d where id in (3, 4) order by id",
       "3|EF;4|<null>"},
      {"a table function's column", "select column_value from table(NMQUTILS.GET_FB2KURZB('x, y'))", "x;y"},
      {"a table function's own error", "select * from table(nmqUtils.Get_FB2Kurzb('a', 'b'))", "ORA-06553"},
      {"an unknown table function", "select * from table(nmqUtils.unbekannt(1))", "ORA-00904"},
      {"a word table inside a literal stays", "select 'table(x(1))' from dual", "table(x(1))"},
      {"the stored statements' look-up", "select inhalt from kvd_s1710 where sid = 17", "select * from dual"},
      {"the SQL parameters' section", "select param, wert from kvd_s0010 where abschnitt = 'SQLPARAMS'", "Jahr|2024"},
      {"registered: not signed off, or after the day, as dates",
       "select id from kvd_d0101 d where ( nvl( d.abmeldung ,'31.12.1920') <= '31.12.1920' or d.abmeldung > "
       "'06.03.2024') order by id",
       "1;4;5"},
      {"signed on and off within a period, as dates",
       "select id from kvd_d0101 d where   ( nvl( d.abmeldung,'01.01.9999') >= '01.01.2020' or d.abmeldung < "
       "'31.12.1920' )\r\n  and ( nvl( d.abmeldung,'31.12.1920') < '31.12.2020' ) order by id",
       "1;2;5"},
  };
  for (const Case &c : cases) {
    const QString got = answer(QString::fromUtf8(c.sql));
    const QString expected = QString::fromUtf8(c.expected);
    // Refusals are matched by their code prefix only; the message after the code is the engine's
    // own.
    if (expected.startsWith(QLatin1String("ORA-")))
      EXPECT_TRUE(got.startsWith(expected)) << c.what << "\n  got " << got.toStdString();
    else
      EXPECT_EQ(got.toStdString(), c.expected) << c.what;
  }
}

TEST_F(OracleStatementShapes, PreparedStatementsRunAgainWithNewPositionalValues) {
  auto read = db_->prepare(QStringLiteral("select inhalt from kvd_s1710 where sid = :sid"));
  ASSERT_TRUE(read);
  // One prepared read runs twice, binding the named :sid at position 0. Sid 18 has no row, so
  // next() must be false rather than return the first run's row.
  for (const auto &[sid, expected] : {std::pair{17, "select * from dual"}, std::pair{18, "<none>"}}) {
    ASSERT_TRUE(read->bindValue(0, DbValue(sid)));
    ASSERT_TRUE(read->execute()) << read->lastError().text.toStdString();
    EXPECT_EQ(read->next() ? read->value(0).toText().toStdString() : std::string("<none>"), expected);
  }

  // The write-back's statements: every column by position, the key last.
  auto update = db_->prepare(QStringLiteral("update kvd_d0101 set ID = ?, FB = ?, ABMELDUNG = ? where ID = ?"));
  ASSERT_TRUE(update);
  // The update also changes each key, 1 to 10 and 2 to 20. The first run binds a QDateTime and the
  // second the text "24.12.2023"; both must be stored as dates, as the read-back below shows.
  const std::vector<std::vector<DbValue>> runs = {
      {DbValue(10), DbValue(QStringLiteral("GH")), DbValue(QDateTime(QDate(2024, 3, 6), QTime(0, 0))), DbValue(1)},
      {DbValue(20), DbValue(QStringLiteral("IJ")), DbValue(QStringLiteral("24.12.2023")), DbValue(2)}};
  for (const auto &values : runs) {
    for (size_t i = 0; i < values.size(); ++i) ASSERT_TRUE(update->bindValue(int(i), values[i]));
    ASSERT_TRUE(update->execute()) << update->lastError().text.toStdString();
    EXPECT_EQ(update->rowsAffected(), 1);
  }
  EXPECT_EQ(answer(QStringLiteral("select id, fb, abmeldung from kvd_d0101 where id >= 10 order by id")),
            QStringLiteral("10|GH|2024-03-06 00:00:00;20|IJ|2023-12-24 00:00:00"));
  // After the updates, three abmeldung dates lie before 01.01.2024: id 20 (24.12.2023), id 3
  // (2000) and id 5 (1910). Ids 10 and 4 fall in March 2024, and id 1 no longer exists.
  EXPECT_EQ(answer(QStringLiteral("select count(*) from kvd_d0101 where abmeldung < ?"), {DbValue(QStringLiteral("01.01.2024"))}),
            QStringLiteral("3"));

  auto insert = db_->prepare(QStringLiteral("insert into kvd_d0101 (ID, FB, ABMELDUNG) values (?, ?, ?)"));
  auto remove = db_->prepare(QStringLiteral("delete from kvd_d0101 where ID = ?"));
  ASSERT_TRUE(insert && remove);
  // Each run rebinds all three positions, and position 2 gets a null DbValue.
  for (int id : {30, 31}) {
    insert->bindValue(0, DbValue(id));
    insert->bindValue(1, DbValue(QStringLiteral("it's")));
    insert->bindValue(2, DbValue());
    ASSERT_TRUE(insert->execute()) << insert->lastError().text.toStdString();
  }
  // Deleting 30 must leave 31 alone, which shows that the bound value reached the key.
  remove->bindValue(0, DbValue(30));
  ASSERT_TRUE(remove->execute());
  EXPECT_EQ(answer(QStringLiteral("select id, fb from kvd_d0101 where id >= 30")), QStringLiteral("31|it's"));
}

}  // namespace
