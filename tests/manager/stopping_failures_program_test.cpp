// A failure that stops "syncomat terminate" says why where its operator
// looks: on the error channel and, where the protocol can still be
// written, in its rows, with the system's reason; and once the fault is
// gone the next pass imports what waited, each row once. The faults are
// single system calls that a preloaded library fails (tests/fail_calls.h).
#include <QDir>
#include <QRegularExpression>
#include <sqlite3.h>

#include "tests/fail_calls.h"
#include "tests/manager/program_fixture.h"

namespace {

class StoppingFailures : public ProgramTest {
 protected:
  // An installation with one participant that imports from "in" and
  // exports to "out", and its own archive of one customer waiting in "in"
  // while the customer is gone from its database.
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QFileInfo::exists(failCallsLibrary())) << "build the target nmq_fail_calls";
    installCustomerServer(kServer);
    ASSERT_EQ(runProgram(kServer), 0) << output.data();
    for (const QString &archive : QDir(path(QStringLiteral("out"))).entryList({QStringLiteral("*.zip")}))
      ASSERT_TRUE(QFile::rename(path(QStringLiteral("out/")) + archive, path(QStringLiteral("in/")) + archive));
    execute(kServer, QStringLiteral("delete from kvd_d20"));
    output.clear();
  }

  int runFailing(const FailCall &fail) {
    QProcessEnvironment env = programEnvironment();
    addFailCall(env, fail);
    return runProgram(kServer, env);
  }

  // A clean pass after the fault: the customer that waited arrives once,
  // and nothing waits in the input folder.
  void expectTheNextPassCarriesEverything() {
    output.clear();
    EXPECT_EQ(runProgram(kServer), 0) << output.data();
    EXPECT_EQ(rowTexts(kServer, QStringLiteral("select id from kvd_d20")), QStringList{"C1"});
    EXPECT_EQ(QDir(path(QStringLiteral("in"))).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(path(QStringLiteral("in/Import"))).entryList(QDir::Files), QStringList());
  }

  QString said() const { return QString::fromUtf8(output); }

  // The calls a trace file lists, one a line.
  static QStringList traced(const QString &trace) {
    QFile file(trace);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    file.close();
    file.remove();
    return lines;
  }

  // The installation's files and folders as they are, and back to them:
  // the same file waits again, new to the database.
  void saveState() { copyTree(dir.path(), path(QStringLiteral("saved")), {QStringLiteral("saved")}); }
  void restoreState() {
    for (const QString &folder : {kServer, QStringLiteral("in"), QStringLiteral("out")}) {
      ASSERT_TRUE(QDir(path(folder)).removeRecursively());
      copyTree(path(QStringLiteral("saved/")) + folder, path(folder), {});
    }
  }
  static void copyTree(const QString &from, const QString &to, const QStringList &leaveOut) {
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
      if (leaveOut.contains(entry.fileName())) continue;
      const QString target = to + QLatin1Char('/') + entry.fileName();
      if (entry.isDir()) copyTree(entry.filePath(), target, {});
      else ASSERT_TRUE(QFile::copy(entry.filePath(), target)) << target.toStdString();
    }
  }

  const QString kServer = QStringLiteral("server");
};

// Each sync of the database's log, and of the database, fails once with
// EIO, each in a pass of its own from the same start. A sync of a commit
// stops the pass with exit code 1 and the system's reason and the log
// file on the error channel, and in a row or the protocol file; a sync of
// the closing checkpoint costs nothing, the log keeps what it holds. The
// next pass brings the customer that waited, once.
TEST_F(StoppingFailures, AFailedSyncOfTheDatabaseSaysWhyAndLosesNothing) {
  const QString trace = path(QStringLiteral("trace"));
  const QString log = database(kServer) + QStringLiteral("-wal");
  saveState();
  FailCall fail{QStringLiteral("fdatasync"), QStringLiteral("server.db"), 0, QStringLiteral("EIO"), trace};
  fail.hit = 1000000;  // none fails: the syncs of a pass, in order
  ASSERT_EQ(runFailing(fail), 0) << output.data();
  const QStringList syncs = traced(trace);
  ASSERT_GE(syncs.size(), 4) << syncs.join(u'\n').toStdString();
  fail.trace.clear();
  for (int hit = 1; hit <= syncs.size(); ++hit) {
    SCOPED_TRACE(QStringLiteral("sync %1: %2").arg(hit).arg(syncs[hit - 1]).toStdString());
    restoreState();
    output.clear();
    fail.hit = hit;
    const int code = runFailing(fail);
    // The checkpoint syncs the log, then the database.
    const bool checkpoint = !syncs[hit - 1].endsWith(QLatin1String("-wal")) ||
                            (hit < syncs.size() && !syncs[hit].endsWith(QLatin1String("-wal")));
    if (checkpoint) {
      EXPECT_EQ(code, 0) << output.data();
    } else {
      EXPECT_EQ(code, 1) << output.data();
      const QString reason = QStringLiteral("(Ein- oder Ausgabefehler des Datenträgers: ") + log + QLatin1Char(')');
      EXPECT_TRUE(said().contains(QStringLiteral("Error: ")) && said().contains(reason)) << output.data();
      const QString prot = rowTexts(kServer, QStringLiteral("select group_concat(prot) from kvd_d1722")).join(u' ');
      EXPECT_TRUE(prot.contains(reason) || protocolFiles(kServer).contains(reason)) << prot.toStdString();
    }
    expectTheNextPassCarriesEverything();
  }
}

struct LockFault {
  const char *call;
  const char *error;
  const char *reason;
};

// The pass lock cannot be made (its file refused, or the disk full at its
// first write): the pass touches nothing, exits 1 and says why; the next
// pass runs as if nothing had happened.
TEST_F(StoppingFailures, ALockFileThatCannotBeMadeSaysWhy) {
  const LockFault faults[] = {{"open", "EACCES", "Keine Berechtigung"},
                              {"open", "ENOSPC", "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
                              {"write", "ENOSPC", "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"}};
  const QString lockFile = path(kServer) + QStringLiteral("/syncomat.lock");
  for (const LockFault &fault : faults) {
    SCOPED_TRACE(std::string(fault.call) + " " + fault.error);
    output.clear();
    EXPECT_EQ(runFailing({QLatin1String(fault.call), QStringLiteral("syncomat.lock"), 1, QLatin1String(fault.error), {}}),
              1);
    EXPECT_TRUE(said().contains(QStringLiteral("Error: Die Sperrdatei ") + lockFile +
                                QStringLiteral(" konnte nicht angelegt werden. Die Replikation wird nicht ausgeführt.\r\n(") +
                                QString::fromUtf8(fault.reason) + QLatin1Char(')')))
        << output.data();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
  }
  EXPECT_EQ(rowTexts(kServer, QStringLiteral("select count(*) from kvd_d20")), QStringList{"0"});
  expectTheNextPassCarriesEverything();
}

// The pass lock's file cannot be removed as the pass ends, nor by the next
// pass that would take it over: each says so in German with the system's
// reason, exit code 1; the pass after them takes the lock its ended holder
// left.
TEST_F(StoppingFailures, ALockFileThatCannotBeRemovedIsSaid) {
  const FailCall fail{QStringLiteral("unlink"), QStringLiteral("syncomat.lock"), 1, QStringLiteral("EACCES"), {}};
  const QString lockFile = QStringLiteral("Error: Die Sperrdatei ") + path(kServer) + QStringLiteral("/syncomat.lock ");
  const QString reason = QStringLiteral("\r\n(Keine Berechtigung)");
  EXPECT_EQ(runFailing(fail), 1);
  EXPECT_TRUE(said().contains(lockFile + QStringLiteral("konnte nach dem Lauf nicht gelöscht werden.") + reason))
      << output.data();
  EXPECT_FALSE(said().contains(QStringLiteral("Could not remove"))) << output.data();
  output.clear();
  EXPECT_EQ(runFailing(fail), 1);
  EXPECT_TRUE(said().contains(lockFile +
                              QStringLiteral("eines beendeten Laufs kann nicht übernommen werden. Die Replikation wird "
                                             "nicht ausgeführt.") +
                              reason))
      << output.data();
  expectTheNextPassCarriesEverything();
}

// The database fails the sync of the participant's row at the end of a
// run that failed (its output folder is a file): the pass exits 1 and says
// the row's failure with the system's reason; once both faults are gone
// the next pass carries the customer that waited, once. The sync is found
// from the last of the pass backwards.
TEST_F(StoppingFailures, AParticipantRowThatCannotBeSavedSaysWhy) {
  const QStringList outPath = rowTexts(kServer, QStringLiteral("select out_path from kvd_s1722"));
  ASSERT_EQ(outPath.size(), 1);
  QFile blocker(path(QStringLiteral("blocker")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  execute(kServer, QStringLiteral("update kvd_s1722 set out_path = '%1'").arg(blocker.fileName()));
  saveState();
  const QString trace = path(QStringLiteral("trace"));
  FailCall fail{QStringLiteral("fdatasync"), QStringLiteral("server.db"), 1000000, QStringLiteral("EIO"), trace};
  ASSERT_EQ(runFailing(fail), 1) << output.data();
  const qsizetype syncs = traced(trace).size();
  fail.trace.clear();
  const QString text = QStringLiteral("Error: Der Stand des Teilnehmers K01 konnte nicht gespeichert werden.\r\n");
  const QString reason = QStringLiteral("(Ein- oder Ausgabefehler des Datenträgers: ") + database(kServer);
  bool found = false;
  for (fail.hit = int(syncs); fail.hit > 0 && !found; --fail.hit) {
    restoreState();
    output.clear();
    EXPECT_EQ(runFailing(fail), 1) << output.data();
    found = said().contains(text);
  }
  ASSERT_TRUE(found) << output.data();
  const qsizetype at = said().indexOf(text);
  EXPECT_GT(said().indexOf(reason, at), at) << output.data();
  EXPECT_TRUE(protocolFiles(kServer).contains(text.mid(7))) << protocolFiles(kServer).toStdString();
  execute(kServer, QStringLiteral("update kvd_s1722 set out_path = '%1'").arg(outPath.first()));
  expectTheNextPassCarriesEverything();
}

// A fresh installation's first pass draws the number of its settings row;
// the database's log refuses that write: the pass says so, exits 1 and
// saves no row without its number; the next pass makes the row whole.
TEST_F(StoppingFailures, AFirstPassWhoseSettingsGetNoNumberFails) {
  const QString fresh = QStringLiteral("fresh");
  install(fresh, 2, customerExchange());
  QProcessEnvironment env = programEnvironment();
  addFailCall(env, {QStringLiteral("fdatasync"), QStringLiteral("fresh.db-wal"), 1, QStringLiteral("ENOSPC"), {}});
  EXPECT_EQ(runProgram(fresh, env), 1) << output.data();
  EXPECT_TRUE(said().contains(QStringLiteral("Beim Generieren einer neuen Nummer (Funktion nextS99)"))) << output.data();
  EXPECT_TRUE(errorRows(fresh).contains(QStringLiteral("Fehler in getparams()"))) << errorRows(fresh).join(u'\n').toStdString();
  EXPECT_EQ(rowTexts(fresh, QStringLiteral("select count(*) from kvd_s172201")), QStringList{"0"});
  output.clear();
  EXPECT_EQ(runProgram(fresh), 0) << output.data();
  EXPECT_EQ(rowTexts(fresh, QStringLiteral("select count(*) from kvd_s172201 where sid > 0")), QStringList{"1"});
}

// The lock of a working folder an earlier run left cannot be removed as the
// start clears that folder: said in German with the system's reason, and
// the pass runs in the next folder number, so the exit code stays 0.
TEST_F(StoppingFailures, AWorkFolderLockThatCannotBeRemovedIsSaid) {
  EXPECT_EQ(runFailing({QStringLiteral("unlink"), QStringLiteral("syncomat.000.lock"), 1, QStringLiteral("EACCES"), {}}), 0)
      << output.data();
  EXPECT_TRUE(said().contains(QStringLiteral("Warning: Die Sperrdatei ") + path(QStringLiteral("tmp/"))) &&
              said().contains(QStringLiteral("syncomat.000.lock konnte nicht gelöscht werden.\r\n(Keine Berechtigung)")))
      << output.data();
  EXPECT_FALSE(said().contains(QStringLiteral("Could not remove"))) << output.data();
  expectTheNextPassCarriesEverything();
}

// The database's log cannot be opened for writing, at the start (no log
// there: the open fails) or while another connection keeps it (the pass
// opens it for reading only, and each write fails): the pass says, on the
// error channel, the operator's texts with the system's reason and the
// log's file, and nothing else there: no statement, no timing. The next
// pass carries what waited.
TEST_F(StoppingFailures, ALogThatCannotBeOpenedForWritingSaysWhyAndNothingElse) {
  const QString log = database(kServer) + QStringLiteral("-wal");
  const QString reason = QStringLiteral("(Keine Berechtigung: ") + log + QLatin1Char(')');
  saveState();
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "log kept" : "no log");
    restoreState();
    // Another connection keeps the log there, so the pass opens it.
    sqlite3 *other = nullptr;
    if (kept) {
      ASSERT_EQ(sqlite3_open(database(kServer).toUtf8().constData(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "create table kept (x); drop table kept", nullptr, nullptr, nullptr), SQLITE_OK);
      ASSERT_TRUE(QFileInfo::exists(log));
    }
    output.clear();
    EXPECT_EQ(runFailing({QStringLiteral("open"), QStringLiteral("server.db-wal"), 1, QStringLiteral("EACCES"), {}}),
              kept ? 1 : 2);
    sqlite3_close(other);
    EXPECT_TRUE(said().contains(reason)) << output.data();
    EXPECT_FALSE(said().contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d\\.\\d\\d\\d")))) << output.data();
    expectOperatorTextsOnly({QStringLiteral("ORA-"), QStringLiteral("User: "), reason});
    expectTheNextPassCarriesEverything();
  }
}

// A write or sync of the database that fails in the middle of a pass: the
// error channel carries the operator's texts with the system's reason,
// never a statement or a timing, and the next pass carries what waited.
TEST_F(StoppingFailures, AFailedWriteOfTheDatabaseSaysOnlyTheOperatorsTexts) {
  const struct {
    const char *call;
    int hit;
    const char *error;
  } cases[] = {{"pwrite", 3, "ENOSPC"}, {"pwrite", 12, "EIO"}, {"fsync", 1, "EIO"}, {"fdatasync", 1, "EIO"}};
  saveState();
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.error + " " + std::to_string(c.hit));
    restoreState();
    output.clear();
    const int code =
        runFailing({QLatin1String(c.call), QStringLiteral("server.db"), c.hit, QLatin1String(c.error), {}});
    EXPECT_NE(code, -1) << output.data();
    EXPECT_FALSE(said().contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d\\.\\d\\d\\d")))) << output.data();
    EXPECT_FALSE(said().contains(QRegularExpression(QStringLiteral("\\b(insert into|delete from|update \\w+ set|select .* from)\\b"),
                                                    QRegularExpression::CaseInsensitiveOption)))
        << output.data();
    if (code != 0) {
      EXPECT_FALSE(said().trimmed().isEmpty());
    }
    expectTheNextPassCarriesEverything();
  }
}

}  // namespace
