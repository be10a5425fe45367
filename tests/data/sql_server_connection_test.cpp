// Tests of the MS SQL connection on the recording driver: the login and
// its statements, the connection string from the settings and from UDL
// files, converted requests and statements against unconverted scripts,
// parameters, error texts, transactions and the SQL log.
#include <QFile>
#include <QTemporaryDir>

#include "data/ado_connection.h"
#include "data/ado_statements.h"
#include "data/default_connection.h"
#include "data/sql_dialect.h"
#include "foundation/macro_language.h"
#include "foundation/sys_dll_loader.h"
#include "foundation/system_information.h"
#include "platform/ansi_codec.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/recording_driver.h"
#include "tests/data/connection_test_fixture.h"

namespace {

// Converts a QString to std::string so that failed EXPECT_EQ checks print the text itself.
std::string s(const QString &text) { return text.toStdString(); }

// The recording driver returns this text to every statement containing @@version, and
// GetServerVersion must hand it back unchanged.
const QString kVersion = QStringLiteral("Microsoft SQL Server 2019 (RTM) - 15.0.2000.5");

// A driver that answers its login but is gone at once.
class DroppingConnection : public RecordingConnection {
 public:
  // Reports the line as closed even right after the driver accepted the login, so the caller sees
  // a connection that is gone at once.
  bool isOpen() const override { return false; }
};

// Builds a driver error that carries two diagnostic records; code and sqlState on top repeat the
// first record, and the text joins both record texts with a bare \n.
DbError twoRecords() {
  DbError e;
  e.code = 208;
  e.sqlState = QStringLiteral("42S02");
  e.text = QStringLiteral("[FreeTDS][SQL Server]Ungültiger Objektname 'nix'.\n[FreeTDS][SQL Server]Statement(s) could "
                          "not be prepared.");
  e.records = {{208, QStringLiteral("42S02"), QStringLiteral("[FreeTDS][SQL Server]Ungültiger Objektname 'nix'.")},
               {8180, QStringLiteral("42000"),
                QStringLiteral("[FreeTDS][SQL Server]Statement(s) could not be prepared.")}};
  return e;
}

// Each login asks the factory for a new RecordingConnection, and db is repointed to that newest
// driver. The tests then read db to see the statements, parameters and transaction calls the
// connection made.
class SqlServerConnection : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    setSysDllFolder(QStringLiteral(NMQ21_LIBRARY_DIR));
    // The factory reads dropping at each login, so setting it affects only connections that log in
    // afterwards.
    setAdoDriverFactory([this]() -> std::unique_ptr<DbConnection> {
      std::unique_ptr<RecordingConnection> driver;
      if (dropping) {
        driver = std::make_unique<DroppingConnection>();
      } else {
        driver = std::make_unique<RecordingConnection>();
      }
      // Answers the version query with a one-row, one-column result, so a login can read kVersion
      // without a scripted answer in each test.
      driver->addAnswer(QStringLiteral("@@version"),
                        DbScriptAnswer::withRows({QStringLiteral("V")}, {{DbValue(kVersion)}}), -1);
      // db is a plain pointer; the connection owns the driver, so db is only valid while that
      // connection lives.
      db = driver.get();
      return driver;
    });
  }
  // Resets the factory and the library folder, so a later test in the same process starts without
  // this fixture's driver or library path.
  void TearDown() override {
    setAdoDriverFactory(nullptr);
    setSysDllFolder(QString());
  }

  // A loaded MS SQL connection over a connection file with the login of a
  // server; more lines go to its end.
  std::unique_ptr<TnmqADOConnection> newSqlConnection(const QByteArray &debug = QByteArray(),
                                                      const QByteArray &more = QByteArray()) {
    const QString name = path(QStringLiteral("mssql.ini"));
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    // The debug and more bytes follow the ProtPath line, so they fall into the [Debug] section
    // unless they open a section of their own. ProtPath sends the SQL log into the test's
    // temporary folder.
    f.write("[login]\r\nuser=sa\r\nServer=srv01\r\nDatabase=kvd\r\n[Options]\r\nCommandTimeout=45\r\n[Debug]\r\nProtPath=" +
            dir.path().toUtf8() + "\r\n" + debug + more);
    f.close();
    auto c = std::make_unique<TnmqADOConnection>();
    c->setObjectName(QStringLiteral("mssql"));
    c->LoadFromConnectionFile(name);
    // The password is set after loading because the file carries none. It contains a semicolon, so
    // the connection strings must quote it: "Ge;heim" in the OLE DB form and {Ge;heim} in the ODBC
    // form.
    c->Settings()->IniPassw = QStringLiteral("Ge;heim");
    return c;
  }

  std::unique_ptr<TnmqADOConnection> connected(const QByteArray &debug = QByteArray()) {
    auto c = newSqlConnection(debug);
    // Logs in and then clears the calls, so a test sees only its own statements and not the three
    // session statements of the login.
    EXPECT_TRUE(c->openConnection(true, false)) << s(c->LastErrorText());
    db->clearCalls();
    return c;
  }

  QStringList boxes() {
    QStringList texts;
    // Collects the text of each message box the fixture's ui recorded, in the order they were
    // shown.
    for (const auto &r : ui.ui().records()) texts.append(r.message.text);
    return texts;
  }

  QString writeFile(const QString &name, const QByteArray &bytes) {
    // f is flushed and closed when it leaves scope on return, before the caller uses the returned
    // path.
    QFile f(path(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path(name);
  }

  RecordingConnection *db = nullptr;
  bool dropping = false;
};

}  // namespace

TEST_F(SqlServerConnection, LoginSendsTheSessionStatementsAndReadsTheVersion) {
  auto c = newSqlConnection();
  // Without a login request and without AutoLogin, the call still succeeds but leaves the
  // connection closed.
  EXPECT_TRUE(c->openConnection(false, false));  // no log-in asked, no AutoLogin: not connected
  EXPECT_FALSE(c->Connected());
  ASSERT_TRUE(c->openConnection(true, false)) << s(c->LastErrorText());
  EXPECT_TRUE(c->Connected());

  // The connection keeps the OLE DB form of the string, while the driver gets the ODBC translation
  // below. User ID becomes UID, Password becomes PWD, Initial Catalog becomes Database and Data
  // Source becomes Server.
  EXPECT_EQ(s(c->ADOConnection()->ConnectionString),
            "Provider=SQLOLEDB.1;User ID=sa;Password=\"Ge;heim\";Initial Catalog=kvd;Data Source=srv01");
  EXPECT_EQ(s(db->lastConnectParams().connectionString),
            "DRIVER={FreeTDS};UID=sa;PWD={Ge;heim};Database=kvd;Server=srv01");
  // The login sends two session settings and the version query, in this order, each ending in
  // \r\n.
  EXPECT_EQ(db->statements(), QStringList({QStringLiteral("SET ANSI_PADDING OFF\r\n"),
                                           QStringLiteral("SET CONCAT_NULL_YIELDS_NULL OFF\r\n"),
                                           QStringLiteral("/* PondoServer - Version */\r\nSELECT @@version")}));
  // CommandTimeout=45 from the file's [Options] section reaches every executed statement of the
  // login.
  for (const DbRecordedCall &call : db->calls()) {
    if (call.kind == DbRecordedCall::Kind::Execute) {
      EXPECT_EQ(call.queryTimeout, 45) << s(call.sql);
    }
  }
  EXPECT_EQ(c->GetServerVersion(), kVersion);
  EXPECT_EQ(s(c->getUser()), "sa");
  EXPECT_EQ(s(c->getAlias()), "kvd");
  EXPECT_TRUE(boxes().isEmpty());

  // The connection is already open, so the call makes no second login, and the count stays at the
  // three login statements.
  EXPECT_TRUE(c->openConnection(true, true));  // kept: no second login
  EXPECT_EQ(db->statements().size(), 3);
  EXPECT_EQ(c->disconnect(), 0);
  EXPECT_FALSE(c->Connected());

  // A refused login leaves the reason, which the settings' login shows.
  db->failNextOpen(DbScriptAnswer::withError(18456, QStringLiteral("Login failed for user 'sa'.")).error);
  EXPECT_FALSE(c->openConnection(true, false));
  // The error text holds the step, an empty bracket, the driver's message, and then the user and
  // alias taken from the settings.
  EXPECT_EQ(s(c->LastErrorText()), "connect: [] Login failed for user 'sa'.\r\nUser: sa Alias: kvd");
  EXPECT_EQ(boxes(), QStringList{c->LastErrorText()});
}

TEST_F(SqlServerConnection, ConnectionStringFromTheSettings) {
  struct Case {
    const char *title;
    std::function<void(TnmqConnectIni &)> change;
    // An empty connection string marks a case that is refused before any driver is asked.
    const char *connectionString;  // empty: refused with the message
    const char *message;
  };
  // Options are appended after Data Source as written. Each of the other cases blanks one required
  // setting; a user of only spaces counts as missing.
  const Case cases[] = {
      {"options", [](TnmqConnectIni &st) { st.MSSQLOptions = QStringLiteral("Port=1433;Driver=FreeTDS"); },
       "Provider=SQLOLEDB.1;User ID=sa;Password=\"Ge;heim\";Initial Catalog=kvd;Data Source=srv01;Port=1433;"
       "Driver=FreeTDS",
       ""},
      {"no provider", [](TnmqConnectIni &st) { st.Provider.clear(); }, "",
       "Es wurde kein Provider in der Connection-Datei angegeben"},
      {"no user", [](TnmqConnectIni &st) { st.IniUser = QStringLiteral("  "); }, "",
       "Es wurde kein Login-Nutzer in der Connection-Datei angegeben"},
      {"no database", [](TnmqConnectIni &st) { st.Database.clear(); }, "",
       "Es wurde keine Datenbank in der Connection-Datei angegeben"},
      {"no server", [](TnmqConnectIni &st) { st.Server.clear(); }, "",
       "Es wurde kein Datenbank-Server in der Connection-Datei angegeben"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.title);
    // Clears the recorded boxes, so each case sees only its own message.
    ui->clear();
    auto c = newSqlConnection();
    k.change(*c->Settings());
    // Empty arguments make connect take user, password and database from the settings.
    const int result = c->connect(QString(), QString(), QString());
    EXPECT_EQ(s(c->ADOConnection()->ConnectionString), k.connectionString);
    // A case is refused when message is not empty: connect returns -1, shows exactly that box and
    // makes no driver call.
    if (*k.message) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(boxes(), QStringList{QString::fromUtf8(k.message)});
      EXPECT_TRUE(db->calls().empty());  // nothing was tried
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(boxes().isEmpty());
    }
  }

  // Integrated security takes the user of the session.
  auto c = newSqlConnection();
  // Integrated security replaces the user and password pair with Integrated Security=SSPI, or
  // Trusted_Connection=yes in the ODBC form. The user is then the session's user name.
  c->Settings()->NT_Auth = true;
  c->Settings()->MSSQLOptions = QStringLiteral("App=syncomat");
  ASSERT_EQ(c->connect(QString(), QString(), QString()), 0);
  EXPECT_EQ(s(c->ADOConnection()->ConnectionString),
            "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=kvd;Data Source=srv01;App=syncomat");
  EXPECT_EQ(s(db->lastConnectParams().connectionString),
            "DRIVER={FreeTDS};Trusted_Connection=yes;Database=kvd;Server=srv01;App=syncomat");
  EXPECT_EQ(c->getUser(), getUserName());
}

TEST_F(SqlServerConnection, LoginFromAUdlFileOfTheSettings) {
  auto c = newSqlConnection();
  // A UTF-16 UDL file with a byte order mark. Server and database are cleared so that both must
  // come from the file.
  c->Settings()->UdlFile = QStringLiteral(NMQ_FIXTURES "/udl/utf16_bom.udl");
  c->Settings()->Server.clear();
  c->Settings()->Database.clear();
  ASSERT_TRUE(c->openConnection(true, false)) << s(c->LastErrorText());
  // The keys keep the order of the UDL file. A closing brace inside a braced ODBC value is written
  // twice, which gives the }}} at the password's end.
  EXPECT_EQ(s(db->lastConnectParams().connectionString),
            "DRIVER={FreeTDS};PWD={Ge;heim}}};UID=sa;Database=kvd;Server=srv01\\prod");
  EXPECT_EQ(s(c->getUser()), "sa");
  // Reading the UDL also fills the settings' server.
  EXPECT_EQ(s(c->Settings()->Server), "srv01\\prod");
  EXPECT_EQ(s(c->getAlias()), "kvd");

  auto missing = newSqlConnection();
  missing->Settings()->UdlFile = path(QStringLiteral("fehlt.udl"));
  EXPECT_FALSE(missing->openConnection(true, false));
  // A UDL file that does not exist refuses the login with a box naming its full path.
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Login: UDL-Datei \"") + path(QStringLiteral("fehlt.udl")) +
                                 QStringLiteral("\" wurde nicht gefunden.")});
}

TEST_F(SqlServerConnection, SecondLoginPathMasksThePassword) {
  auto c = newSqlConnection();
  // No UDL file is set yet, so this second login path refuses at once.
  EXPECT_EQ(c->ConnectUDL(), -1);
  // SetUdlFile returns the file now in use; a path that does not exist is not taken, so nothing is
  // set.
  EXPECT_EQ(c->SetUdlFile(path(QStringLiteral("fehlt.udl")), QString()), QString());  // a missing file is not taken
  const QString udl = writeFile(QStringLiteral("zweit.udl"),
                                "[oledb]\r\nProvider=SQLOLEDB.1;Password=alt;User ID=sa;Data Source=s2\r\n");
  // The extra text is split on semicolons, so Password=Ge;Initial Catalog=zwei gives the password
  // Ge. That value replaces alt in the file's place, and Initial Catalog is appended as Database.
  EXPECT_EQ(c->SetUdlFile(udl, QStringLiteral("Password=Ge;Initial Catalog=zwei")), udl);
  ASSERT_EQ(c->ConnectUDL(), 0);
  EXPECT_EQ(s(db->lastConnectParams().connectionString), "DRIVER={FreeTDS};PWD=Ge;UID=sa;Server=s2;Database=zwei");
  // Unlike openConnection, this path sends no session statements and no version query.
  EXPECT_TRUE(db->statements().isEmpty());  // no session statements on this path
  // An empty file name keeps the file set before, so its path comes back.
  EXPECT_EQ(c->SetUdlFile(QString(), QStringLiteral("x=1")), udl);
  QFile::remove(udl);
  EXPECT_EQ(c->ConnectUDL(), -1);
  // One box for each refusal above, in order: first no file was set, then the set file was
  // deleted.
  EXPECT_EQ(boxes(), QStringList({QStringLiteral("Keine UDL-Datei angegeben."),
                                  QStringLiteral("UDL-Datei ") + udl + QStringLiteral(" nicht gefunden.")}));

  // A driver that loses the line at once: the line is shown and logged
  // without its password, here while the log is on, so the report raises.
  dropping = true;
  auto d = newSqlConnection("ProtUse=1\r\nProt2File=1\r\n");
  // The file was deleted above, so it is written again under the same path.
  writeFile(QStringLiteral("zweit.udl"), "[oledb]\r\nProvider=SQLOLEDB.1;Password=alt;User ID=sa;Data Source=s2\r\n");
  d->SetUdlFile(udl, QStringLiteral("Password=\"Ge;heim\""));
  ui->clear();
  // The message shows the UDL's connection string with the password value replaced by ***.
  const QString masked = QStringLiteral("Connect2 failed, Connectionstring : SQLOLEDB.1;Password=***;User ID=sa;Data Source=s2");
  try {
    // With the log on, the failure is raised as an Exception whose message wraps the text, besides
    // being shown in a box.
    d->ConnectUDL();
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(s(e.Message()), s("Fehler im PondoServer:\r\n\r\nFEHLER: " + masked));
  }
  EXPECT_EQ(boxes(), QStringList{masked});
  EXPECT_TRUE(logFile().contains(masked.toUtf8()));
  // Neither the file's password nor the given one appears in the log, not even in part.
  EXPECT_FALSE(logFile().contains("heim"));
}

TEST_F(SqlServerConnection, RequestsAndStatementsAreConvertedScriptsAreNot) {
  auto c = connected();
  TClientDataSet cds;
  cds.SetRemoteServer(c.get());
  cds.SetProviderName(QStringLiteral("p0"));
  // An empty name and value are added before this request's parameters, as in each request test
  // here.
  c->AddRequestParam(QString(), QString());
  c->AddRequestParam(QStringLiteral("PARENT_SID"), QString());
  c->AddRequestParam(QStringLiteral("SIDE"), QStringLiteral("7"));
  c->AddRequestParam(QStringLiteral("Kunde_SID"), QStringLiteral("12"));
  // DataRequest returns the converted text: nvl becomes isnull, || becomes + and the ado. schema
  // prefix is dropped. The ClientDataSet then opens with that text.
  const QString sent = cds.DataRequest(Variant(QStringLiteral(
                                           "select nvl(name, '-') || ort as n from ado.kvd_s01 k "
                                           "where parent_sid = :PARENT_SID and side = :SIDE and kunde_sid = :Kunde_SID")))
                           .ToString();
  cds.SetCommandText(sent);
  cds.Open();
  ASSERT_EQ(db->calls().size(), 1u);
  const DbRecordedCall &request = db->calls()[0];
  EXPECT_EQ(s(request.sql),
            "select isnull(name, '-') + ort as n from kvd_s01 k where parent_sid = :PARENT_SID and side = :SIDE "
            "and kunde_sid = :Kunde_SID");
  EXPECT_EQ(request.sql, sent);
  // One value is sent for each named parameter. The empty PARENT_SID arrives as integer 0, SIDE as
  // the text "7", and Kunde_SID as the integer 12.
  ASSERT_EQ(request.parameters.size(), 3u);
  EXPECT_EQ(request.parameters[0].kind(), DbValue::Kind::Integer);
  EXPECT_EQ(request.parameters[0].toInt(), 0);
  EXPECT_EQ(request.parameters[1].kind(), DbValue::Kind::Text);
  EXPECT_EQ(s(request.parameters[1].toText()), "7");
  EXPECT_EQ(request.parameters[2].kind(), DbValue::Kind::Integer);
  EXPECT_EQ(request.parameters[2].toInt(), 12);
  EXPECT_EQ(request.queryTimeout, 45);

  db->clearCalls();
  // exec_sql converts the statement and removes the trailing line comment, keeping the space
  // before it. exec_script sends its text unconverted. Both end the sent statement with \r\n.
  EXPECT_EQ(s(c->exec_sql(QStringLiteral("update kvd_s01 set name = nvl(name, 'x') -- alt\r\n"))), "");
  EXPECT_EQ(s(c->exec_script(QStringLiteral("update kvd_s01 set name = nvl(name, 'x')"))), "");
  EXPECT_EQ(db->statements(), QStringList({QStringLiteral("update kvd_s01 set name = isnull(name, 'x') \r\n"),
                                           QStringLiteral("update kvd_s01 set name = nvl(name, 'x')\r\n")}));

  // A value that is no number for an integer parameter fails the request.
  c->AddRequestParam(QString(), QString());
  // The value abc cannot be read as an integer for kunde_sid, so opening fails and the reason is
  // kept in LastErrorText.
  c->AddRequestParam(QStringLiteral("kunde_sid"), QStringLiteral("abc"));
  cds.Close();
  cds.SetCommandText(cds.DataRequest(Variant(QStringLiteral("select * from t where kunde_sid = :kunde_sid"))).ToString());
  EXPECT_THROW(cds.Open(), Exception);
  EXPECT_TRUE(c->LastErrorText().contains(QStringLiteral("'abc' ist kein gültiger Integerwert")));
}

// Comments go, literals stay: a literal holding comment marks, line breaks
// or '#$D#$A' reaches the server as written. Sent as written, the
// statement keeps its comments and lines as well.
TEST_F(SqlServerConnection, StatementsKeepTheirLiterals) {
  auto c = connected();
  // The first literal holds a line break and a comment mark. The block comment and the trailing
  // line comment are real comments, and an empty line follows.
  const QString sql = QStringLiteral(
      "update kvd_s01 set name = 'a\r\n-- b' where ort <> '#$D#$A' /* weg */ -- weg\r\n\r\n and nr = 1");
  EXPECT_EQ(s(c->exec_sql(sql)), "");
  // Sent as written, the statement reaches the driver byte for byte, with no \r\n appended.
  c->SetSendAsWritten(true);
  EXPECT_EQ(s(c->exec_sql(sql)), "");
  // In the converted form, both comments are removed but the spaces around them stay, and the
  // empty line goes. Expected here: "'#$D#$A'  \r\n and nr = 1\r\n".
  EXPECT_EQ(db->statements(),
            QStringList({QStringLiteral("update kvd_s01 set name = 'a\r\n-- b' where ort <> '#$D#$A'  \r\n and nr = 1\r\n"),
                         sql}));
}

TEST_F(SqlServerConnection, ScriptsRunBlockByBlockAndCommitIsSuppressed) {
  auto c = connected("ProtUse=1\r\nProt2File=1\r\nshowBeforeExecuteSql=1\r\n");
  // A statement that is only Commit, with any blanks around it, is not sent and counts as success.
  EXPECT_EQ(s(c->exec_sql(QStringLiteral("  Commit "))), "");
  EXPECT_TRUE(db->calls().empty());

  // Lines that hold only go, in any case and with blanks around it, end a block. A comment-only
  // line is dropped, and each block is sent ending in \r\n.
  EXPECT_EQ(s(c->exec_script(QStringLiteral("A\r\ngo\r\n-- nichts\r\nB1\r\nB2\r\n GO \r\nC"))), "");
  EXPECT_EQ(db->statements(), QStringList({QStringLiteral("A\r\n"), QStringLiteral("B1\r\nB2\r\n"),
                                           QStringLiteral("C\r\n")}));

  db->clearCalls();
  // The file mixes \n and \r\n. The block between two go lines is empty and is not sent; Rest has
  // no closing go, so it is skipped and logged.
  const QString file = writeFile(QStringLiteral("skript.sql"), "A\ngo\nB\r\ngo\r\ngo\r\nRest\r\n");
  EXPECT_EQ(c->exec_script_file(file), 0);
  EXPECT_EQ(db->statements(), QStringList({QStringLiteral("A\r\n"), QStringLiteral("B\r\n")}));
  EXPECT_TRUE(logFile().contains("exec_script_file: extra lines at end of file will be ignored (not ended by \"go\" )"));
  // showBeforeExecuteSql writes each block to the log before it runs; the log line is compared in
  // its ANSI encoding.
  EXPECT_TRUE(logFile().contains(toAnsi("exec_sript:  " + file + ", Block wird ausgeführt \r\nB\r\n")));

  // Fails every statement that starts with B, so the second block of the file fails.
  db->addAnswer(QStringLiteral("^B"), DbScriptAnswer::withError(208, QStringLiteral("kaputt")));
  EXPECT_EQ(c->exec_script_file(file), -1);
  // Layout for an error without bracketed source: the text, then #code with an empty source, an
  // empty line, the text again and an empty sqlState line.
  EXPECT_EQ(s(c->LastErrorText()), "kaputt\r\n#208 \r\n\r\nkaputt\r\n\r\n");
  EXPECT_EQ(c->exec_script_file(path(QStringLiteral("fehlt.sql"))), -1);
  // A failure that is no database error lists no records of an earlier one.
  EXPECT_EQ(s(c->LastErrorText()), s("Datei nicht lesbar: " + path(QStringLiteral("fehlt.sql")) + "\r\n"));
}

// Each diagnostic record is listed with its native code, its bracketed source, the message without
// that source, and its sqlState.
TEST_F(SqlServerConnection, ErrorTextListsEveryRecord) {
  auto c = connected();
  DbScriptAnswer failure;
  failure.error = twoRecords();
  // Every statement that contains nix gets the two-record error.
  db->addAnswer(QStringLiteral("nix"), failure, -1);
  const QString expected = QStringLiteral(
      "[FreeTDS][SQL Server]Ungültiger Objektname 'nix'.\n[FreeTDS][SQL Server]Statement(s) could not be prepared.\r\n"
      "#208 [FreeTDS][SQL Server]\r\n\r\nUngültiger Objektname 'nix'.\r\n42S02\r\n"
      "#8180 [FreeTDS][SQL Server]\r\n\r\nStatement(s) could not be prepared.\r\n42000\r\n");

  // exec_sql returns its step name and elapsed time, the error text and the statement.
  EXPECT_EQ(s(c->exec_sql(QStringLiteral("delete from nix"))), s("exec_sql: 00:00.000 \r\n" + expected + "\r\ndelete from nix\r\n"));
  // exec_script returns only the error text; the step header with Fehler goes to LastErrorText.
  EXPECT_EQ(s(c->exec_script(QStringLiteral("a\r\ngo\r\ndelete from nix"))), s(expected));
  EXPECT_EQ(s(c->LastErrorText()), s("exec_script: 00:00.000 Fehler\r\n" + expected + "\r\ndelete from nix\r\n"));
  EXPECT_EQ(s(c->open_sql(QStringLiteral("select * from nix"))), s("open_sql: " + expected + "\r\nselect * from nix"));
  // Across the three failures only one box is shown, carrying the last error text.
  EXPECT_EQ(boxes(), QStringList{c->LastErrorText()});
}

TEST_F(SqlServerConnection, TransactionAnswers) {
  auto c = newSqlConnection("ProtUse=1\r\nProt2File=1\r\n");
  // Without a connection, commit and rollback return 99 and write nothing to the log.
  EXPECT_EQ(c->commit(), 99);
  EXPECT_EQ(c->rollback(), 99);
  EXPECT_TRUE(logFile().isEmpty());
  // Not connected: the driver refuses, which is shown and raised while the log is on.
  c->SetProtUse(false);
  EXPECT_EQ(c->startTransaction(), 1);
  EXPECT_EQ(s(c->LastErrorText()), "startTransaction: not connected\r\n#-1 \r\n\r\nnot connected\r\n\r\n");
  EXPECT_EQ(boxes(), QStringList{c->LastErrorText()});

  ASSERT_TRUE(c->openConnection(true, false));
  db->clearCalls();
  EXPECT_EQ(c->startTransaction(), 0);
  // A second start while a transaction is open returns 1. A commit with none open returns 99.
  EXPECT_EQ(c->startTransaction(), 1);
  EXPECT_EQ(c->commit(), 0);
  EXPECT_EQ(c->commit(), 99);
  EXPECT_EQ(c->startTransaction(), 0);
  EXPECT_EQ(c->rollback(), 0);
  std::vector<DbRecordedCall::Kind> kinds;
  for (const DbRecordedCall &call : db->calls()) kinds.push_back(call.kind);
  // Refused calls never reach the driver, so it sees only the two begin/end pairs.
  EXPECT_EQ(kinds, (std::vector<DbRecordedCall::Kind>{DbRecordedCall::Kind::Begin, DbRecordedCall::Kind::Commit,
                                                      DbRecordedCall::Kind::Begin, DbRecordedCall::Kind::Rollback}));
}

TEST_F(SqlServerConnection, OutdatedMdacIsReportedOnce) {
  // Pairs of a stored MDAC version and whether a warning is expected. Empty, 2.8 and 2.71 pass;
  // 2.53 and 10.0 are warned.
  const std::pair<const char *, bool> versions[] = {{"", false}, {"2.8", false}, {"2.71", false},
                                                    {"2.53", true}, {"10.0", true}};
  for (const auto &[version, warned] : versions) {
    SCOPED_TRACE(version);
    ui->clear();
    auto c = newSqlConnection();
    c->Settings()->MDACVersion = QString::fromLatin1(version);
    // Opening twice still shows at most one box, because the warning is remembered on the
    // connection.
    c->openConnection(false, false);
    c->openConnection(false, false);
    EXPECT_EQ(c->MdacWarned(), warned);
    EXPECT_EQ(boxes().size(), warned ? 1 : 0);
  }
  ui->clear();
  auto c = newSqlConnection();
  c->Settings()->MDACVersion = QStringLiteral("2.53");
  c->Settings()->CheckMDAC = false;
  c->openConnection(false, false);
  EXPECT_TRUE(boxes().isEmpty());
  // Turning the check on later on the same connection still warns, because no warning was given
  // while it was off.
  c->Settings()->CheckMDAC = true;
  c->openConnection(false, false);
  EXPECT_EQ(s(boxes().value(0)),
            "Die MDAC-Version auf diesem System ist veraltet: 2.53\r\n\r\nBei MDAC-Versionen vor 2.71 kann es zu "
            "Problemen während der Programmausführung kommen. Benachrichtigen Sie bitte Ihren System-Administrator "
            "zur Aktualisierung Ihres Systems.");
}

TEST_F(SqlServerConnection, DatasetClassesAreChecked) {
  auto c = newSqlConnection();
  TDriverQuery plain;
  plain.setObjectName(QStringLiteral("plain"));
  QString set;
  try {
    // A dataset that is not a TADODataSet is refused with an exception naming the dataset and its
    // class.
    c->setDatasetSql(&plain, QStringLiteral("select 1"), set, {}, {});
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(s(e.Message()), "setDatasetSql (plain): falscher Klassentyp, kein TADODataSet: TDriverQuery");
  }
  try {
    c->getDatasetSql(&plain);
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(s(e.Message()), "getDatasetSql (plain): falscher Klassentyp, kein TADODataSet oder TADOQuery: TDriverQuery");
  }
  // The MS SQL connection adds no provider for this name and returns nullptr.
  EXPECT_EQ(c->AddProvider(QStringLiteral("p1")), nullptr);

  TnmqADOConnection external;
  try {
    // Attaching a null external connection raises instead of leaving the connection without one.
    external.AttachConnection(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(s(e.Message()), "TnmqADOConnection.DoAfterCreate : Externe Conenction nicht gesetzt");
  }
}

// Needs a process whose converter is not bound yet, as each test has under
// ctest; the login runs unconverted so that it does not bind it.
TEST_F(SqlServerConnection, AFailedConversionIsReportedAndTheStatementRunsAsWritten) {
  QTemporaryDir empty;
  // An empty folder, so loading the conversion library fails.
  setSysDllFolder(empty.path());
  try {
    // If this conversion succeeds, the converter was bound earlier in this process and the missing
    // library cannot be shown, so the test is skipped.
    sqlConvertBySysDll(QStringLiteral("select 1"), 1);
    GTEST_SKIP() << "the converter is bound in this process already";
  } catch (const Exception &) {
  }
  auto c = newSqlConnection();
  // The login runs with ConvertMode 0 so it does not bind the converter. Conversion is switched on
  // only afterwards.
  c->Settings()->ConvertMode = 0;
  ASSERT_TRUE(c->openConnection(true, false));
  db->clearCalls();
  c->Settings()->ConvertMode = 1;
  const QString missing = QStringLiteral("nmqSys-DLL wurde nicht gefunden: ") + empty.path() + QStringLiteral("/libnmq21.so");

  // The conversion failure is reported in a box, but the statement is still sent unconverted and
  // exec_sql returns an empty string.
  EXPECT_EQ(s(c->exec_sql(QStringLiteral("select nvl(a, 0) from t"))), "");
  TClientDataSet cds;
  cds.SetRemoteServer(c.get());
  cds.SetProviderName(QStringLiteral("p0"));
  c->AddRequestParam(QString(), QString());
  cds.SetCommandText(cds.DataRequest(Variant(QStringLiteral("select nvl(a, 0) from ado.t"))).ToString());
  cds.Open();
  // The request keeps nvl but still loses its ado. prefix and gains a trailing space. The exec_sql
  // statement gains \r\n.
  EXPECT_EQ(db->statements(), QStringList({QStringLiteral("select nvl(a, 0) from t\r\n"),
                                           QStringLiteral("select nvl(a, 0) from t ")}));
  EXPECT_EQ(boxes(), QStringList({QStringLiteral("Exec_Sql Convert: ") + missing + QStringLiteral("\r\nselect nvl(a, 0) from t\r\n"),
                                  QStringLiteral("DataRequest Convert: ") + missing +
                                      QStringLiteral("\r\n\r\nselect nvl(a, 0) from ado.t")}));

  // While the log is on the report raises: the statement is not sent.
  db->clearCalls();
  c->SetProtUse(true);
  // With the log on, exec_sql returns the raised message instead of sending. DataRequest throws,
  // so the driver receives nothing.
  EXPECT_TRUE(c->exec_sql(QStringLiteral("select nvl(a, 0) from t")).contains(QStringLiteral("Fehler im PondoServer:")));
  cds.Close();
  EXPECT_THROW(cds.DataRequest(Variant(QStringLiteral("select nvl(a, 0) from t"))), Exception);
  EXPECT_TRUE(db->statements().isEmpty());
}

TEST_F(SqlServerConnection, SqlLogOfASession) {
  auto c = newSqlConnection("ProtUse=1\r\nProt2File=1\r\n");
  ASSERT_TRUE(c->openConnection(true, false));
  // The suppressed commit, the two-block script and the failing statement each leave their entries
  // in the log.
  c->exec_sql(QStringLiteral(" commit "));
  c->exec_script(QStringLiteral("A\r\ngo\r\nB"));
  DbScriptAnswer failure;
  failure.error = twoRecords();
  db->addAnswer(QStringLiteral("nix"), failure);
  c->exec_sql(QStringLiteral("delete from nix"));
  QFile golden(QStringLiteral(NMQ_FIXTURES "/connection/sql_log_mssql.txt"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  // The log must match the stored file byte for byte.
  EXPECT_EQ(logFile().toStdString(), golden.readAll().toStdString());
}

// The production driver: the translated text reaches FreeTDS through ODBC,
// whose refusal comes back with every record and its bracketed source.
TEST_F(SqlServerConnection, RefusedLoginThroughOdbcListsTheDriversRecords) {
  // Without a factory the real ODBC driver is used.
  setAdoDriverFactory(nullptr);
  auto c = newSqlConnection();
  c->Settings()->Server = QStringLiteral("127.0.0.1");
  // Port 1 on the local host, so the FreeTDS login is refused and the driver's own diagnostic
  // records come back.
  c->Settings()->MSSQLOptions = QStringLiteral("Port=1;TDS_Version=7.4");
  EXPECT_EQ(c->connect(QString(), QString(), QString()), -1);
  // Skipped where the driver library cannot be loaded.
  if (c->LastErrorText().contains(QStringLiteral("Can't open lib")))
    GTEST_SKIP() << "the FreeTDS ODBC driver is not installed (scripts/setup)";
  // Errors splits the driver's error text into records, and GetErrorText formats them as in
  // ErrorTextListsEveryRecord.
  const std::vector<DbDiagnostic> records = c->ADOConnection()->Errors(c->ADOConnection()->Driver().lastError().text);
  ASSERT_FALSE(records.empty()) << s(c->LastErrorText());
  const QString text = c->GetErrorText(Exception(c->ADOConnection()->Driver().lastError().text));
  EXPECT_TRUE(text.contains(QStringLiteral("#") + QString::number(records[0].nativeError) + QStringLiteral(" [FreeTDS]")))
      << s(text);
  EXPECT_TRUE(text.endsWith(records.back().sqlState + QStringLiteral("\r\n"))) << s(text);
  EXPECT_TRUE(c->LastErrorText().startsWith(QStringLiteral("connect: [] "))) << s(c->LastErrorText());
  // The refused login's text never contains the password.
  EXPECT_FALSE(c->LastErrorText().contains(QStringLiteral("Ge;heim")));
}

TEST_F(SqlServerConnection, SavingWritesTheMainTableByItsKey) {
  auto c = connected();
  const QStringList columns = {QStringLiteral("ID"), QStringLiteral("NAME")};
  // The main-fields query is answered with the two column names and no rows.
  db->addAnswer(QStringLiteral("getMainFields"), DbScriptAnswer::withRows(columns, {}));
  // The information schema names id as the table's key.
  db->addAnswer(QStringLiteral("INFORMATION_SCHEMA"),
                DbScriptAnswer::withRows({QStringLiteral("COLUMN_NAME")}, {{DbValue(QStringLiteral("id"))}}));
  db->addAnswer(QStringLiteral("^select \\* from kvd_t01"),
                DbScriptAnswer::withRows(columns, {{DbValue(QStringLiteral("A1")), DbValue(QStringLiteral("alt"))}}));
  DbScriptAnswer oneRow;
  oneRow.rowsAffected = 1;
  // The update reports one affected row.
  db->addAnswer(QStringLiteral("^UPDATE"), oneRow);
  TClientDataSet cds;
  cds.SetRemoteServer(c.get());
  cds.SetProviderName(QStringLiteral("p0"));
  c->AddRequestParam(QString(), QString());
  cds.SetCommandText(cds.DataRequest(Variant(QStringLiteral("select * from ado.kvd_t01"))).ToString());
  cds.Open();
  ASSERT_EQ(cds.RecordCount(), 1);
  cds.Edit();
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("neu"));
  cds.Post();
  // Only the calls of the save remain recorded.
  db->clearCalls();
  // -1 lets any number of errors pass; a result of 0 means no record failed.
  ASSERT_EQ(cds.ApplyUpdates(-1), 0);

  // The key comes from the server's information schema, the update goes to
  // the table without its schema prefix, in a transaction of its own.
  const std::vector<DbRecordedCall> &calls = db->calls();
  // The save first reads the key with the table name as parameter and then opens a transaction.
  // Next come the main-fields query and the update with the new name and old key, and a commit
  // ends it.
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[0].kind, DbRecordedCall::Kind::Execute);
  EXPECT_TRUE(calls[0].sql.contains(QStringLiteral("CONSTRAINT_TYPE = 'PRIMARY KEY' AND c.TABLE_NAME = :t AND c.TABLE_SCHEMA = SCHEMA_NAME()")));
  EXPECT_EQ(s(calls[0].parameters.at(0).toText()), "kvd_t01");
  EXPECT_EQ(calls[1].kind, DbRecordedCall::Kind::Begin);
  EXPECT_TRUE(calls[2].sql.startsWith(QStringLiteral("/* getMainFields")));
  EXPECT_EQ(s(calls[3].sql), "UPDATE kvd_t01 SET NAME = :P0 WHERE ID = :P1");
  EXPECT_EQ(s(calls[3].parameters.at(0).toText() + "," + calls[3].parameters.at(1).toText()), "neu,A1");
  EXPECT_EQ(calls.back().kind, DbRecordedCall::Kind::Commit);
}

TEST_F(SqlServerConnection, DefaultConnectionMakesTheMacroLanguageSpeakItsDialect) {
  const auto expanded = [] {
    QString text = QStringLiteral("clob2str(t.memo, 10)"), result;
    // expandClob2Str rewrites clob2str in the form of the current default connection's dialect.
    return expandClob2Str(text, result);
  };
  {
    auto c = newSqlConnection();
    SetDefaultConnection(c.get());
    // Under the MS SQL default, the call becomes a convert to varchar(8000).
    EXPECT_EQ(s(expanded()), "convert( varchar(8000), t.memo )");
  }
  // Gone with its connection: Oracle's form again.
  EXPECT_EQ(s(expanded()), "dbms_lob.substr( t.memo, 4000, 1 )");
}
