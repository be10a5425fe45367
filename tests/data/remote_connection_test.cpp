// Tests of the remote connection over the loopback server: the switches it
// pushes, the alias, the database kind, and client datasets fetching
// through it.
#include "data/ado_connection.h"
#include "data/loopback_app_server.h"
#include "data/remote_connection.h"
#include "platform/dataset/client_dataset.h"
#include "tests/data/connection_test_fixture.h"

namespace {

// Converts to std::string so failed comparisons print the text readably.
std::string s(const QString &text) { return text.toStdString(); }

// Passes every call to the loopback server and writes it down.
class LoggingServer : public InmqAppServer {
 public:
  // The log is held by reference and must outlive the server. The fixture's list does, as it lives
  // as long as the connection that owns the server.
  LoggingServer(TnmqCustomConnection &connection, QStringList &log) : inner_(connection), log_(log) {}
  void SetAppParam(const QString &name, const QString &value) override {
    log_.append(QStringLiteral("Set ") + name + QLatin1Char('=') + value);
    inner_.SetAppParam(name, value);
  }
  Variant GetAppParam(const QString &name) override {
    log_.append(QStringLiteral("Get ") + name);
    return inner_.GetAppParam(name);
  }
  Variant isADO() override {
    log_.append(QStringLiteral("isADO"));
    return inner_.isADO();
  }
  // Provider lookups are not logged, so the log holds only parameter and isADO calls.
  TDataSetProvider *Provider() override { return inner_.Provider(); }

 private:
  TnmqLoopbackAppServer inner_;
  QStringList &log_;
};

// The reads each push makes, in order. The tests insert a Set line right after the read it
// follows, showing a setting is written only where the server's value differs.
const QStringList kReads = {QStringLiteral("Get History"),          QStringLiteral("Get ReadOnly"),
                            QStringLiteral("Get SetProviderFlags"), QStringLiteral("Get RecordUpdateUser"),
                            QStringLiteral("Get KeyFields2Provider"), QStringLiteral("Get DefOrder2Provider"),
                            QStringLiteral("Get RetainOrder2Provider")};

class RemoteConnection : public ConnectionTest {
 protected:
  // The factory captures this, so every server the connection creates logs into this fixture's
  // list. The object name is the prefix of the alias error text.
  void SetUp() override {
    ConnectionTest::SetUp();
    server = newConnection(QStringLiteral(":memory:"));
    remote.setObjectName(QStringLiteral("dcomPondo"));
    remote.SetServerFactory([this] { return std::make_unique<LoggingServer>(*server, calls); });
  }

  std::unique_ptr<TnmqODACConnection> server;
  TnmqConnection remote;
  QStringList calls;
};

}  // namespace

// Default flags; clearing afHistory while disconnected calls nothing. On Open every setting is
// read, History=0 is set right after its read because the server's default differs, and isADO
// comes last.
TEST_F(RemoteConnection, AppFlagsPushOnlyChangedSettings) {
  EXPECT_EQ(remote.AppFlags(), TAppFlags({afHistory, afProviderFlags, afRecordUpdateUser, afRecordUpdateDate,
                                          afKeyFieldsToProvider, afRetainOrderToProvider}));
  // Disconnected: stored only; the connect pushes what differs.
  remote.SetAppFlags(remote.AppFlags() - TAppFlags{afHistory});
  EXPECT_TRUE(calls.isEmpty());
  remote.Open();
  QStringList expected = kReads;
  expected.insert(1, QStringLiteral("Set History=0"));
  expected.append(QStringLiteral("isADO"));
  EXPECT_EQ(calls, expected);
  EXPECT_FALSE(server->Settings()->History);
  EXPECT_FALSE(remote.IsADO());

  // Connected: pushed before being stored, and only where the server differs.
  calls.clear();
  // Connected: Set History=1 follows Get History at 0, and Set ReadOnly=1 follows Get ReadOnly,
  // which is at 2 once the first Set is in place.
  remote.SetAppFlags(remote.AppFlags() + TAppFlags{afReadOnly, afHistory});
  expected = kReads;
  expected.insert(1, QStringLiteral("Set History=1"));
  expected.insert(3, QStringLiteral("Set ReadOnly=1"));
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(server->Settings()->ReadOnly);

  // afRecordUpdateDate reaches no server setting.
  calls.clear();
  // No read or write for afRecordUpdateDate takes place: only the plain reads occur. The server
  // keeps true, while the local flag is still cleared.
  server->Settings()->RecordUpdateDate = true;
  remote.SetAppFlags(remote.AppFlags() - TAppFlags{afRecordUpdateDate});
  EXPECT_EQ(calls, kReads);
  EXPECT_TRUE(server->Settings()->RecordUpdateDate);
  EXPECT_FALSE(remote.AppFlags().Contains(afRecordUpdateDate));
}

// The alias set before connecting is the first call on connect. Changing it while connected throws
// with the object name in front and keeps the old alias. With the alias cleared, a later connect
// starts with the reads.
TEST_F(RemoteConnection, AliasIsRefusedWhileConnected) {
  remote.SetIniAlias(QStringLiteral("lager"));
  remote.SetConnected(true);
  EXPECT_EQ(s(calls.value(0)), "Set inialias=lager");
  try {
    remote.SetIniAlias(QStringLiteral("archiv"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(s(e.Message()), "dcomPondo: Alias kann nur bei inaktiver Verbindung geändert werden.");
  }
  EXPECT_EQ(s(remote.IniAlias()), "lager");
  remote.SetConnected(false);
  EXPECT_FALSE(remote.Connected());
  remote.SetIniAlias(QString());
  calls.clear();
  remote.Open();
  EXPECT_EQ(s(calls.value(0)), "Get History");  // no alias: the server's default
}

// Provider p0 serves the client dataset through the remote connection, and closing the connection
// drops it. A second connection built on an ADO connection answers isADO true.
TEST_F(RemoteConnection, ClientDatasetsFetchThroughIt) {
  ASSERT_TRUE(server->openConnection(true, false));
  ASSERT_EQ(s(server->exec_script(QStringLiteral("create table kunden (nr number(5), name varchar2(20));\r\n"
                                                 "insert into kunden values (1, 'eins');"))),
            "");
  remote.Open();
  TClientDataSet cds;
  cds.SetRemoteServer(&remote);
  cds.SetProviderName(QStringLiteral("p0"));
  cds.SetCommandText(QStringLiteral("select * from kunden"));
  cds.Open();
  EXPECT_EQ(cds.RecordCount(), 1);
  remote.Close();
  EXPECT_EQ(remote.GetProvider(QStringLiteral("p0")), nullptr);

  // An MS SQL connection behind the server reports itself as such.
  TnmqADOConnection mssql;
  mssql.LoadFromConnectionFile(QString());
  TnmqConnection other;
  other.SetServerFactory([&mssql] { return std::make_unique<TnmqLoopbackAppServer>(mssql); });
  other.Open();
  EXPECT_TRUE(other.IsADO());
}
