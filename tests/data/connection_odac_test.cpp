// Tests of the Oracle connection on the embedded engine: numbering, login,
// statements and scripts with their error positions, the provider's
// statement, field lists, settings by name, the default connection and the
// loader's connection.
#include <QRegularExpression>

#include "data/connection_app_params.h"
#include "data/default_connection.h"
#include "data/ora_loader.h"
#include "data/ora_session.h"
#include "data/smart_query.h"
#include "data/sql_dialect.h"
#include "data/sql_surgery.h"
#include "foundation/connect_ini.h"
#include "platform/dataset/dataset_provider.h"
#include "tests/data/connection_test_fixture.h"
#include "platform/local_message.h"
#include "tests/foundation/sql_log_viewer_stub.h"
#include "tests/warning_lines.h"

namespace {

// Turns a QString into a std::string so that gtest can print both sides of a failed comparison as
// text.
std::string s(const QString &text) { return text.toStdString(); }

// Shared schema for these tests. KVD_T01 gets one row, kunden starts empty, and kvd_s09 has a
// primary key on id but also a sid column, which the key-name tests below rely on.
const QString kSchema = QStringLiteral(
    "create table KVD_T01 (id varchar2(32) primary key, name varchar2(40), menge number(5));\r\n"
    "insert into KVD_T01 (id, name, menge) values ('1', 'eins', 1);\r\n"
    "create table kunden (nr number(5) primary key, name varchar2(40));\r\n"
    "create table kvd_s09 (sid number(10), id varchar2(32) primary key);\r\n");

class OdacConnection : public ConnectionTest {
 protected:
  // Opens an in-memory connection with login and builds kSchema on it. Failures are recorded with
  // EXPECT rather than ASSERT, so the test goes on and the caller still gets the connection.
  std::unique_ptr<TnmqODACConnection> connected(const QByteArray &debug = QByteArray()) {
    auto c = newConnection(QStringLiteral(":memory:"), debug);
    EXPECT_TRUE(c->openConnection(true, false)) << s(c->LastErrorText());
    EXPECT_EQ(s(c->exec_script(kSchema)), "");
    return c;
  }
  // Collects the texts of every message box the fixture's ui has recorded so far, in order. Tests
  // count them to see whether an error was shown to the user.
  std::vector<QString> boxes() {
    std::vector<QString> texts;
    for (const auto &r : ui.ui().records()) texts.push_back(r.message.text);
    return texts;
  }
};

}  // namespace

TEST_F(OdacConnection, ConnectionsAreNumberedAndTagTheirLogLines) {
  // Seeds the global sequence at 41. Each new connection takes the next number and writes it back,
  // so the two connections get 42 and 43 and the stored value ends at 43.
  storer.SetGloParamInt(QStringLiteral("GloConnSequence"), 41);
  auto first = newConnection(QStringLiteral(":memory:"), "ProtUse=1\r\n");
  auto second = newConnection(QStringLiteral(":memory:"), "ProtUse=1\r\n");
  EXPECT_EQ(first->ConnectionNumber(), 42);
  EXPECT_EQ(second->ConnectionNumber(), 43);
  EXPECT_EQ(storer.GetGloParamInt(QStringLiteral("GloConnSequence"), 0), 43);
  // Statement numbers are per connection and start at 1 on each.
  EXPECT_EQ(first->nextStatementNumber(), 1);
  EXPECT_EQ(first->nextStatementNumber(), 2);

  ViewerStub viewer;
  // A log line is sent under the connection's number. The flag chooses the prefix: true gives "1#"
  // and false gives "0#", as the next checks show.
  second->logSql(QStringLiteral("select 1 from dual"), true);
  EXPECT_TRUE(viewer.received(localMessageBytes(43, QStringLiteral("1#select 1 from dual"))));
  first->logSql(QStringLiteral("Params"), false);
  EXPECT_TRUE(viewer.received(localMessageBytes(42, QStringLiteral("0#Params"))));
  storer.SetGloParamStr(QStringLiteral("GloUser"), QStringLiteral("4711"));
  storer.SetGloParamStr(QStringLiteral("GloUserName"), QStringLiteral("Meier"));
  // The user is trimmed, so " nmq " becomes nmq. InitAppParams then sends an init command built
  // from the db user, the alias, a caption of user@alias, and the app user and user name taken
  // from the global parameters.
  ASSERT_EQ(first->connect(QStringLiteral(" nmq "), QString(), QStringLiteral(":memory:")), 0);
  first->InitAppParams();
  EXPECT_TRUE(viewer.received(localMessageBytes(
      42, QStringLiteral("COMMAND#init\r\ndb_user=nmq\r\ndb_alias=:memory:\r\napp_Caption=nmq@:memory:\r\n"
                         "app_user=4711\r\napp_username=Meier\r\n"))));
}

TEST_F(OdacConnection, LoginTrimsAndReportsFailures) {
  auto c = newConnection(QStringLiteral(":memory:"));
  EXPECT_TRUE(c->openConnection(false, false));  // no log-in asked, no AutoLogin: not connected
  EXPECT_FALSE(c->Connected());
  c->SetConnected(true);  // the login of the connection file
  EXPECT_TRUE(c->Connected());
  c->SetConnected(false);
  EXPECT_FALSE(c->Connected());

  c->SetLoginText(QStringLiteral("meier"));
  // Both user and alias are trimmed before connecting, so "  :memory:  " reaches the session as
  // :memory:.
  ASSERT_EQ(c->connect(QStringLiteral(" nmq "), QStringLiteral("geheim"), QStringLiteral("  :memory:  ")), 0);
  EXPECT_TRUE(c->Connected());
  EXPECT_EQ(s(c->Session()->Server), ":memory:");
  EXPECT_EQ(s(c->getUser()), "nmq");
  EXPECT_EQ(s(c->getAlias()), ":memory:");
  EXPECT_EQ(s(c->SystemFieldUser()), "");  // every connect clears it
  EXPECT_TRUE(IsOracle10or11(c.get()));
  EXPECT_TRUE(c->openConnection(true, true));  // kept

  const QString missing = path(QStringLiteral("fehlt.db"));
  // Connecting to a file that does not exist returns -1 and leaves the connection closed with no
  // server version. The error text names the user and alias but never the password.
  EXPECT_EQ(c->connect(QStringLiteral("nmq"), QStringLiteral("geheim"), missing), -1);
  EXPECT_FALSE(c->Connected());
  EXPECT_TRUE(c->GetServerVersion().isEmpty());
  EXPECT_TRUE(c->LastErrorText().startsWith(QStringLiteral("connect: ")));
  EXPECT_TRUE(c->LastErrorText().endsWith(QStringLiteral("\r\nUser: nmq Alias: ") + missing));
  EXPECT_FALSE(c->LastErrorText().contains(QStringLiteral("geheim")));

  // The login of the settings fails: the reason is shown.
  auto d = newConnection(missing);
  // With a failing login, openConnection returns false and shows exactly one box, whose text
  // equals LastErrorText.
  EXPECT_FALSE(d->openConnection(true, false));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], d->LastErrorText());
  // Disconnecting a connection that never connected still returns 0.
  EXPECT_EQ(d->disconnect(), 0);
}

// The embedded engine's side file of waiting writers cannot be made: the
// login says so once as an internal warning naming the folder, and the
// connection works.
TEST_F(OdacConnection, ASideFileThatCannotBeMadeIsAnInternalWarning) {
  // A directory takes the name of the side file, so the engine cannot create that file next to the
  // database.
  const QString database = path(QStringLiteral("daten.db"));
  QFile(database).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QDir().mkdir(database + QStringLiteral("-writers")));
  WarningLines warnings;
  auto c = newConnection(database);
  ASSERT_TRUE(c->openConnection(true, false)) << s(c->LastErrorText());
  EXPECT_EQ(s(c->exec_script(kSchema)), "");
  // The warning is given exactly once, even though the login and the schema script both use the
  // connection afterwards.
  ASSERT_EQ(warnings.lines.size(), 1) << s(warnings.lines.join(QLatin1Char('|')));
  EXPECT_EQ(s(warnings.lines[0]),
            s(QStringLiteral("Die Datei \"daten.db-writers\" für wartende Schreiber kann im Verzeichnis \"") + dir.path() +
              QStringLiteral("\" nicht angelegt werden: Der Name bezeichnet ein Verzeichnis. Die Verbindungen arbeiten "
                             "ohne sie weiter.")));
}

TEST_F(OdacConnection, ExecSqlAndScriptsKeepTheErrorPosition) {
  auto c = connected();
  // Before any failure there is no position to report.
  EXPECT_EQ(s(c->getErrorPosition(QStringLiteral("exec_sql"))), "");
  const QString bad = QStringLiteral("select name\r\nfrom KVD_T01\r\nwhere nosuch = 1");
  const QString error = c->exec_sql(bad);
  // The error text is made of the function name, the elapsed time, the engine message and then the
  // failing statement itself.
  EXPECT_TRUE(error.startsWith(QStringLiteral("exec_sql: 00:00.000 \r\nORA-00904"))) << s(error);
  EXPECT_TRUE(error.endsWith(QStringLiteral("\r\n") + bad));
  EXPECT_EQ(c->LastErrorText(), error);
  // "3;7" is row;column. The bad name sits on the third line, "where nosuch = 1", and "where "
  // takes six characters, so nosuch starts at column 7.
  EXPECT_EQ(s(c->getErrorPosition(QStringLiteral("exec_sql"))), "3;7");
  // A statement that succeeds leaves the position of the last failure.
  EXPECT_EQ(s(c->exec_sql(QStringLiteral("update KVD_T01 set menge = 2"))), "");
  EXPECT_EQ(s(c->LastErrorText()), "");
  // An empty name still returns the stored position of the last failure.
  EXPECT_EQ(s(c->getErrorPosition(QString())), "3;7");

  const QString script = QStringLiteral("insert into kunden values (1, 'a');\r\n\r\n  insert into nix values (2);");
  const QString scriptError = c->exec_script(script);
  // A script error adds the word Fehler after the time. Statements that ran before the failing one
  // are not rolled back by the script.
  EXPECT_TRUE(scriptError.startsWith(QStringLiteral("exec_script: 00:00.000 Fehler\r\nORA-00942")))
      << s(scriptError);
  EXPECT_EQ(s(c->getErrorPosition(QStringLiteral("exec_script"))), "3;3");
  EXPECT_EQ(s(c->exec_script(QStringLiteral("delete from kunden"))), "");
  EXPECT_EQ(s(c->getErrorPosition(QStringLiteral("exec_script"))), "");  // a script starts afresh

  const QString file = path(QStringLiteral("skript.sql"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("insert into kunden values (7, 'sieben');\n");
  f.close();
  // Running a script file returns 0 on success. A missing file returns -1 and sets the error text.
  EXPECT_EQ(c->exec_script_file(file), 0);
  EXPECT_EQ(c->exec_script_file(path(QStringLiteral("fehlt.sql"))), -1);
  EXPECT_FALSE(c->LastErrorText().isEmpty());
}

TEST_F(OdacConnection, StatementOfTheProviderQuery) {
  auto c = connected();
  TnmqSmartQuery *query = c->ProviderQuery();
  QString set;
  const QString sql = QStringLiteral("select * from KVD_T01 where id = :id and name = :name and menge = :menge");
  try {
    // Three placeholders but only two values: the call throws, and its message lists the given
    // values and then the statement.
    c->setDatasetSql(query, sql, set, {QStringLiteral("1"), QStringLiteral("eins")}, {});
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(s(e.Message()), s("setDatasetSql (qProvider): abweichende Parameterzahl :\r\nParameter : 1\r\neins\r\n"
                                "\r\nSQL:" + sql));
  }
  // With a value for each placeholder, the values are bound in order, so parameter 1 (:name) gets
  // eins, and the statement is copied back into set.
  c->setDatasetSql(query, sql, set, {QStringLiteral("1"), QStringLiteral("eins"), QStringLiteral("1")}, {});
  EXPECT_EQ(set, sql);
  EXPECT_EQ(s(query->Params()[1].AsString()), "eins");
  EXPECT_EQ(c->getDatasetSql(query), sql);

  TnmqSmartQuery other;
  TDriverQuery plain;
  plain.setObjectName(QStringLiteral("plain"));
  try {
    // Only a smart query is accepted. The message names the object and its actual class.
    c->getDatasetSql(&plain);
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(s(e.Message()), "getDatasetSql (plain): falscher Klassentyp, keine SmartQuery TDriverQuery");
  }
  EXPECT_THROW(c->setDatasetSql(&plain, sql, set, {}, {}), Exception);

  // An error while opening the provider's query is reported as an offset.
  query->SetSQLText(QStringLiteral("select nosuch from KVD_T01"));
  // A failing open of the provider's query is stored under data_request as a single offset, not as
  // row;column. "select " is 7 characters, so nosuch is at offset 7.
  EXPECT_THROW(query->Open(), Exception);
  EXPECT_EQ(s(c->getErrorPosition(QStringLiteral("data_request"))), "7");
}

TEST_F(OdacConnection, FieldListsAreReadOnceAndKeyedByName) {
  auto c = connected();
  // An empty table name yields an empty list without reading anything.
  EXPECT_EQ(s(c->getMainFields(QString())), "");
  // Names come back in upper case, each preceded by ';', with ";;" closing the list.
  EXPECT_EQ(s(c->getMainFields(QStringLiteral("KVD_T01"))), ";ID;NAME;MENGE;;");
  EXPECT_EQ(s(c->OpenSqlQuery()->SQLText()),
            "/* getMainFields - Feldliste ermitteln */\r\nselect * \r\nfrom KVD_T01\r\n where id = '-9999'");
  EXPECT_EQ(s(c->getMainFields(QStringLiteral("kunden"))), ";NR;NAME;;");
  const QString kundenRead = c->OpenSqlQuery()->SQLText();
  EXPECT_TRUE(kundenRead.endsWith(QStringLiteral("from kunden\r\n where 1 = 2 ")));
  // The second request for KVD_T01 does not run a statement. The last statement text is still the
  // one for kunden.
  c->getMainFields(QStringLiteral("KVD_T01"));
  EXPECT_EQ(c->OpenSqlQuery()->SQLText(), kundenRead);  // from the cache: not read again
  EXPECT_EQ(s(c->exec_sql(QStringLiteral("drop table KVD_T01"))), "");
  // The cache is keyed without regard to case and outlives the table itself.
  EXPECT_EQ(s(c->getMainFields(QStringLiteral("kvd_t01"))), ";ID;NAME;MENGE;;");  // any case, from the cache

  // Field names are trimmed and compared without case. Any one unknown name, such as preis, makes
  // fieldsMissing true.
  EXPECT_FALSE(c->fieldsMissing(QStringLiteral("kvd_t01"), QStringLiteral(" name ;Id")));
  EXPECT_TRUE(c->fieldsMissing(QStringLiteral("kvd_t01"), QStringLiteral("name;preis")));
  // An unknown table throws and also shows one box holding the open_sql error.
  EXPECT_THROW(c->getMainFields(QStringLiteral("nix")), Exception);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("open_sql: ORA-00942")));

  // Only the upper-case names listed count as tables keyed by their name. Lower case, mixed case,
  // a schema prefix or the TSI_ form do not.
  const std::pair<const char *, bool> names[] = {
      {"KVD_S01", true}, {"GLO_X", true}, {"WKD_Y", true}, {"TSIS_Z", true},
      {"kvd_s01", false}, {"OTHER.KVD_S01", false}, {"TSI_Z", false}, {"Kvd_s01", false},
  };
  for (const auto &[table, byName] : names) EXPECT_EQ(isNamedKeyTable(table), byName) << table;
  // For tables keyed by name the key field comes from the name itself. KVD_S01 and KVD_D91 do not
  // exist in the schema and still get SID and ID.
  EXPECT_EQ(c->ProviderQuery()->KeyFieldNames(QStringLiteral("KVD_S01")), QStringList{QStringLiteral("SID")});
  EXPECT_EQ(c->ProviderQuery()->KeyFieldNames(QStringLiteral("KVD_D91")), QStringList{QStringLiteral("ID")});
  // By name KVD_S09 is keyed by SID; written in lower case or with a schema
  // the dictionary answers with its primary key.
  EXPECT_EQ(c->ProviderQuery()->KeyFieldNames(QStringLiteral("KVD_S09")), QStringList{QStringLiteral("SID")});
  EXPECT_EQ(c->ProviderQuery()->KeyFieldNames(QStringLiteral("kvd_s09")), QStringList{QStringLiteral("ID")});
  EXPECT_EQ(c->ProviderQuery()->KeyFieldNames(QStringLiteral("kunden")), QStringList{QStringLiteral("NR")});
  // A schema-qualified name of a table that does not exist gets no key fields at all.
  EXPECT_EQ(c->ProviderQuery()->KeyFieldNames(QStringLiteral("OTHER.KVD_S09")), QStringList());
}

TEST_F(OdacConnection, SettingsByName) {
  auto c = newConnection(QStringLiteral(":memory:"));
  struct Case {
    const char *name, *value;
    int result;
    const char *lastError;
  };
  // Each case holds a name, a value, the expected result and the expected error text. An empty
  // expected text means the error text is not checked for that case. The password is masked as ***
  // in the message.
  const Case cases[] = {
      {"CommandTimeout", "60", 0, ""},
      {"prot2file", "1", 0, ""},
      {"IniUser", "x", -1, "Parameter <IniUser> <x>"},
      {"nosuch", "1", -1, "Parameter <nosuch> <1>"},
      {"IniPassw", "geheim", -1, "Parameter <IniPassw> <***>"},
      {"username", "Meier", -1, ""},
      {"commitonpost", "1", -1, ""},
      {"inialias", "ORCL", -1, ""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(c->setAppParam(k.name, k.value), k.result);
    if (*k.lastError) {
      EXPECT_EQ(s(c->LastErrorText()), k.lastError);
    }
  }
  EXPECT_EQ(c->Settings()->CommandTimeout, 60);
  EXPECT_TRUE(c->Settings()->Prot2File);
  EXPECT_EQ(s(c->Settings()->IniUser), "nmq");
  EXPECT_EQ(s(c->Settings()->Username), "Meier");
  // None of the refusals above showed a box.
  EXPECT_TRUE(boxes().empty());
  // A value that is not a number returns -1 and shows the conversion message in one box.
  EXPECT_EQ(c->setAppParam(QStringLiteral("CommandTimeout"), QStringLiteral("sechzig")), -1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(s(boxes()[0]), "'sechzig' ist kein gültiger Integerwert");

  // Settings are looked up without regard to case.
  EXPECT_EQ(c->getAppParam(QStringLiteral("commandtimeout")), Variant(60));
  EXPECT_EQ(c->getAppParam(QStringLiteral("ShowAfterOpenSql")), Variant(true));
  EXPECT_EQ(c->getAppParam(QStringLiteral("IniAlias")), Variant(QStringLiteral(":memory:")));
  EXPECT_EQ(c->getAppParam(QStringLiteral("UseSQLParams")), Variant(QString()));
  c->Settings()->IniPassw = QStringLiteral("geheim");
  // The password is never read back: even once set, it comes out as an empty string.
  EXPECT_EQ(c->getAppParam(QStringLiteral("IniPassw")), Variant(QString()));

  c->Settings()->ShowAfterOpenSql = false;
  c->SetProtUse(true);
  EXPECT_TRUE(c->GetProtUse());
  EXPECT_TRUE(c->Settings()->ShowAfterOpenSql);
  // The text "0" switches the system fields off and "1" switches them on.
  c->SetSystemFields(QStringLiteral("0"));
  EXPECT_FALSE(c->SystemFields());
  c->SetSystemFields(QStringLiteral("1"));
  EXPECT_TRUE(c->SystemFields());
}

TEST_F(OdacConnection, ProtUseMakesReportedErrorsRaise) {
  // The debug text turns on ProtUse and logging to file. With them, a failed open_sql is both
  // shown and raised instead of only being returned as text.
  auto c = connected("ProtUse=1\r\nProt2File=1\r\n");
  try {
    c->open_sql(QStringLiteral("select * from nix"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Fehler im PondoServer:\r\n\r\nFEHLER: open_sql: ORA-00942")));
  }
  EXPECT_EQ(boxes().size(), 1u);  // shown first, then raised
}

TEST_F(OdacConnection, TransactionsAndTheProcedureCall) {
  auto c = connected();
  EXPECT_EQ(c->startTransaction(), 0);
  // Only one transaction can be open at a time, so a second start throws.
  EXPECT_THROW(c->startTransaction(), Exception);
  EXPECT_EQ(s(c->exec_sql(QStringLiteral("insert into kunden values (1, 'a')"))), "");
  // The rollback undoes the insert, so the count that follows reads 0.
  EXPECT_EQ(c->rollback(), 0);
  EXPECT_EQ(s(c->open_sql(QStringLiteral("select count(*) as n from kunden"))), "");
  EXPECT_EQ(c->OpenSqlQuery()->FieldByName(QStringLiteral("N"))->AsInteger(), 0);
  EXPECT_EQ(c->commit(), 0);  // nothing open: nothing to do

  // A procedure the engine does not know raises rather than returning an error code.
  EXPECT_THROW(c->storedProcWrite(QStringLiteral("nosuch_proc"), QStringLiteral("1")), Exception);
  c->disconnect();
  // Once disconnected, commit throws instead of returning an error code.
  EXPECT_THROW(c->commit(), Exception);
}

TEST_F(OdacConnection, ExternalSessionMustBeGiven) {
  TnmqODACConnection without;
  try {
    // Attaching without a session throws at once.
    without.AttachConnection(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(s(e.Message()), "TnmqODACConnection.DoAfterCreate : Externe Conenction nicht gesetzt");
  }
  TOraSession session;
  session.Server = QStringLiteral(":memory:");
  ASSERT_TRUE(session.Connect());
  {
    TnmqODACConnection attached;
    // Attaching returns 0, marks the connection as external, hands back the same session pointer,
    // and is connected because the session already is.
    EXPECT_EQ(attached.AttachConnection(&session), 0);
    EXPECT_TRUE(attached.ExternalConnection());
    EXPECT_EQ(attached.GetDBConnection(), &session);
    EXPECT_TRUE(attached.Connected());
    EXPECT_EQ(s(attached.exec_sql(QStringLiteral("create table t (a number(5))"))), "");
  }
  EXPECT_TRUE(session.Connected());  // not the connection's to free
}

TEST_F(OdacConnection, InfoTextNamesUserAndServerButNoPassword) {
  auto c = connected();
  c->Settings()->IniPassw = QStringLiteral("geheim");
  const QString info = c->GetInfoText();
  // The info text gives the user as user@alias and ends with the password left out.
  EXPECT_TRUE(info.contains(QStringLiteral("\r\nDB User                 : nmq@:memory:\r\n\r\n11.2")));
  EXPECT_TRUE(info.contains(QStringLiteral("\r\nOCI \r\n\r\n") + QString(50, QLatin1Char('-')) + QStringLiteral("\r\n\r\n")));
  EXPECT_TRUE(info.contains(QStringLiteral("\r\nDOA Version             : 3.4.6.1")));
  EXPECT_TRUE(info.contains(QStringLiteral("\r\nDatum/Uhrzeit am Server : 07.03.2024 14:05:09")));
  EXPECT_TRUE(info.contains(QStringLiteral("\r\nIniUser                 : nmq")));
  EXPECT_FALSE(info.contains(QStringLiteral("geheim")));
  // Part 0 of the system info is part 1 and part 2 joined by a blank line.
  EXPECT_EQ(c->GetSystemInfo(0), c->GetSystemInfo(1) + QStringLiteral("\r\n\r\n") + c->GetSystemInfo(2));
}

TEST_F(OdacConnection, DefaultConnectionResolvesMarkersForItsDialect) {
  const QString sql = QStringLiteral("select a from t ::ora:: where b = 1");
  {
    auto c = newConnection(QStringLiteral(":memory:"));
    SetDefaultConnection(c.get());
    EXPECT_EQ(DefaultConnection(), c.get());
    // With a default connection set, the ::ora:: marker is removed and leaves its surrounding
    // spaces in place.
    EXPECT_EQ(s(applyDefaultConnectionMarkers(sql)), "select a from t  where b = 1");
    // With the main version set to 9, ::ora10:: turns into "--", which comments out the rest of
    // the line.
    storer.SetGloParamStr(QStringLiteral("GloDBVersionMain"), QStringLiteral("9"));
    EXPECT_EQ(s(applyDefaultConnectionMarkers(QStringLiteral("x ::ora10:: y"))), "x -- y");
  }
  EXPECT_EQ(DefaultConnection(), nullptr);  // gone with its connection
  EXPECT_FALSE(hasDefaultConnection());
  // Without a default connection the markers stay untouched.
  EXPECT_EQ(applyDefaultConnectionMarkers(sql), sql);
}

TEST_F(OdacConnection, LoaderTakesOnlyAnOracleConnection) {
  auto c = newConnection(QStringLiteral(":memory:"));
  TnmqOraLoader loader;
  // The loader takes its session from the connection, so both point to the same session.
  loader.SetConnection(c.get());
  EXPECT_EQ(loader.Connection(), c.get());
  EXPECT_EQ(loader.Session(), c->Session());
  try {
    // A null connection is refused with the class-type message. The type name after the colon is
    // empty for null.
    loader.SetConnection(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(s(e.Message()), "TnmqOraLoader.SetConnection : falscher Klassentyp fuer die Connection: ");
  }
  EXPECT_EQ(s(GetODACVersion()), "6.20.0.11");
}
