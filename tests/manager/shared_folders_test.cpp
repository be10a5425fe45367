// Installations that share folders, an earlier identity or an earlier
// version, through the real "syncomat terminate": a run killed after its
// stamp whose next run has another identity (the program ini moved, the
// host renamed), an earlier version's staged copy in a shared output
// folder, and two installations reading one input folder, one of them
// halted where it holds a file and both running free, with a database each
// and with one, or one of them on an earlier version that neither locks
// nor marks, or upgraded in the middle of an import. Every row arrives
// exactly once, and every run ends without an error row.
#include <signal.h>

#include <QDateTime>

#include "tests/manager/customer_installation.h"

namespace {

constexpr int kFiles = 6;
constexpr int kRowsPerFile = 2000;

class SharedFolders : public CustomerProgramTest {
 public:
  QProcessEnvironment hostEnvironment(const QString &host, QProcessEnvironment env) const {
    env.insert(QStringLiteral("NMQ_HOST_NAME"), host);
    return env;
  }

  // An installation whose server participant "S" only imports from inbox,
  // into an empty customer table; with database, into that installation's
  // database (a standby pair).
  void installReader(const QString &name, const QString &inbox, const QString &database = {}) {
    installServer(name);
    execute(name, QStringLiteral("delete from kvd_d20; delete from kvd_s1722 where code = 'K02'; "
                                 "update kvd_s1722 set code = 'S', out_path = '', in_path = '%1'")
                      .arg(inbox));
    if (database.isEmpty()) return;
    write(path(name) + QStringLiteral("/connection.ini"),
          "[Login]\nuser=demo\nalias=" + this->database(database).toUtf8() + "\n");
  }

  // files archives of rowsPerFile customers each, as a peer delivers them,
  // made once; a copy in inbox.
  void deliver(const QString &inbox, int files = kFiles, int rowsPerFile = kRowsPerFile) {
    const QString made = path(QStringLiteral("delivery%1x%2/").arg(files).arg(rowsPerFile));
    if (!QFileInfo::exists(made)) {
      QString script = QStringLiteral("delete from kvd_d20; delete from kvd_s1710; "
                                      "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                      "insert into kvd_d20 (id, nr, name, upd_date) select 'R' || i, i, "
                                      "'Kunde ' || i, '2024-03-07 10:00:00' from n")
                           .arg(files * rowsPerFile);
      for (int f = 0; f < files; ++f)
        script += QStringLiteral("; insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) "
                                 "values ('L%1', %2, 20, %1, 'Kunden', 'select * from kvd_d20 d20 where d20.nr > %3 "
                                 "and d20.nr <= %4', 'ImportMode=0', 0)")
                      .arg(f + 1)
                      .arg(100 + f)
                      .arg(f * rowsPerFile)
                      .arg((f + 1) * rowsPerFile);
      exportTemplate(made, 0, script);
      for (const QString &file : QDir(made).entryList({QStringLiteral("*.trp")}, QDir::Files)) {
        QString packed = made + file;
        ASSERT_TRUE(zipFile(packed, false, true, false, true));
      }
    }
    QDir().mkpath(inbox);
    const QStringList archives = QDir(made).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(archives.size(), files);
    for (const QString &archive : archives) ASSERT_TRUE(QFile::copy(made + archive, inbox + archive));
  }

  // The names "Kunde 1" to "Kunde count", sorted.
  static QStringList delivered(int count) {
    QStringList all;
    for (int i = 1; i <= count; ++i) all << QStringLiteral("Kunde %1").arg(i);
    all.sort();
    return all;
  }

  // The customers' names in the installations' databases, each as often
  // as it is there (the files' import mode appends), and the files their
  // import logs list.
  QStringList importedNames(const QStringList &names) {
    QStringList imported;
    for (const QString &name : names) imported += rowTexts(name, QStringLiteral("select name from kvd_d20"));
    imported.sort();
    return imported;
  }
  QStringList loggedFiles(const QStringList &names) {
    QStringList files;
    for (const QString &name : names)
      files += rowTexts(name, QStringLiteral("select info_1 from KVD_D91 where code = 'TRANSIMP_OK'"));
    files.sort();
    return files;
  }
  QString protocolText(const QString &name) {
    return rowTexts(name, QStringLiteral("select prot from kvd_d1722 where prot is not null")).join(u'\n');
  }

  // Takes the mark of the installation name off what lies in the input
  // folder's "Import" (the file; with sidecarToo its sidecar as well), as
  // an earlier version that marks nothing leaves a file it took.
  void unmark(const QString &inbox, const QString &name, bool sidecarToo) {
    const QString taken = inbox + QStringLiteral("Import/");
    const QString mark = QLatin1Char('.') + installationIdentity(path(name) + QStringLiteral("/syncomat.ini"));
    for (const QString &entry : QDir(taken).entryList(QDir::Files)) {
      const bool sidecar = entry.endsWith(QLatin1String(".md5"));
      const QString file = sidecar ? entry.chopped(4) : entry;
      if (!file.endsWith(mark) || (sidecar && !sidecarToo)) continue;
      ASSERT_TRUE(QFile::rename(taken + entry, taken + file.chopped(mark.size()) + (sidecar ? ".md5" : "")));
    }
  }
};

// A run killed after its stamp, before its copies took their names; the
// next run has another identity: the host renamed (a standby took over),
// also with the program ini in another folder. It publishes the copies of
// the stamped run, and the peer gets every row once.
TEST_F(SharedFolders, StagedCopiesOfAStampedRunReachTheOutputFolderUnderAnotherIdentity) {
  const struct {
    const char *name;
    bool iniMoved;
  } cases[] = {{"renamed", false}, {"moved", true}};
  std::vector<Child> killed, again;
  for (const auto &c : cases) {
    const QString name = QLatin1String(c.name);
    installServer(name);
    killed.push_back({name, hostEnvironment(QStringLiteral("erster"), faultEnvironment("stamp-saved", 1, "kill")), {}});
    QString runs = name;
    if (c.iniMoved) {
      runs += QStringLiteral("2");
      ASSERT_TRUE(QDir().mkpath(path(runs)));
      ASSERT_TRUE(QFile::copy(path(name) + QStringLiteral("/syncomat.ini"), path(runs) + QStringLiteral("/syncomat.ini")));
    }
    again.push_back({runs, hostEnvironment(QStringLiteral("zweiter"), programEnvironment()), {}});
  }
  runAll(killed);
  for (const auto &c : cases)
    ASSERT_EQ(QDir(path(QLatin1String(c.name) + QStringLiteral("/out1"))).entryList({QStringLiteral("*.part")}).size(), 2);
  nextSecond();
  runAll(again);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const QString name = QLatin1String(cases[i].name);
    EXPECT_EQ(again[i].exitCode, 0) << output.data();
    EXPECT_EQ(errorRows(name), QStringList());
    for (const char *out : {"/out1", "/out2"}) {
      const QString folder = path(name) + QLatin1String(out);
      EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList()) << out;
      EXPECT_EQ(peerNames(folder), customers()) << out;
    }
  }
}

// An installation and its standby on another host (its own program ini,
// the same database and folders); the installation halts between its
// stamp and its copies taking their names while the standby runs a whole
// pass: the database names the installation as the stager of the stamped
// run, but its copies are a live run's, and the standby passes them by.
// Both runs succeed, and the peer gets every row once, also after the
// next pass.
TEST_F(SharedFolders, AStandbyPassesByTheStagedCopiesOfALiveRun) {
  const QString a = QStringLiteral("installation"), b = QStringLiteral("standby");
  installServer(a);
  execute(a, QStringLiteral("delete from kvd_s1722 where code = 'K02'; update kvd_s1722 set code = 'K01_Nord'"));
  ASSERT_TRUE(QDir().mkpath(path(b) + QStringLiteral("/user")));
  writeProgramFiles(b, QStringLiteral("21"));
  write(path(b) + QStringLiteral("/connection.ini"), "[Login]\nuser=demo\nalias=" + database(a).toUtf8() + "\n");
  QProcess live;
  startProgram(live, a, hostEnvironment(QStringLiteral("erster"), faultEnvironment("stamp-saved", 1, "stop")));
  ASSERT_TRUE(waitUntilHalted(live)) << "the run never saved its stamp";
  nextSecond();
  EXPECT_EQ(runProgram(b, hostEnvironment(QStringLiteral("zweiter"), programEnvironment())), 0) << output.data();
  ::kill(pid_t(live.processId()), SIGCONT);
  EXPECT_EQ(finish(live, a), 0) << output.data();
  nextSecond();
  EXPECT_EQ(runProgram(a, hostEnvironment(QStringLiteral("erster"), programEnvironment())), 0) << output.data();
  EXPECT_EQ(errorRows(a), QStringList());
  const QString out = path(a) + QStringLiteral("/out1");
  expectNoDebris(a, out);
  EXPECT_EQ(peerNames(out), customers());
}

// Two clients whose server participant "S" writes one output folder. The
// one still on an earlier version was killed after its stamp: its copy
// lies staged without a mark, its archive in Temp itself. The upgraded one
// publishes that copy rather than take it for its own, and the earlier
// one, upgraded too, sends nothing twice: the server gets each client's
// rows once.
TEST_F(SharedFolders, AnEarlierVersionsStagedCopyInASharedOutputFolderIsPublished) {
  const QString folder = path(QStringLiteral("shared"));
  installSender(QStringLiteral("old"), QStringLiteral("S"), folder, QStringLiteral("A-"));
  installSender(QStringLiteral("new"), QStringLiteral("S"), folder, QStringLiteral("B-"));
  EXPECT_EQ(runProgram(QStringLiteral("old"), faultEnvironment("stamp-saved", 1, "kill")), -1);
  // As the earlier version leaves them: packed in Temp, staged unmarked.
  const QString own = runFolder(QStringLiteral("old"), folder) + QLatin1Char('/');
  for (const QString &archive : QDir(own).entryList({QStringLiteral("*.zip")}, QDir::Files)) {
    ASSERT_TRUE(QFile::rename(own + archive, folder + QStringLiteral("/Temp/") + archive));
    const QString marked = folder + QLatin1Char('/') + archive + QLatin1Char('.') +
                           installationIdentity(path(QStringLiteral("old/syncomat.ini"))) + QStringLiteral(".part");
    ASSERT_TRUE(QFile::rename(marked, folder + QLatin1Char('/') + archive + QStringLiteral(".part")));
  }
  ASSERT_TRUE(QDir(own).removeRecursively());
  nextSecond();
  EXPECT_EQ(runProgram(QStringLiteral("new")), 0) << output.data();
  nextSecond();
  EXPECT_EQ(runProgram(QStringLiteral("old")), 0) << output.data();
  for (const char *name : {"old", "new"}) EXPECT_EQ(errorRows(QLatin1String(name)), QStringList()) << name;
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
  QStringList both = customers(QStringLiteral("A-")) + customers(QStringLiteral("B-"));
  both.sort();
  EXPECT_EQ(peerNames(folder), both);
}

// Two clients whose server participant "S" writes one output folder and
// whose passes start in the same second. The one killed after staging its
// copies, before its stamp, sends its rows again with its next run; the
// other, which had nothing to send in that second and was stamped with it,
// leaves those copies alone: the server gets each row once.
TEST_F(SharedFolders, AnotherInstallationsUnstampedCopiesOfTheSameSecondStayUnpublished) {
  const QString folder = path(QStringLiteral("shared"));
  installSender(QStringLiteral("killed"), QStringLiteral("S"), folder, QStringLiteral("A-"));
  installSender(QStringLiteral("quiet"), QStringLiteral("S"), folder, QStringLiteral("B-"));
  QProcessEnvironment env = faultEnvironment("stamp", 1, "kill");
  env.insert(QStringLiteral("NMQ_CLOCK_AT"), QStringLiteral("2024-03-08 09:05:00"));
  EXPECT_EQ(runProgram(QStringLiteral("killed"), env), -1);
  const QStringList staged = QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files);
  ASSERT_EQ(staged.size(), 2);
  // The quiet one's pass of that second: nothing changed, stamped.
  const QString second = QDateTime::fromString(staged.first().mid(6, 13), QStringLiteral("yyMMdd_HHmmss"))
                             .addYears(100)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  ASSERT_TRUE(second.startsWith(QLatin1String("2024-03-08 09:05:0"))) << second.toStdString();
  execute(QStringLiteral("quiet"), QStringLiteral("update kvd_s1722 set last_repli = '%1'").arg(second));
  EXPECT_EQ(runProgram(QStringLiteral("quiet")), 0) << output.data();
  EXPECT_EQ(runProgram(QStringLiteral("killed")), 0) << output.data();
  for (const char *name : {"killed", "quiet"}) EXPECT_EQ(errorRows(QLatin1String(name)), QStringList()) << name;
  const QStringList arrived = peerNames(folder);
  EXPECT_EQ(arrived.size(), kCustomers) << arrived.join(u',').toStdString();
  EXPECT_TRUE(arrived == customers(QStringLiteral("A-")));
}

// Two installations read one input folder of kFiles archives: with a
// database each, or with one they share. The first halts where it holds
// a file (its sidecar taken, the file taken, its rows committed) while the
// second runs a whole pass; or both run free, the second started a moment
// after the first. The second passes by what the first holds; neither
// fails, and every file is imported once: each row is there once.
TEST_F(SharedFolders, TwoInstallationsReadingOneInputFolderImportEachFileOnce) {
  struct Scenario {
    QString a, b, inbox;
    const char *point;  // nullptr: both run free
    bool oneDatabase;
    std::unique_ptr<QProcess> first;
    int firstExit = -1;
  };
  std::vector<Scenario> scenarios;
  for (const bool oneDatabase : {false, true})
    for (const char *point : {"import-sidecar-taken", "import-taken", "import-committed", (const char *)nullptr}) {
      const QString tag = QString::number(scenarios.size());
      Scenario s{QStringLiteral("a") + tag, QStringLiteral("b") + tag, path(QStringLiteral("inbox") + tag + u'/'), point,
                 oneDatabase, std::make_unique<QProcess>()};
      installReader(s.a, s.inbox);
      installReader(s.b, s.inbox, oneDatabase ? s.a : QString());
      deliver(s.inbox);
      scenarios.push_back(std::move(s));
    }
  for (Scenario &s : scenarios)
    if (s.point) startProgram(*s.first, s.a, faultEnvironment(s.point, 1, "stop"));
  for (Scenario &s : scenarios) {
    if (s.point) {
      ASSERT_TRUE(waitUntilHalted(*s.first)) << s.point;
    }
  }
  std::vector<Child> second;
  for (Scenario &s : scenarios) {
    second.push_back({s.b, programEnvironment(), {}});
    if (s.point) continue;
    startProgram(*s.first, s.a, programEnvironment());
    QThread::msleep(300);
  }
  runAll(second);
  for (Scenario &s : scenarios) {
    if (s.point) ::kill(pid_t(s.first->processId()), SIGCONT);
    s.firstExit = finish(*s.first, s.a);
  }
  const QStringList all = delivered(kFiles * kRowsPerFile);
  for (size_t i = 0; i < scenarios.size(); ++i) {
    const Scenario &s = scenarios[i];
    SCOPED_TRACE(std::string(s.point ? s.point : "frei") + (s.oneDatabase ? ", eine Datenbank" : ", zwei Datenbanken"));
    EXPECT_EQ(s.firstExit, 0) << output.data();
    EXPECT_EQ(second[i].exitCode, 0) << output.data();
    EXPECT_EQ(errorRows(s.a), QStringList());
    EXPECT_EQ(errorRows(s.b), QStringList());
    const QStringList databases = s.oneDatabase ? QStringList{s.a} : QStringList{s.a, s.b};
    const QStringList names = importedNames(databases);
    EXPECT_TRUE(names == all) << names.size() << " rows";
    EXPECT_EQ(loggedFiles(databases).size(), kFiles) << loggedFiles(databases).join(u' ').toStdString();
    EXPECT_EQ(loggedFiles(databases).removeDuplicates(), 0);
    EXPECT_EQ(QDir(s.inbox).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Archiv")});
    EXPECT_EQ(QDir(s.inbox + QStringLiteral("Archiv")).entryList(QDir::Files).size(), kFiles);
  }
}

// Two installations read one input folder of two files; the first is
// killed after its import of the first file was committed (rows and log
// entry), before the file's removal, or after it took the file under its
// marked name, before the import's first commit. With a database each the second
// leaves that file to the first, with a line in its protocol, and imports
// the other. With one database a committed file is listed and goes, and a
// marked one goes back and is imported: the first noted there that it
// imports into it. The first's next run settles the
// file it left: every row is in exactly one database, once.
TEST_F(SharedFolders, AFileOfAKilledRunIsSettledByItsOwnInstallation) {
  constexpr int kFew = 2, kRows = 5;
  const struct {
    const char *point;
    bool oneDatabase;
    bool waits;    // the second leaves the file to the first
  } cases[] = {{"import-committed", false, true},
               {"import-committed", true, false},
               {"import-taken", false, true},
               {"import-taken", true, false}};
  std::vector<Child> killed, second, again;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const QString a = QStringLiteral("a%1").arg(i), b = QStringLiteral("b%1").arg(i);
    const QString inbox = path(QStringLiteral("inbox%1/").arg(i));
    installReader(a, inbox);
    installReader(b, inbox, cases[i].oneDatabase ? a : QString());
    deliver(inbox, kFew, kRows);
    killed.push_back({a, faultEnvironment(cases[i].point, 1, "kill"), {}});
    second.push_back({b, programEnvironment(), {}});
    again.push_back({a, programEnvironment(), {}});
  }
  runAll(killed);
  runAll(second);
  // The protocol texts of the database the second writes into.
  const auto protocols = [&](size_t i) {
    return rowTexts((cases[i].oneDatabase ? QStringLiteral("a%1") : QStringLiteral("b%1")).arg(i),
                    QStringLiteral("select prot from kvd_d1722 where prot is not null"))
        .join(u'\n');
  };
  std::vector<QString> secondProtocols;
  for (size_t i = 0; i < std::size(cases); ++i) {
    secondProtocols.push_back(protocols(i));
    // Left marked: no name an earlier version takes for a transport file
    // or its sidecar.
    const QStringList left = QDir(path(QStringLiteral("inbox%1/Import").arg(i))).entryList(QDir::Files);
    EXPECT_EQ(left.size(), cases[i].waits ? 2 : 0) << i;
    EXPECT_EQ(QDir(path(QStringLiteral("inbox%1/Import").arg(i)))
                  .entryList({QStringLiteral("*.trp"), QStringLiteral("*.trp.md5")}, QDir::Files),
              QStringList())
        << i;
  }
  runAll(again);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto &c = cases[i];
    SCOPED_TRACE(std::string(c.point) + (c.oneDatabase ? ", eine Datenbank" : ", zwei Datenbanken"));
    const QString a = QStringLiteral("a%1").arg(i), b = QStringLiteral("b%1").arg(i);
    const QString inbox = path(QStringLiteral("inbox%1/").arg(i));
    EXPECT_EQ(killed[i].status, QProcess::CrashExit);
    EXPECT_EQ(second[i].exitCode, 0) << output.data();
    EXPECT_EQ(again[i].exitCode, 0) << output.data();
    EXPECT_EQ(errorRows(a), QStringList());
    if (!c.oneDatabase) {
      EXPECT_EQ(errorRows(b), QStringList());
    }
    const QString waiting = QStringLiteral(".trp wartet auf die Installation ") +
                            installationIdentity(path(a) + QStringLiteral("/syncomat.ini")) +
                            QStringLiteral(", die sie importiert hat, und wird hier nicht importiert.");
    // Said once by the second, never by the first.
    EXPECT_EQ(secondProtocols[i].count(waiting), c.waits ? 1 : 0) << secondProtocols[i].toStdString();
    EXPECT_EQ(protocols(i).count(waiting), c.waits ? 1 : 0);
    if (!c.oneDatabase) {
      EXPECT_EQ(rowTexts(a, QStringLiteral("select prot from kvd_d1722 where prot is not null")).join(u'\n').count(waiting),
                0);
    }
    const QStringList databases = c.oneDatabase ? QStringList{a} : QStringList{a, b};
    EXPECT_EQ(importedNames(databases), delivered(kFew * kRows));
    EXPECT_EQ(loggedFiles(databases).size(), kFew) << loggedFiles(databases).join(u' ').toStdString();
    EXPECT_EQ(QDir(inbox).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Archiv")});
  }
}

// An installation that only reads its input folder is killed after it
// took a file under its marked name (or its sidecar, the file not yet),
// before the file's rows were committed; its
// next run has another identity: the program ini moved, or the host
// renamed. The file is its own and is imported by that run: it does not
// wait for an identity that will never run again.
TEST_F(SharedFolders, AnInstallationsOwnMarkedFileIsImportedAfterItsIdentityChanged) {
  constexpr int kFew = 2, kRows = 5;
  const struct {
    const char *name;
    const char *point;
    bool iniMoved;
  } cases[] = {{"moved", "import-taken", true}, {"renamed", "import-taken", false}, {"halfmarked", "import-sidecar-taken", true}};
  std::vector<Child> killed, again;
  for (const auto &c : cases) {
    const QString name = QLatin1String(c.name);
    const QString inbox = path(name + QStringLiteral("-inbox/"));
    installReader(name, inbox);
    deliver(inbox, kFew, kRows);
    killed.push_back({name, hostEnvironment(QStringLiteral("erster"), faultEnvironment(c.point, 1, "kill")), {}});
    QString runs = name;
    if (c.iniMoved) {
      runs += QStringLiteral("2");
      ASSERT_TRUE(QDir().mkpath(path(runs)));
      ASSERT_TRUE(QFile::copy(path(name) + QStringLiteral("/syncomat.ini"), path(runs) + QStringLiteral("/syncomat.ini")));
    }
    again.push_back({runs, hostEnvironment(c.iniMoved ? QStringLiteral("erster") : QStringLiteral("zweiter"),
                                           programEnvironment()),
                     {}});
  }
  runAll(killed);
  runAll(again);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const QString name = QLatin1String(cases[i].name);
    EXPECT_EQ(killed[i].status, QProcess::CrashExit);
    EXPECT_EQ(again[i].exitCode, 0) << output.data();
    EXPECT_EQ(errorRows(name), QStringList());
    EXPECT_EQ(importedNames({name}), delivered(kFew * kRows));
    EXPECT_EQ(QDir(path(name + QStringLiteral("-inbox/"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Archiv")});
  }
}

// A run is killed as it takes a file: its sidecar taken under its marked
// name, the file not yet. An earlier
// version's run reading the same folder settles "Import" as that version
// does: a sidecar whose file lies neither there nor in the input folder is
// the sidecar of a file imported and removed, and goes; one whose file is
// in the input folder goes back to it; a taken file the import log does
// not list goes back with its sidecar. The marked file's own installation
// then still imports every row, and its runs do not fail from then on.
TEST_F(SharedFolders, AFileMarkedWithoutItsSidecarSurvivesAnEarlierVersionsRun) {
  constexpr int kFew = 2, kRows = 5;
  const QString inbox = path(QStringLiteral("inbox/"));
  installReader(QStringLiteral("a"), inbox);
  deliver(inbox, kFew, kRows);
  EXPECT_EQ(runProgram(QStringLiteral("a"), faultEnvironment("import-sidecar-taken", 1, "kill")), -1);
  const QString taken = inbox + QStringLiteral("Import/");
  QDir folder(taken);
  for (const QString &sidecar : folder.entryList({QStringLiteral("*.trp.md5")}, QDir::Files)) {
    const QString file = sidecar.chopped(4);
    if (QFileInfo::exists(taken + file)) continue;
    if (QFileInfo::exists(inbox + file)) {
      ASSERT_TRUE(QFile::rename(taken + sidecar, inbox + sidecar));
    } else {
      ASSERT_TRUE(QFile::remove(taken + sidecar));
    }
  }
  for (const QString &file : folder.entryList({QStringLiteral("*.trp")}, QDir::Files)) {
    ASSERT_TRUE(QFile::rename(taken + file, inbox + file));
    if (QFileInfo::exists(taken + file + QStringLiteral(".md5"))) {
      ASSERT_TRUE(QFile::rename(taken + file + QStringLiteral(".md5"), inbox + file + QStringLiteral(".md5")));
    }
  }
  EXPECT_EQ(runProgram(QStringLiteral("a")), 0) << output.data();
  EXPECT_EQ(runProgram(QStringLiteral("a")), 0) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("a")), QStringList());
  EXPECT_EQ(importedNames({QStringLiteral("a")}), delivered(kFew * kRows));
  EXPECT_EQ(QDir(inbox).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Archiv")});
}

// Two installations with a database each read one input folder; the one
// still on an earlier version has committed the first file's rows and its
// log entry, and its run goes on to remove the file, which lies unmarked
// in "Import" without a lock. This version's run leaves that file to it,
// with a line in its protocol, and imports the other: each file's rows are
// in one database, once.
TEST_F(SharedFolders, AFileAnEarlierVersionIsImportingIsLeftToIt) {
  constexpr int kFew = 2, kRows = 5;
  const QString inbox = path(QStringLiteral("inbox/"));
  installReader(QStringLiteral("old"), inbox);
  installReader(QStringLiteral("new"), inbox);
  deliver(inbox, kFew, kRows);
  EXPECT_EQ(runProgram(QStringLiteral("old"), faultEnvironment("import-committed", 1, "kill")), -1);
  unmark(inbox, QStringLiteral("old"), true);
  const QStringList taken = QDir(inbox + QStringLiteral("Import")).entryList(QDir::Files);
  ASSERT_EQ(taken.size(), 2);
  EXPECT_EQ(runProgram(QStringLiteral("new")), 0) << output.data();
  EXPECT_EQ(QDir(inbox + QStringLiteral("Import")).entryList(QDir::Files), taken);
  EXPECT_EQ(protocolText(QStringLiteral("new")).count(QStringLiteral(" ist von einer früheren Programmversion genommen "
                                                                  "und wird hier nicht importiert.")),
            1)
      << protocolText(QStringLiteral("new")).toStdString();
  // The earlier version's run removes its file; nothing is left over.
  for (const QString &entry : taken) ASSERT_TRUE(QFile::remove(inbox + QStringLiteral("Import/") + entry));
  EXPECT_EQ(runProgram(QStringLiteral("new")), 0) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("new")), QStringList());
  EXPECT_EQ(importedNames({QStringLiteral("old")}).size(), kRows);
  EXPECT_EQ(importedNames({QStringLiteral("old"), QStringLiteral("new")}), delivered(kFew * kRows));
  EXPECT_EQ(QDir(inbox).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Archiv")});
}

// This installation was upgraded in the middle of an import by its earlier
// version, which left the file unmarked in "Import": after its rows and
// its log entry were committed, or, a version that marks the sidecar
// first, before it marked the file. The upgraded run removes the one its
// log lists and puts back and imports the other: every file once.
TEST_F(SharedFolders, AFileTakenBeforeAnUpgradeIsImportedOnce) {
  constexpr int kFew = 2, kRows = 5;
  const struct {
    const char *name;
    const char *point;
    bool sidecarUnmarked;
  } cases[] = {{"committed", "import-committed", true}, {"halfmarked", "import-taken", false}};
  std::vector<Child> killed, upgraded;
  for (const auto &c : cases) {
    installReader(QLatin1String(c.name), path(QLatin1String(c.name) + QStringLiteral("-inbox/")));
    deliver(path(QLatin1String(c.name) + QStringLiteral("-inbox/")), kFew, kRows);
    killed.push_back({QLatin1String(c.name), faultEnvironment(c.point, 1, "kill"), {}});
    upgraded.push_back({QLatin1String(c.name), programEnvironment(), {}});
  }
  runAll(killed);
  for (const auto &c : cases)
    unmark(path(QLatin1String(c.name) + QStringLiteral("-inbox/")), QLatin1String(c.name), c.sidecarUnmarked);
  runAll(upgraded);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const QString name = QLatin1String(cases[i].name);
    EXPECT_EQ(killed[i].status, QProcess::CrashExit);
    EXPECT_EQ(upgraded[i].exitCode, 0) << output.data();
    EXPECT_EQ(errorRows(name), QStringList());
    EXPECT_FALSE(protocolText(name).contains(QStringLiteral("früheren Programmversion")));
    EXPECT_EQ(importedNames({name}), delivered(kFew * kRows));
    EXPECT_EQ(loggedFiles({name}).size(), kFew);
    EXPECT_EQ(QDir(path(name + QStringLiteral("-inbox/"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Archiv")});
  }
}

}  // namespace
