// The import of an input folder run unattended, on the embedded engine or
// on the recording driver in the MS SQL or the Oracle dialect, whose
// server describes the tables KVD_T01 (ID, NAME, UPD_DATE, DELETED,
// DEL_DATE, DEL_USER, MANDANT) and KVD_T02 (ID, P, Q) and holds no rows.
#pragma once

#include <QDir>
#include <optional>

#include "data/ado_connection.h"
#include "data/ado_statements.h"
#include "data/ora_session.h"
#include "foundation/sys_dll_loader.h"
#include "foundation/temp_folder.h"
#include "platform/db/recording_driver.h"
#include "replication/import/transport_import.h"
#include "replication/runs/repli_def.h"
#include "replication/runs/transport_import_dir.h"
#include "tests/data/data_request_fixture.h"

// An unattended import of the folder "in" below dir: protocol and
// temporary folders beside it, a session for the bulk road's tables.
struct UnattendedImportRun {
  explicit UnattendedImportRun(const QString &dir) {
    QDir().mkpath(dir + QStringLiteral("/in"));
    QDir().mkpath(dir + QStringLiteral("/prot"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), dir + QStringLiteral("/prot/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QStringLiteral("77"));
    setTempFolder(dir + QStringLiteral("/tmp/"));
    SetUnattendedImport(true);
  }
  ~UnattendedImportRun() {
    SetUnattendedImport(false);
    setTempFolder(QString());
  }
};

enum class Server { MsSql, Oracle, OracleBulk };

inline std::string serverName(Server server) {
  return server == Server::MsSql ? "MsSql" : server == Server::Oracle ? "Oracle" : "OracleBulk";
}

// The connection of the parameter's server on the recording driver; the
// Oracle servers report a version that takes the bulk road (OracleBulk)
// or does not.
class ImportOnServerTest : public DataRequestBase, public ::testing::WithParamInterface<Server> {
 protected:
  void SetUp() override {
    DataRequestBase::SetUp();
    setSysDllFolder(QStringLiteral(NMQ21_LIBRARY_DIR));
    const auto recording = [this](DbDialect dialect) {
      return [this, dialect]() -> std::unique_ptr<DbConnection> {
        auto driver = std::make_unique<RecordingConnection>(dialect);
        if (dialect == DbDialect::Oracle)
          driver->setServerVersion(GetParam() == Server::OracleBulk ? QStringLiteral("10.2.0.4.0")
                                                                    : QStringLiteral("12.1.0.2.0"));
        answerTables(*driver);
        db = driver.get();
        return driver;
      };
    };
    if (GetParam() == Server::MsSql) {
      setAdoDriverFactory(recording(DbDialect::MsSql));
      auto ado = std::make_unique<TnmqADOConnection>();
      ado->LoadFromConnectionFile(iniFile("[login]\r\nuser=sa\r\nServer=srv01\r\nDatabase=kvd\r\n"));
      connection = std::move(ado);
    } else {
      setOraDriverFactory(recording(DbDialect::Oracle));
      auto oracle = std::make_unique<TnmqODACConnection>();
      oracle->LoadFromConnectionFile(iniFile("[login]\r\nuser=nmq\r\nalias=srv01\r\n"));
      connection = std::move(oracle);
    }
    ASSERT_TRUE(connection->openConnection(true, false)) << s(connection->LastErrorText());
    run.emplace(dir.path());
    db->clearCalls();
  }
  void TearDown() override {
    run.reset();
    connection.reset();
    setAdoDriverFactory(nullptr);
    setOraDriverFactory(nullptr);
    setSysDllFolder(QString());
    DataRequestBase::TearDown();
  }

  QString iniFile(const QByteArray &text) {
    const QString name = path(QStringLiteral("server.ini"));
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(text + "[Debug]\r\nProtPath=" + dir.path().toUtf8() + "\r\n");
    return name;
  }
  // The tables' columns, as the server describes them; no rows.
  static void answerTables(RecordingConnection &driver) {
    const auto columns = [](std::initializer_list<std::pair<const char *, DbColumnType>> list) {
      DbScriptAnswer answer;
      for (const auto &[name, type] : list) {
        DbColumn column;
        column.name = QString::fromLatin1(name);
        column.type = type;
        column.size = 40;
        answer.columns.push_back(column);
      }
      return answer;
    };
    driver.addAnswer(QStringLiteral("from KVD_T01\\b"),
                     columns({{"ID", DbColumnType::Text}, {"NAME", DbColumnType::Text},
                              {"UPD_DATE", DbColumnType::DateTime}, {"DELETED", DbColumnType::Integer},
                              {"DEL_DATE", DbColumnType::DateTime}, {"DEL_USER", DbColumnType::Text},
                              {"MANDANT", DbColumnType::Integer}}),
                     -1);
    driver.addAnswer(QStringLiteral("from KVD_T02\\b"),
                     columns({{"ID", DbColumnType::Text}, {"P", DbColumnType::Text}, {"Q", DbColumnType::Text}}), -1);
  }

  bool importDir() {
    repliProtocolText.clear();
    db->clearCalls();
    return transportImportDir(nullptr, connection.get(), in + QLatin1Char('/'), nullptr, nullptr, nullptr, nullptr,
                              false, false);
  }

  RecordingConnection *db = nullptr;
  std::unique_ptr<TnmqCustomConnection> connection;
  std::optional<UnattendedImportRun> run;
  const QString in = path(QStringLiteral("in"));
};
