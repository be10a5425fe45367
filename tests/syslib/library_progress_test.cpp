// The library's progress short forms and the progress operations of its
// message-output object, over the global progress dialog.
#include <gtest/gtest.h>

#include "foundation/progress_dialog.h"
#include "foundation/progress_headless_view.h"
#include "platform/ui_service.h"
#include "syslib/library_progress.h"

namespace {

// Every test works on the process-wide progress dialog pointer frmProgressDlg, so the fixture has
// to leave it empty before and after each test.
class LibraryProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The installed factory gives each dialog a TProgressHeadlessView whose message callback drops
    // every text, so no window opens while the tests run.
    setProgressViewFactory([](TfrmProgressDlg &) { return std::make_unique<TProgressHeadlessView>([](const QString &) {}); },
                           true);
  }
  // A failed assertion can return early with one or more levels still open, so levels are ended
  // until the global pointer is null; only then is the factory reset with nullptr, so later tests
  // get the default views.
  void TearDown() override {
    while (frmProgressDlg) frmProgressDlg->EndProgress();
    setProgressViewFactory(nullptr);
  }
};

TEST_F(LibraryProgressTest, SimpleFormOpensALevelWithCancelAndStepsIt) {
  EXPECT_TRUE(StepProgress(1));  // no dialog open
  TfrmProgressDlg *dialog = BeginProgressSimple(QStringLiteral("Export: t"), QStringLiteral("Daten schreiben..."), 10);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Caption(), QStringLiteral("Export: t"));
  EXPECT_EQ(dialog->Current().message, QStringLiteral("Daten schreiben..."));
  EXPECT_EQ(dialog->Current().maximum, 10);
  EXPECT_TRUE(dialog->CancelEnabled());
  EXPECT_TRUE(StepProgress(3));
  EXPECT_EQ(dialog->Current().position, 3);
  // After RequestCancel, the next step reports false; with a maximum of 10 and position 3, the
  // cancel is what stops it, not the range.
  dialog->RequestCancel();
  EXPECT_FALSE(StepProgress(1));
  EXPECT_TRUE(StepProgress(1));  // a cancel answers once
  dialog->EndProgress();
  EXPECT_EQ(frmProgressDlg, nullptr);
}

TEST_F(LibraryProgressTest, MessageOutputOperationsOpenOnceAndCloseTheirLevel) {
  TnmqLibraryWinIO io;
  EXPECT_TRUE(io.ProgressStep());  // nothing open
  io.ProgressBegin(5, QStringLiteral("c"), QStringLiteral("m"));
  ASSERT_NE(frmProgressDlg, nullptr);
  io.ProgressBegin(9, QStringLiteral("c2"), QStringLiteral("m2"));  // one open already
  // The second ProgressBegin changes nothing: there is still one level, and its maximum stays 5
  // rather than 9.
  EXPECT_EQ(frmProgressDlg->LevelCount(), 1);
  EXPECT_EQ(frmProgressDlg->Current().maximum, 5);
  EXPECT_TRUE(io.ProgressStep());
  EXPECT_EQ(frmProgressDlg->Current().position, 1);
  frmProgressDlg->RequestCancel();
  EXPECT_FALSE(io.ProgressStep());
  io.ProgressEnd();
  EXPECT_EQ(frmProgressDlg, nullptr);
  io.ProgressEnd();  // nothing left to close
  EXPECT_TRUE(io.ProgressStep());
}

// Unattended, nothing is shown and nothing waits: the headless view and no
// cancel.
TEST(LibraryProgressUnattendedTest, ShowsNothingAndIsNeverCancelled) {
  // The previous UI service is kept so it can be put back at the end; this test does not use the
  // fixture, so no headless factory is installed by it.
  auto previous = installUiService(std::make_unique<UnattendedUiService>([](const QString &) {}));
  TnmqLibraryWinIO io;
  io.ProgressBegin(3, QStringLiteral("c"), QStringLiteral("m"));
  ASSERT_NE(frmProgressDlg, nullptr);
  // Each of the three steps, up to the maximum of 3, reports true because nothing here requests a
  // cancel.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(io.ProgressStep());
  io.ProgressEnd();
  EXPECT_EQ(frmProgressDlg, nullptr);
  installUiService(std::move(previous));
}

}  // namespace
