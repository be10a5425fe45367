// The embedded engine's answers to the statement shapes of saving, number
// ranges and session set-up: update aliases, row and table locks, missing
// objects, session functions and commands.
#include "platform/db/sqlite_driver.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary directory and an open connection db_ on shapes.db inside it;
// further connections made with open() reach the same file, so they share one database and its
// locks.
class OracleShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ASSERTs in SetUp end the test before its body when the directory or database cannot be
    // made, so test bodies may assume db_ is open.
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(open(db_));
  }

  // Opens c on the fixture's shapes.db and creates it if absent; busyMs is how long a blocked
  // write waits before it fails, 5000 ms unless a test asks for less. A failed open is reported
  // with the connection's error text and also returned, so callers can ASSERT on it.
  bool open(SqliteConnection &c, int busyMs = 5000) {
    DbConnectParams p;
    p.database = dir_.filePath(QStringLiteral("shapes.db"));
    p.createIfMissing = true;
    p.busyTimeoutMs = busyMs;
    const bool ok = c.open(p);
    EXPECT_TRUE(ok) << c.lastError().text.toStdString();
    return ok;
  }

  // The first value of a query as text, or the error text.
  QString answer(SqliteConnection &c, const QString &sql) {
    // Every outcome becomes one string, so a case table can compare it. A statement without a
    // result set, such as update, lock table or alter session, answers "<no row>". When next()
    // fails with an error, its text is returned instead, which tells it apart from an empty
    // result.
    auto st = c.prepare(sql);
    if (!st) return c.lastError().text;
    if (!st->execute()) return st->lastError().text;
    if (!st->next()) return st->lastError().isError() ? st->lastError().text : QStringLiteral("<no row>");
    return st->value(0).isNull() ? QStringLiteral("<null>") : st->value(0).toText();
  }

  // dir_ is declared before db_, so db_ is destroyed first and closes the file before the
  // temporary directory is removed.
  QTemporaryDir dir_;
  SqliteConnection db_;
};

// One statement and its expected answer. position is compared only when it is 0 or more, so the
// default -1 leaves it unchecked.
struct ShapeCase {
  const char *sql;
  const char *expected;  // the first value, "<no row>", or the error text
  // This is the zero-based offset where the missing name begins: "lock table " and "drop table "
  // are 11 characters, "select * from " is 14, and "select sid from  " with its two spaces is 17.
  int position = -1;     // of the error
};

TEST_F(OracleShapes, StatementsOfSavingNumberRangesAndSessions) {
  // Builds what the statements read: kvd_s1722 holds rows X and Y (sid 45007), kvd_S00 holds one
  // dat_id of 7, and kvd_S99 holds row A1 for KVD_S1722. Any failing statement aborts the test.
  for (const char *sql : {
           "create table kvd_s1722 (sid number(10), code varchar2(10), deleted number(2), del_date date, "
           "del_user number(10))",
           "insert into kvd_s1722 values (1, 'X', 0, null, null)",
           "insert into kvd_s1722 values (45007, 'Y', 0, null, null)",
           "create table kvd_S00 (dat_id number(3))",
           "insert into kvd_S00 values (7)",
           "create table kvd_S99 (id varchar2(32) primary key, code varchar2(10), bez varchar2(40), "
           "next_SID number(10), min_sid number(10), max_sid number(10), tabellenname varchar2(40), "
           "s00_sid varchar2(10), skz varchar2(10), filter varchar2(40), mandant varchar2(10), "
           "S50_03_SID varchar2(10), deleted number(2) default 0, ins_user varchar2(20), ins_date date, "
           "upd_user varchar2(20), upd_date date)",
           "insert into kvd_S99 (id, next_SID, min_sid, max_sid, tabellenname, s00_sid, skz) "
           "values ('A1', 3, 1, 0, 'KVD_S1722', '7', '0')",
       })
    ASSERT_TRUE(db_.execute(QString::fromUtf8(sql))) << sql << ": " << db_.lastError().text.toStdString();
  // The cases run in order on one connection and build on each other. The aliased update marks row
  // X with deleted = -2, so the later select finds its date and user as "07.03.2024 14:05:09 5".
  const ShapeCase cases[] = {
      // An alias without AS.
      {"update kvd_s1722 t set deleted = -2, del_date = to_date('07.03.2024 14:05:09', 'dd.mm.yyyy hh24:mi:ss'), "
       "del_user = 5 where t.code = 'X'",
       "<no row>"},
      {"delete from kvd_s1722 t where t.code = 'Z'", "<no row>"},
      {"select to_char(del_date, 'dd.mm.yyyy hh24:mi:ss') || ' ' || del_user from kvd_s1722 where deleted = -2",
       "07.03.2024 14:05:09 5"},
      // Locks.
      {"select sid from kvd_s1722 where code = 'Y' for update", "45007"},
      {"select sid from kvd_s1722 where code in (select code from kvd_s1722 where sid > 2) for update of sid nowait",
       "45007"},
      {"lock table kvd_S99 in exclusive mode", "<no row>"},
      {"LOCK TABLE kvd_S99, kvd_S00 IN SHARE ROW EXCLUSIVE MODE NOWAIT", "<no row>"},
      {"lock table nosuch in exclusive mode", "ORA-00942: table or view does not exist", 11},
      // Missing tables and views.
      {"select * from v$session", "ORA-00942: table or view does not exist", 14},
      {"select sid from  V$SQL_PLAN", "ORA-00942: table or view does not exist", 17},
      {"drop table nosuch", "ORA-00942: table or view does not exist", 11},
      {"drop view nosuch", "ORA-00942: table or view does not exist", 10},
      // The session.
      {"select sysdate - sysdate from dual", "0"},
      {"alter session set NLS_TERRITORY = 'GERMANY'", "<no row>"},
      {"alter session set NLS_DATE_LANGUAGE = 'GERMAN'", "<no row>"},
      {"alter session set NLS_LANGUAGE = 'GERMAN'", "<no row>"},
      {"alter session set NLS_SORT = 'GERMAN'", "<no row>"},
      {"alter session set NLS_CALENDAR = 'GREGORIAN'", "<no row>"},
      {"alter session set NLS_NUMERIC_CHARACTERS = ',.'", "<no row>"},
      {"alter session set NLS_DATE_FORMAT = 'dd.mm.yyyy'", "<no row>"},
      {"commit", "<no row>"},
      // The draw of a number.
      {"select max(sid) from KVD_S1722", "45007"},
      {"select dat_id \r\nfrom kvd_S00", "7"},
      {"select id, code, bez, \r\n next_SID, min_sid, max_sid, \r\n tabellenname, s00_sid, skz, filter, mandant, "
       "S50_03_SID,\r\n ins_user, ins_date, upd_user, upd_date \r\nfrom kvd_S99 \r\nwhere \r\n     "
       "upper(tabellenname) = 'KVD_S1722'\r\n and deleted = 0\r\n and skz = 0\r\n and s00_SID = 7 for update",
       "A1"},
  };
  for (const ShapeCase &c : cases) {
    const QString got = answer(db_, QString::fromUtf8(c.sql));
    EXPECT_EQ(got.toStdString(), c.expected) << c.sql;
    // The position is read from the connection's lastError(), not the statement's, so the expected
    // error must be recorded on the connection.
    if (c.position >= 0) {
      EXPECT_EQ(db_.lastError().position, c.position) << c.sql;
    }
  }
}

TEST_F(OracleShapes, SessionIdAndSysdateComeFromTheSession) {
  // USERENV('SESSIONID') must give the connection's own sessionId().
  EXPECT_EQ(answer(db_, QStringLiteral("SELECT USERENV('SESSIONID') as sessionID FROM DUAL")).toLongLong(),
            db_.sessionId());
  // sysdate is expected as text in the yyyy-MM-dd HH:mm:ss form and must lie within two seconds of
  // the local clock.
  const QDateTime now = QDateTime::fromString(answer(db_, QStringLiteral("select sysdate from dual")),
                                              QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  EXPECT_LE(qAbs(now.secsTo(QDateTime::currentDateTime())), 2);
}

// A transaction holds the database's write lock from its start: a second
// connection that wants to write waits for the busy time-out, then gets
// ORA-00054; after the commit it goes on.
TEST_F(OracleShapes, ASecondWriterWaitsForTheOpenTransaction) {
  ASSERT_TRUE(db_.execute(QStringLiteral("create table r (n number(10))")));
  ASSERT_TRUE(db_.execute(QStringLiteral("insert into r values (1)")));
  SqliteConnection other;
  // The second connection waits only 300 ms when busy, so the blocked begin below fails quickly.
  // The check of at least 250 ms shows that it waited rather than failing at once.
  ASSERT_TRUE(open(other, 300));
  ASSERT_TRUE(db_.beginTransaction());
  EXPECT_EQ(answer(db_, QStringLiteral("select n from r for update")), QStringLiteral("1"));
  QElapsedTimer timer;
  timer.start();
  // The begin fails because db_'s open transaction already holds the write lock. The bare code 54
  // is checked, not the message text.
  EXPECT_FALSE(other.beginTransaction());
  EXPECT_GE(timer.elapsed(), 250);
  EXPECT_EQ(other.lastError().code, 54);
  EXPECT_EQ(answer(other, QStringLiteral("select n from r")), QStringLiteral("1"));  // readers go on
  ASSERT_TRUE(db_.execute(QStringLiteral("update r set n = 2")));
  // Once the commit frees the lock, other can begin. Through both the table lock and the for
  // update select, it sees the committed value 2.
  ASSERT_TRUE(db_.commit());
  ASSERT_TRUE(other.beginTransaction());
  EXPECT_EQ(answer(other, QStringLiteral("lock table r in exclusive mode")), QStringLiteral("<no row>"));
  EXPECT_EQ(answer(other, QStringLiteral("select n from r for update")), QStringLiteral("2"));
  ASSERT_TRUE(other.commit());
}

}  // namespace
