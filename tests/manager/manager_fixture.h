// An installation of the manager on the embedded engine inside a temporary
// folder: program ini, connection file, schema with one definition over an
// application table, participants, a pinned clock, scripted boxes, and the
// core started on it.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>

#include "data/custom_connection.h"
#include "data/data_macro_services.h"
#include "data/db_profile.h"
#include "data/odac_connection.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "foundation/message_output.h"
#include "foundation/temp_folder.h"
#include "manager/installation_identity.h"
#include "manager/syncomat_core.h"
#include "manager/syncomat_program.h"
#include "manager/syncomat_view.h"
#include "platform/clock.h"
#include "platform/command_line_args.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/ui_service.h"
#include "replication/import/transport_import.h"
#include "tests/manager/installation_schema.h"

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

// A window that records what the core shows; it can throw when a status
// text begins with a given text.
class RecordingView : public InmqSyncomatView {
 public:
  void SetCaption(const QString &caption) override { captions << caption; }
  void ShowStatusText(const QString &text) override {
    if (!throwOn.isEmpty() && text.startsWith(throwOn)) throw Exception(QStringLiteral("Anzeige gestört"));
    if (onStatus) onStatus(text);
  }
  void SetLocked(bool locked) override { locks << locked; }
  void SetErrorState(bool on) override { errorStates << on; }
  QStringList captions;
  QList<bool> locks, errorStates;
  QString throwOn;
  std::function<void(const QString &)> onStatus;
};

class ManagerTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    installDataMacroServices();
    installDBProfiles();
  }

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + QStringLiteral("/");
    oldTmp = qgetenv("TMPDIR");
    QDir().mkpath(root + QStringLiteral("tmp"));
    qputenv("TMPDIR", QFile::encodeName(root + QStringLiteral("tmp")));
    CreateWinIO();
    writeIni(QStringLiteral("[App]\r\nConnection=") + root + QStringLiteral("conn.ini\r\n"));
    writeFile(QStringLiteral("conn.ini"), QStringLiteral("[login]\r\nuser=nmq\r\nalias=") + root +
                                              QStringLiteral("db.sqlite\r\n[Debug]\r\nProtPath=") + root +
                                              QStringLiteral("\r\n"));
  }

  void TearDown() override {
    if (core) core->frmnmqStdFormDestroy();
    core.reset();
    releaseTempWorkFolder();
    SetUnattendedImport(false);
    FreeWinIO();
    commandLine.reset();
    qputenv("TMPDIR", oldTmp);
  }

  void writeFile(const QString &name, const QString &text) {
    QFile f(root + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }

  // The program ini: the given text, then where the user folder lies and
  // which definitions run.
  void writeIni(const QString &text) {
    writeFile(QStringLiteral("syncomat.ini"), text + QStringLiteral("[userini]\r\ninipath=") + root +
                                                  QStringLiteral("user\r\n[Replica]\r\nRepliDefs=10\r\n"));
  }

  // The schema, one definition (10) over kvd_a01 with one line, and the
  // statements given, on the database of the connection file.
  void createDatabase(const QString &script = {}) {
    QFile(root + QStringLiteral("db.sqlite")).open(QIODevice::WriteOnly);
    TnmqContextStorer storer;
    CreateNmqContext(&storer);
    initGloVars();
    {
      TnmqODACConnection c;
      ASSERT_EQ(c.LoadFromConnectionFile(root + QStringLiteral("conn.ini")), 0);
      ASSERT_TRUE(c.openConnection(true, false));
      ASSERT_EQ(createManagerSchema(c, 7), QString());
      ASSERT_EQ(c.exec_script(QStringLiteral(
                    "create table kvd_a01 (id varchar2(32) primary key, name varchar2(40), mandant number(10),"
                    " ins_date date, upd_date date, del_date date, deleted number(3) default 0);\r\n"
                    "insert into kvd_s17 (id, sid, bez, deleted) values ('S17', 30, 'Satz', 0);\r\n"
                    "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, tv_lvl, tv_pos, tv_own, tv_img, suchb, deleted)"
                    " values ('D10', 10, 'Kunden', 30, 3, 1, 1, -1, 1, 'syncomat', 0);\r\n"
                    "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, tv_lvl, tv_pos, tv_own, tv_img, suchb, deleted)"
                    " values ('D11', 11, 'Nicht gelistet', 30, 3, 1, 2, -1, 1, 'syncomat', 0);\r\n"
                    "insert into kvd_s50 (id, sid, code, skz, bez, deleted) values ('M1', 4711, '0815', 1, 'Nord', 0);\r\n") +
                    script),
                QString());
      c.disconnect();
    }
    FreeNmqContext();
  }

  // A line of definition 10.
  static QString line(int number, const QString &sql, const QString &params = {}) {
    return QStringLiteral("insert into kvd_s1710 (id, sid, s17_sid, lfdnr, inhalt, params, bez, inaktiv, deleted)"
                          " values ('L%1', %1, 30, %1, '%2', '%3', 'Zeile %1', 0, 0);\r\n")
        .arg(number)
        .arg(QString(sql).replace(u'\'', QStringLiteral("''")), QString(params).replace(u'\'', QStringLiteral("''")));
  }

  // A participant with folders below the test folder (empty: none).
  QString participant(const QString &code, const QString &in, const QString &out,
                      const QString &startTime = QStringLiteral("08:00"), const QString &lastRepli = QStringLiteral("null")) {
    return QStringLiteral("insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, last_repli,"
                          " last_state, s50_sid, deleted) values ('%1', %2, '%1', 'Teilnehmer %1', '%3', '%4', '%5', %6, 0, -1, 0);\r\n")
        .arg(code)
        .arg(++participants)
        .arg(in.isEmpty() ? QString() : root + in, out.isEmpty() ? QString() : root + out, startTime, lastRepli);
  }

  static QString settings(const QString &params) {
    return QStringLiteral("insert into kvd_s172201 (id, sid, bez, params, deleted) values ('P', 1, 'x', '%1', 0);\r\n")
        .arg(params);
  }

  void setCommandLine(const QStringList &args) {
    commandLine.reset();
    commandLine = std::make_unique<ScopedCommandLine>(
        QStringList{QStringLiteral("syncomat"), QStringLiteral("/inipath=") + root} + args);
  }

  // The program's run as the executable makes it, on the scripted boxes.
  int runProgram(const QStringList &args = {}) {
    setCommandLine(args);
    return syncomatRun();
  }

  int start(const QStringList &args = {}) {
    setCommandLine(args);
    core = std::make_unique<TSyncomatCore>();
    core->SetView(&view);
    core->importPauseMs = 0;
    return core->Start();
  }

  // The rows of a statement, read straight from the database file (dates
  // as stored), columns joined by "|".
  QStringList rows(const QString &sql) const {
    QStringList result;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(root + QStringLiteral("db.sqlite")).constData(), &db,
                        SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return {QStringLiteral("<keine Datenbank>")};
    }
    auto collect = [](void *out, int n, char **values, char **) {
      QStringList row;
      for (int i = 0; i < n; ++i) row << (values[i] ? QString::fromUtf8(values[i]) : QString());
      static_cast<QStringList *>(out)->append(row.join(u'|'));
      return 0;
    };
    if (sqlite3_exec(db, sql.toUtf8().constData(), collect, &result, nullptr) != SQLITE_OK)
      result = {QStringLiteral("<Fehler>")};
    sqlite3_close(db);
    return result;
  }

  void exec(const QString &sql) const { ASSERT_NE(rows(sql), QStringList{QStringLiteral("<Fehler>")}); }

  // Protocol rows, oldest first: code, coden, bez.
  QStringList protocol() const {
    return rows(QStringLiteral("select code, coden, bez from kvd_d1722 order by rowid"));
  }

  QStringList boxes() {
    QStringList texts;
    for (const auto &r : ui->records()) texts << r.message.text;
    return texts;
  }

  QStringList files(const QString &folder) const {
    return QDir(root + folder).entryList(QDir::Files, QDir::Name);
  }

  // The installation's identity, which names its runs' own folder below
  // an output folder's Temp and marks its staged copies.
  QString identity() const { return installationIdentity(root + QStringLiteral("syncomat.ini")); }
  // The runs' own folder below the output folder out (relative to root).
  QString runFolder(const QString &out) const { return out + QStringLiteral("/Temp/") + identity(); }
  // The staged copy of an archive.
  QString staged(const QString &archive) const { return archive + QLatin1Char('.') + identity() + QStringLiteral(".part"); }

  QTemporaryDir dir;
  QString root;
  QByteArray oldTmp;
  int participants = 0;
  PinnedClock clock{EncodeDate(2024, 3, 7) + EncodeTime(14, 5, 9, 0), 1000};
  ScopedClock scopedClock{clock};
  ScriptedUiGuard ui;
  RecordingView view;
  std::unique_ptr<ScopedCommandLine> commandLine;
  std::unique_ptr<TSyncomatCore> core;
};
