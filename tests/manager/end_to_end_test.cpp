// The program as a scheduler starts it: two installations exchange rows
// through "syncomat terminate" run as a child process, the exit codes of a
// failed run and of a failed start, a run that writes nothing outside the
// test's folder, and archives from a peer that try to rewrite the
// installation's own participants and definitions.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QThread>

#include "data/ora_session.h"
#include "replication/file/archives.h"
#include "replication/file/md5_sidecar.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/manager/installation_schema.h"
#include "tests/replication/block_file.h"
#include "tests/manager/program_fixture.h"

namespace {

// Names and modification times of every file below a folder.
QStringList snapshot(const QString &folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    files << file + QLatin1Char(' ') + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
  }
  files.sort();
  return files;
}

class EndToEnd : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"to_server", "to_client"}) QDir(dir.path()).mkdir(QLatin1String(folder));
    install(QStringLiteral("server"), 1, QStringLiteral("K01_Nord"), QStringLiteral("to_server"),
            QStringLiteral("to_client"), QStringLiteral("A1"));
    install(QStringLiteral("client"), 2, QStringLiteral("S"), QStringLiteral("to_client"),
            QStringLiteral("to_server"), QStringLiteral("B1"));
  }

  // An installation with one participant (the other side) and one customer
  // row of its own.
  void install(const QString &name, int datId, const QString &peer, const QString &in, const QString &out,
               const QString &row) {
    ProgramTest::install(
        name, datId,
        customerExchange() + QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, "
                                       "s50_sid) values ('P1', 1001, '%1', 'Gegenseite', '%2', '%3', '06:00', -1);\r\n"
                                       "insert into kvd_d20 (id, name, upd_date) values ('%4', 'Kunde %4', "
                                       "to_date('07.03.2024 10:00', 'dd.mm.yyyy hh24:mi'))")
                            .arg(peer, path(in), path(out), row));
  }

  // One block packed with its sidecar into an archive in an input folder,
  // as a peer's export would write it.
  void dropArchive(const QString &folder, const QString &table, const QString &fields, const QStringList &row,
                   int mode) {
    QDir().mkpath(path(QStringLiteral("peer")));
    QString file = writeBlocks(path(QStringLiteral("peer/REPLI_240307_140000_K01_001_001.trp")),
                               {{QStringLiteral("select * from ") + table + QStringLiteral(" where 1 = 1"),
                                 fields.split(QLatin1Char(';')), mode, {row}}});
    ASSERT_TRUE(writeMd5File(file));
    ASSERT_TRUE(zipFile(file, false, true, false, true));
    ASSERT_TRUE(QFile::rename(file, path(folder + QLatin1Char('/')) + QFileInfo(file).fileName()));
  }

  // The rows of the installation's own tables that a file must not change.
  QString managerRows(const QString &name) {
    return query(name, QStringLiteral("select code || ' ' || out_path from kvd_s1722 order by code")) +
           QLatin1Char('|') + query(name, QStringLiteral("select sid || ' ' || inhalt from kvd_s1710 order by sid")) +
           QLatin1Char('|') + query(name, QStringLiteral("select sid || ' ' || params from kvd_s172201 order by sid"));
  }

  QString errorRows(const QString &name, const QString &refusal) {
    return query(name, QStringLiteral("select count(*) from kvd_d1722 where code = 'FEHLER' and bez like "
                                      "'Import%Fehler' and prot like '%") +
                           refusal + QStringLiteral("%'"));
  }
};

TEST_F(EndToEnd, RowsTravelBothWaysAndTheProgramFolderStaysUntouched) {
  const QStringList programFolder = snapshot(QFileInfo(program).path());
  for (const char *name : {"server", "client", "server"}) EXPECT_EQ(runProgram(QLatin1String(name)), 0) << output.data();
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select id from kvd_d20 order by id")), "A1,B1");
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select id from kvd_d20 order by id")), "A1,B1");
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_d1722 where code = 'FEHLER'")),
            "0");
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_s1722 where last_repli is null")),
            "0");
  EXPECT_EQ(snapshot(QFileInfo(program).path()), programFolder);
}

// NMQ_CLOCK_AT starts the program's clock, and the database's sysdate with
// it, at a moment of the test's choice: the stamp and the protocol rows
// follow it.
TEST_F(EndToEnd, TheClockStartsWhereTheTestSetsIt) {
  QProcessEnvironment env = programEnvironment();
  env.insert(QStringLiteral("NMQ_CLOCK_AT"), QStringLiteral("2031-12-31 23:59:58"));
  EXPECT_EQ(runProgram(QStringLiteral("server"), env), 0) << output.data();
  const QString stamp = query(QStringLiteral("server"), QStringLiteral("select last_repli from kvd_s1722"));
  EXPECT_TRUE(stamp.startsWith(QLatin1String("2031-12-31 23:59:5")) || stamp.startsWith(QLatin1String("2032-01-01")))
      << stamp.toStdString();
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_d1722 where ins_date < "
                                                           "to_date('31.12.2031 23:59:58', 'dd.mm.yyyy hh24:mi:ss')")),
            "0");
}

// With a display and without "terminate" the program opens its window and
// stays until it is closed; a stop signal closes it like the operator would.
TEST_F(EndToEnd, WithADisplayTheWindowOpensAndClosingItWritesTheEndRow) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("home")));
  env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, {QStringLiteral("inipath=") + path(QStringLiteral("server"))});
  ASSERT_TRUE(process.waitForStarted());
  const QString rowsSql = QStringLiteral("select bez from kvd_d1722 order by rowid");
  for (int i = 0; i < 300 && query(QStringLiteral("server"), rowsSql).isEmpty(); ++i) QThread::msleep(100);
  EXPECT_EQ(query(QStringLiteral("server"), rowsSql), QStringLiteral("Programmstart"));
  EXPECT_EQ(process.state(), QProcess::Running);  // the window waits for its operator
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAll().data();
  EXPECT_EQ(query(QStringLiteral("server"), rowsSql), QStringLiteral("Programmstart,Programmende"));
}

struct Failure {
  const char *name;
  const char *fault;  // a statement on the server, or empty: no connection file
  int exitCode;
  const char *rows;   // its protocol rows: code and count
};

class FailedRun : public EndToEnd, public ::testing::WithParamInterface<Failure> {};

// A line whose SQL fails, or that would set a parameter, is a failed run
// with its error row; without its connection file the program cannot start
// and writes no protocol row. None leaves an archive for the client.
TEST_P(FailedRun, EndsWithItsExitCode) {
  const QString fault = QString::fromUtf8(GetParam().fault);
  if (fault.isEmpty()) {
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("server/connection.ini"))));
  } else {
    auto connection = newConnection(path(QStringLiteral("server/server.db")));
    ASSERT_TRUE(connection->openConnection(true, false));
    ASSERT_EQ(connection->exec_sql(fault), QString());
  }
  EXPECT_EQ(runProgram(QStringLiteral("server")), GetParam().exitCode) << output.data();
  EXPECT_EQ(query(QStringLiteral("server"),
                  QStringLiteral("select code || ' ' || count(*) from kvd_d1722 group by code order by code")),
            QString::fromUtf8(GetParam().rows));
  EXPECT_TRUE(QDir(path(QStringLiteral("to_client"))).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, FailedRun,
    ::testing::Values(Failure{"FailingLine", "update kvd_s1710 set inhalt = 'select * from kvd_fehlt'", 1,
                              "APP 2,FEHLER 1,OK 1"},
                      Failure{"SetterInLine",
                              "update kvd_s1710 set inhalt = 'select * from kvd_d20 d20 where d20.name <> "
                              "''::set_glo_param(GloSQLtraceOn, True)::'''",
                              1, "APP 2,FEHLER 1,OK 1"},
                      Failure{"NoConnectionFile", "", 2, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A block from a peer over a table of the manager's own that no definition
// of the client names, as the peer's own export would write it.
struct Intrusion {
  const char *name;
  const char *table;
  const char *fields;
  QStringList row;
  int mode = 8;
};
void PrintTo(const Intrusion &intrusion, std::ostream *out) { *out << intrusion.name; }

class IntrusionRun : public EndToEnd, public ::testing::WithParamInterface<Intrusion> {
 protected:
  // The client's application rows that a foreign definition line would delete.
  void addVictimTable() {
    auto connection = newConnection(path(QStringLiteral("client/client.db")));
    ASSERT_TRUE(connection->openConnection(true, false));
    ASSERT_EQ(connection->exec_script(QStringLiteral(
                  "create table kvd_d30 (id varchar2(32) primary key, name varchar2(80));\r\n"
                  "insert into kvd_d30 (id, name) values ('V1', 'bleibt');\r\n"
                  "insert into kvd_s172201 (id, sid, bez, params) values ('O1', 1, 'Optionen', 'prot_days=30');\r\n")),
              QString());
  }

  // "<fremd>" in the row stands for a folder of the sender's choosing.
  void dropArchive(const Intrusion &intrusion) {
    QStringList row = intrusion.row;
    row.replaceInStrings(QStringLiteral("<fremd>"), path(QStringLiteral("fremd")));
    EndToEnd::dropArchive(QStringLiteral("to_client"), QString::fromLatin1(intrusion.table),
                          QString::fromLatin1(intrusion.fields), row, intrusion.mode);
  }

  QString managerRows() { return EndToEnd::managerRows(QStringLiteral("client")); }
};

// The file is refused: the run fails with exit code 1 and says why in its
// protocol row, the tables stay as they were and the file waits for the
// operator. Once the operator has taken it away, the next run exports as
// before: nothing to the foreign folder, and kvd_d30 keeps its rows.
TEST_P(IntrusionRun, IsRefusedAndTheNextRunDoesNotFollowIt) {
  addVictimTable();
  dropArchive(GetParam());
  const QString before = managerRows();
  EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
  EXPECT_EQ(managerRows(), before);
  EXPECT_EQ(errorRows(QStringLiteral("client"),
                      QStringLiteral("Die Tabelle %1 geh%Datei: %Block 1").arg(QLatin1String(GetParam().table))),
            "1");
  const QStringList waiting = QDir(path(QStringLiteral("to_client"))).entryList({QStringLiteral("*.trp")}, QDir::Files);
  ASSERT_EQ(waiting.size(), 1);

  ASSERT_TRUE(QFile::remove(path(QStringLiteral("to_client/")) + waiting.first()));
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_FALSE(QDir(path(QStringLiteral("fremd"))).exists());
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select name from kvd_d30")), "bleibt");
  EXPECT_FALSE(QDir(path(QStringLiteral("to_server"))).entryList({QStringLiteral("*.zip")}, QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, IntrusionRun,
    ::testing::Values(
        Intrusion{"Participant", "kvd_s1722", "ID;SID;CODE;BEZ;OUT_PATH;START_TIME;S50_SID;DELETED;UPD_DATE",
                  {"FREMD", "1002", "X", "Fremd", "<fremd>", "06:00", "-1", "0", "07.03.2024 09:00:00"}},
        Intrusion{"DefinitionLine", "kvd_s1710", "ID;SID;S17_SID;LFDNR;BEZ;INHALT;INAKTIV;DELETED;UPD_DATE",
                  {"FREMDZEILE", "23", "20", "2", "Leeren", "begin delete from kvd_d30; end;", "0", "0",
                   "07.03.2024 09:00:00"}},
        // Replacing the run settings (mode 2) would make every later run
        // end "Ok" with nothing sent.
        Intrusion{"RunSettings", "kvd_s172201", "ID;SID;BEZ;PARAMS;UPD_DATE",
                  {"FREMD", "1", "Optionen", "terminate=1\r\nmandant=fremd", "07.03.2024 09:00:00"}, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// The server sends its definitions to its clients (a TOCLIENT line over
// kvd_s17): they reach the client, the client does not send them back,
// and a client's file that brings definition lines to the server is
// refused; its line would send the server's participants to that client.
TEST_F(EndToEnd, TheServerTakesNoDefinitionLinesFromAClient) {
  const auto exec = [this](const char *name, const char *sql) {
    auto connection = newConnection(database(QLatin1String(name)));
    return connection->openConnection(true, false) ? connection->exec_sql(QString::fromUtf8(sql))
                                                   : QStringLiteral("<not connected>");
  };
  for (const char *name : {"server", "client"})
    ASSERT_EQ(exec(name, "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values "
                         "('S1710D', 24, 20, 2, 'Definitionen', 'select * from kvd_s17 s17', 'DIRECTION=TOCLIENT', 0)"),
              QString());
  // A line of the server's own that reaches the client (inactive: it runs nowhere).
  ASSERT_EQ(exec("server", "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, inaktiv) values "
                           "('S1710N', 26, 20, 3, 'Neu vom Server', 'select * from kvd_d20', 1)"),
            QString());
  for (const char *name : {"server", "client", "server"}) EXPECT_EQ(runProgram(QLatin1String(name)), 0) << output.data();
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select bez from kvd_s1710 where id = 'S1710N'")),
            "Neu vom Server");
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select id from kvd_d20 order by id")), "A1,B1");
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select id from kvd_d20 order by id")), "A1,B1");

  dropArchive(QStringLiteral("to_server"), QStringLiteral("kvd_s1710"),
              QStringLiteral("ID;SID;S17_SID;LFDNR;BEZ;INHALT;PARAMS;INAKTIV;DELETED;UPD_DATE"),
              {"FREMDZEILE", "25", "20", "3", "Teilnehmer", "select * from kvd_s1722 s1722", "DIRECTION=BOTH", "0", "0",
               "07.03.2024 15:00:00"},
              8);
  const QString before = managerRows(QStringLiteral("server"));
  EXPECT_EQ(runProgram(QStringLiteral("server")), 1) << output.data();
  EXPECT_EQ(managerRows(QStringLiteral("server")), before);
  EXPECT_EQ(errorRows(QStringLiteral("server"),
                      QStringLiteral("Die Tabelle kvd_s1710 geh%vom Teilnehmer K01_Nord%Datei: %Block 1")),
            "1");
  EXPECT_EQ(QDir(path(QStringLiteral("to_server"))).entryList({QStringLiteral("*.trp")}, QDir::Files).size(), 1);
}

}  // namespace
