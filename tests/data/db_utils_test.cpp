// Database utility routines on the embedded engine and, for the MS SQL
// forms, on the recording driver.
#include "data/db_utils.h"

#include <QRegularExpression>

#include "data/ora_session.h"
#include "tests/data/sql_server_fixture.h"

namespace {

// Turns a QString into std::string so EXPECT_EQ can compare it with plain literals and print
// readable text when a check fails.
std::string s(const QString &text) { return text.toStdString(); }

// Each test gets its own connected in-memory connection whose table kvd_s1722 holds two live rows:
// sid 1 with code X and sid 2 with code Y, both with deleted 0.
class DbUtils : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    oracle = newConnection(QStringLiteral(":memory:"));
    // A connect result of 0 counts as success; if this assertion fails in SetUp, gtest skips the
    // test body.
    ASSERT_EQ(oracle->connect(QStringLiteral("nmq"), QString(), QStringLiteral(":memory:")), 0);
    // The rows are written through the raw connection, not the routines under test, so the tests
    // see only the routines' own changes.
    for (const char *sql : {"create table kvd_s1722 (sid number(10), code varchar2(10), deleted number(2), "
                            "del_date date, del_user number(10))",
                            "insert into kvd_s1722 values (1, 'X', 0, null, null)",
                            "insert into kvd_s1722 values (2, 'Y', 0, null, null)"})
      ASSERT_TRUE(oracle->Session()->Connection().execute(QString::fromUtf8(sql))) << sql;
  }
  QString value(const QString &sql) {
    auto st = oracle->Session()->Connection().prepare(sql);
    return st && st->execute() && st->next() ? st->value(0).toText() : QStringLiteral("<none>");
  }

  std::unique_ptr<TnmqODACConnection> oracle;
};

// A null and an unconnected connection both count as not connected. TableHasFields gives -2
// without a connection, 0 when every listed field exists (case and the space after ";" do not
// matter), and 1 for "sid;nosuch".
TEST_F(DbUtils, ConnectionStateCaptionAndFields) {
  auto unconnected = newConnection(QStringLiteral(":memory:"));
  EXPECT_FALSE(IsConnected(nullptr));
  EXPECT_FALSE(IsConnected(unconnected.get()));
  EXPECT_TRUE(IsConnected(oracle.get()));
  EXPECT_FALSE(IsMSSQL(oracle.get()));
  EXPECT_EQ(s(GetConnectionCaption(unconnected.get())), "N/A");
  EXPECT_EQ(s(GetConnectionCaption(oracle.get())), " [:memory:] NMQ");
  EXPECT_EQ(s(GetConnectionErrorPos(unconnected.get())), "");
  EXPECT_EQ(TableHasFields(unconnected.get(), QStringLiteral("kvd_s1722"), QStringLiteral("sid")), -2);
  EXPECT_EQ(TableHasFields(oracle.get(), QStringLiteral("kvd_s1722"), QStringLiteral("SID; code")), 0);
  EXPECT_EQ(TableHasFields(oracle.get(), QStringLiteral("kvd_s1722"), QStringLiteral("sid;nosuch")), 1);
  // SetConnectionParam returns the value now in effect, and GetConnectionParam reads the same
  // value back.
  EXPECT_EQ(s(SetConnectionParam(oracle.get(), QStringLiteral("CommandTimeout"), QStringLiteral("60"))), "60");
  EXPECT_EQ(s(GetConnectionParam(oracle.get(), QStringLiteral("CommandTimeout"))), "60");
}

// The GUID has no dashes or braces, and two calls in a row must differ.
TEST_F(DbUtils, NewGuidStringIs32UpperCaseHexDigits) {
  const QString guid = NewGuidString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(guid).hasMatch()) << s(guid);
  EXPECT_NE(guid, NewGuidString());
}

// Marking sets deleted to -2, del_date from the clock and del_user to -1 while GloUserSID is not
// yet set; the alias "t" can be used in the condition.
TEST_F(DbUtils, SoftDeleteMarksTheRowsOfTheCondition) {
  EXPECT_TRUE(SoftDeleteSql(oracle.get(), QStringLiteral("kvd_s1722 t"), QStringLiteral("t.code = 'X'")));
  EXPECT_EQ(s(value(QStringLiteral("select sid || '/' || deleted || '/' || to_char(del_date, 'dd.mm.yyyy hh24:mi:ss') "
                                   "|| '/' || del_user from kvd_s1722 where deleted = -2"))),
            "1/-2/07.03.2024 14:05:09/-1");
  nmqContext()->SetGloParamStr(QStringLiteral("GloUserSID"), QStringLiteral("5"));
  // An empty condition marks every row, and del_user now takes the 5 from GloUserSID, so both rows
  // match.
  EXPECT_TRUE(SoftDeleteSql(oracle.get(), QStringLiteral("kvd_s1722"), QString()));
  EXPECT_EQ(s(value(QStringLiteral("select count(*) from kvd_s1722 where deleted = -2 and del_user = 5"))), "2");
  // A table that does not exist gives false rather than an exception.
  EXPECT_FALSE(SoftDeleteSql(oracle.get(), QStringLiteral("nosuch"), QString()));
}

// The condition comes from stored statements: its literals stay data (no
// function runs, no ";" splits), and its parameters take the values given.
TEST_F(DbUtils, SoftDeleteTakesTheConditionAsItStandsWithItsValuesBound) {
  const QString ran = path(QStringLiteral("ran"));
  // The literal looks like a "::...::" macro and holds a ";"; if it were expanded, the file "ran"
  // would appear, and if it were split, the update would not mark row 2.
  const QString literal = QStringLiteral("'::execAndWait(/usr/bin/touch,") + ran + QStringLiteral(")::; x'");
  EXPECT_TRUE(SoftDeleteSql(oracle.get(), QStringLiteral("kvd_s1722 t"),
                            QStringLiteral("t.code = :code and t.code <> ") + literal, {QStringLiteral("Y")}));
  EXPECT_FALSE(QFile::exists(ran));
  EXPECT_EQ(s(value(QStringLiteral("select sid from kvd_s1722 where deleted = -2"))), "2");
  // Two placeholders with one value: the call is refused, GloReconcileText names the mismatch, and
  // the count stays at 1.
  EXPECT_FALSE(SoftDeleteSql(oracle.get(), QStringLiteral("kvd_s1722"), QStringLiteral("code = :a or code = :b"),
                             {QStringLiteral("X")}));
  EXPECT_TRUE(s(nmqContext()->GetGloParam(QStringLiteral("GloReconcileText"), QString()))
                  .find("abweichende Parameterzahl") != std::string::npos);
  EXPECT_EQ(s(value(QStringLiteral("select count(*) from kvd_s1722 where deleted = -2"))), "1");
}

TEST_F(DbUtils, GermanSessionSettingsAndClockCheckWithoutKey) {
  // Each statement is logged to GloError as the statement, ";", CRLF, "-- OK" and a blank line.
  EXPECT_TRUE(SetOracleNlsSession(oracle.get()));
  EXPECT_EQ(s(nmqContext()->GetGloParam(QStringLiteral("GloError"), QString())),
            "alter session set NLS_DATE_FORMAT = 'dd.mm.yyyy';\r\n-- OK\r\n\r\n"
            "commit;\r\n-- OK\r\n\r\n");
  nmqContext()->SetGloParamStr(QStringLiteral("GloError"), QString());
  // Without the CheckSystemTime key the check returns true, leaves its result text empty and logs
  // nothing.
  EXPECT_TRUE(CheckSystemTime(oracle.get()));
  EXPECT_EQ(s(CheckSystemTimeResult()), "");
  EXPECT_EQ(s(nmqContext()->GetGloParam(QStringLiteral("GloError"), QString())), "");
}

TEST_F(SqlServerTest, SoftDeleteDropsTheAliasAndNlsSettingsAreSkipped) {
  EXPECT_TRUE(IsMSSQL(mssql.get()));
  // Against the recording driver, the alias "t" is dropped from the update, the time goes through
  // convert with style 104, and the condition comes on its own line.
  EXPECT_TRUE(SoftDeleteSql(mssql.get(), QStringLiteral("kvd_s1722 t"), QStringLiteral("code = 'X'")));
  ASSERT_EQ(db->statements().size(), 1);
  EXPECT_EQ(s(db->statements()[0]),
            "update kvd_s1722 set deleted = -2, del_date = convert( datetime, '07.03.2024 14:05:09', 104), "
            "del_user = -1\r\nwhere code = 'X'\r\n");
  db->clearCalls();
  // For MS SQL the NLS settings send no statement and still report success.
  EXPECT_TRUE(SetOracleNlsSession(mssql.get()));
  EXPECT_TRUE(db->statements().isEmpty());
}

}  // namespace
