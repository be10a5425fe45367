// The message channel: console lines, boxes of TnmqWinIO by mode, batch
// routing to the debug window, questions in scripted and unattended mode.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRegularExpression>

#include "foundation/ui/debug_window.h"
#include "foundation/message_output.h"
#include "platform/exceptions.h"
#include "platform/ui_service.h"

namespace {

// Each test gets its own global TnmqWinIO. The debug window is freed afterwards too, so every test
// starts without one.
class WinIOTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateWinIO(); }
  void TearDown() override {
    FreeWinIO();
    FreeDebugWindow();
  }
  TnmqWinIO &io() { return *nmqWinIO(); }
  // Empty while no debug window exists, so tests can check that none was created.
  QString memo() const { return debugWindow() ? debugWindow()->Memo1->toPlainText() : QString(); }
  ScriptedUiGuard ui;
};

// name labels the failure, call runs one operation, and line is the exact stdout text expected.
struct ConsoleCase {
  const char *name;
  std::function<void(TnmqCustomIO &)> call;
  const char *line;
};

// A plain TnmqCustomIO writes every operation as one line on stdout, with a German prefix for its
// kind.
TEST(CustomIOTest, EachOperationWritesOneConsoleLine) {
  const ConsoleCase cases[] = {
      {"info", [](TnmqCustomIO &io) { io.Info(QStringLiteral("a")); }, "Info : a\n"},
      {"warning", [](TnmqCustomIO &io) { io.Warning(QStringLiteral("b")); }, "Warnung : b\n"},
      {"internal", [](TnmqCustomIO &io) { io.InternalWarning(QStringLiteral("c"), QStringLiteral("Op")); },
       "IntWarnung : c\n"},
      {"error", [](TnmqCustomIO &io) { io.Error(QStringLiteral("d"), {}, {}, nullptr, true); }, "Fehler : d\n"},
      {"debug", [](TnmqCustomIO &io) { io.DebugLine(QStringLiteral("e")); }, "e\n"},
      {"unbalanced", [](TnmqCustomIO &io) { io.BatchEnd(); },
       "IntWarnung : Unzulaessiger Aufruf von BatchEnd\n"},
  };
  for (const ConsoleCase &c : cases) {
    TnmqCustomIO io;
    testing::internal::CaptureStdout();
    c.call(io);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.name;
    // No operation leaves the batch depth changed, including the unbalanced BatchEnd.
    EXPECT_EQ(io.BatchDepth, 0) << c.name;
  }
  TnmqCustomIO io;
  // The console answers without asking: yes, and 99 for the three-way question.
  EXPECT_TRUE(io.AskYesNo(QStringLiteral("?")));
  EXPECT_EQ(io.AskYesNoCancel(QStringLiteral("?")), 99);
}

// Begin and End nest by counting: two Begins need two Ends before InBatch turns false.
TEST(CustomIOTest, BatchDepthCountsPairs) {
  TnmqCustomIO io;
  io.BatchBegin();
  io.BatchBegin();
  EXPECT_TRUE(io.InBatch());
  io.BatchEnd();
  io.BatchEnd();
  EXPECT_FALSE(io.InBatch());
  // The warning from the extra BatchEnd is captured so it does not reach the test output.
  testing::internal::CaptureStdout();
  io.BatchEnd();
  testing::internal::GetCapturedStdout();
  // An extra End warns instead of taking the depth below 0.
  EXPECT_EQ(io.BatchDepth, 0);
}

TEST_F(WinIOTest, ModesChooseTheKindOfBox) {
  struct Case {
    int mode;
    TMsgDlgType kind;
    TMsgDlgButtons buttons;
  };
  // Only the error box adds a Cancel button.
  const Case cases[] = {{mmInfo, mtInformation, mbOK},
                        {mmWarning, mtWarning, mbOK},
                        {mmError, mtError, mbOK | mbCancel}};
  for (const Case &c : cases) {
    ui->clear();
    if (c.mode == mmInfo) io().Info(QStringLiteral("Text"));
    if (c.mode == mmWarning) io().Warning(QStringLiteral("Text"));
    if (c.mode == mmError) io().Error(QStringLiteral("Text"));
    ASSERT_EQ(ui->records().size(), 1) << c.mode;
    const MessageRequest &box = ui->records()[0].message;
    EXPECT_EQ(box.kind, c.kind) << c.mode;
    EXPECT_EQ(box.buttons, c.buttons) << c.mode;
    EXPECT_EQ(box.text, QStringLiteral("Text"));
  }
  // Plain boxes never create the debug window.
  EXPECT_EQ(debugWindow(), nullptr);
}

// With the raise flag, the box is shown first and then an Exception of the base class carrying the
// same text is thrown.
TEST_F(WinIOTest, ErrorWithRaiseThrowsTheBaseExceptionAfterTheBox) {
  try {
    io().Error(QStringLiteral("kaputt"), {}, {}, nullptr, true);
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_STREQ(e.ClassName(), "Exception");
    EXPECT_EQ(e.Message(), QStringLiteral("kaputt"));
  }
  EXPECT_EQ(ui->records().size(), 1);
}

// Internal warnings and every message inside a batch become memo lines instead of boxes; questions
// in a batch are still shown.
TEST_F(WinIOTest, InternalWarningsAndBatchedMessagesGoToTheDebugWindow) {
  io().InternalWarning(QStringLiteral("eins"));
  io().BatchBegin();
  io().Info(QStringLiteral("zwei"));
  io().Warning(QStringLiteral("drei"));
  io().Error(QStringLiteral("vier"));
  ui->queueAnswer(mrYes);
  EXPECT_TRUE(io().AskYesNo(QStringLiteral("frage")));  // questions still ask
  io().BatchEnd();
  EXPECT_EQ(memo(), QStringLiteral("eins\nzwei\ndrei\nvier"));
  // The first record is the debug window's modeless showing, which comes before the question.
  ASSERT_EQ(ui->records().size(), 2);  // the question and the window's first showing
  EXPECT_EQ(ui->records()[0].kind, ScriptedUiService::Record::Modeless);
  EXPECT_EQ(ui->records()[0].caption, QStringLiteral("Debug"));
  EXPECT_EQ(ui->records()[1].message.text, QStringLiteral("frage"));
}

TEST_F(WinIOTest, UnbalancedBatchEndWarns) {
  io().BatchEnd();
  EXPECT_EQ(io().BatchDepth, 0);
  // The warning lands in the debug window, which it creates.
  EXPECT_EQ(memo(), QStringLiteral("Unzulaessiger Aufruf von BatchEnd"));
}

TEST_F(WinIOTest, UndefinedModeWarnsAndStillShowsTheText) {
  // Exposes the protected MessageIntern so an undefined mode can be passed.
  struct Probe : TnmqWinIO {
    using TnmqWinIO::MessageIntern;
  } probe;
  probe.MessageIntern(7, QStringLiteral("sieben"));
  EXPECT_EQ(memo(), QStringLiteral("Modus nicht definiert in MessageIntern : 7"));
  // Two records: the debug window opened by the warning, then an information box with the text.
  ASSERT_EQ(ui->records().size(), 2);
  EXPECT_EQ(ui->records()[1].message.kind, mtInformation);
  EXPECT_EQ(ui->records()[1].message.text, QStringLiteral("sieben"));
}

TEST_F(WinIOTest, AskYesNoCancelMapsAnswers) {
  // Yes gives 0, No gives 1 and Cancel gives 99; mode mmError makes each question an error box.
  const std::pair<int, int> cases[] = {{mrYes, 0}, {mrNo, 1}, {mrCancel, 99}};
  for (auto [answer, expected] : cases) {
    ui->queueAnswer(answer);
    EXPECT_EQ(io().AskYesNoCancel(QStringLiteral("?"), {}, mmError), expected) << answer;
    EXPECT_EQ(ui->records().last().message.kind, mtError);
  }
  // An answer outside the three also gives 99 and leaves a warning in the memo.
  ui->queueAnswer(mrNone);  // closed by the window button
  EXPECT_EQ(io().AskYesNoCancel(QStringLiteral("?")), 99);
  EXPECT_EQ(memo(), QStringLiteral("unerwarteter Rueckgabewert der Funktion MessageDlg"));
}

TEST_F(WinIOTest, QuestionKindsFollowTheMode) {
  // Modes 2 and 3 ask with a warning box, 4 and 5 with an error box, and 1 and 6 with information.
  const std::pair<int, TMsgDlgType> cases[] = {{1, mtInformation}, {2, mtWarning}, {3, mtWarning},
                                               {4, mtError},       {5, mtError},   {6, mtInformation}};
  for (auto [mode, kind] : cases) {
    ui->queueAnswer(mrNo);
    EXPECT_FALSE(io().AskYesNo(QStringLiteral("?"), {}, mode));
    EXPECT_EQ(ui->records().last().message.kind, kind) << mode;
    EXPECT_EQ(ui->records().last().message.buttons, mbYes | mbNo);
  }
}

TEST_F(WinIOTest, UnattendedQuestionsTakeTheAnswerThatChangesNothing) {
  QStringList lines;
  // The unattended service asks nobody and passes each question to this line sink; the previous
  // service is restored afterwards.
  auto previous = installUiService(std::make_unique<UnattendedUiService>(
      [&lines](const QString &line) { lines << line; }));
  // Each question gets the answer that changes nothing: no, cancel (99), cancel, while showInfo
  // reports success.
  EXPECT_FALSE(io().AskYesNo(QStringLiteral("Löschen?")));
  EXPECT_EQ(io().AskYesNoCancel(QStringLiteral("Speichern?")), 99);
  EXPECT_FALSE(askOkCancel(QStringLiteral("Weiter?")));
  EXPECT_TRUE(showInfo(QStringLiteral("Fertig")));
  installUiService(std::move(previous));
  EXPECT_EQ(lines, QStringList({QStringLiteral("Information: Löschen?"),
                                QStringLiteral("Information: Speichern?"),
                                QStringLiteral("Confirm: Weiter?"), QStringLiteral("Information: Fertig")}));
}

TEST_F(WinIOTest, MessageWindowClearAndShow) {
  // The first call finds no window and warns, and that warning creates the window.
  io().ClearMessageWindow();  // no window yet: a warning, which creates it
  EXPECT_EQ(memo(), QStringLiteral("TnmqWinIO.ClearMessageWindow : Message-Fenster ist nicht aktiv"));
  // Now that the window exists, clearing empties it.
  io().ClearMessageWindow();
  EXPECT_EQ(memo(), QString());
  FreeDebugWindow();
  ui->clear();
  io().ShowMessageWindow();
  ASSERT_NE(debugWindow(), nullptr);
  // A plain text editor always holds at least one block, so this is the single line after the new
  // window is shown.
  EXPECT_EQ(debugWindow()->Memo1->blockCount(), 1);
  EXPECT_EQ(ui->records().size(), 2);  // first line's showing, then the explicit show
}

TEST_F(WinIOTest, StopOnDebugLineShowsModallyAndFreesTheWindow) {
  // The debug line is then shown as a modal dialog; the queued handler reads the window and closes
  // it with Accepted.
  io().StopOnDebugLine = true;
  io().DebugFolder = QStringLiteral("/tmp/x");
  QString seenText, seenFolder;
  bool saveEnabled = false;
  ui->queueDialog([&](QDialog &dialog) {
    auto &window = static_cast<TfrmDebugDlg &>(dialog);
    seenText = window.Memo1->toPlainText();
    seenFolder = window.SaveFolder;
    saveEnabled = window.BtnSichern->isEnabled();
    return int(QDialog::Accepted);
  });
  io().DebugLine(QStringLiteral("halt"));
  EXPECT_EQ(seenText, QStringLiteral("halt"));
  // The debug folder gets a trailing slash, and with a folder set the save button is enabled.
  EXPECT_EQ(seenFolder, QStringLiteral("/tmp/x/"));
  EXPECT_TRUE(saveEnabled);
  // The window is freed once the modal showing ends.
  EXPECT_EQ(debugWindow(), nullptr);
}

TEST_F(WinIOTest, ShowWindowEachLineBringsTheWindowUpAgain) {
  io().DebugLine(QStringLiteral("1"));
  io().DebugLine(QStringLiteral("2"));
  // The second line does not show the window again.
  EXPECT_EQ(ui->records().size(), 1);
  io().ShowWindowEachLine = true;
  io().DebugLine(QStringLiteral("3"));
  EXPECT_EQ(ui->records().size(), 2);
  // No debug folder was set in this test, and the save button stays disabled.
  EXPECT_FALSE(debugWindow()->BtnSichern->isEnabled());
}

TEST(DebugWindowTest, ShowsNothingWithoutForceOrSwitch) {
  // With all three flags off, no window is created.
  ShowDebugLine(QStringLiteral("x"), QString(), false, false, false);
  EXPECT_EQ(debugWindow(), nullptr);
}

TEST(DebugWindowTest, CloseBoxKeepsTheWindowHiddenUntilCloseButton) {
  ScriptedUiGuard ui;
  QTemporaryDir dir;
  auto line = [&dir] { ShowDebugLine(QStringLiteral("x"), dir.path(), true, false, false); };
  line();
  EXPECT_EQ(ui->records().size(), 1);  // the first line shows it
  debugWindow()->show();
  // The close box hides the window but keeps its shown mark, so the next line does not show it
  // again.
  debugWindow()->close();  // the close box keeps the shown mark
  line();
  EXPECT_EQ(ui->records().size(), 1);
  // The close button clears the mark, so the next line shows the window again; all three lines
  // stay in the memo.
  debugWindow()->btnCancel->click();  // "S&chließen" clears it
  line();
  EXPECT_EQ(ui->records().size(), 2);
  EXPECT_EQ(debugWindow()->Memo1->blockCount(), 3);
  debugWindow()->BitBtnClear->click();
  EXPECT_EQ(debugWindow()->Memo1->toPlainText(), QString());
  FreeDebugWindow();
}

TEST(DebugWindowTest, PlacementLivesInDebugIniOfTheFolder) {
  ScriptedUiGuard ui;
  ShowDebugLine(QStringLiteral("x"), QString(), true, false, false);
  // Without a folder, the placement file sits next to the application.
  EXPECT_EQ(debugWindow()->PlacementFile(), QCoreApplication::applicationDirPath() + QStringLiteral("/debug.ini"));
  FreeDebugWindow();

  QTemporaryDir dir;
  ShowDebugLine(QStringLiteral("x"), dir.path(), true, false, false);
  TfrmDebugDlg *window = debugWindow();
  window->show();
  // Closing after a resize writes the placement to debug.ini in the given folder, as
  // width;height;x;y;Normal in the View section.
  window->resize(500, 200);
  window->close();
  QFile ini(dir.filePath(QStringLiteral("debug.ini")));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(ini.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("[View]")));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Debug=500;200;-?\\d+;-?\\d+;Normal"))));
  FreeDebugWindow();
}

}  // namespace
