// Statement shapes the embedded engine answers for the session services:
// the session procedures and their state, DELETE without FROM, explain
// plan into the session's PLAN_TABLE, and hierarchical queries.
#include "platform/db/sqlite_driver.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Each test opens its own database on ":memory:". The test that opens a second connection relies
// on that connection starting with empty session state.
class SessionShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    DbConnectParams p;
    p.database = QStringLiteral(":memory:");
    ASSERT_TRUE(db.open(p)) << db.lastError().text.toStdString();
  }
  void exec(const QString &sql) {
    // This ASSERT sits inside a void helper, so a failure ends only the helper, not the calling
    // test, and later checks still run.
    ASSERT_TRUE(db.execute(sql)) << sql.toStdString() << ": " << db.lastError().text.toStdString();
  }
  // Every row of a query, its values joined by "|".
  QStringList rows(const QString &sql) {
    // An error comes back as a single item starting "<prepare: " or "<execute: ", so comparing it
    // with the expected rows fails and shows the text. An error from next() only ends the loop and
    // keeps the rows read so far.
    auto st = db.prepare(sql);
    if (!st) return {QStringLiteral("<prepare: ") + db.lastError().text};
    if (!st->execute()) return {QStringLiteral("<execute: ") + st->lastError().text};
    QStringList out;
    while (st->next()) {
      QStringList values;
      for (int i = 0; i < st->columnCount(); ++i)
        values << (st->value(i).isNull() ? QStringLiteral("<null>") : st->value(i).toText());
      out << values.join(QLatin1Char('|'));
    }
    return out;
  }
  SqliteConnection db;
};

TEST_F(SessionShapes, SessionProceduresKeepTheirArgumentsPerSession) {
  // g refers to db's own session state, so the values read after each exec show what the BEGIN
  // block stored. All of them are null before any procedure runs.
  OracleSessionGlobals &g = db.sessionGlobals();
  EXPECT_TRUE(g.mandantSid.isNull() && g.objCode.isNull() && g.histTriggerEnabled.isNull());
  // The blocks use CRLF line ends, mixed-case package names and, in the third, a space after the
  // dot; each must still reach its procedure.
  exec(QStringLiteral("BEGIN\r\n  nmq_sys.init_globalvars(5, 17);\r\nEND;"));
  exec(QStringLiteral("BEGIN\r\n  Nmq_sys.set_objcode( 'D0101' );\r\nEND;"));
  exec(QStringLiteral("BEGIN\r\n  Nmq_sys. set_EnabledHistTrigger( 0 );\r\nEND;"));
  EXPECT_EQ(g.mandantSid.toInt(), 5);
  EXPECT_EQ(g.userSid.toInt(), 17);
  EXPECT_EQ(g.objCode.toText(), QStringLiteral("D0101"));
  // The argument 0 must be stored as an Integer value, not as text, so its kind is checked before
  // its value.
  EXPECT_EQ(g.histTriggerEnabled.kind(), DbValue::Kind::Integer);
  EXPECT_EQ(g.histTriggerEnabled.toInt(), 0);
  // A quote doubled in the literal arrives as one quote.
  exec(QStringLiteral("BEGIN\r\n  Nmq_sys.set_objcode( 'O''Brien' );\r\nEND;"));
  EXPECT_EQ(g.objCode.toText(), QStringLiteral("O'Brien"));

  // Another session keeps its own state; the wrong arity is Oracle's error.
  SqliteConnection other;
  DbConnectParams p;
  p.database = QStringLiteral(":memory:");
  ASSERT_TRUE(other.open(p));
  EXPECT_TRUE(other.sessionGlobals().objCode.isNull());
  // init_globalvars takes two arguments, so calling it with one must fail with ORA-06550.
  EXPECT_FALSE(other.execute(QStringLiteral("BEGIN nmq_sys.init_globalvars(5); END;")));
  EXPECT_TRUE(other.lastError().text.startsWith(QStringLiteral("ORA-06550"))) << other.lastError().text.toStdString();
}

TEST_F(SessionShapes, GuidAndDateInAnInsertWithBoundValues) {
  exec(QStringLiteral("create table kvd_d92 (id varchar2(32), code varchar2(60), bez varchar2(200), "
                      "ins_date date)"));
  // The engine evaluates sys_guid() and sysdate, while :CODE and :BEZ are bound by name without
  // the colon.
  auto st = db.prepare(QStringLiteral("INSERT INTO KVD_D92 ( \r\n  ID \r\n, CODE \r\n, BEZ \r\n, INS_DATE \r\n) "
                                      "VALUES ( \r\n  sys_guid() \r\n, :CODE\r\n, :BEZ\r\n, sysdate \r\n) "));
  ASSERT_TRUE(st) << db.lastError().text.toStdString();
  st->bindValue(QStringLiteral("CODE"), DbValue(QStringLiteral("G.0000000001")));
  st->bindValue(QStringLiteral("BEZ"), DbValue(QStringLiteral("it's")));
  ASSERT_TRUE(st->execute()) << st->lastError().text.toStdString();
  const QStringList r = rows(QStringLiteral("select length(id), code, bez, ins_date from kvd_d92"));
  ASSERT_EQ(r.size(), 1);
  // The id must be 32 characters long. Only the first two characters of ins_date are checked,
  // because sysdate varies.
  EXPECT_TRUE(r[0].startsWith(QStringLiteral("32|G.0000000001|it's|20"))) << r[0].toStdString();
}

TEST_F(SessionShapes, DeleteWithoutFromAndExplainPlanFillThePlanTable) {
  exec(QStringLiteral("create table person (id integer primary key, name varchar2(20))"));
  exec(QStringLiteral("create index person_name on person (name)"));
  // Plans are written under two ids, '42' and '7', so the delete can be shown to remove only one
  // of them.
  exec(QStringLiteral("explain plan SET statement_id = '42' FOR\r\nselect * from person where name = 'a'"));
  exec(QStringLiteral("explain plan SET statement_id = '7' FOR\r\nselect count(*) from person"));
  // The plan has a root row 0 with no parent, and one SEARCH step under it that names the table in
  // upper case and carries the index detail in options.
  EXPECT_EQ(rows(QStringLiteral("select id, parent_id, position, operation, object_name, options from plan_table "
                                "where statement_id = '42' order by id")),
            (QStringList{"0|<null>|1|SELECT STATEMENT|<null>|<null>",
                         "1|0|1|SEARCH|PERSON|SEARCH USING COVERING INDEX person_name (name=?)"}));
  exec(QStringLiteral("delete plan_table where statement_id = '42'"));
  EXPECT_EQ(rows(QStringLiteral("select distinct statement_id from plan_table")), QStringList{"7"});

  // What cannot be explained fails with the engine's error, and writes nothing.
  EXPECT_FALSE(db.execute(QStringLiteral("explain plan SET statement_id = '9' FOR\r\nselect * from fehlt")));
  EXPECT_TRUE(db.lastError().text.startsWith(QStringLiteral("ORA-00942"))) << db.lastError().text.toStdString();
  // The failed explain must leave no rows under statement id '9'.
  EXPECT_EQ(rows(QStringLiteral("select count(*) from plan_table where statement_id = '9'")), QStringList{"0"});
}

TEST_F(SessionShapes, HierarchicalQueryWalksTheTreeWithItsLevel) {
  exec(QStringLiteral("create table tree (id integer, parent_id integer, tag varchar2(10), grp varchar2(5))"));
  // Two rows share id 0. The grp = 'a' in both start with and connect by keeps the group b rows
  // out, so neither 'other' nor 'fremd' appears.
  for (const char *row : {"(0, null, 'root', 'a')", "(1, 0, 'x', 'a')", "(2, 1, 'y%1', 'a')", "(3, 0, 'z', 'a')",
                          "(4, 3, 'fremd', 'b')", "(0, null, 'other', 'b')"})
    exec(QStringLiteral("insert into tree values ") + QLatin1String(row));
  // Each level indents by 2 * (level - 1) spaces. For example, id 2 is at level 3 and gets four
  // spaces, giving "    y%1". The line comment and the % in the tag must pass through unchanged.
  EXPECT_EQ(rows(QStringLiteral("select id, lpad(' ', 2 * (level-1)) || tag t -- Baum \r\n"
                                "from tree \r\n  start with id = 0 and grp = 'a' \r\n"
                                "  connect by prior id = parent_id and grp = 'a' \r\norder by id")),
            (QStringList{"0|root", "1|  x", "2|    y%1", "3|  z"}));
  // Rows of a cycle end at the depth limit instead of running on.
  exec(QStringLiteral("update tree set parent_id = 2 where id = 0 and grp = 'a'"));
  EXPECT_EQ(rows(QStringLiteral("select level from tree start with id = 0 and grp = 'a' "
                                "connect by prior id = parent_id and grp = 'a' order by 1 desc"))
                .value(0),
            QStringLiteral("1000"));
}

}  // namespace
