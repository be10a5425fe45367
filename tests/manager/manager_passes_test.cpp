// Ticks, captions and passes of the manager on the embedded engine: the
// count to the interval, a pass that stops at a failed run, forced and
// skipped runs, the client of a run, no pass within a pass, the pass lock
// of another process, an exception that leaves a pass, the error state,
// and the program's end under terminate.
#include "forms/exception_reporting.h"
#include "foundation/date_routines.h"
#include "manager/pass_lock.h"
#include "platform/exception_barrier.h"
#include "tests/manager/manager_fixture.h"

namespace {

class ManagerPasses : public ManagerTest {
 public:
  QString participantRow(const QString &code) {
    const QStringList r = rows(QStringLiteral("select last_repli, last_state, next_repli from kvd_s1722 where code = '") +
                               code + QStringLiteral("'"));
    return r.value(0);
  }
  bool glo(const char *name) { return nmqContext()->GetGloParamBool(QLatin1String(name), false); }
};

TEST_F(ManagerPasses, TicksCountToTheIntervalThenAPassRuns) {
  createDatabase(settings(QStringLiteral("time_int=3")));
  ASSERT_EQ(start(), 0);
  view.captions.clear();
  core->timer1Timer();
  core->timer1Timer();
  EXPECT_EQ(core->TickCounter(), 2);
  EXPECT_FALSE(core->timer1().isActive());
  core->timer1Timer();  // the third tick starts the pass; an empty table succeeds
  EXPECT_EQ(view.captions, (QStringList{"syncomat 1.3.4- Bereit..", "syncomat 1.3.4- Bereit.", "syncomat 1.3.4- Aktiv"}));
  EXPECT_EQ(core->TickCounter(), 0);
  EXPECT_TRUE(core->timer1().isActive());
  EXPECT_TRUE(core->LastPassSucceeded());
}

TEST_F(ManagerPasses, WithoutIntervalEveryTickRunsAPass) {
  createDatabase(settings(QStringLiteral("record_info=0")) + participant(QStringLiteral("A"), {}, {}));
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(core->TimerInterval(), 0);
  core->timer1Timer();
  EXPECT_EQ(participantRow(QStringLiteral("A")), QStringLiteral("2024-03-07 14:05:09|0|2024-03-08 08:00:00"));
}

TEST_F(ManagerPasses, APassStopsAtTheFirstFailedRunAndKeepsWhatRan) {
  writeFile(QStringLiteral("datei"), QStringLiteral("kein Ordner"));
  createDatabase(settings(QStringLiteral("time_int=60")) + participant(QStringLiteral("A"), {}, {}) +
                 participant(QStringLiteral("B"), QStringLiteral("datei/in"), {}) +
                 participant(QStringLiteral("C"), {}, {}));
  ASSERT_EQ(start(), 0);
  core->actTimeToggleExecute();  // the operator switches the timer on: a pass at once
  EXPECT_EQ(participantRow(QStringLiteral("A")), QStringLiteral("2024-03-07 14:05:09|0|2024-03-08 08:00:00"));
  EXPECT_EQ(participantRow(QStringLiteral("B")), QStringLiteral("|2|2024-03-08 08:00:00"));
  EXPECT_EQ(participantRow(QStringLiteral("C")), QStringLiteral("|0|"));
  EXPECT_FALSE(core->timer1().isActive());
  EXPECT_FALSE(core->LastPassSucceeded());
  EXPECT_EQ(core->ExitCode(), 1);
  EXPECT_TRUE(boxes().contains(QStringLiteral("Das Verzeichnis ") + root +
                               QStringLiteral("datei/in/ konnte nicht angelegt werden.\r\n"
                                              "Ein Teil des Pfades ist kein Verzeichnis")))
      << boxes().join(u'\n').toStdString();
  EXPECT_EQ(view.locks, (QList<bool>{true, false, true, false}));
}

TEST_F(ManagerPasses, OnlyDueOrForcedParticipantsRun) {
  const QString today = QStringLiteral("to_date('07.03.2024 14:00', 'dd.mm.yyyy hh24:mi')");
  for (const char *params : {"time_int=60", "time_int=60\r\nignore_starttime=1"}) {
    SCOPED_TRACE(params);
    QFile::remove(root + QStringLiteral("db.sqlite"));
    createDatabase(settings(QLatin1String(params)) +
                   participant(QStringLiteral("A"), {}, {}, QStringLiteral("08:00;16:00"), today) +
                   participant(QStringLiteral("B"), {}, {}, QString()));
    ASSERT_EQ(start(), 0);
    core->RunDueReplications();
    const bool forced = QLatin1String(params).contains(QLatin1String("ignore"));
    EXPECT_EQ(participantRow(QStringLiteral("A")),
              forced ? QStringLiteral("2024-03-07 14:05:09|0|2024-03-07 16:00:00")
                     : QStringLiteral("2024-03-07 14:00:00|0|2024-03-07 16:00:00"));
    // No start time: never due, no next time, and out of the earliest one.
    EXPECT_EQ(participantRow(QStringLiteral("B")), forced ? QStringLiteral("2024-03-07 14:05:09|0|") : QStringLiteral("|0|"));
    EXPECT_EQ(dateTimeToText(core->EarliestNextRun()), QStringLiteral("07.03.2024 16:00:00"));
    EXPECT_EQ(core->StatusText(),
              QStringLiteral("Es wird keine Replikation ausgeführt.\r\nNächste Replikation: 07.03.2024 16:00:00"));
    core->frmnmqStdFormDestroy();
    core.reset();
    releaseTempWorkFolder();
  }
}

TEST_F(ManagerPasses, TheClientOfARun) {
  createDatabase(settings(QStringLiteral("use_mandant_code=1")) +
                 QStringLiteral("update kvd_s1722 set s50_sid = 12;\r\n"));
  const struct {
    const char *code;
    const char *mandant, *mandantSid;
    const char *box;  // empty: none; the run is skipped when set
  } cases[] = {
      {"K0815_Nord", "0815", "4711", ""},
      {"S", "", "12", ""},
      {"K0816_Sued", "0816", "-1", "Der Mandant <0816> wurde nicht gefunden."},
      {"K08'15_X", "08'15", "-1", "Der Mandant <08'15> wurde nicht gefunden."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    exec(QStringLiteral("delete from kvd_s1722"));
    exec(participant(QString::fromUtf8(c.code).replace(u'\'', QStringLiteral("''")), {}, {}) +
         QStringLiteral("update kvd_s1722 set s50_sid = 12"));
    ASSERT_EQ(start(), 0);
    ui->clear();
    core->RunDueReplications();
    EXPECT_EQ(nmqContext()->GetGloParam(QStringLiteral("GloMandant"), QString()), QString::fromUtf8(c.mandant));
    EXPECT_EQ(nmqContext()->GetGloParam(QStringLiteral("GloMandantSID"), QString()), QLatin1String(c.mandantSid));
    const bool skipped = *c.box;
    EXPECT_EQ(boxes(), skipped ? QStringList{QString::fromUtf8(c.box)} : QStringList());
    // A skipped run leaves its participant alone but spoils the exit code.
    EXPECT_EQ(rows(QStringLiteral("select last_repli, last_state from kvd_s1722")).value(0),
              skipped ? QStringLiteral("|0") : QStringLiteral("2024-03-07 14:05:09|0"));
    EXPECT_TRUE(core->LastPassSucceeded());
    EXPECT_EQ(core->ExitCode(), skipped ? 1 : 0);
    core->frmnmqStdFormDestroy();
    core.reset();
    releaseTempWorkFolder();
  }
}

TEST_F(ManagerPasses, ADeclinedQuestionSkipsTheRun) {
  createDatabase(settings(QStringLiteral("use_mandant_code=1\r\nmandant_query=1")) +
                 participant(QStringLiteral("K0815_Nord"), {}, {}));
  ASSERT_EQ(start(), 0);
  ui->clear();
  ui->queueAnswer(mrNo);
  core->RunDueReplications();
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Wollen Sie die Replikation für den Mandanten <0815> durchführen?")});
  EXPECT_EQ(participantRow(QStringLiteral("K0815_Nord")), QStringLiteral("|0|2024-03-08 08:00:00"));
  EXPECT_EQ(core->SkippedRuns(), 1);
}

// Nobody answers: the question is declined, a row that cannot be saved is
// lost, and both leave a line instead of waiting.
TEST_F(ManagerPasses, UnattendedBoxesNeverWait) {
  createDatabase(settings(QStringLiteral("use_mandant_code=1\r\nmandant_query=1")) +
                 participant(QStringLiteral("K0815_Nord"), {}, {}));
  ASSERT_EQ(start(), 0);
  QStringList lines;
  auto previous = installUiService(std::make_unique<UnattendedUiService>([&](const QString &l) { lines << l; }));
  core->RunDueReplications();
  EXPECT_EQ(core->SkippedRuns(), 1);
  EXPECT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines.value(0).contains(QStringLiteral("Wollen Sie die Replikation für den Mandanten <0815> durchführen?")));
  exec(QStringLiteral("drop table kvd_d1722"));
  EXPECT_FALSE(core->WriteProtocol(QStringLiteral("verloren"), QString(), false, QString()));
  EXPECT_TRUE(lines.last().contains(QStringLiteral("Die Protokollzeile konnte nicht gespeichert werden: verloren")))
      << lines.last().toStdString();
  installUiService(std::move(previous));
}

// Import only exports nothing: a participant that owes an export keeps its
// last run; one without an output folder owes none and is stamped.
TEST_F(ManagerPasses, ImportOnlyStampsOnlyWhoOwesNoExport) {
  createDatabase(settings(QStringLiteral("time_int=60")) + participant(QStringLiteral("A"), {}, QStringLiteral("out")) +
                 participant(QStringLiteral("B"), {}, {}));
  ASSERT_EQ(start(), 0);
  EXPECT_TRUE(core->ReplicateParticipants(true, false, true, rkImportOnly));
  EXPECT_EQ(participantRow(QStringLiteral("A")), QStringLiteral("|0|2024-03-08 08:00:00"));
  EXPECT_EQ(participantRow(QStringLiteral("B")), QStringLiteral("2024-03-07 14:05:09|0|2024-03-08 08:00:00"));
}

// A run that ends cancelled keeps its participant's state.
TEST_F(ManagerPasses, ACancelledRunLeavesTheState) {
  writeFile(QStringLiteral("datei"), QStringLiteral("kein Ordner"));
  createDatabase(settings(QStringLiteral("time_int=60")) + participant(QStringLiteral("A"), QStringLiteral("datei/in"), {}));
  ASSERT_EQ(start(), 0);
  view.onStatus = [](const QString &text) {
    if (text.startsWith(QStringLiteral("Es wird keine Replikation")))
      nmqContext()->SetGloParamBool(QStringLiteral("GloCancel"), true);
  };
  core->RunDueReplications();
  EXPECT_FALSE(core->LastPassSucceeded());
  EXPECT_EQ(participantRow(QStringLiteral("A")), QStringLiteral("|0|2024-03-08 08:00:00"));
}

// The rows of a pass that cannot be saved make the pass fail.
TEST_F(ManagerPasses, AFailedSaveFailsThePass) {
  createDatabase(settings(QStringLiteral("time_int=60")) + participant(QStringLiteral("A"), {}, {}));
  exec(QStringLiteral("create trigger gesperrt before update on kvd_s1722 begin select raise(abort, 'gesperrt'); end"));
  ASSERT_EQ(start(), 0);
  core->RunDueReplications();
  EXPECT_FALSE(core->LastPassSucceeded());
  EXPECT_FALSE(core->timer1().isActive());
  EXPECT_EQ(participantRow(QStringLiteral("A")), QStringLiteral("|0|"));
}

TEST_F(ManagerPasses, NoPassStartsWithinAPass) {
  createDatabase(settings(QStringLiteral("time_int=1")) + participant(QStringLiteral("A"), {}, {}) +
                 participant(QStringLiteral("B"), {}, {}));
  ASSERT_EQ(start(), 0);
  int runs = 0;
  bool nested = true;
  view.onStatus = [&](const QString &text) {
    if (text != QLatin1String("Replikation vorbereiten...")) return;
    ++runs;
    // A box of the run would let the timer tick and the operator click.
    core->timer1Timer();
    nested = core->ReplicateParticipants(true, false, true, 0);
  };
  core->RunDueReplications();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(nested);
  EXPECT_EQ(core->TickCounter(), 0);
  EXPECT_TRUE(core->LastPassSucceeded());
}

// Another process's pass holds the installation's lock: this pass touches
// nothing and says why; once the lock is free the pass runs.
TEST_F(ManagerPasses, WhileAnotherProcessPassesNothingIsTouched) {
  createDatabase(settings(QStringLiteral("time_int=60")) + participant(QStringLiteral("A"), {}, QStringLiteral("out")));
  ASSERT_EQ(start(), 0);
  {
    TPassLock other{QLatin1String(TSyncomatCore::kIniFile)};
    ASSERT_TRUE(other.Acquire());
    core->RunDueReplications();
    EXPECT_FALSE(core->LastPassSucceeded());
    EXPECT_EQ(boxes().value(0), QStringLiteral("Für diese Installation läuft bereits eine Replikation (Sperrdatei ") +
                                    root + QStringLiteral("syncomat.lock). Dieser Lauf wird nicht ausgeführt."));
    EXPECT_EQ(participantRow(QStringLiteral("A")), QStringLiteral("|0|"));
    EXPECT_EQ(protocol(), QStringList{QStringLiteral("APP|0|Programmstart")});
    EXPECT_FALSE(QDir(root + QStringLiteral("out")).exists());
  }
  core->RunDueReplications();
  EXPECT_TRUE(core->LastPassSucceeded());
  EXPECT_EQ(participantRow(QStringLiteral("A")), QStringLiteral("2024-03-07 14:05:09|0|2024-03-08 08:00:00"));
}

// An exception that leaves a timer pass: a person sees it in a box;
// unattended it becomes an error row and exit code 1. Either way the pass
// is over and the timer keeps the schedule.
TEST_F(ManagerPasses, AnExceptionLeavingAPassIsRecordedAndTheScheduleGoesOn) {
  createDatabase(settings(QStringLiteral("time_int=60\r\nautostart=1")) + participant(QStringLiteral("A"), {}, {}));
  ASSERT_EQ(start(), 0);
  // As the program reports: the framework's report, then the core.
  const TExceptionReporter original = setExceptionReporter(nullptr);
  installFormExceptionReporter();
  const TExceptionReporter shown = setExceptionReporter(nullptr);
  setExceptionReporter([this, shown](const Exception &e) {
    shown(e);
    core->ReportUnhandled(e);
  });
  view.throwOn = QStringLiteral("Es wird keine Replikation");
  EXPECT_FALSE(deliverGuarded([this] {
    core->RunDueReplications();
    return true;
  }));
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Exception from notify\r\nAnzeige gestört")});
  EXPECT_EQ(protocol(), QStringList{QStringLiteral("APP|0|Programmstart")});
  EXPECT_TRUE(core->timer1().isActive());
  auto previous = installUiService(std::make_unique<UnattendedUiService>([](const QString &) {}));
  EXPECT_FALSE(deliverGuarded([this] {
    core->RunDueReplications();
    return true;
  }));
  view.throwOn.clear();
  setExceptionReporter(original);
  installUiService(std::move(previous));
  EXPECT_FALSE(core->PassRunning());
  EXPECT_FALSE(core->PassLock().Held());
  EXPECT_TRUE(core->timer1().isActive());
  EXPECT_EQ(protocol().last(), QStringLiteral("FEHLER|2|Unerwarteter Fehler"));
  EXPECT_EQ(participantRow(QStringLiteral("A")), QStringLiteral("|0|"));
  EXPECT_EQ(core->ExitCode(), 1);
  core->RunDueReplications();
  EXPECT_TRUE(core->LastPassSucceeded());
  EXPECT_EQ(participantRow(QStringLiteral("A")), QStringLiteral("2024-03-07 14:05:09|0|2024-03-08 08:00:00"));
}

TEST_F(ManagerPasses, TheErrorStateOutlivesGoodPassesUntilReset) {
  createDatabase(settings(QStringLiteral("time_int=60")) + participant(QStringLiteral("A"), {}, {}));
  ASSERT_EQ(start(), 0);
  EXPECT_FALSE(core->ErrorState());
  EXPECT_TRUE(core->WriteProtocol(QStringLiteral("kaputt"), QStringLiteral("lang"), true, QStringLiteral("APP")));
  core->RunDueReplications();
  EXPECT_TRUE(core->LastPassSucceeded());
  EXPECT_TRUE(core->ErrorState());
  EXPECT_EQ(view.errorStates, (QList<bool>{true, true}));  // shown again after the pass
  core->ResetErrorState();
  EXPECT_FALSE(core->ErrorState());
  EXPECT_EQ(view.errorStates.last(), false);
  EXPECT_EQ(protocol(), (QStringList{"APP|0|Programmstart", "FEHLER|2|kaputt", "APP|0|Fehlerstatus zurückgesetzt"}));
  EXPECT_EQ(core->ExitCode(), 1);  // an error row was written
}

TEST_F(ManagerPasses, TerminateRunsOnePassAndEndsWithItsExitCode) {
  writeFile(QStringLiteral("datei"), QStringLiteral("kein Ordner"));
  const struct {
    const char *in;
    int exitCode;
    const char *error;  // the run's error row, if any
  } cases[] = {{"", 0, nullptr}, {"datei/in", 1, "FEHLER|2|Das Verzeichnis %1datei/in/ konnte nicht angelegt werden."}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    QFile::remove(root + QStringLiteral("db.sqlite"));
    participants = 0;
    createDatabase(settings(QStringLiteral("time_int=60")) + participant(QStringLiteral("A"), QLatin1String(c.in), {}));
    EXPECT_EQ(runProgram({QStringLiteral("terminate")}), c.exitCode);
    QStringList expected{QStringLiteral("APP|0|Programmstart")};
    if (c.error) expected << QString::fromUtf8(c.error).arg(root);
    EXPECT_EQ(protocol(), expected << QStringLiteral("APP|0|Programmende"));
  }
}

}  // namespace
