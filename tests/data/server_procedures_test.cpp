// Server procedure statements in both dialects (run on the embedded engine),
// the role's object query, and the information texts.
#include <gtest/gtest.h>

#include "../foundation/scripted_macro_services.h"
#include "data/server_procedures.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/file_info.h"
#include "foundation/global_params.h"
#include "platform/db/sqlite_driver.h"

namespace {

// SetUp builds a fresh context on the member storer and initialises the globals before each test.
// The storer lives as long as the fixture. set writes one string global.
class ServerProcedures : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
  }
  void set(const char *name, const QString &value) { nmqContext()->SetGloParamStr(QLatin1String(name), value); }
  TnmqContextStorer storer;
};

// Passing true selects the MS SQL form, a bare EXEC. Passing false selects the Oracle form, a
// BEGIN/END block with CRLF line breaks. The ::Glo…:: placeholders stay in the text for a later
// substitution.
TEST_F(ServerProcedures, StatementsOfBothDialects) {
  EXPECT_EQ(initGlobalsStatement(true), QStringLiteral("EXEC dbo.init_globalvars ::GloMandantSID::, ::GloUserSID::;"));
  EXPECT_EQ(initGlobalsStatement(false),
            QStringLiteral("BEGIN\r\n  nmq_sys.init_globalvars(::GloMandantSID::, ::GloUserSID::);\r\nEND;"));
  EXPECT_EQ(objCodeStatement(true), QStringLiteral("EXEC dbo.set_objcode :code"));
  EXPECT_EQ(objCodeStatement(false), QStringLiteral("BEGIN\r\n  Nmq_sys.set_objcode( :code );\r\nEND;"));
  // The space after "dbo." is part of the expected text and is compared exactly.
  EXPECT_EQ(histTriggerStatement(true, true), QStringLiteral("EXEC dbo. set_EnabledHistTrigger 1"));
  EXPECT_EQ(histTriggerStatement(false, false),
            QStringLiteral("BEGIN\r\n  Nmq_sys. set_EnabledHistTrigger( 0 );\r\nEND;"));
}

// The Oracle blocks run on the embedded SQLite connection, which records each procedure call in
// sessionGlobals so the test can read back what reached the session.
TEST_F(ServerProcedures, OracleStatementsReachTheSessionAndTheCodeIsOneBoundValue) {
  SqliteConnection db;
  DbConnectParams p;
  p.database = QStringLiteral(":memory:");
  ASSERT_TRUE(db.open(p));
  QString init = initGlobalsStatement(false);
  // The placeholders are substituted by hand so the block can run. The checks below expect 5 and
  // 17.
  init.replace(QStringLiteral("::GloMandantSID::"), QStringLiteral("5")).replace(QStringLiteral("::GloUserSID::"), QStringLiteral("17"));
  ASSERT_TRUE(db.execute(init)) << db.lastError().text.toStdString();
  auto objCode = db.prepare(objCodeStatement(false));
  // The code holds a quote and a second statement. It is bound as parameter 0, so it arrives as
  // one value and is stored verbatim, as checked below.
  ASSERT_TRUE(objCode && objCode->bindValue(0, DbValue(QStringLiteral("X' ); drop table t; --"))) &&
              objCode->execute());
  ASSERT_TRUE(db.execute(histTriggerStatement(false, true)));
  const OracleSessionGlobals &g = db.sessionGlobals();
  EXPECT_EQ(g.mandantSid.toInt(), 5);
  EXPECT_EQ(g.userSid.toInt(), 17);
  EXPECT_EQ(g.objCode.toText(), QStringLiteral("X' ); drop table t; --"));
  EXPECT_EQ(g.histTriggerEnabled.toInt(), 1);

  // The role's object: the join over the role's grants, the code a literal.
  for (const char *sql :
       {"create table kvd_s5200 (sid integer, code varchar2(20), deleted integer)",
        "create table kvd_s5201 (s5200_sid integer, s52_sid integer, deleted integer)",
        "insert into kvd_s5200 values (10, 'O''K', 0)", "insert into kvd_s5200 values (11, 'B', 0)",
        "insert into kvd_s5201 values (10, 3, 0)", "insert into kvd_s5201 values (11, 4, 0)"})
    ASSERT_TRUE(db.execute(QLatin1String(sql))) << sql;
  // Role 3 is granted only sid 10. "O'K" matches that row, whose stored code contains the quote.
  // "B" is granted only to role 4, so it gives no row. The third code would make the condition
  // true for every row if it were spliced unquoted; zero rows shows it is read as one literal.
  for (const auto &[code, rows] : {std::pair{"O'K", 1}, {"B", 0}, {"' or '1'='1", 0}}) {
    // Substitutes 3 for the active role, the role that holds only the grant of sid 10.
    auto st = db.prepare(roleObjectStatement(QString::fromUtf8(code)).replace(QStringLiteral("::GloUserActiveRole::"), QStringLiteral("3")));
    ASSERT_TRUE(st && st->execute()) << code;
    int n = 0;
    while (st->next()) {
      ++n;
      EXPECT_EQ(st->value(0).toInt(), 10);
    }
    EXPECT_EQ(n, rows) << code;
  }
}

// getRoleObjectSID tries the grant query through the scripted macro services first, then a cache
// lookup keyed "table|code|field", and falls back to -1.
TEST_F(ServerProcedures, RoleObjectFromTheGrantElseTheCacheElseMinusOne) {
  ScriptedMacroServicesGuard services;
  const QString granted = roleObjectStatement(QStringLiteral("D01"));
  // rowsFor is keyed by the exact statement text, so only D01's query returns a row, with sid 42.
  services->rowsFor[granted] = {{{"sid", "42"}}};
  services->cacheLookups[QStringLiteral("KVD_VS5200_STD|D02|sid")] = QStringLiteral("7");
  const struct {
    const char *code, *sid;
  } cases[] = {{"D01", "42"}, {"D02", "7"}, {"D03", "-1"}};
  for (const auto &c : cases) {
    QString sid;
    getRoleObjectSID(nullptr, QLatin1String(c.code), sid);
    EXPECT_EQ(sid, QLatin1String(c.sid)) << c.code;
  }
  // All three codes issue the grant query, so D02's cached 7 and D03's -1 come only after that
  // query returned no row.
  ASSERT_EQ(services->requests.size(), 3);
  EXPECT_EQ(services->requests[0].name, QStringLiteral("Objekt SID holen"));
  EXPECT_EQ(services->requests[0].sql,
            QStringLiteral("select S5200.SID\r\nFROM\r\n  KVD_S5200 S5200\r\n ,KVD_S5201 S5201\r\nWHERE\r\n"
                           "      S5200.SID = S5201.S5200_SID\r\n  AND S5201.S52_SID = ::GloUserActiveRole::\r\n"
                           "  AND S5200.CODE = 'D01'\r\n  AND S5201.DELETED = 0\r\n  AND S5200.DELETED = 0"));
}

// The rank flags are never reset inside the loop, so each step also has the earlier flags set. The
// expected star count grows from one to three.
TEST_F(ServerProcedures, DisplayNameAndVersionInfo) {
  set("GloUser", QStringLiteral("meier"));
  EXPECT_EQ(getUserDisplayName(), QStringLiteral("meier "));
  const struct {
    const char *flag;
    const char *shown;
  } ranks[] = {{"GloIsAdmin", "meier *"}, {"GloIsSuperAdmin", "meier **"}, {"GloIsKAVORAdmin", "meier ***"}};
  for (const auto &r : ranks) {
    nmqContext()->SetGloParamBool(QLatin1String(r.flag), true);
    EXPECT_EQ(getUserDisplayName(), QLatin1String(r.shown));
  }
  set("GloVersion", QStringLiteral("Version 2.1.0.7, Stand 12.03.2024"));
  EXPECT_EQ(getVersionInfoText(), QStringLiteral("Version : 2.1.0.7\r\nStand   : 12.03.2024\r\nDatei   : ") +
                                      fileDateText(QString()) + QStringLiteral("\r\nDateiversion: ") +
                                      fileVersionText(QString()));
  EXPECT_FALSE(fileVersionText(QString()).isEmpty());
}

}  // namespace

#include "connection_test_fixture.h"
#include "data/ado_connection.h"
#include "data/ado_statements.h"
#include "foundation/sys_dll_loader.h"
#include "platform/db/procedure_registry.h"
#include "platform/db/recording_driver.h"
#include "platform/db/session_procedures.h"

namespace {

// The calls the session procedures of the process-wide registry receive.
class RecordedProcedures {
 public:
  // Replaces the handlers of the three session procedures in the process-wide registry. Each
  // replacement appends "name(arg,arg)" to calls and reports success, so a test sees every call
  // and its argument order.
  RecordedProcedures() {
    for (const char *name : {"init_globalvars", "set_objcode", "set_EnabledHistTrigger"})
      ProcedureRegistry::global().add(QLatin1String(name),
                                      [this, name](DbConnection &, const std::vector<DbValue> &args, DbError &) {
                                        QStringList values;
                                        for (const DbValue &v : args) values << v.toText();
                                        calls << QLatin1String(name) + QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
                                        return true;
                                      });
  }
  // Puts the regular session procedures back, so no handler that captured this object survives its
  // destruction or leaks into later tests.
  ~RecordedProcedures() { registerSessionProcedures(ProcedureRegistry::global()); }
  QStringList calls;
};

// procedures is a member, so the recording handlers are installed for each test before its body
// runs and are removed when the fixture is destroyed.
class ServerProcedureCalls : public ConnectionTest {
 protected:
  void set(const char *name, const QString &value) { nmqContext()->SetGloParamStr(QLatin1String(name), value); }
  RecordedProcedures procedures;
};

TEST_F(ServerProcedureCalls, OracleSessionGetsClientUserObjectAndTriggerSwitch) {
  auto connection = newConnection(QStringLiteral(":memory:"));
  set("GloMandantSID", QStringLiteral("5"));
  set("GloUserSID", QStringLiteral("17"));
  // Down: nothing runs, except that the code already held needs nothing.
  EXPECT_FALSE(initDBSessionGlobals(connection.get()));
  EXPECT_FALSE(setDBHistTrigger(connection.get(), true));
  EXPECT_FALSE(setDBObjCode(connection.get(), QStringLiteral("D01")));
  set("GloDB_ObjCode", QStringLiteral("D01"));
  // GloDB_ObjCode already holds D01, so an unchanged code returns true without a procedure call,
  // even while the connection is down.
  EXPECT_TRUE(setDBObjCode(connection.get(), QStringLiteral("D01")));
  EXPECT_TRUE(procedures.calls.isEmpty());

  ASSERT_TRUE(connection->openConnection(true, false));
  EXPECT_TRUE(initDBSessionGlobals(connection.get()));
  // Sends no call: the expected list below has no set_objcode(D01), because the held code is still
  // D01.
  EXPECT_TRUE(setDBObjCode(connection.get(), QStringLiteral("D01")));
  // The quote reaches the procedure unchanged, as in "set_objcode(O'K)".
  EXPECT_TRUE(setDBObjCode(connection.get(), QStringLiteral("O'K")));
  EXPECT_TRUE(setDBHistTrigger(connection.get(), false));
  // A code from a call record or a stored object is data: a function in it
  // runs no program and reaches the procedure as written.
  const QString ran = path(QStringLiteral("ran"));
  // The code carries a macro call that would create the file ran if it were expanded. The file's
  // absence at the next check shows it was passed as plain text.
  const QString code = QStringLiteral("X'::#execAndWait(/usr/bin/touch,") + ran + QStringLiteral(")::'");
  EXPECT_TRUE(setDBObjCode(connection.get(), code));
  EXPECT_FALSE(QFile::exists(ran));
  EXPECT_EQ(procedures.calls, (QStringList{"init_globalvars(5,17)", "set_objcode(O'K)", "set_EnabledHistTrigger(0)",
                                           "set_objcode(" + code + ")"}));
  // The held code becomes the last one sent. That held value is what lets a repeat of the same
  // code skip the call.
  EXPECT_EQ(nmqContext()->GetGloParam(QStringLiteral("GloDB_ObjCode"), QString()), code);
}

// The recording driver answers the @@version query with "SQL Server". The connection therefore
// uses the MS SQL statements checked below.
TEST_F(ServerProcedureCalls, MsSqlStatementsAsSent) {
  setSysDllFolder(QStringLiteral(NMQ21_LIBRARY_DIR));
  // The factory sets recorder when the connection creates its driver. The driver belongs to the
  // connection, so recorder is only used inside the block where the connection lives.
  RecordingConnection *recorder = nullptr;
  setAdoDriverFactory([&recorder]() -> std::unique_ptr<DbConnection> {
    auto driver = std::make_unique<RecordingConnection>();
    driver->addAnswer(QStringLiteral("@@version"),
                      DbScriptAnswer::withRows({QStringLiteral("V")}, {{DbValue(QStringLiteral("SQL Server"))}}), -1);
    recorder = driver.get();
    return driver;
  });
  const QString name = path(QStringLiteral("mssql.ini"));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[login]\r\nuser=sa\r\nServer=srv01\r\nDatabase=kvd\r\n");
  f.close();
  {
    TnmqADOConnection connection;
    connection.LoadFromConnectionFile(name);
    ASSERT_TRUE(connection.openConnection(true, false));
    set("GloMandantSID", QStringLiteral("5"));
    set("GloUserSID", QStringLiteral("17"));
    // Drops the statements sent while opening, so only the three procedure calls remain.
    recorder->clearCalls();
    EXPECT_TRUE(initDBSessionGlobals(&connection));
    EXPECT_TRUE(setDBHistTrigger(&connection, true));
    const QString code = QStringLiteral("D'1::#execAndWait(/usr/bin/touch,") + path(QStringLiteral("ran")) +
                         QStringLiteral(")::");
    EXPECT_TRUE(setDBObjCode(&connection, code));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("ran"))));
    // The script runner sends each statement without its ";"; the code
    // travels as the call's bound value.
    QStringList sent;
    for (const QString &statement : recorder->statements()) sent << statement.trimmed();
    // The IDs 5 and 17 are spliced into the text, while the object code stays a bind placeholder.
    EXPECT_EQ(sent, (QStringList{"EXEC dbo.init_globalvars 5, 17", "EXEC dbo. set_EnabledHistTrigger 1",
                                 "EXEC dbo.set_objcode :code"}));
    ASSERT_FALSE(recorder->calls().empty());
    const DbRecordedCall &call = recorder->calls().back();
    ASSERT_EQ(call.parameters.size(), 1u);
    // The whole code, quote and macro text included, is the call's single bound parameter.
    EXPECT_EQ(call.parameters[0].toText(), code);
  }
  setAdoDriverFactory(nullptr);
  setSysDllFolder(QString());
}

}  // namespace
