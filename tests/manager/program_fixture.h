// Installations of the manager in a temporary folder, a customer table
// with its definition, and the program syncomat run on them as a
// scheduler starts it: a child process with no display, its home and
// temporary folders inside the test's folder; runs stopped at fault
// points, several runs side by side, and the rows they leave.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <functional>
#include <signal.h>
#include <sqlite3.h>
#include <vector>

#include "data/ora_session.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/manager/installation_schema.h"
#include "tests/slowdown.h"
#include "tests/worker_process.h"

// One customer table and one definition with a line in both directions,
// restricted to the rows changed since the last replication; moreParams
// (lines of name=value) join the line's parameters.
inline QString customerExchange(const QString &moreParams = QString()) {
  return QStringLiteral(
             "create table kvd_d20 (id varchar2(32) primary key, name varchar2(80), deleted number(3) default 0, "
             "mandant number(10) default -1, ins_user number(10), ins_date date, upd_user number(10), upd_date date, "
             "del_user number(10), del_date date);\r\n"
             "insert into kvd_s17 (id, sid, bez) values ('S17', 20, 'Kunden');\r\n"
             "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img) "
             "values ('S1711', 21, 'Kunden', 20, 3, 'SYNCOMAT', -1, 1, 1, 1);\r\n"
             "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values ('S1710', 22, 20, "
             "1, 'Kunden', 'select * from kvd_d20 d20', 'DIRECTION=BOTH\r\nADD_LAST_TRANS_REPLI_DATE=1%1', 0)")
      .arg(moreParams.isEmpty() ? QString() : QStringLiteral("\r\n") + moreParams);
}

// A run not ended after this long hangs: two minutes, more where the
// build's instruments slow it down.
inline int runHangsAfterMs() { return 120000 * testSlowdown(); }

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

  // An installation with one participant, K01 "Gegenseite", that imports
  // from "in" and exports one customer to "out".
  void installCustomerServer(const QString &name) {
    for (const char *folder : {"in", "out"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
    install(name, 1,
            customerExchange() +
                QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) "
                               "values ('P1', 1001, 'K01', 'Gegenseite', '%1', '%2', '06:00', -1);\r\n"
                               "insert into kvd_d20 (id, name, upd_date) values ('C1', 'Kunde', sysdate)")
                    .arg(path(QStringLiteral("in")), path(QStringLiteral("out"))));
  }

  // The protocol files of an installation's user folder, each file's text
  // after its name.
  QString protocolFiles(const QString &name) const {
    QString texts;
    QDirIterator it(path(name) + QStringLiteral("/user"), {QStringLiteral("*.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly))
        texts += file.fileName() + QLatin1Char('\n') + QString::fromLatin1(file.readAll());
    }
    return texts;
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
  // folders inside the test's folder, and the pause after each
  // participant's import that the test asks for (see pauseAfterImportMs).
  QProcessEnvironment programEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(variable));
    env.insert(QStringLiteral("NMQ_IMPORT_PAUSE_MS"), QString::number(pauseAfterImportMs));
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
    if (!process.waitForFinished(runHangsAfterMs())) {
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

  // Waits until the started run halts at a fault point with the action
  // "stop", as long as a run may take (see finish), even under load.
  bool waitUntilHalted(QProcess &process) { return ::waitUntilHalted(process); }

  // Lets a halted run go on while another connection holds the write lock
  // of the installation's database, until the run ends: its output. The
  // lock is released once the run has ended.
  QByteArray finishWithDatabaseLocked(QProcess &run, const QString &name) {
    sqlite3 *db = nullptr;
    const bool locked = sqlite3_open(QFile::encodeName(database(name)).constData(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
    EXPECT_TRUE(locked);
    ::kill(pid_t(run.processId()), SIGCONT);
    run.waitForFinished(runHangsAfterMs());
    sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return run.readAll();
  }

  // A statement run straight on an installation's database file.
  void execute(const QString &name, const QString &sql) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database(name)).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " " << sql.toStdString();
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // The environment of a run that the fault point (or the points, separated
  // by ",") acts at on its hit-th hit.
  QProcessEnvironment faultEnvironment(const char *point, int hit, const char *action = "kill") const {
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("NMQ_FAULT_POINT"), QLatin1String(point));
    env.insert(QStringLiteral("NMQ_FAULT_HIT"), QString::number(hit));
    env.insert(QStringLiteral("NMQ_FAULT_ACTION"), QLatin1String(action));
    return env;
  }

  // A run of the program and how it ended.
  struct Child {
    QString name;
    QProcessEnvironment env;
    std::function<void(QProcess &)> prepare;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
  };

  // Runs the children, a few at a time; each must end within two minutes.
  void runAll(std::vector<Child> &children) {
    constexpr size_t kAtOnce = 8;
    struct Running {
      size_t child;
      std::unique_ptr<QProcess> process;
      QElapsedTimer started;
    };
    std::vector<Running> running;
    size_t next = 0;
    while (next < children.size() || !running.empty()) {
      while (running.size() < kAtOnce && next < children.size()) {
        running.push_back({next, std::make_unique<QProcess>(), {}});
        if (children[next].prepare) children[next].prepare(*running.back().process);
        startProgram(*running.back().process, children[next].name, children[next].env);
        running.back().started.start();
        ++next;
      }
      for (auto it = running.begin(); it != running.end();) {
        QProcess &process = *it->process;
        Child &child = children[it->child];
        if (!process.waitForFinished(10)) {
          if (!it->started.hasExpired(runHangsAfterMs())) {
            ++it;
            continue;
          }
          process.kill();
          process.waitForFinished();
          ADD_FAILURE() << child.name.toStdString() << ": the run did not end";
        }
        child.status = process.exitStatus();
        child.exitCode = process.exitCode();
        output += process.readAll();
        it = running.erase(it);
      }
    }
  }

  // The texts of the error rows of an installation's run protocol.
  QStringList errorRows(const QString &name) {
    return rowTexts(name, QStringLiteral("select bez from kvd_d1722 where code = 'FEHLER' and coden = 2 order by rowid"));
  }

  // The error channel of the runs carries the operator's texts only: each
  // line one of them ("Error: ..."), an engine's code as the reason right
  // below one, or a line that begins with one of also.
  void expectOperatorTextsOnly(const QStringList &also = {}) const {
    QString before;
    for (const QString &line :
         QString::fromUtf8(output).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
      const bool allowed = std::any_of(also.begin(), also.end(), [&](const QString &start) { return line.startsWith(start); });
      EXPECT_TRUE(line.startsWith(QLatin1String("Error: ")) || allowed ||
                  (line.startsWith(QLatin1String("ORA-")) && before.startsWith(QLatin1String("Error: "))))
          << line.toStdString();
      before = line;
    }
  }

  // The first column of every row of the statement, read straight from the
  // installation's database file.
  QStringList rowTexts(const QString &name, const QString &sql) {
    sqlite3 *db = nullptr;
    QStringList texts;
    if (sqlite3_open(QFile::encodeName(database(name)).constData(), &db) == SQLITE_OK) {
      sqlite3_stmt *st = nullptr;
      sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
      while (st && sqlite3_step(st) == SQLITE_ROW)
        texts << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return texts;
  }

  // The participant's last run ("nie" for none) and last state, as "|".
  QString participantState(const QString &name, const QString &code) {
    return rowTexts(name, QStringLiteral("select coalesce(last_repli, 'nie') || '|' || last_state from kvd_s1722 "
                                         "where code = '") +
                              QString(code).replace(u'\'', QStringLiteral("''")) + QLatin1Char('\''))
        .join(u',');
  }

  QString program;
  QByteArray output;
  // The program's pause after a participant's import (a second): none,
  // unless a test needs a run as long as the program's own.
  int pauseAfterImportMs = 0;
};
