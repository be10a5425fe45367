// The manager's start on the embedded engine: failed starts with their
// messages and exit code, the start and end rows, the protocol's range, the
// definition filter, the unattended flag, and the run settings.
#include "foundation/path_routines.h"
#include "manager/syncomat_program.h"
#include "tests/manager/manager_fixture.h"

namespace {

class ManagerStart : public ManagerTest {};

TEST_F(ManagerStart, FailedStartsShowWhyAndWriteNoRow) {
  createDatabase();
  const QStringList programFolder = QDir(applicationPath()).entryList();
  const struct {
    const char *name;
    std::function<void(ManagerStart &)> arrange;
    QString message;
  } cases[] = {
      {"no Connection key",
       [](ManagerStart &t) { t.writeIni(QString()); },
       QStringLiteral("Es wurde keine Connection-Datei angegeben (Eintrag [App]Connection=<connfile> fehlt)")},
      {"no connection file",
       [](ManagerStart &t) { t.writeIni(QStringLiteral("[App]\r\nConnection=") + t.root + QStringLiteral("fehlt.ini\r\n")); },
       QStringLiteral("Die Connection-Datei \"") + root + QStringLiteral("fehlt.ini\" wurde nicht gefunden")},
      {"no program ini",
       [](ManagerStart &t) { QFile::remove(t.root + QStringLiteral("syncomat.ini")); },
       QStringLiteral("Die Konfigurationsdatei ") + root + QStringLiteral("syncomat.ini wurde nicht gefunden.")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    writeIni(QStringLiteral("[App]\r\nConnection=") + root + QStringLiteral("conn.ini\r\n"));
    c.arrange(*this);
    ui->clear();
    EXPECT_EQ(runProgram(), 2);
    EXPECT_EQ(boxes(), QStringList{c.message});
    EXPECT_EQ(protocol(), QStringList());
  }
  EXPECT_EQ(QDir(applicationPath()).entryList(), programFolder);  // nothing written beside the program
}

TEST_F(ManagerStart, AFailedLoginOrAMissingTableEndsTheStart) {
  writeFile(QStringLiteral("conn.ini"), QStringLiteral("[login]\r\nuser=nmq\r\nalias=") + root +
                                            QStringLiteral("fehlt/db.sqlite\r\n"));
  EXPECT_EQ(runProgram(), 2);
  EXPECT_FALSE(boxes().isEmpty());
  writeFile(QStringLiteral("conn.ini"), QStringLiteral("[login]\r\nuser=nmq\r\nalias=") + root +
                                            QStringLiteral("db.sqlite\r\n"));
  // A table the start cannot make: its name is taken.
  createDatabase(QStringLiteral("drop table kvd_s172201;\r\ncreate index kvd_s172201 on kvd_s1722 (code)"));
  EXPECT_EQ(start(), -1);
  EXPECT_EQ(protocol(), QStringList());
  EXPECT_TRUE(boxes().contains(QStringLiteral(
      "Die Datenbank ist nicht auf dem Stand des Programms, es fehlen: Tabelle kvd_s172201.")))
      << boxes().join(u'\n').toStdString();
  EXPECT_FALSE(core->Connection()->IsMSSQL());
  core.reset();
  releaseTempWorkFolder();
  // UseUdl chooses MS SQL Server, which this machine does not serve.
  writeFile(QStringLiteral("conn.ini"), QStringLiteral("[login]\r\nuser=nmq\r\nalias=nmq\r\nUseUdl=1\r\n"));
  EXPECT_EQ(start(), -1);
  EXPECT_TRUE(core->Connection()->IsMSSQL());
}

TEST_F(ManagerStart, StartWritesItsRowsAndReadsItsSettings) {
  createDatabase(participant(QStringLiteral("A"), {}, {}));
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(core->BaseCaption(), QStringLiteral("syncomat 1.3.4"));
  EXPECT_EQ(core->DefinitionFilter(), QStringLiteral("10"));
  EXPECT_EQ(core->dsS1711().RecordCount(), 1);  // 11 is not listed
  // Interactive: the timer is off and the import may ask.
  EXPECT_FALSE(core->timer1().isActive());
  EXPECT_FALSE(UnattendedImport());
  EXPECT_EQ(protocol(), QStringList{QStringLiteral("APP|0|Programmstart")});
  // A new settings row: bez is the caption at that moment, three lines.
  EXPECT_EQ(rows(QStringLiteral("select params from kvd_s172201")),
            QStringList{QStringLiteral("prot_days=0\r\ntime_int=60\r\nrecord_info=0\r\n")});
  EXPECT_EQ(core->TimerInterval(), 60);
  EXPECT_EQ(core->StatusText(),
            QStringLiteral("Es wird keine Replikation ausgeführt.\r\nNächste Replikation: 08.03.2024 08:00:00"));
  core->frmnmqStdFormClose();
  EXPECT_EQ(protocol().last(), QStringLiteral("APP|0|Programmende"));
}

TEST_F(ManagerStart, WithoutDefinitionListNoDefinitionRuns) {
  writeFile(QStringLiteral("syncomat.ini"), QStringLiteral("[App]\r\nConnection=") + root +
                                                QStringLiteral("conn.ini\r\n[userini]\r\ninipath=") + root +
                                                QStringLiteral("user\r\n"));
  createDatabase();
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(core->DefinitionFilter(), QStringLiteral("-9999"));
  EXPECT_EQ(core->dsS1711().RecordCount(), 0);
}

TEST_F(ManagerStart, TerminateOrAutostartRunUnattendedWithTheTimerOn) {
  const struct {
    const char *params;
    const char *argument;
    bool terminate;
  } cases[] = {
      {"", "terminate", true},
      {"terminate=1", "", true},
      {"autostart=1", "", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.params) + c.argument);
    QFile::remove(root + QStringLiteral("db.sqlite"));
    createDatabase(settings(QStringLiteral("time_int=60\r\n") + QLatin1String(c.params)));
    const QStringList args = *c.argument ? QStringList{QString::fromLatin1(c.argument)} : QStringList();
    ASSERT_EQ(start(args), 0);
    EXPECT_TRUE(core->timer1().isActive());
    EXPECT_EQ(core->TerminateFlag(), c.terminate);
    EXPECT_TRUE(UnattendedImport());
    core->frmnmqStdFormDestroy();
    core.reset();
    releaseTempWorkFolder();
    SetUnattendedImport(false);
  }
}

TEST_F(ManagerStart, ProtocolRangeAtStart) {
  const QString old = QStringLiteral("insert into kvd_d1722 (id, bez, code, coden, ins_date, deleted) values ('%1', '%1', 'OK', 0, '%2', 0);\r\n");
  const QString rowsBefore = old.arg(QStringLiteral("heute"), QStringLiteral("2024-03-07 01:00:00")) +
                             old.arg(QStringLiteral("gestern"), QStringLiteral("2024-03-06 23:00:00"));
  const struct {
    const char *params;
    int shown;  // rows besides the start row
  } cases[] = {{"prot_days=0", 1}, {"prot_days=1", 2}, {"prot_days=1\r\nprot_no=1", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.params);
    QFile::remove(root + QStringLiteral("db.sqlite"));
    createDatabase(settings(QLatin1String(c.params)) + rowsBefore);
    ASSERT_EQ(start(), 0) << boxes().join(u'\n').toStdString();
    // The start row is appended to what was loaded.
    EXPECT_EQ(core->dsD1722().RecordCount(), c.shown + 1);
    core->frmnmqStdFormDestroy();
    core.reset();
    releaseTempWorkFolder();
  }
}

// Without a window (a scheduled run, or one under autostart that runs for
// months) nobody browses the protocol: the core holds none of its rows,
// neither the earlier ones prot_days would show nor its own once saved, so
// its start and each pass cost the same however long it has run.
TEST_F(ManagerStart, ACoreWithoutAWindowHoldsNoProtocolRows) {
  const QString old = QStringLiteral("insert into kvd_d1722 (id, bez, prot, code, coden, ins_date, deleted) values "
                                     "('%1', '%1', 'Protokolltext', 'OK', 0, '%2', 0);\r\n");
  createDatabase(settings(QStringLiteral("prot_days=30")) + participant(QStringLiteral("A"), {}, QStringLiteral("outA")) +
                 old.arg(QStringLiteral("heute"), QStringLiteral("2024-03-07 01:00:00")) +
                 old.arg(QStringLiteral("letzte_woche"), QStringLiteral("2024-02-29 23:00:00")));
  setCommandLine({QStringLiteral("terminate")});
  core = std::make_unique<TSyncomatCore>();
  core->importPauseMs = 0;
  ASSERT_EQ(core->Start(), 0) << boxes().join(u'\n').toStdString();
  EXPECT_EQ(core->dsD1722().RecordCount(), 0);
  for (int pass = 1; pass <= 3; ++pass) {
    ASSERT_TRUE(core->ReplicateParticipants(true, false, true, rkImportExport));
    EXPECT_EQ(core->dsD1722().RecordCount(), 0) << pass;
  }
  // The two earlier rows, the start row and an export row per pass (no
  // input folder, no import row), all saved.
  EXPECT_EQ(rows(QStringLiteral("select count(*) from kvd_d1722")), QStringList{QStringLiteral("6")});
}

TEST_F(ManagerStart, SettingsAreNormalisedWhenSaved) {
  createDatabase(settings(QStringLiteral("record_info=2\r\nOpenRelations=0\r\nfremd=bleibt")));
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(core->TimerInterval(), 0);  // no time_int: every tick starts a pass
  ASSERT_TRUE(core->setparams(false));
  EXPECT_EQ(rows(QStringLiteral("select params from kvd_s172201")),
            QStringList{QStringLiteral("record_info=0\r\nOpenRelations=0\r\nfremd=bleibt\r\nprot_days=0\r\nprot_anz=100\r\n")});
}

TEST_F(ManagerStart, SettingAccessors) {
  createDatabase(settings(QStringLiteral("a=1x\r\nb=true\r\nc=abc\r\n D = 7 ")));
  ASSERT_EQ(start(), 0);
  const struct {
    const char *name;
    const char *text;
    bool flag;
    int number;
  } cases[] = {
      {"a", "1x", true, 1}, {"b", "true", false, 0}, {"c", "abc", false, 0}, {"d", "7", false, 7}, {"none", "", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core->getParam(QLatin1String(c.name)), QLatin1String(c.text));
    EXPECT_EQ(core->getParamBool(QLatin1String(c.name)), c.flag);
    EXPECT_EQ(core->getParamInt(QLatin1String(c.name)), c.number);
  }
  core->setParamBool(QStringLiteral("B"), true);
  core->setParam(QStringLiteral("neu"), QStringLiteral("x"));
  EXPECT_EQ(core->edParam().Text(), QStringLiteral("a=1x\r\nB=1\r\nc=abc\r\n D = 7 \r\nneu=x\r\n"));
}

}  // namespace
