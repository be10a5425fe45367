// data_request on the MS SQL connection over the recording driver: the
// parameter prologue with quoted values and the dialect rewrites, checked as
// the exact text sent.
#include <QFile>

#include "data/ado_connection.h"
#include "data/ado_statements.h"
#include "foundation/sys_dll_loader.h"
#include "platform/db/recording_driver.h"
#include "tests/data/data_request_fixture.h"

namespace {

// Logs in an MS SQL connection on a recording driver in SetUp and clears the calls, so each test
// sees only the statements its data_request sends.
class MsSqlDataRequest : public DataRequestBase {
 protected:
  void SetUp() override {
    DataRequestBase::SetUp();
    setSysDllFolder(QStringLiteral(NMQ21_LIBRARY_DIR));
    setAdoDriverFactory([this]() -> std::unique_ptr<DbConnection> {
      auto driver = std::make_unique<RecordingConnection>();
      // The version query of the login gets a one-row answer.
      driver->addAnswer(QStringLiteral("@@version"),
                        DbScriptAnswer::withRows({QStringLiteral("V")}, {{DbValue(QStringLiteral("SQL Server 15"))}}),
                        -1);
      db = driver.get();
      return driver;
    });
    const QString name = path(QStringLiteral("mssql.ini"));
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    // The file has no [Options] section; ProtPath puts the log into the test's temporary folder.
    f.write("[login]\r\nuser=sa\r\nServer=srv01\r\nDatabase=kvd\r\n[Debug]\r\nProtPath=" + dir.path().toUtf8() + "\r\n");
    f.close();
    c = std::make_unique<TnmqADOConnection>();
    c->LoadFromConnectionFile(name);
    ASSERT_TRUE(c->openConnection(true, false));
    db->clearCalls();
  }
  void TearDown() override {
    // The connection, which owns the driver, is destroyed before the factory and library folder
    // are reset.
    c.reset();
    setAdoDriverFactory(nullptr);
    setSysDllFolder(QString());
    DataRequestBase::TearDown();
  }
  RecordingConnection *db = nullptr;
  std::unique_ptr<TnmqADOConnection> c;
};

TEST_F(MsSqlDataRequest, ParametersBecomeAPrologueWithQuotedValues) {
  db->addAnswer(QStringLiteral("kvd_k01"), DbScriptAnswer::withRows({QStringLiteral("ID")}, {{DbValue(QStringLiteral("A"))}}), -1);
  // The parameter values are given as one text split on semicolons: 5 for :id and O'Neil for
  // :Name.
  ASSERT_EQ(data_request(c.get(), &ds, QStringLiteral("select id from kvd_k01 where id = :id and name = :Name"), {},
                         QStringLiteral("5;O'Neil")),
            0);
  // Each parameter is declared as nvarchar(4000) and set from an N'' literal, with its single
  // quote doubled. The named parameters in the statement become @ variables.
  const QString prologue = QStringLiteral("declare @id nvarchar(4000)\r\nset @id = N'5'\r\ndeclare @Name nvarchar(4000)\r\n"
                                          "set @Name = N'O''Neil'\r\n");
  EXPECT_EQ(db->statements().value(0), prologue + QStringLiteral("select id from kvd_k01 where id = @id and name = @Name"));
  // The prologue is also kept as the dataset's InternLastInfo3.
  EXPECT_EQ(cds.InternLastInfo3(), prologue);
  EXPECT_EQ(cds.RecordCount(), 1);
}

// Long values and characters outside any code page reach the server whole.
TEST_F(MsSqlDataRequest, ParameterValuesLoseNothing) {
  // Non-Latin text and an emoji stay nvarchar(4000). A 4000-character value still fits
  // nvarchar(4000), while 5000 characters need nvarchar(max).
  const struct {
    QString value, declared;
  } cases[] = {
      {QStringLiteral("Łódź 😀 Ωmega"), QStringLiteral("nvarchar(4000)")},
      {QString(4000, u'y'), QStringLiteral("nvarchar(4000)")},
      {QString(5000, u'x'), QStringLiteral("nvarchar(max)")},
  };
  for (const auto &k : cases) {
    db->clearCalls();
    data_request(c.get(), &ds, QStringLiteral("select id from kvd_k01 where name = :name"), {}, k.value);
    EXPECT_EQ(db->statements().value(0), QStringLiteral("declare @name ") + k.declared + QStringLiteral("\r\nset @name = N'") +
                                             k.value + QStringLiteral("'\r\nselect id from kvd_k01 where name = @name"));
  }
}

TEST_F(MsSqlDataRequest, DialectRewritesAndMarkers) {
  // The global's main database version is set to 10 for this request.
  setGlo(QStringLiteral("GloDBVersionMain"), QStringLiteral("10"));
  data_request(c.get(), &ds,
               QStringLiteral("select sys_guid() g, sysDate d ::sql2000:: , x\r\n::ora:: , y\r\n from kvd_k01"));
  // sys_guid() and sysDate take their MS SQL forms. The line starting with ::ora:: is removed with
  // its line break, ::sql2000:: stays in the text, and a space is added at the end.
  EXPECT_EQ(db->statements().value(0),
            QStringLiteral("select replace( newID(), '-', '' ) g, getDate() d ::sql2000:: , x\r\n from kvd_k01 "));
}

}  // namespace
