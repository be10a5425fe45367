// The progress dialog: position texts, the level without maximum, cancel,
// nesting, the lock and the second bar's flags; the headless lines.
#include <gtest/gtest.h>

#include "../data/qstring_printer.h"
#include "foundation/progress_dialog.h"
#include "foundation/progress_headless_view.h"
#include "platform/ui_service.h"

namespace {

class ProgressTest : public ::testing::Test {
 protected:
  // Each dialog gets a headless view whose output lines are collected in lines, so no window
  // appears.
  void SetUp() override {
    setProgressViewFactory(
        [this](TfrmProgressDlg &) {
          return std::make_unique<TProgressHeadlessView>([this](const QString &line) { lines << line; });
        },
        true);
  }
  // Every level still open is ended. The lock is cleared first because a locked EndProgress does
  // not close the dialog, as the lock test shows.
  void TearDown() override {
    while (frmProgressDlg) {
      progressLocked = false;
      frmProgressDlg->EndProgress();
    }
    setProgressViewFactory({});
  }
  ScriptedUiGuard ui;
  QStringList lines;
};

struct PositionCase {
  int maximum, position;
  const char *text, *percent;
};

// Position texts: 5000000 over 1024 is 4882.8, shown as 4883 KB, and 2500000 gives 2441 KB.
// 2000000000 over 1048576 is 1907.3, shown as 1907 MB, and 1000000000 gives 953.7, shown as 954
// MB. Values are therefore rounded to nearest. 200 stays in plain units, and 1 of 3 gives 33 %.
TEST_F(ProgressTest, PositionAndPercentTexts) {
  const PositionCase cases[] = {
      {5000000, 2500000, "2441 / 4883 KB", "50 %"},
      {2000000000, 1000000000, "954 / 1907 MB", "50 %"},
      {200, 50, "50 / 200", "25 %"},
      {3, 1, "1 / 3", "33 %"},
  };
  TfrmProgressDlg *dlg = BeginProgress(nullptr, QString(), QStringLiteral("m"), 1, true);
  ASSERT_TRUE(dlg);
  // An empty caption is shown as the German wait text.
  EXPECT_EQ(dlg->Caption(), QStringLiteral("Bitte warten..."));
  for (const PositionCase &c : cases) {
    dlg->SetMax(c.maximum);
    dlg->Step(0, c.position);
    EXPECT_EQ(dlg->PositionText(), QString::fromUtf8(c.text)) << c.maximum;
    EXPECT_EQ(dlg->PercentText(), QString::fromUtf8(c.percent)) << c.maximum;
  }
  // A maximum of 0 gives "0/0", without spaces, and 0 %.
  dlg->SetMax(0);
  EXPECT_EQ(dlg->PositionText(), QStringLiteral("0/0"));
  EXPECT_EQ(dlg->PercentText(), QStringLiteral("0 %"));
}

// A maximum of 0 means there is no maximum, so there is no position text until the first Step
// clears NoMaximum.
TEST_F(ProgressTest, NoMaximumWaitsForTheFirstStep) {
  TfrmProgressDlg *dlg = BeginProgress(nullptr, QStringLiteral("c"), QStringLiteral("m"), 0, true);
  EXPECT_TRUE(dlg->NoMaximum());
  EXPECT_EQ(dlg->PositionText(), QString());
  dlg->Step(1);
  EXPECT_FALSE(dlg->NoMaximum());
}

// A cancel request disables the cancel button and prefixes the message. The next Step answers
// false once, sets IsCancelled and re-enables cancel. The Step after that answers true and clears
// the flag. A pending request also makes SetMessage and EndProgress answer false, yet EndProgress
// still closes the dialog.
TEST_F(ProgressTest, CancelAnswersFalseOnceAndMarksTheMessage) {
  TfrmProgressDlg *dlg = BeginProgress(nullptr, QStringLiteral("c"), QStringLiteral("Export"), 10, true);
  dlg->RequestCancel();
  EXPECT_FALSE(dlg->CancelEnabled());
  EXPECT_EQ(dlg->Current().message,
            QStringLiteral("Abbruch durch Benutzer: Der Prozess wird beendet...\r\nExport"));
  EXPECT_FALSE(dlg->Step(1));
  EXPECT_TRUE(dlg->IsCancelled());
  EXPECT_TRUE(dlg->CancelEnabled());
  EXPECT_TRUE(dlg->Step(1));
  EXPECT_FALSE(dlg->IsCancelled());
  dlg->RequestCancel();
  EXPECT_FALSE(dlg->SetMessage(QStringLiteral("x")));
  EXPECT_FALSE(dlg->EndProgress());
  EXPECT_EQ(frmProgressDlg, nullptr);
}

// With cancel disabled, a cancel request is ignored and Step keeps answering true.
TEST_F(ProgressTest, CancelDisabledIgnoresTheRequest) {
  TfrmProgressDlg *dlg = BeginProgress(nullptr, QStringLiteral("c"), QStringLiteral("m"), 10, false);
  dlg->RequestCancel();
  EXPECT_TRUE(dlg->Step(1));
}

// A nested begin returns the same dialog with one more level. The message-only level has maximum
// -1 and is compact. Ending it restores the outer message, and the global pointer stays set until
// the last level ends.
TEST_F(ProgressTest, NestedLevelsRestoreTheOuterOne) {
  TfrmProgressDlg *outer = BeginProgress(nullptr, QStringLiteral("Außen"), QStringLiteral("a"), 5, true);
  TfrmProgressDlg *inner = BeginProgressMessage(nullptr, QStringLiteral("Innen"), QStringLiteral("b"));
  EXPECT_EQ(inner, outer);
  EXPECT_EQ(outer->LevelCount(), 2);
  EXPECT_EQ(outer->Caption(), QStringLiteral("Außen"));  // a nested begin keeps the shown caption
  EXPECT_EQ(outer->Current().maximum, -1);
  EXPECT_TRUE(outer->Current().compact);
  EXPECT_TRUE(inner->EndProgress());
  ASSERT_EQ(frmProgressDlg, outer);
  EXPECT_EQ(outer->Current().message, QStringLiteral("a"));
  EXPECT_TRUE(outer->EndProgress());
  EXPECT_EQ(frmProgressDlg, nullptr);
}

// A count dialog with the lock set makes every nested begin return nullptr, and the caption shows
// the count. While locked, EndProgress only advances the count, here to 2, and keeps the dialog.
// After the lock is cleared it closes the dialog.
TEST_F(ProgressTest, LockSilencesNestedLevelsAndCountsInTheSecondBar) {
  TfrmProgressDlg *dlg = BeginProgressCount(nullptr, QStringLiteral("Datei komprimieren"),
                                            QStringLiteral("m"), 2, true, true, true);
  EXPECT_TRUE(progressLocked);
  EXPECT_EQ(dlg->Caption(), QStringLiteral("Datei komprimieren (0/2)"));
  EXPECT_EQ(BeginProgress(nullptr, QStringLiteral("x"), QStringLiteral("y"), 1, true), nullptr);
  EXPECT_EQ(BeginProgressMessage(nullptr, QStringLiteral("x"), QStringLiteral("y")), nullptr);
  EXPECT_TRUE(dlg->StepCount(1));
  EXPECT_EQ(dlg->Caption(), QStringLiteral("Datei komprimieren (1/2)"));
  EXPECT_TRUE(dlg->EndProgress());  // locked: only the count step
  EXPECT_EQ(dlg->CountPosition(), 2);
  EXPECT_EQ(frmProgressDlg, dlg);
  progressLocked = false;
  EXPECT_TRUE(dlg->EndProgress());
  EXPECT_EQ(frmProgressDlg, nullptr);
}

// The count caption and the second bar do not carry over into the next dialog.
TEST_F(ProgressTest, CountFlagsEndWithTheDialog) {
  TfrmProgressDlg *dlg = BeginProgressCount(nullptr, QStringLiteral("Stapel"), QStringLiteral("m"), 3, true);
  dlg->EndProgress();
  dlg = BeginProgress(nullptr, QStringLiteral("Neu"), QStringLiteral("m"), 1, true);
  EXPECT_FALSE(dlg->SecondBarActive());
  EXPECT_EQ(dlg->Caption(), QStringLiteral("Neu"));
  dlg->EndProgress();
}

// The first of the 1000 steps prints the only position line, as caption, position and percent. The
// remaining steps fall within the same second and print nothing, so the test assumes the loop
// finishes within a second. StepAsk has nobody to ask, so the cancel request stands. The five
// lines are begin, one position, the message, the cancel notice and the end.
TEST_F(ProgressTest, HeadlessLinesAndAtMostOnePositionLineASecond) {
  TfrmProgressDlg *dlg = BeginProgress(nullptr, QStringLiteral("Export: a.TRP"), QStringLiteral("select"), 1000, true);
  for (int i = 0; i < 1000; ++i) dlg->Step(1);
  dlg->SetMessage(QStringLiteral("fertig"));
  dlg->RequestCancel();
  EXPECT_FALSE(dlg->StepAsk(1));  // nobody to ask: the request stands
  dlg->EndProgress();
  ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("Beginn: Export: a.TRP: select"));
  EXPECT_EQ(lines[1], QStringLiteral("Export: a.TRP: 1 / 1000 0 %"));
  EXPECT_EQ(lines[2], QStringLiteral("fertig"));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Abbruch durch Benutzer")));
  EXPECT_EQ(lines[4], QStringLiteral("Ende: Export: a.TRP"));
}

}  // namespace
