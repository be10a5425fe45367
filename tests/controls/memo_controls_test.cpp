// The memo edits: CR LF positions, the case-insensitive search in both
// directions, the search box and its "not found" information, and the
// memo keys (zoom, search, Alt+Enter, F2 and double-click to the editor),
// driven by key events through the scripted UI service.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "controls/form_dialogs.h"
#include "controls/memo_controls.h"
#include "tests/box_texts.h"
#include "platform/ui_service.h"
#include "tests/controls/controls_fixture.h"

namespace {

// Sends a key press synchronously to target, so the widget's key handling has already run when the
// next test line checks the result; no key release follows.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &event);
}

// Each test starts with a 300 x 200 memo of three lines joined by CR LF. Offsets into it are
// "beta" 6, "Gamma" 12, "BETA" 18, "delta" 23, "zeta" 30, the blank 34 and "Beta" 35, with a total
// length of 39.
class MemoTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    memo = new TnmqMemo(&form);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setGeometry(0, 0, 300, 200);
    memo->SetText(QStringLiteral("Alpha beta\r\nGamma BETA delta\r\nzeta Beta"));
  }
  // The search box answers with entry (OK), or is cancelled when entry is null.
  void answerSearch(const char *entry) {
    // The queued handler runs when the next dialog is shown. A null entry is answered with
    // mrCancel before the line edit named "Edit" is touched.
    ui->queueDialog([entry](QDialog &dialog) {
      if (!entry) return int(mrCancel);
      dialog.findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QString::fromUtf8(entry));
      return int(mrOk);
    });
  }
  QStringList boxes() { return ::boxTexts(ui.ui()); }

  ScriptedUiGuard ui;
  TnmqMemo *memo = nullptr;
};

TEST_F(MemoTest, PositionsCountCrLfAsTwoCharacters) {
  EXPECT_EQ(memo->Text(), "Alpha beta\r\nGamma BETA delta\r\nzeta Beta");
  // Offset 12 lies past "Alpha beta" (10 characters) and its CR LF (2), so five characters give
  // "Gamma" on line index 1.
  memo->Select(12, 5);
  EXPECT_EQ(memo->SelText(), "Gamma");
  EXPECT_EQ(memo->SelStart(), 12);
  EXPECT_EQ(memo->SelLength(), 5);
  EXPECT_EQ(memo->CaretLine(), 1);
  // Ten characters from offset 6 span "beta" (4), the CR LF (2) and "Gamm" (4).
  memo->Select(6, 10);
  EXPECT_EQ(memo->SelText(), "beta\r\nGamm");
}

TEST_F(MemoTest, FindTextIgnoresCaseAndWalksBothWays) {
  struct Step {
    bool forward;
    int start;  // selection start afterwards, -1 for not found
  };
  memo->SetSelStart(0);
  // Searching forward from 0, the three spellings are found at 6, 18 and 35, each with length 4
  // whatever its case. A fourth search past 35 reports nothing found.
  for (const Step &step : {Step{true, 6}, Step{true, 18}, Step{true, 35}, Step{true, -1}}) {
    const bool found = memo->findText(QStringLiteral("BeTa"), step.forward);
    EXPECT_EQ(found, step.start >= 0);
    if (!found) continue;
    EXPECT_EQ(memo->SelStart(), step.start);
    EXPECT_EQ(memo->SelLength(), 4);
  }
  // Backward: before the selection start; from the very beginning, from the end.
  memo->Select(18, 4);
  // Searching backward from a selection that starts at 18, the nearest earlier match is the one at
  // 6.
  EXPECT_TRUE(memo->findText(QStringLiteral("beta"), false));
  EXPECT_EQ(memo->SelStart(), 6);
  EXPECT_FALSE(memo->LastSearchForward);
  // Searching backward from offset 0, nothing lies before the caret, and the search comes back
  // with the last match at 35.
  memo->SetSelStart(0);
  EXPECT_TRUE(memo->findText(QStringLiteral("beta"), false));
  EXPECT_EQ(memo->SelStart(), 35);
}

TEST_F(MemoTest, FindAsksProposesAndReportsWhatIsNotFound) {
  // "Alpha" is selected before the box asks. The answer "gamma" then moves the selection to 12.
  memo->Select(0, 5);
  answerSearch("gamma");
  EXPECT_TRUE(memo->Find(true));
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].objectName, "InputQuery");
  EXPECT_EQ(ui->records()[0].caption, "Text suchen");
  EXPECT_EQ(memo->SelStart(), 12);
  EXPECT_EQ(memo->LastSearchText, "gamma");
  // A second FindNext continues after the found occurrence: none left.
  EXPECT_FALSE(memo->FindNext());
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Der Text 'gamma' wurde nicht gefunden.")});
  // Backward caption; cancelling keeps the last search text.
  answerSearch(nullptr);
  // A cancelled box returns false and leaves LastSearchText as it was.
  EXPECT_FALSE(memo->Find(false));
  EXPECT_EQ(ui->records().last().caption, "Text suchen (rückwärts)");
  EXPECT_EQ(memo->LastSearchText, "gamma");
}

TEST_F(MemoTest, FindNextBeforeAnySearchOpensTheSearchBox) {
  answerSearch("delta");
  // With no earlier search, FindNext opens the input box. "delta" is then selected at 23, yet the
  // call returns false.
  EXPECT_FALSE(memo->FindNext());
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].objectName, "InputQuery");
  EXPECT_EQ(memo->SelText(), "delta");  // searched, yet answered False
}

TEST_F(MemoTest, ZoomAndSearchKeys) {
  QFont font = memo->font();
  font.setPointSize(10);
  memo->setFont(font);
  // Ctrl+Shift+Up and Ctrl+Shift+Down change the point size by one each: 10 goes up to 11, then
  // down twice to 9.
  press(memo, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo->font().pointSize(), 11);
  press(memo, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
  press(memo, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo->font().pointSize(), 9);
  memo->SetSelStart(0);
  answerSearch("zeta");
  // Only one answer is queued. Ctrl+< takes it and selects "zeta" at 30.
  press(memo, Qt::Key_Less, Qt::ControlModifier);
  EXPECT_EQ(memo->SelStart(), 30);
  memo->SetSelStart(0);
  // The second key lands on the same "zeta" at 30 with no further answer queued.
  press(memo, Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo->SelStart(), 30);
  EXPECT_EQ(memo->Text(), "Alpha beta\r\nGamma BETA delta\r\nzeta Beta");  // keys consumed
}

TEST_F(MemoTest, AltEnterSplitsTheLineAtTheCaret) {
  // Alt+Enter replaces the selected blank with CR LF.
  memo->Select(34, 1);  // the blank in the middle of the third line
  press(memo, Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(memo->Text(), "Alpha beta\r\nGamma BETA delta\r\nzeta\r\nBeta");
  // The caret ends after the inserted CR LF: 34 + 2 = 36, with nothing selected.
  EXPECT_EQ(memo->SelStart(), 36);
  EXPECT_EQ(memo->SelLength(), 0);
  EXPECT_TRUE(memo->Modified());
  // In read-only mode, the keypad Enter with Alt leaves the text as it was.
  memo->setReadOnly(true);
  press(memo, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
  EXPECT_EQ(memo->Text(), "Alpha beta\r\nGamma BETA delta\r\nzeta\r\nBeta");
}

TEST_F(MemoTest, F2OpensTheTextEditorAndTakesTheEditedText) {
  // The editor dialog holds a memo named "Editor". Replacing all its text with "neu" and answering
  // OK must carry that text back into the memo.
  ui->queueDialog([](QDialog &editor) {
    auto *text = editor.findChild<TnmqMemo *>(QStringLiteral("Editor"));
    text->selectAll();
    text->SetSelText(QStringLiteral("neu"));
    return int(mrOk);
  });
  // The flag is false before F2 and reads true after the editor has been used.
  ASSERT_FALSE(memo->nmqEditOnDblClick);
  press(memo, Qt::Key_F2);
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].caption, "Texteingabe");
  EXPECT_EQ(memo->Text(), "neu");
  EXPECT_TRUE(memo->Modified());
  EXPECT_TRUE(memo->nmqEditOnDblClick);
}

// An editor that answers False (cancelled, or none installed) leaves the
// memo's text and selection as they were.
TEST_F(MemoTest, AnEditorThatAnswersFalseChangesNothing) {
  // The installed procedures are saved so that the last line can put them back for the tests that
  // follow.
  const TControlDialogProcs installed = controlDialogProcs();
  TControlDialogProcs refusing = installed;
  refusing.editMemoText = [](const QString &, const QString &, QString &, bool, bool, bool, const QString &,
                             const QString &, const QString &, int, bool, int) { return false; };
  // The first pass uses a procedure that answers false. The second uses default-constructed
  // procedures with no editor at all.
  for (const TControlDialogProcs &procs : {refusing, TControlDialogProcs{}}) {
    setControlDialogProcs(procs);
    memo->Select(12, 5);
    press(memo, Qt::Key_F2);
    EXPECT_EQ(memo->Text(), "Alpha beta\r\nGamma BETA delta\r\nzeta Beta");
    EXPECT_EQ(memo->SelText(), "Gamma");
    EXPECT_FALSE(memo->Modified());
  }
  setControlDialogProcs(installed);
}

TEST_F(MemoTest, DoubleClickOpensTheEditorOnlyWithTheGlobalSwitch) {
  // The memo's own flag is set but the global parameter is not, so the first double click on the
  // viewport records nothing.
  memo->nmqEditOnDblClick = true;
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &click);
  EXPECT_TRUE(ui->records().isEmpty());
  // With EditOnDblClick switched on globally, the same click records exactly one dialog.
  nmqContext()->SetGloParamBool(QStringLiteral("EditOnDblClick"), true);
  QApplication::sendEvent(memo->viewport(), &click);
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].kind, ScriptedUiService::Record::Dialog);
  EXPECT_EQ(memo->Text(), "Alpha beta\r\nGamma BETA delta\r\nzeta Beta");  // cancelled: unchanged
}

TEST(MemoProperties, RegisteredOnce) {
  // Registering twice still leaves a single entry in the registered edit properties.
  registerMemoProperties();
  registerMemoProperties();
  EXPECT_EQ(RegisteredEditProperties().count(
                QStringLiteral("TnmqMemoProperties=nmqMemo|Erweitertes KAVOR-MemoEdit")),
            1);
  EXPECT_EQ(TnmqMemoProperties::EditClassName(), "TnmqMemo");
}

}  // namespace
