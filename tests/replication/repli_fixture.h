// An Oracle connection on the embedded engine holding the definition
// tables and the detail tables of the record trees, a reader that lists
// the blocks of a transport file, and a progress view that cancels.
#pragma once

#include <QCryptographicHash>
#include <QFile>

#include "data/odac_connection.h"
#include "data/sql_surgery.h"
#include "foundation/progress_dialog.h"
#include "foundation/progress_headless_view.h"
#include "foundation/txt_file.h"
#include "replication/file/transport_file.h"
#include "tests/data/connection_test_fixture.h"

class RepliTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    connection = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection->openConnection(true, false));
    nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), dir.path() + QStringLiteral("/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserPath"), dir.path() + QStringLiteral("/"));
    run(QStringLiteral(
        "create table kvd_s1711 (sid number(10), id varchar2(40), bez varchar2(40), s17_sid number(10), "
        "typ number(3), tv_lvl number(3), tv_pos number(3), params varchar2(200), s10_01_sid number(10), "
        "mandant number(10), s50_sid number(10), deleted number(3) default 0);\r\n"
        "create table kvd_s17 (sid number(10), bez varchar2(40));\r\n"
        "create table kvd_s1710 (sid number(10), id varchar2(40), s17_sid number(10), lfdnr number(5), inhalt varchar2(400), "
        "params varchar2(200), bez varchar2(40), inaktiv number(1), deleted number(3));\r\n"
        "create table kvd_s1730 (sid number(10), s1711_sid number(10));\r\n"
        "create table kvd_s1731 (sid number(10), s1711_sid number(10));\r\n"
        "create table kvd_s10 (sid number(10));\r\n"
        "create table kvd_s5240 (sid number(10), obj_sid number(10), tabellenname varchar2(30));\r\n"
        "create table kvd_s5010 (sid number(10), code varchar2(30));\r\n"
        "create table kvd_s04 (sid number(10), id varchar2(40));\r\n"
        "create table kvd_s0440 (sid number(10), id varchar2(40), s04_id varchar2(40), obj_id varchar2(40));\r\n"
        "create table kvd_s5040 (obj_id varchar2(40), modus number(3), s50_sid number(10));\r\n"
        "create table kvd_s06 (id varchar2(40), name varchar2(40), mandant number(10), upd_date date, "
        "del_date date)"));
  }

  void run(const QString &script) { ASSERT_EQ(connection->exec_script(script), QString()); }

  // One block as the tests compare it: table, mode, key, link field, link value, rows.
  // The table as the export wrote it, also where the import's grammar
  // would refuse the statement.
  static QString describe(const TnmqTransImpHeader &h) {
    return QStringLiteral("%1 %2 %3 %4=%5 %6")
        .arg(sqlGetFromTable(h.SQL, 1, false).toLower())
        .arg(h.Mode)
        .arg(h.KeyField, h.LinkField, h.LinkValue)
        .arg(h.RecordCount);
  }

  // Every block of a transport file, described; rows, when given, receives
  // the bytes of the blocks' rows (without their prefixes and headers).
  static QStringList blocks(const QString &fileName, QByteArray *rows = nullptr) {
    QStringList result;
    TTxtFile file(fileName, false, true, false, true, false);
    const QByteArray bytes = rows ? contents(fileName) : QByteArray();
    while (file.bOpen && !file.Eof()) {
      TnmqTransImpHeader header;
      const QStringList names = readTransportHeader(file, header);
      if (names.isEmpty()) break;
      result << describe(header);
      QList<QByteArray> values;
      QString error;
      const int fields = int(names.size());
      const qint64 start = file.txtPos();
      for (int row = 0; header.Mode != 5 && row < header.RecordCount; ++row)
        if (!readTransportValues(file, fields, values, error)) return result << error;
      if (rows) *rows += bytes.mid(start, file.txtPos() - start);
    }
    return result;
  }

  static QByteArray contents(const QString &fileName) {
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QByteArray md5Of(const QString &fileName) {
    return QCryptographicHash::hash(contents(fileName), QCryptographicHash::Md5).toHex();
  }

  std::unique_ptr<TnmqODACConnection> connection;
};

// A view on which the person presses Cancel as soon as messages run.
class CancellingView : public TProgressHeadlessView {
 public:
  CancellingView() : TProgressHeadlessView([](const QString &) {}) {}
  void ProcessMessages() override {
    if (frmProgressDlg) frmProgressDlg->RequestCancel();
  }
};
