// User layouts in kvd_s5010 on the embedded engine: saved through a data
// request, loaded back from the table cache, ignored once the owner's
// definition changed after the save.
#include "data/table_cache.h"
#include "data/user_layouts.h"
#include "foundation/context_values.h"
#include "data/ora_session.h"
#include "tests/data/connection_test_fixture.h"

namespace {

std::string s(const QString &text) { return text.toStdString(); }

// Oracle-style statements, each ended by \r\n, for exec_script. kvd_s5010 holds the layouts, and
// kvd_s1711 and kvd_s0104 each hold one definition row with an upd_date that the definition test
// moves.
const QString kSchema = QStringLiteral(
    "create table KVD_S01 (ID varchar2(32), SID number(10), TABELLENNAME varchar2(30), TABELLENBEZ varchar2(80),"
    " DATA_CACHE_MOD number(5), DELETED number(5));\r\n"
    "create table kvd_S00 (dat_id number(3));\r\n"
    "insert into kvd_S00 values (7);\r\n"
    "create table kvd_S99 (id varchar2(32) primary key, code varchar2(10), bez varchar2(40), next_SID number(10), "
    "min_sid number(10), max_sid number(10), tabellenname varchar2(40), s00_sid varchar2(10), skz varchar2(10), "
    "filter varchar2(40), mandant varchar2(10), S50_03_SID varchar2(10), deleted number(2) default 0, "
    "ins_user varchar2(20), ins_date date, upd_user varchar2(20), upd_date date);\r\n"
    "create table kvd_s5010 (sid number(10) primary key, id varchar2(32), mandant varchar2(10), s50_SID number(10),"
    " skz number(5), code varchar2(40), s5200_SID number(10), s1711_SID number(10), bez varchar2(40),"
    " layout varchar2(2000), orig_date date, deleted number(5) default 0);\r\n"
    "create table kvd_s1711 (id varchar2(32), sid number(10), code varchar2(40), upd_date date, deleted number(5));\r\n"
    "insert into kvd_s1711 values ('A', 5, 'R1', to_date('01.03.2024 10:00:00', 'dd.mm.yyyy hh24:mi:ss'), 0);\r\n"
    "create table kvd_s0104 (id varchar2(32), sid number(10), code varchar2(40), upd_date date, deleted number(5));\r\n"
    "insert into kvd_s0104 values ('B', 7, 'O1', to_date('02.03.2024 11:00:00', 'dd.mm.yyyy hh24:mi:ss'), 0);\r\n");

// Each test gets a fresh in-memory database with the schema, the global parameters and a cache
// manager over the connection.
class UserLayouts : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    c = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(c->openConnection(true, false));
    // exec_script returns an empty text when the script ran; anything else is its error, which
    // ASSERT_EQ then prints.
    ASSERT_EQ(s(c->exec_script(kSchema)), "");
    // User SID 17 owns every layout saved here and shows as the s50_SID in rows().
    setGloParamStr(QStringLiteral("GloUserSID"), QStringLiteral("17"));
    setGloParamStr(QStringLiteral("GloS5010_SQL"), QStringLiteral("select * from kvd_s5010"));
    setGloParamStr(QStringLiteral("GloS0104_SQL"), QStringLiteral("select * from kvd_s0104"));
    CreateCacheMan(c.get());
  }
  void TearDown() override { FreeCacheMan(); }

  // Passes DEFAULT as the fallback, so a DEFAULT result means no stored layout matched; report and
  // user stay empty unless given.
  QString load(int skz, const QString &code, const QString &s1711 = QString(), const QString &user = QString()) {
    QString layout;
    loadUserLayout(c.get(), skz, code, QStringLiteral("DEFAULT"), QString(), s1711, user, QStringLiteral("layout"),
                   layout);
    return layout;
  }
  // "sid:s50_SID/skz/code/s1711_SID/bez/layout" of every stored row, by sid.
  QString rows() {
    // Each row is joined into one text with ||, and ordering by sid keeps the joined result
    // stable.
    auto st = c->Session()->Connection().prepare(QStringLiteral(
        "select sid || ':' || s50_SID || '/' || skz || '/' || code || '/' || s1711_SID || '/' || bez || '/' || layout"
        " from kvd_s5010 order by sid"));
    QStringList out;
    // A failed statement shows as <failed> rather than as the empty text of an empty table.
    if (!st || !st->execute()) return QStringLiteral("<failed>");
    while (st->next()) out << st->value(0).toText();
    return out.join(QLatin1Char('|'));
  }
  // The ASSERT ends only this helper, not the test that calls it.
  void exec(const QString &sql) { ASSERT_EQ(s(c->exec_script(sql)), ""); }

  std::unique_ptr<TnmqODACConnection> c;
};

TEST_F(UserLayouts, ASavedLayoutLoadsBackAndABlankOneDeletesTheRow) {
  const QString code = QStringLiteral("Grid'1");  // the quote stays inside the literal
  ASSERT_TRUE(saveUserLayout(c.get(), 3, code, QStringLiteral("A"), QString(), QString()));
  EXPECT_EQ(load(3, code), QStringLiteral("A"));
  ASSERT_TRUE(saveUserLayout(c.get(), 3, code, QStringLiteral("B"), QString(), QString()));
  // The second save updated the one row: a single sid, layout B, the code repeated as bez and an
  // empty s1711_SID.
  EXPECT_EQ(rows(), QStringLiteral("1007:17/3/Grid'1//Grid'1/B"));
  EXPECT_EQ(load(3, code), QStringLiteral("B"));
  // Layouts belong to their user, so user 18 gets the fallback. So does the code Grid, which only
  // begins Grid'1.
  EXPECT_EQ(load(3, code, QString(), QStringLiteral("18")), QStringLiteral("DEFAULT"));
  EXPECT_EQ(load(3, QStringLiteral("Grid")), QStringLiteral("DEFAULT"));

  // An empty layout deletes the row, leaving rows() empty and nothing recorded in ui.
  ASSERT_TRUE(saveUserLayout(c.get(), 3, code, QString(), QString(), QString()));
  EXPECT_EQ(rows(), QString());
  EXPECT_EQ(load(3, code), QStringLiteral("DEFAULT"));
  EXPECT_TRUE(ui->records().empty());
}

// Case 1 ties the layout to the kvd_s1711 row by s1711 5, and case 2 ties it to the kvd_s0104 row
// by its code O1. Each change moves that row's upd_date one day on.
TEST_F(UserLayouts, ALayoutSavedBeforeItsDefinitionChangedIsIgnored) {
  const struct {
    int skz;
    const char *code, *s1711, *change;
  } cases[] = {
      {1, "R1", "5", "update kvd_s1711 set upd_date = upd_date + 1"},
      {2, "O1", "", "update kvd_s0104 set upd_date = upd_date + 1"},
  };
  for (const auto &k : cases) {
    const QString code = QLatin1String(k.code), s1711 = QLatin1String(k.s1711);
    ASSERT_TRUE(saveUserLayout(c.get(), k.skz, code, QStringLiteral("L"), QString(), s1711)) << k.code;
    EXPECT_EQ(load(k.skz, code, s1711), QStringLiteral("L")) << k.code;
    exec(QLatin1String(k.change));
    // Clearing the cache makes the next load read the changed upd_date.
    CacheMan()->ClearAll();
    EXPECT_EQ(load(k.skz, code, s1711), QStringLiteral("DEFAULT")) << k.code;
    // A blank save removes the row again before the next case.
    ASSERT_TRUE(saveUserLayout(c.get(), k.skz, code, QString(), QString(), s1711));
  }
}

TEST_F(UserLayouts, TheStandardLayoutIsFoundWithoutItsReportButStoresIt) {
  const QString code = QStringLiteral("STANDARD");
  ASSERT_TRUE(saveUserLayout(c.get(), 3, code, QStringLiteral("A"), QString(), QStringLiteral("5")));
  EXPECT_EQ(rows(), QStringLiteral("1007:17/3/STANDARD/5/STANDARD/A"));
  ASSERT_TRUE(saveUserLayout(c.get(), 3, code, QStringLiteral("B"), QString(), QStringLiteral("6")));
  // The second STANDARD save found the row saved under report 5 and wrote report 6 into it.
  EXPECT_EQ(rows(), QStringLiteral("1007:17/3/STANDARD/6/STANDARD/B"));
  // Any other code keeps the report apart.
  ASSERT_TRUE(saveUserLayout(c.get(), 3, QStringLiteral("X"), QStringLiteral("C"), QString(), QStringLiteral("5")));
  ASSERT_TRUE(saveUserLayout(c.get(), 3, QStringLiteral("X"), QStringLiteral("D"), QString(), QStringLiteral("6")));
  // X saved under reports 5 and 6 gives two rows, 2007 and 3007, beside the one STANDARD row.
  EXPECT_EQ(rows(), QStringLiteral("1007:17/3/STANDARD/6/STANDARD/B|2007:17/3/X/5/X/C|3007:17/3/X/6/X/D"));
}

TEST_F(UserLayouts, WithoutATableCacheTheDefaultIsLoaded) {
  ASSERT_TRUE(saveUserLayout(c.get(), 3, QStringLiteral("G"), QStringLiteral("A"), QString(), QString()));
  // With the cache manager freed, the load falls back to DEFAULT although the row is stored;
  // TearDown then frees it a second time.
  FreeCacheMan();
  EXPECT_EQ(load(3, QStringLiteral("G")), QStringLiteral("DEFAULT"));
}

}  // namespace
