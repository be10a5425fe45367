// The progress dialog on the screen: the Qt dialog offscreen with its named
// components, and the adapters over a caller's own bar and label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "../data/qstring_printer.h"
#include "forms/progress_controls_qt.h"
#include "forms/progress_dialog_view.h"
#include "platform/ui_service.h"

namespace {

// TearDown ends progress in a loop until frmProgressDlg is null, so no dialog a case leaves open
// reaches the next case. progressLocked is reset before each EndProgress call. The view factory is
// then set back to empty.
class ProgressTest : public ::testing::Test {
 protected:
  void TearDown() override {
    while (frmProgressDlg) {
      progressLocked = false;
      frmProgressDlg->EndProgress();
    }
    setProgressViewFactory({});
  }
  ScriptedUiGuard ui;
};

TEST_F(ProgressTest, QtDialogOffscreenCancelButtonAndPanel) {
  // The factory builds the Qt dialog view over the progress object, so BeginProgress puts up a
  // real window that can be searched for.
  setProgressViewFactory([](TfrmProgressDlg &m) { return std::make_unique<TProgressDialogView>(m); }, true);
  TfrmProgressDlg *dlg = BeginProgress(nullptr, QStringLiteral("Export"), QStringLiteral("m"), 0, true);
  QWidget *window = nullptr;
  // The window is looked up among the top-level widgets by its object name. If several match, the
  // last one wins.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmProgressDlg")) window = w;
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Export"));
  auto *panel = window->findChild<QLabel *>(QStringLiteral("labelProgress"));
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(panel->text(), QStringLiteral("Datenabfrage wird ausgeführt..."));
  // One step of ten hides the initial panel text and puts the bar at 1.
  dlg->SetMax(10);
  dlg->Step(1);
  EXPECT_TRUE(panel->isHidden());
  EXPECT_EQ(window->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->value(), 1);
  // The Yes answer is queued before the click. The confirmation question recorded on the scripted
  // service is answered with it, so the next StepAsk reports false.
  ui->queueAnswer(mrYes);
  window->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
  EXPECT_FALSE(dlg->StepAsk(1));
  ASSERT_FALSE(ui->records().isEmpty());
  EXPECT_EQ(ui->records().last().message.text, QStringLiteral("Wollen Sie den Vorgang abbrechen?"));
  dlg->EndProgress();
}

// The bar adapter goes from SetMax(3) and one StepIt to position 1, and SetHint lands in the bar's
// tooltip. The label adapter writes its caption as the label text.
TEST(ProgressControlsTest, QtAdaptersStepAndHint) {
  QProgressBar bar;
  TQtProgressBar adapter(bar);
  adapter.SetMax(3);
  adapter.StepIt();
  adapter.SetHint(QStringLiteral("1/3 Sätze"));
  EXPECT_EQ(adapter.Position(), 1);
  EXPECT_EQ(bar.toolTip(), QStringLiteral("1/3 Sätze"));
  QLabel label;
  TQtLabel labelAdapter(label);
  labelAdapter.SetCaption(QStringLiteral("x"));
  EXPECT_EQ(label.text(), QStringLiteral("x"));
}

}  // namespace
