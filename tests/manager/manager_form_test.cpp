// The manager's window on an embedded installation, driven through the
// scripted UI service: its start and close, its components, the commands
// and what each does to the installation, the run lock and cancel, the
// protocol's colours and texts, the error state, the settings dialog and
// the participant and file tools.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTreeView>

#include <unistd.h>

#include "controls/bit_btn.h"
#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/memo_controls.h"
#include "controls/page_control.h"
#include "controls/spin_edit.h"
#include "data/table_cache.h"
#include "forms/input_dialog.h"
#include "forms/input_dialog_form.h"
#include "manager/syncomat_form.h"
#include "platform/shell_start.h"
#include "replication/file/archives.h"
#include "tests/manager/manager_fixture.h"

namespace {

// Adds the manager's window to the installation fixture: it owns the window that open() builds and
// records what the file and folder tools hand to the shell, through a hook that TearDown takes
// back out.
class ManagerForm : public ManagerTest {
 public:
  void TearDown() override {
    // The window goes first, before the base TearDown destroys the fixture's own core and frees
    // the temporary work folder. The window carries the table cache of its start, which disappears
    // only when the window does.
    form.reset();
    // Puts back the hook that shellOpened replaced.
    installShellStartHook(previousShellHook);
    ManagerTest::TearDown();
  }

  // The window as the program opens it, on the command line given.
  TfrmSyncomat *open(const QStringList &args = {}) {
    // Each open builds a new command line: the program name, /inipath= pointing at the test
    // folder, then args. A start that fails gives no window, which the failed-start tests check as
    // nullptr.
    setCommandLine(args);
    form.reset(CreateMainForm());
    // The window's core is a different one from the fixture's core. It gets the same zero import
    // pause as start() gives, so commands that import do not wait.
    if (form) form->Core().importPauseMs = 0;
    return form.get();
  }

  // Needs an open window; the lookup goes by the action's object name.
  TnmqAction *action(const char *name) const { return form->Action(QString::fromLatin1(name)); }

  // The participant's column as stored.
  QString stored(const QString &code, const QString &column) const {
    // Reads the stored text straight from the database file. A NULL column, or no matching row,
    // both come back as an empty string. Code and column are pasted into the statement as they
    // are, so neither may contain a quote.
    return rows(QStringLiteral("select %1 from kvd_s1722 where code = '%2'").arg(column, code)).value(0);
  }

  // Files and folders handed to the shell.
  QStringList &shellOpened() {
    // The saved previous hook is the one TearDown restores. A second call in one test would save
    // this test hook in its place, so call it at most once per test.
    previousShellHook = installShellStartHook([this](auto &, auto &file, auto &, auto &) {
      // Only the file argument is kept. Nothing is started, and the hook answers a fixed value.
      opened << file;
      return 42;
    });
    // Hands out the member itself, so files opened later still show up and a test can clear the
    // list between steps.
    return opened;
  }

  void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    // sendEvent delivers the key at once, so whatever the key does has happened when press
    // returns.
    QApplication::sendEvent(target, &event);
  }

  // The record of the last dialog or box shown.
  ScriptedUiService::Record lastRecord() { return ui->records().isEmpty() ? ScriptedUiService::Record{} : ui->records().last(); }

  // Null after a failed open; every helper that uses it expects an open window.
  std::unique_ptr<TfrmSyncomat> form;
  QStringList opened;
  // Holds what installShellStartHook gave back when shellOpened ran.
  ShellStartHook previousShellHook;
};

// The start opens the window with all its named parts; closing writes the end row; destroying the
// window drops the table cache.
TEST_F(ManagerForm, StartShowsTheWindowAndClosingWritesTheEndRow) {
  // Two participants without folders, so the participant page counts 2 rows.
  createDatabase(participant(QStringLiteral("A"), {}, {}) + participant(QStringLiteral("B"), {}, {}));
  ASSERT_NE(open(), nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("syncomat 1.3.4"));
  for (const char *name :
       {"panelTitle", "labelTitle", "pc1", "pageS172210", "pageS1720", "pageOptions", "gD1722", "gS1722", "gS1711",
        "edParam", "panelExport_import", "labelTabelle", "label1", "label2", "label3", "labelTimerEin", "labelStatus",
        "pb1", "pb2", "pb3", "btnCancel", "timer2", "idlgOptions", "popS1722", "actTimeToggle", "actExecute",
        "actImport", "actExport", "actExportTeilnehmer", "actInfo", "actResetError", "actConfig", "actRefresh",
        "Dateisplitten1", "Dateienjoinen1", "PondoServerProtokoll1", "Eingangsverzeichnisffnen1",
        "Ausgangsverzeichnisffnen1", "DatumLetzteReplikationndern1"})
    EXPECT_NE(form->findChild<QObject *>(QLatin1String(name)), nullptr) << name;
  // The window's own steps: status panels, hidden and disabled commands,
  // the first page, the settings tab hidden, the timer off.
  EXPECT_EQ(form->statusbar1->PanelText(1), QStringLiteral("1.3.4"));
  // The panel's content is not fixed here, only that it is filled.
  EXPECT_FALSE(form->statusbar1->PanelText(3).isEmpty());
  EXPECT_EQ(form->pc1->currentIndex(), 0);
  EXPECT_FALSE(form->pc1->isTabVisible(2));
  for (const char *name : {"actNew", "actDel", "actFlatmode", "actEdit", "actSave", "actCancel"})
    EXPECT_FALSE(action(name)->isVisible()) << name;
  EXPECT_FALSE(action("actResetError")->isEnabled());
  EXPECT_FALSE(form->Dateisplitten1->isVisible());
  EXPECT_FALSE(form->PondoServerProtokoll1->isChecked());
  EXPECT_FALSE(form->btnCancel->isEnabled());
  EXPECT_EQ(form->labelTimerEin->text(), QStringLiteral("Timer ausgeschaltet"));
  EXPECT_FALSE(action("actTimeToggle")->isChecked());
  // The clock is pinned to 07.03.2024 14:05:09 and the default start time is 08:00, so the next
  // run shown is 08:00 on the following day.
  EXPECT_EQ(form->labelStatus->Text(),
            QStringLiteral("Es wird keine Replikation ausgeführt.\r\nNächste Replikation: 08.03.2024 08:00:00"));
  // Status panel 0 follows the page.
  EXPECT_EQ(form->statusbar1->PanelText(0), QStringLiteral("1/1 Sätze"));
  form->pc1->setCurrentIndex(1);
  // After the page switch the panel shows the participant grid's own text: the first of 2 rows.
  EXPECT_EQ(form->statusbar1->PanelText(0), form->gS1722->GetStatusText());
  EXPECT_EQ(form->gS1722->GetStatusText(), QStringLiteral("1/2 Sätze"));
  form->pc1->setCurrentIndex(0);
  // Back on the protocol page, it shows the protocol grid's count again: one row, the start row.
  EXPECT_EQ(form->statusbar1->PanelText(0), QStringLiteral("1/1 Sätze"));
  // The definitions the participant may run, fully expanded.
  EXPECT_EQ(form->gS1711->View()->model()->rowCount(), 1);
  form->close();
  EXPECT_FALSE(form->isVisible());
  // Closing adds the end row right after the start row; no pass ran in between.
  EXPECT_EQ(protocol(), (QStringList{QStringLiteral("APP|0|Programmstart"), QStringLiteral("APP|0|Programmende")}));
  // The table cache of the start goes with the window and its connection.
  EXPECT_NE(CacheMan(), nullptr);
  form.reset();
  EXPECT_EQ(CacheMan(), nullptr);
}

TEST_F(ManagerForm, AFailedStartShowsNoWindow) {
  createDatabase();
  // An ini with nothing before the user folder and definition sections lacks [App]Connection, so
  // the start stops at its first check.
  writeIni(QString());
  EXPECT_EQ(open(), nullptr);
  EXPECT_EQ(boxes(), QStringList{QStringLiteral(
                         "Es wurde keine Connection-Datei angegeben (Eintrag [App]Connection=<connfile> fehlt)")});
  // The start never reached the database, so the protocol stays empty.
  EXPECT_EQ(protocol(), QStringList());
}

// Without a temporary working folder (the user's folder for them is taken
// by a file) the start ends: the window never shows.
TEST_F(ManagerForm, NoTemporaryFolderShowsNoWindow) {
  createDatabase();
  // SetUp pointed TMPDIR at root/tmp, so a plain file named nmq-<effective user id> sits where the
  // user's temporary folder would be created.
  writeFile(QStringLiteral("tmp/nmq-") + QString::number(::geteuid()), QStringLiteral("belegt"));
  EXPECT_EQ(open(), nullptr);
  ASSERT_FALSE(boxes().isEmpty());
  EXPECT_TRUE(boxes().last().startsWith(QStringLiteral("Es konnte kein temporärer Ordner angelegt werden:")));
  EXPECT_EQ(protocol(), QStringList());
}

// A clock the check cannot set ends the start: the window never shows.
TEST_F(ManagerForm, AFailedClockCheckShowsNoWindow) {
  createDatabase();
  // CheckSystemTime=1 makes the start compare and set the system time. The pinned clock, told to
  // fail at setting, refuses.
  writeIni(QStringLiteral("[App]\r\nConnection=") + root + QStringLiteral("conn.ini\r\nCheckSystemTime=1\r\n"));
  clock.setSetResult(false);
  EXPECT_EQ(open(), nullptr);
  const QStringList rowsWritten = protocol();
  // The start row is already written before the check, and the failed check adds its own row. No
  // end row follows.
  ASSERT_EQ(rowsWritten.size(), 2);
  EXPECT_EQ(rowsWritten.value(0), QStringLiteral("APP|0|Programmstart"));
  EXPECT_TRUE(rowsWritten.value(1).startsWith(QStringLiteral("APP|0|CheckSystemTime: Systemzeit Computer: 07.03.2024")));
  EXPECT_TRUE(rowsWritten.value(1).endsWith(QStringLiteral(", FEHLER")));
}

// One command case: a name for the trace, the participants and settings to add to the export line,
// the action to run on the window, and the checks on the installation afterwards.
struct Command {
  const char *name;
  QString script;  // participants and settings
  std::function<void(ManagerForm &, TfrmSyncomat &)> run;
  std::function<void(ManagerForm &, TfrmSyncomat &)> check;
};

// Runs several command cases in one test, each on a freshly written database and freshly emptied
// folders.
class ManagerCommands : public ManagerForm {
 public:
  // Definition 10 exports kvd_a01, which holds one changed row.
  static QString exportLine() {
    return line(1, QStringLiteral("select * from kvd_a01"), QStringLiteral("ADD_LAST_TRANS_REPLI_DATE=1")) +
           QStringLiteral("insert into kvd_a01 (id, name, mandant, ins_date, upd_date, deleted) values ('neu', 'Neu', -1,"
                          " '2024-03-01 00:00:00', '2024-03-07 12:00:00', 0);\r\n");
  }

  void runCase(const Command &c) {
    SCOPED_TRACE(c.name);
    // Resets the participant numbering in case the previous case's script built participants too.
    participants = 0;
    for (const char *folder : {"in_a", "out_a", "in_b", "out_b"}) {
      // Emptying and recreating the four folders keeps a previous case's archives from counting in
      // this one.
      QDir(root + QLatin1String(folder)).removeRecursively();
      QDir(root).mkpath(QLatin1String(folder));
    }
    // createDatabase reopens db.sqlite for writing, which empties it, so earlier cases leave no
    // rows behind.
    createDatabase(exportLine() + c.script);
    ASSERT_NE(open(), nullptr);
    // Only the boxes and dialogs of the command itself remain to be checked.
    ui->clear();
    c.run(*this, *form);
    c.check(*this, *form);
    // Closing writes the end row, and the temporary folder is freed before the next case opens a
    // new window.
    form->close();
    form.reset();
    releaseTempWorkFolder();
  }
};

// What each command does to the installation. Participant A has input and
// output folders, B an output folder only.
TEST_F(ManagerCommands, EachCommandReachesTheCore) {
  const QString ab = participant(QStringLiteral("A"), QStringLiteral("in_a"), QStringLiteral("out_a")) +
                     participant(QStringLiteral("B"), {}, QStringLiteral("out_b"));
  // Building ab advanced the counter to 2, and the sids are fixed in the text. Without this reset,
  // emptyInputs would number its A and B as 3 and 4.
  participants = 0;
  const QString emptyInputs = participant(QStringLiteral("A"), {}, QStringLiteral("out_a")) +
                              participant(QStringLiteral("B"), {}, QStringLiteral("out_b"));
  participants = 0;
  // Information mode is on (record_info=1), and actExecute must replicate all the same.
  const QString infoMode = settings(QStringLiteral("prot_days=0\r\ntime_int=60\r\nrecord_info=1"));
  const Command commands[] = {
      {"actExecute replicates even in information mode", ab + infoMode,
       [](ManagerForm &, TfrmSyncomat &f) { f.Action(QStringLiteral("actExecute"))->trigger(); },
       [](ManagerForm &t, TfrmSyncomat &) {
         // Both participants are stamped with the pinned clock, stored as the engine's date text.
         EXPECT_EQ(t.stored(QStringLiteral("A"), QStringLiteral("last_repli")), QStringLiteral("2024-03-07 14:05:09"));
         EXPECT_EQ(t.stored(QStringLiteral("B"), QStringLiteral("last_repli")), QStringLiteral("2024-03-07 14:05:09"));
         // A single import row, A being the only participant with an input folder, and an export
         // row for each of the two output folders.
         EXPECT_EQ(t.rows(QStringLiteral("select count(*) from kvd_d1722 where code = 'OK' and bez like 'Import%'")),
                   QStringList{QStringLiteral("1")});
         EXPECT_EQ(t.rows(QStringLiteral("select count(*) from kvd_d1722 where code = 'OK' and bez like 'Export%'")),
                   QStringList{QStringLiteral("2")});
         // B's output folder gets exactly one file, the export's archive.
         EXPECT_EQ(t.files(QStringLiteral("out_b")).size(), 1);
       }},
      {"actImport with empty input folders stamps nobody", emptyInputs,
       [](ManagerForm &, TfrmSyncomat &f) { f.Action(QStringLiteral("actImport"))->trigger(); },
       [](ManagerForm &t, TfrmSyncomat &) {
         // A last_repli that is still NULL reads as an empty string.
         EXPECT_EQ(t.stored(QStringLiteral("A"), QStringLiteral("last_repli")), QString());
         EXPECT_EQ(t.stored(QStringLiteral("B"), QStringLiteral("last_repli")), QString());
         EXPECT_EQ(t.protocol(), QStringList{QStringLiteral("APP|0|Programmstart")});
       }},
      {"actExport exports only", ab,
       [](ManagerForm &, TfrmSyncomat &f) { f.Action(QStringLiteral("actExport"))->trigger(); },
       [](ManagerForm &t, TfrmSyncomat &) {
         EXPECT_EQ(t.rows(QStringLiteral("select count(*) from kvd_d1722 where bez like 'Import%'")),
                   QStringList{QStringLiteral("0")});
         EXPECT_EQ(t.rows(QStringLiteral("select count(*) from kvd_d1722 where code = 'OK' and bez like 'Export%'")),
                   QStringList{QStringLiteral("2")});
       }},
      {"actExportTeilnehmer exports the current row and saves it at once", ab,
       [](ManagerForm &, TfrmSyncomat &f) {
         // Moves to the last participant, B (sid 2), so only B is exported.
         f.Core().dsS1722().DataSet()->Last();
         f.Action(QStringLiteral("actExportTeilnehmer"))->trigger();
       },
       [](ManagerForm &t, TfrmSyncomat &f) {
         EXPECT_EQ(t.files(QStringLiteral("out_a")), QStringList());
         EXPECT_EQ(t.files(QStringLiteral("out_b")).size(), 1);
         EXPECT_EQ(t.stored(QStringLiteral("B"), QStringLiteral("last_repli")), QStringLiteral("2024-03-07 14:05:09"));
         EXPECT_EQ(t.stored(QStringLiteral("A"), QStringLiteral("last_repli")), QString());
         // The window's row already shows the new stamp without a refresh; this is the "saves it
         // at once" part.
         EXPECT_EQ(f.Core().dsS1722().asString(QStringLiteral("code")), QStringLiteral("B"));
         EXPECT_FALSE(f.Core().dsS1722().asString(QStringLiteral("last_repli")).isEmpty());
       }},
      {"actInfo refreshes the counts and replicates nothing", ab,
       [](ManagerForm &t, TfrmSyncomat &f) {
         // A waiting archive in A's input folder; actInfo only counts it and leaves it in place.
         t.writeFile(QStringLiteral("in_a/wartet.zip"), QStringLiteral("x"));
         f.Action(QStringLiteral("actInfo"))->trigger();
       },
       [](ManagerForm &t, TfrmSyncomat &) {
         EXPECT_EQ(t.stored(QStringLiteral("A"), QStringLiteral("last_files")), QStringLiteral("1"));
         EXPECT_EQ(t.stored(QStringLiteral("A"), QStringLiteral("last_count")), QStringLiteral("1"));
         EXPECT_EQ(t.stored(QStringLiteral("A"), QStringLiteral("last_repli")), QString());
         EXPECT_EQ(t.files(QStringLiteral("in_a")), QStringList{QStringLiteral("wartet.zip")});
         EXPECT_EQ(t.protocol(), QStringList{QStringLiteral("APP|0|Programmstart")});
       }},
      {"actTimeToggle shows the timer and runs a pass at once", ab,
       [](ManagerForm &, TfrmSyncomat &f) { f.Action(QStringLiteral("actTimeToggle"))->trigger(); },
       [](ManagerForm &t, TfrmSyncomat &f) {
         // Switching the timer on runs one pass straight away, which stamps A below.
         EXPECT_EQ(f.Core().PassesRun(), 1);
         EXPECT_TRUE(f.Action(QStringLiteral("actTimeToggle"))->isChecked());
         EXPECT_TRUE(f.Core().timer1().isActive());
         EXPECT_EQ(f.labelTimerEin->text(), QStringLiteral("Timer eingeschaltet"));
         // Green with black text when on; switching off (below) turns it red with white text.
         EXPECT_EQ(ColorToRGB(widgetColor(f.labelTimerEin)), TColor(0x80FF00));
         EXPECT_EQ(ColorToRGB(widgetFontColor(f.labelTimerEin)), clBlack);
         EXPECT_EQ(t.stored(QStringLiteral("A"), QStringLiteral("last_repli")), QStringLiteral("2024-03-07 14:05:09"));
         f.Action(QStringLiteral("actTimeToggle"))->trigger();
         EXPECT_FALSE(f.Core().timer1().isActive());
         EXPECT_EQ(f.labelTimerEin->text(), QStringLiteral("Timer ausgeschaltet"));
         EXPECT_EQ(ColorToRGB(widgetColor(f.labelTimerEin)), clRed);
         EXPECT_EQ(ColorToRGB(widgetFontColor(f.labelTimerEin)), clWhite);
         EXPECT_EQ(f.windowTitle(), QStringLiteral("syncomat 1.3.4"));
       }},
      {"actRefresh reads the rows again", ab,
       [](ManagerForm &t, TfrmSyncomat &f) {
         // Rows written to the file behind the window's back. Only a refresh can bring them into
         // its data sets.
         t.exec(QStringLiteral("insert into kvd_d1722 (id, bez, code, coden, ins_date) values ('X', 'von außen', 'OK', 0, "
                               "datetime('now','localtime'))"));
         t.exec(QStringLiteral("update kvd_s1722 set bez = 'Neu' where code = 'B'"));
         f.Action(QStringLiteral("actRefresh"))->trigger();
       },
       [](ManagerForm &, TfrmSyncomat &f) {
         // The start row plus X.
         EXPECT_EQ(f.Core().dsD1722().RecordCount(), 2);
         // The grid's last participant is B, whose new name must be visible.
         f.Core().dsS1722().DataSet()->Last();
         EXPECT_EQ(f.Core().dsS1722().asString(QStringLiteral("bez")), QStringLiteral("Neu"));
       }},
  };
  // The cases run in order, each on its own database and window.
  for (const Command &c : commands) runCase(c);
}

// Yes to the question cancels the running export; the later participant
// stays as it was and the window is unlocked again.
TEST_F(ManagerForm, CancelDuringARunStopsThePassAndTheLockEnds) {
  for (const char *folder : {"out_a", "out_b"}) QDir(root).mkpath(QLatin1String(folder));
  // Two participants exporting in turn: A first, then B.
  createDatabase(participant(QStringLiteral("A"), {}, QStringLiteral("out_a")) +
                 participant(QStringLiteral("B"), {}, QStringLiteral("out_b")));
  ASSERT_NE(open(), nullptr);
  bool asked = false;
  QMap<QString, bool> during;
  // The status text changes many times during the pass. On the first text that starts "Export
  // für", the handler records the state of the controls, tries to close the window, and answers
  // the cancel question with yes.
  QObject::connect(form->labelStatus, &QPlainTextEdit::textChanged, form.get(), [&] {
    // The asked flag keeps later status texts from asking a second time.
    if (asked || !form->labelStatus->Text().startsWith(QStringLiteral("Export für"))) return;
    asked = true;
    for (const char *name : {"actExecute", "actImport", "actInfo", "actConfig", "actTimeToggle", "actExit"})
      during[QLatin1String(name)] = action(name)->isEnabled();
    during[QStringLiteral("btnCancel")] = form->btnCancel->isEnabled();
    during[QStringLiteral("gS1722")] = form->gS1722->isEnabled() && form->gS1722->bCtrlEnabled;
    // The recorded result of close() is expected to be false: the window refuses to close while
    // the run lock holds.
    during[QStringLiteral("close")] = form->close();
    ui->queueAnswer(mrYes);
    form->btnCancel->click();
  });
  ui->clear();
  action("actExecute")->trigger();
  ASSERT_TRUE(asked);
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Wollen Sie die Replikation abbrechen?")});
  // Every control recorded during the run is expected to be disabled, with one exception: the
  // cancel button.
  for (auto it = during.begin(); it != during.end(); ++it)
    EXPECT_EQ(it.value(), it.key() == QLatin1String("btnCancel")) << it.key().toStdString();
  EXPECT_EQ(protocol().last(), QStringLiteral("FEHLER|2|Abbruch durch Benutzer"));
  // The cancel comes during A's export, so B is never stamped and its folder stays empty.
  EXPECT_EQ(stored(QStringLiteral("B"), QStringLiteral("last_repli")), QString());
  EXPECT_EQ(files(QStringLiteral("out_b")), QStringList());
  EXPECT_TRUE(form->isVisible());
  for (const char *name : {"actExecute", "actImport", "actInfo", "actConfig", "actTimeToggle", "actExit"})
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  EXPECT_TRUE(action("actResetError")->isEnabled());  // the cancel row is an error
  EXPECT_FALSE(form->btnCancel->isEnabled());
  // The progress text and bar fall back to their resting values.
  EXPECT_EQ(form->label1->text(), QStringLiteral("0/0"));
  EXPECT_EQ(form->pb1->value(), 0);
}

// The protocol's type column in its colours; the blink; the reset.
TEST_F(ManagerForm, ErrorRowsBlinkTheTitleUntilTheReset) {
  createDatabase();
  ASSERT_NE(open(), nullptr);
  // Writes one row with the error flag and code APP, then one without an error and with an empty
  // code.
  form->Core().WriteProtocol(QStringLiteral("ging schief"), QStringLiteral("Einzelheiten"), true, QStringLiteral("APP"));
  form->Core().WriteProtocol(QStringLiteral("lief"), QString(), false, QString());
  QAbstractItemModel *model = form->gD1722->View()->model();
  QMap<QString, QPair<TColor, TColor>> colours;
  // Column 1 holds the type (code) of each row. Column 2 must stay without its own background.
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex code = model->index(row, 1);
    colours[code.data().toString()] = {fromQColor(code.data(Qt::BackgroundRole).value<QBrush>().color()),
                                       fromQColor(code.data(Qt::ForegroundRole).value<QBrush>().color())};
    EXPECT_FALSE(model->index(row, 2).data(Qt::BackgroundRole).isValid());
  }
  EXPECT_EQ(colours.value(QStringLiteral("FEHLER")), qMakePair(clRed, clWhite));
  EXPECT_EQ(colours.value(QStringLiteral("OK")), qMakePair(TColor(0x80FF00), clBlack));
  // The second write's empty code is stored as OK, so APP here belongs to the start row.
  EXPECT_EQ(colours.value(QStringLiteral("APP")), qMakePair(ColorToRGB(clBtnFace), clBlack));
  EXPECT_TRUE(form->timer2->isActive());
  EXPECT_TRUE(action("actResetError")->isEnabled());
  // Tag counts as 1 while an error is pending and drops to 0 after the reset.
  EXPECT_EQ(action("actResetError")->Tag, 1);
  // Each tick of timer2 is called by hand: red first, then navy.
  form->timer2Timer();
  EXPECT_EQ(ColorToRGB(widgetColor(form->panelTitle)), clRed);
  form->timer2Timer();
  EXPECT_EQ(ColorToRGB(widgetColor(form->panelTitle)), clNavy);
  // A third tick comes before the reset, so navy afterwards is checked against a title that was
  // just ticked.
  form->timer2Timer();
  action("actResetError")->trigger();
  EXPECT_EQ(ColorToRGB(widgetColor(form->panelTitle)), clNavy);
  EXPECT_FALSE(form->timer2->isActive());
  EXPECT_FALSE(action("actResetError")->isEnabled());
  EXPECT_EQ(action("actResetError")->Tag, 0);
  // mid(1) skips the start row. The error row is stored with coden 2, the other with 0, and the
  // reset adds its own APP row.
  EXPECT_EQ(protocol().mid(1), (QStringList{QStringLiteral("FEHLER|2|ging schief"), QStringLiteral("OK|0|lief"),
                                            QStringLiteral("APP|0|Fehlerstatus zurückgesetzt")}));
}

// A double click and Enter open the row's text under its bez; an empty
// text opens nothing.
TEST_F(ManagerForm, ProtocolRowsOpenTheirText) {
  createDatabase(QStringLiteral(
      "insert into kvd_d1722 (id, bez, prot, code, coden, ins_date) values ('R1', 'Export für Nord', 'Zeile 1\r\nZeile 2',"
      " 'OK', 0, datetime('now','localtime','-1 minutes'));\r\n"));
  ASSERT_NE(open(), nullptr);
  TnmqDatasource &protocolRows = form->Core().dsD1722();
  // Makes R1 the grid's current row, so currentIndex points at it.
  ASSERT_TRUE(protocolRows.DataSet()->Locate(QStringLiteral("ID"), QStringLiteral("R1"), {}));
  ui->clear();
  // One dialog from the double click and one from Return; both use the row's bez as caption.
  emit form->gD1722->View()->doubleClicked(form->gD1722->View()->currentIndex());
  press(form->gD1722->View(), Qt::Key_Return);
  ASSERT_EQ(ui->records().size(), 2);
  for (const auto &record : ui->records()) {
    EXPECT_EQ(record.kind, ScriptedUiService::Record::Dialog);
    EXPECT_EQ(record.caption, QStringLiteral("Export für Nord"));
  }
  protocolRows.DataSet()->Last();  // the start row, without a text
  ASSERT_TRUE(protocolRows.asString(QStringLiteral("prot")).isEmpty());
  ui->clear();
  emit form->gD1722->View()->doubleClicked(form->gD1722->View()->currentIndex());
  // Key_Enter (the keypad key) is tried on the empty row, Key_Return on the filled one.
  press(form->gD1722->View(), Qt::Key_Enter);
  EXPECT_TRUE(ui->records().isEmpty());
}

// The settings dialog: values in, answers out, unknown lines kept, an
// unchecked OpenRelations stored as 0, Cancel changing nothing.
TEST_F(ManagerForm, TheSettingsDialogWritesItsAnswersAndKeepsOtherLines) {
  // eigene_zeile is a line the dialog does not know, and it must survive the save.
  createDatabase(settings(QStringLiteral("prot_days=3\r\ntime_int=60\r\nrecord_info=0\r\neigene_zeile=42")));
  ASSERT_NE(open(), nullptr);
  const QString before = rows(QStringLiteral("select params from kvd_s172201")).value(0);
  QMap<QString, QString> shown;
  // Each queued callback answers one dialog; its return value becomes the dialog's result.
  ui->queueDialog([&](QDialog &dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Einstellungen"));
    auto *interval = dialog.findChild<TnmqSpinEdit *>(QStringLiteral("edtime_int"));
    auto *days = dialog.findChild<TnmqSpinEdit *>(QStringLiteral("edprot_days"));
    auto *relations = dialog.findChild<QCheckBox *>(QStringLiteral("edOpenRelations"));
    EXPECT_TRUE(interval && days && relations);
    // Without all three fields the checks above fail, and the dialog is cancelled rather than
    // touching a null pointer.
    if (!interval || !days || !relations) return int(mrCancel);
    shown[QStringLiteral("time_int")] = interval->Value().ToString();
    shown[QStringLiteral("prot_days")] = days->Value().ToString();
    shown[QStringLiteral("OpenRelations")] = relations->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    EXPECT_EQ(relations->text(), QStringLiteral("fehlende Referenzen ignorieren (-2 eintragen)"));
    return int(mrCancel);
  });
  action("actConfig")->trigger();
  EXPECT_EQ(shown.value(QStringLiteral("time_int")), QStringLiteral("60"));
  EXPECT_EQ(shown.value(QStringLiteral("prot_days")), QStringLiteral("3"));
  EXPECT_EQ(shown.value(QStringLiteral("OpenRelations")), QStringLiteral("0"));  // missing reads unchecked
  // Cancel leaves the stored params byte for byte as they were.
  EXPECT_EQ(rows(QStringLiteral("select params from kvd_s172201")).value(0), before);

  ui->queueDialog([](QDialog &dialog) {
    auto &options = static_cast<TnmqInputDialogForm &>(dialog);
    dialog.findChild<TnmqSpinEdit *>(QStringLiteral("edtime_int"))->SetValue(120);
    dialog.findChild<QCheckBox *>(QStringLiteral("edautostart"))->setChecked(true);
    dialog.findChild<QLineEdit *>(QStringLiteral("edmandant"))->setText(QStringLiteral("0815"));
    // Clicking OK lets the form itself fill in its result; that result is what the callback
    // returns.
    options.btnOk->click();
    return options.result();
  });
  action("actConfig")->trigger();
  const QString params = rows(QStringLiteral("select params from kvd_s172201")).value(0);
  // The changed values, the kept ones (prot_days, record_info, eigene_zeile), and OpenRelations
  // and terminate, which the save writes as 0 even though the script never had them.
  for (const char *line : {"time_int=120", "prot_days=3", "autostart=1", "mandant=0815", "OpenRelations=0",
                           "eigene_zeile=42", "record_info=0", "terminate=0"})
    EXPECT_TRUE(params.contains(QLatin1String(line))) << line << "\n" << params.toStdString();
  // The core reads the saved value, so the save reached its settings too.
  EXPECT_EQ(form->Core().getParam(QStringLiteral("OpenRelations")), QStringLiteral("0"));
}

// Ctrl+Shift+F12 on a participant's column asks for its value under the
// field's name; OK saves what was typed, Cancel changes nothing.
TEST_F(ManagerForm, ParticipantFieldsAreCorrectedByName) {
  // The stamp is quoted so it is stored as date text.
  createDatabase(participant(QStringLiteral("A"), {}, {}, QStringLiteral("08:00"), QStringLiteral("'2024-03-06 08:00:00'")));
  ASSERT_NE(open(), nullptr);
  form->pc1->setCurrentIndex(1);
  TnmqDBGrid *grid = form->gS1722;
  grid->SetFocusedColumn(grid->FindColumnByFieldName(QStringLiteral("LAST_REPLI"), false));
  QString prompt, proposal;
  // typed and result are copied into the callback, which runs only later, when the key opens the
  // dialog. prompt and proposal are captured by reference and stay alive until the test ends.
  auto answer = [&](const QString &typed, int result) {
    ui->queueDialog([&, typed, result](QDialog &dialog) {
      prompt = dialog.findChild<QLabel *>(QStringLiteral("Prompt"))->text();
      auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("Edit"));
      proposal = edit->text();
      edit->setText(typed);
      return result;
    });
  };
  answer(QStringLiteral("01.01.2024 00:00:00"), mrCancel);
  press(grid->View(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(prompt, QStringLiteral("LAST_REPLI"));
  // The proposal shows the stored value in day.month.year form, while the file keeps the engine's
  // text.
  EXPECT_EQ(proposal, QStringLiteral("06.03.2024 08:00:00"));
  // Cancel left the stored stamp untouched.
  EXPECT_EQ(stored(QStringLiteral("A"), QStringLiteral("last_repli")), QStringLiteral("2024-03-06 08:00:00"));
  answer(QStringLiteral("05.03.2024 07:30:00"), mrOk);
  press(grid->View(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(stored(QStringLiteral("A"), QStringLiteral("last_repli")), QStringLiteral("2024-03-05 07:30:00"));
  // The popup's item asks for the same field.
  answer(QStringLiteral("04.03.2024 07:30:00"), mrOk);
  form->DatumLetzteReplikationndern1->trigger();
  // The popup item names the field in lower case; the grid uses the column's field name,
  // LAST_REPLI.
  EXPECT_EQ(prompt, QStringLiteral("last_repli"));
  EXPECT_EQ(stored(QStringLiteral("A"), QStringLiteral("last_repli")), QStringLiteral("2024-03-04 07:30:00"));
}

// The folders and files reach the shell; the SQL log switch reports both
// ways and takes its check mark back when the switch fails; joined parts
// go into the folder's name with ".trp".
TEST_F(ManagerForm, ToolsReachTheShellTheLogAndTheArchives) {
  createDatabase(participant(QStringLiteral("A"), QStringLiteral("in_a"), QStringLiteral("out_a")));
  ASSERT_NE(open(), nullptr);
  QStringList &shell = shellOpened();
  form->Eingangsverzeichnisffnen1->trigger();
  form->Ausgangsverzeichnisffnen1->trigger();
  // The shell receives the participant's input folder first, then its output folder, as full
  // paths.
  EXPECT_EQ(shell, (QStringList{root + QStringLiteral("in_a"), root + QStringLiteral("out_a")}));

  ui->clear();
  form->PondoServerProtokoll1->trigger();
  // Switching on succeeds through the real switch and reports it in a box.
  EXPECT_TRUE(form->PondoServerProtokoll1->isChecked());
  EXPECT_TRUE(form->Core().Connection()->GetProtUse());
  // From here on the switch fails. Turning the log off fails, so the check mark stays on and a box
  // says so.
  form->ProtUseSwitch = [](bool) { return false; };
  form->PondoServerProtokoll1->trigger();
  EXPECT_TRUE(form->PondoServerProtokoll1->isChecked());
  EXPECT_EQ(boxes(), (QStringList{QStringLiteral("Die PondoServer-Protokollierung wurde eingeschaltet."),
                                  QStringLiteral("Die PondoServer-Protokollierung konnte nicht ausgeschaltet werden. "
                                                 "Benachrichtigen Sie bitte Ihren System-Administrator.")}));

  QDir(root).mkpath(QStringLiteral("x"));
  // A transport file of more than one part is split beside itself.
  QDir(root).mkpath(QStringLiteral("out_a"));
  QFile big(root + QStringLiteral("out_a/gross.trp"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // Ten bytes more than 1048576, enough for the split to give more than one part.
  big.write(QByteArray(1048576 + 10, 'x'));
  big.close();
  shell.clear();
  // Answers the file dialog with the big file.
  ui->queueFiles({big.fileName()});
  form->Dateisplitten1->trigger();
  EXPECT_EQ(lastRecord().file.title, QStringLiteral("Datei splitten"));
  EXPECT_EQ(lastRecord().file.folder, root + QStringLiteral("out_a"));
  EXPECT_TRUE(lastRecord().file.filter.contains(QLatin1String("Transport-Datei|*.trp")));
  ASSERT_EQ(shell.size(), 1);
  // The single path handed to the shell is a folder holding the two parts.
  EXPECT_EQ(QDir(shell.value(0)).entryList(QDir::Files).size(), 2);

  writeFile(QStringLiteral("x/quelle.trp"), QStringLiteral("abcdefg"));
  QString parts;
  // Splits the seven bytes into parts, in a folder whose path comes back in parts.
  ASSERT_TRUE(splitAndZipFile(parts, root + QStringLiteral("x/quelle.trp"), 3));
  const QString folder = root + QStringLiteral("x/abc");
  // Renaming the folder to abc makes the joined file's name, abc.trp, and puts it beside the
  // folder in x.
  ASSERT_TRUE(QDir(parts).rename(parts, folder));
  shell.clear();
  // The chosen folder ends in a slash, and the name is still taken from the folder itself.
  ui->queueFiles({folder + QStringLiteral("/")});
  form->Dateienjoinen1->trigger();
  EXPECT_TRUE(lastRecord().file.chooseFolder);
  EXPECT_EQ(lastRecord().file.title, QStringLiteral("Dateien joinen"));
  QFile joined(root + QStringLiteral("x/abc.trp"));
  ASSERT_TRUE(joined.open(QIODevice::ReadOnly));
  EXPECT_EQ(joined.readAll(), QByteArray("abcdefg"));
  // The shell is handed the folder that holds the joined file.
  EXPECT_EQ(shell, QStringList{root + QStringLiteral("x")});
}

}  // namespace
