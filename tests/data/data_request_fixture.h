// Fixtures of the data request and saving tests: a datasource with its
// client dataset, the message output with scripted boxes, the SQL error and
// memo dialogs and the SQL protocol hook recorded, and an Oracle connection
// on the embedded engine with a small table.
#pragma once

#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "foundation/controls_services.h"
#include "foundation/ui/debug_window.h"
#include "foundation/message_output.h"
#include "tests/data/connection_test_fixture.h"

inline std::string s(const QString &text) { return text.toStdString(); }

inline const QString kSchema = QStringLiteral(
    "create table KVD_K01 (id varchar2(32) primary key, nr number(5), name varchar2(40));\r\n"
    "insert into KVD_K01 values ('A', 1, 'Anna');\r\n"
    "insert into KVD_K01 values ('B', 2, 'Bernd');\r\n"
    "insert into KVD_K01 values ('C', 3, 'Carla');\r\n");

// Answers of the SQL error dialog, recorded with what it was shown.
struct SqlErrorDialog {
  QStringList captions;
  QString correction;  // empty: no retry
  bool ask(const QString &caption, QString &statement, bool, const QString &) {
    captions << caption;
    if (correction.isEmpty()) return false;
    statement = correction;
    correction.clear();
    return true;
  }
};

class DataRequestBase : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    CreateWinIO();
    ds.setObjectName(QStringLiteral("dsK01"));
    cds.setObjectName(QStringLiteral("cdsK01"));
    ds.SetDataSet(&cds);
    ds.nmqStandardFieldParams()->Enabled = false;
    setMemoDialogs([this](const QString &caption, const QString &text, bool) { memos << caption + "|" + text; },
                   [this](const QString &caption, QString &statement, bool retry, const QString &position) {
                     return sqlError.ask(caption, statement, retry, position);
                   });
    setSqlProtocolHook([this](TnmqCustomConnection *, TnmqDatasource *, const QString &comment, const QString &,
                              const QString &, const QString &, const QString &, const QString &,
                              const QString &rows) { protocol << comment + "|" + rows; });
  }
  void TearDown() override {
    setSqlProtocolHook(nullptr);
    setMemoDialogs(nullptr, nullptr);
    FreeWinIO();
    FreeDebugWindow();
  }

  void setGlo(const QString &name, const QString &value) { nmqContext()->SetGloParamStr(name, value); }
  QString glo(const QString &name) { return nmqContext()->GetGloParam(name, QString()); }
  QStringList boxes() {
    QStringList texts;
    for (const auto &r : ui->records()) texts << r.message.text;
    return texts;
  }
  QStringList names() {
    QStringList list;
    for (cds.First(); !cds.Eof(); cds.Next()) list << cds.FieldByName(QStringLiteral("NAME"))->AsString();
    return list;
  }

  TnmqClientDataSet cds;
  TnmqDatasource ds;
  SqlErrorDialog sqlError;
  QStringList memos;
  QStringList protocol;
};

class DataRequestTest : public DataRequestBase {
 protected:
  void SetUp() override {
    DataRequestBase::SetUp();
    c = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(c->openConnection(true, false));
    ASSERT_EQ(s(c->exec_script(kSchema)), "");
  }
  std::unique_ptr<TnmqODACConnection> c;
};

