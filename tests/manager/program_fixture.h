// Installations of the manager in a temporary folder, a customer table
// with its definition, and the program syncomat run on them as a
// scheduler starts it: a child process with no display, its home and
// temporary folders inside the test's folder.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "data/ora_session.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/manager/installation_schema.h"

// One customer table and one definition with a line in both directions,
// restricted to the rows changed since the last replication.
inline const QString kCustomerDefinition = QStringLiteral(
    "create table kvd_d20 (id varchar2(32) primary key, name varchar2(80), deleted number(3) default 0, "
    "mandant number(10) default -1, ins_user number(10), ins_date date, upd_user number(10), upd_date date, "
    "del_user number(10), del_date date);\r\n"
    "insert into kvd_s17 (id, sid, bez) values ('S17', 20, 'Kunden');\r\n"
    "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img) "
    "values ('S1711', 21, 'Kunden', 20, 3, 'SYNCOMAT', -1, 1, 1, 1);\r\n"
    "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values ('S1710', 22, 20, 1, "
    "'Kunden', 'select * from kvd_d20 d20', 'DIRECTION=BOTH\r\nADD_LAST_TRANS_REPLI_DATE=1', 0)");

class ProgramTest : public ConnectionTest {
 public:
  using ConnectionTest::path;

  void SetUp() override {
    ConnectionTest::SetUp();
    program = QCoreApplication::applicationDirPath() + QStringLiteral("/syncomat");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the target syncomat";
    for (const char *folder : {"home", "tmp"}) QDir(dir.path()).mkdir(QLatin1String(folder));
    QFile::setPermissions(path(QStringLiteral("home")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // An installation in the folder name: its database with the manager's
  // schema, the data id and the script; the program ini with the
  // definition filter and the user folder; the connection file.
  void install(const QString &name, int datId, const QString &script, const QString &repliDefs = QStringLiteral("21")) {
    const QString folder = path(name);
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/user")));
    const QString db = database(name);
    QFile(db).open(QIODevice::WriteOnly);
    auto connection = newConnection(db);
    ASSERT_TRUE(connection->openConnection(true, false));
    ASSERT_EQ(createManagerSchema(*connection, datId), QString());
    ASSERT_EQ(connection->exec_script(script), QString());
    writeProgramFiles(name, repliDefs);
  }

  // Another installation with a copy of the database of from.
  void copyInstallation(const QString &from, const QString &name, const QString &repliDefs = QStringLiteral("21")) {
    ASSERT_TRUE(QDir().mkpath(path(name) + QStringLiteral("/user")));
    ASSERT_TRUE(QFile::copy(database(from), database(name)));
    writeProgramFiles(name, repliDefs);
  }

  // The program ini with the definition filter and the user folder, and the
  // connection file (owner only) of an installation.
  void writeProgramFiles(const QString &name, const QString &repliDefs) {
    const QString folder = path(name);
    write(folder + QStringLiteral("/syncomat.ini"), "[App]\nConnection=" + folder.toUtf8() +
                                                        "/connection.ini\n[Replica]\nRepliDefs=" + repliDefs.toUtf8() +
                                                        "\n[userini]\ninipath=" + folder.toUtf8() + "/user\n");
    write(folder + QStringLiteral("/connection.ini"), "[Login]\nuser=demo\nalias=" + database(name).toUtf8() + "\n");
    QFile::setPermissions(folder + QStringLiteral("/connection.ini"), QFile::ReadOwner | QFile::WriteOwner);
  }

  QString database(const QString &name) const { return path(name) + QLatin1Char('/') + name + QStringLiteral(".db"); }

  void write(const QString &file, const QByteArray &text) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

  // The environment of a scheduled run: no display, home and temporary
  // folders inside the test's folder.
  QProcessEnvironment programEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(variable));
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
    return env;
  }

  // Starts "syncomat terminate" (or syncomat with other arguments) for an
  // installation; the caller waits.
  void startProgram(QProcess &process, const QString &name, const QProcessEnvironment &env,
                    const QStringList &args = {QStringLiteral("terminate")}) {
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(path(name));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args + QStringList{QStringLiteral("inipath=") + path(name)});
  }

  // Waits for a started run: its exit code, -1 when it crashed or did not
  // end in time (then it is killed). Its output is added to output.
  int finish(QProcess &process, const QString &name) {
    if (!process.waitForFinished(120000)) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << name.toStdString() << ": the run did not end";
      return -1;
    }
    output += process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  int runProgram(const QString &name) { return runProgram(name, programEnvironment()); }
  int runProgram(const QString &name, const QProcessEnvironment &env) {
    QProcess process;
    startProgram(process, name, env);
    return finish(process, name);
  }

  // The first column of every row, joined with ",".
  QString query(const QString &name, const QString &sql) {
    auto connection = newConnection(database(name));
    if (!connection->openConnection(true, false)) return QStringLiteral("<not connected>");
    auto st = connection->Session()->Connection().prepare(sql);
    QStringList values;
    if (st && st->execute())
      while (st->next()) values << st->value(0).toText();
    return values.join(QLatin1Char(','));
  }

  QString program;
  QByteArray output;
};
