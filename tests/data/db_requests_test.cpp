// The utility routines that read through data requests: the look-up by key,
// the session id and the clock check, on the embedded engine and, for the
// MS SQL forms, on the recording driver; and the queries of a script.
#include "data/db_utils.h"

#include "data/ora_session.h"
#include "data/statements.h"
#include "platform/date_time_format.h"
#include "tests/data/sql_server_fixture.h"

namespace {

std::string s(const QString &text) { return text.toStdString(); }

class DbRequests : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    oracle = memoryDatabase({
        "create table lk (id varchar2(32), sid number(10), a varchar2(10), b varchar2(10), skz varchar2(5), "
        "name varchar2(20), ort varchar2(20), deleted number(2))",
        "insert into lk values ('A', 11, '1', 'x', 'K', 'Alt', 'Hof', -1)",
        "insert into lk values ('B', 12, '1', 'y', 'K', 'Meyer', 'A;B', 0)",
        "insert into lk values ('C', 13, '2', 'y', 'L', 'O''Neil', 'Cork', 0)",
        "insert into lk values ('D', 14, '3', 'z', 'K', 'Inaktiv', 'Ulm', -1)",
        "insert into lk values ('E', 15, '3', 'z', 'K', 'Gelöscht', 'Ulm', -2)",
        "insert into lk values ('F', 16, '4', 'z', 'K', 'Weg', 'Ulm', -2)",
        "insert into lk values ('G', 17, '5', 'q', 'K', '::GloUserSID:: ::#x', 'Mond', 0)",
    });
    nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);
  }

  // The configuration key CheckSystemTime of section "app".
  void checkSystemTimeKey(bool on) {
    QFile f(path(QStringLiteral("prog.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(on ? "[app]\r\nCheckSystemTime=1\r\n" : "[app]\r\n");
    f.close();
    storer.SetIniFileName(path(QStringLiteral("prog.ini")));
  }

  std::unique_ptr<TnmqODACConnection> oracle;
};

struct LookupCase {
  const char *skz, *keyValues, *keyFields, *resultFields, *expected;
};

TEST_F(DbRequests, LookupByKeyPrefersActiveRowsAndBindsItsValues) {
  const LookupCase cases[] = {
      {"", "1;", "a;b", "name", "Meyer"},            // a blank value adds no condition; the active row
      {"", "1;x", "a;b", "name", "Alt"},             // only an inactive row: it is used
      {"", "12", "SID", "name", "Meyer"},            // an integer sid goes in bare
      {"", "12 or 1=1", "sid", "name", ""},          // anything else is a literal
      {"", "O'Neil", "name", "ort", "Cork"},         // a quote inside a key value
      {"", "x' or 'a' = 'a", "name", "ort", ""},
      {"", "3", "a", "name;ort", "Inaktiv|Ulm"},     // deleted rows stay hidden
      {"", "4", "a", "name", ""},
      {"", "12", "sid", "name;ort", "Meyer|'A;B'"},  // a value with ";" in quotes
      {"'L'", "y", "b", "name", "O'Neil"},  // the caller writes skz as SQL
      {"", "nix", "a", "name", ""},
      {"", "::GloUserSID:: ::#x", "name", "ort", "Mond"},  // a bound value: no macro, no dropped line
  };
  for (const LookupCase &c : cases)
    EXPECT_EQ(s(dbLookup(oracle.get(), QStringLiteral("lk"), QString::fromUtf8(c.skz), QString::fromUtf8(c.keyValues),
                         QString::fromUtf8(c.keyFields), QString::fromUtf8(c.resultFields), QStringLiteral("|"))),
              c.expected)
        << c.keyFields << " = " << c.keyValues;
}

TEST_F(DbRequests, SessionIdIsEightHexDigits) {
  EXPECT_EQ(s(GetSessionID(oracle.get())),
            s(QStringLiteral("%1").arg(quint32(oracle->Session()->Connection().sessionId()), 8, 16, QLatin1Char('0')).toUpper()));
  EXPECT_FALSE(nmqContext()->GetGloParamBool(QStringLiteral("GloReconcileActive"), true));
  auto unconnected = newConnection(QStringLiteral(":memory:"));
  EXPECT_EQ(s(GetSessionID(unconnected.get())), "00000000");
}

TEST_F(DbRequests, ScriptQueriesRunAsDataRequests) {
  nmqContext()->SetGloParamStr(QStringLiteral("GloReconcileText"), QStringLiteral("alt"));
  EXPECT_EQ(ExecSqlScript(oracle.get(), QStringLiteral("insert into nosuch values (1);select name from lk;"
                                                      "select x from nosuch")),
            2);
  const QString log = nmqContext()->GetGloParam(QStringLiteral("GloError"), QString());
  EXPECT_TRUE(log.contains(QStringLiteral("select name from lk;\r\n-- OK\r\n\r\n"))) << s(log);
  EXPECT_TRUE(log.contains(QStringLiteral("select x from nosuch;\r\n-- Fehler: "))) << s(log);
}

class ClockCheck : public SqlServerTest {
 protected:
  void answerTime(TDateTime database) {
    db->addAnswer(QStringLiteral("getdate"),
                  DbScriptAnswer::withRows({QStringLiteral("d")}, {{DbValue(database.ToQDateTime())}}));
  }
  void keyOn() {
    QFile f(path(QStringLiteral("prog.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[app]\r\nCheckSystemTime=1\r\n");
    f.close();
    storer.SetIniFileName(path(QStringLiteral("prog.ini")));
  }
};

TEST_F(ClockCheck, WithoutTheKeyNothingIsAsked) {
  EXPECT_TRUE(CheckSystemTime(mssql.get()));
  EXPECT_TRUE(db->statements().isEmpty());
}

TEST_F(ClockCheck, ClocksInOneStepAgreeOtherwiseTheComputerFollowsTheDatabase) {
  keyOn();
  const TDateTime now = clock.now();
  answerTime(now - 0.3 / 86400.0);  // within the same 1/100000 day as the computer
  nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);
  EXPECT_TRUE(CheckSystemTime(mssql.get()));
  EXPECT_EQ(s(CheckSystemTimeResult()), "");
  EXPECT_EQ(double(clock.lastSetUtc()), 0.0);
  EXPECT_FALSE(nmqContext()->GetGloParamBool(QStringLiteral("GloReconcileActive"), true));  // as it was

  const TDateTime database = EncodeDate(2024, 3, 7) + EncodeTime(14, 0, 0, 0);
  answerTime(database);
  clock.setUtcBiasMinutes(-60);
  EXPECT_TRUE(CheckSystemTime(mssql.get()));
  EXPECT_EQ(s(CheckSystemTimeResult()),
            "CheckSystemTime: Systemzeit Computer: 07.03.2024 14:05:08, auf Systemzeit DB: 07.03.2024 13:59:59, OK");
  // The text shows both times cut to 1/100000 day; the clock gets the
  // database's time itself.
  EXPECT_EQ(s(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), clock.lastSetUtc())), "07.03.2024 13:00:00");

  clock.setSetResult(false);
  answerTime(database);
  EXPECT_FALSE(CheckSystemTime(mssql.get()));
  EXPECT_TRUE(CheckSystemTimeResult().endsWith(QStringLiteral(", FEHLER")));
}

TEST_F(ClockCheck, AFailedRequestIsShown) {
  keyOn();
  db->addAnswer(QStringLiteral("getdate"), DbScriptAnswer::withError(208, QStringLiteral("Ungültiger Objektname")));
  EXPECT_FALSE(CheckSystemTime(mssql.get()));
  ASSERT_FALSE(ui.ui().records().empty());
  EXPECT_TRUE(ui.ui().records().back().message.text.startsWith(
      QStringLiteral("Bei der Anmeldung an die Datenbank trat ein technisches Problem auf:\r\n")));
  EXPECT_TRUE(nmqContext()->GetGloParamBool(QStringLiteral("GloReconcileActive"), false));
}

TEST_F(SqlServerTest, SessionIdOfTheServer) {
  db->addAnswer(QStringLiteral("@@spid"), DbScriptAnswer::withRows({QStringLiteral("sessionID")}, {{DbValue(123)}}));
  EXPECT_EQ(s(GetSessionID(mssql.get())), "0000007B");
  EXPECT_TRUE(db->statements().first().contains(QStringLiteral("select @@spid as sessionID")));
}

}  // namespace
