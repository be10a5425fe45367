// The memo dialog: the error-position arithmetic and the header removal as
// tables, then the two routines through the scripted UI service (Retry
// returns the edited statement, Cancel leaves it, the question before the
// dialog, the unattended answer, Enter closing the read-only memo).
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include "controls/bit_btn.h"
#include "controls/memo_controls.h"
#include "controls/memo_dialog.h"
#include "foundation/controls_services.h"
#include "platform/ui_service.h"
#include "tests/controls/controls_fixture.h"

namespace {

// "-- SQL-Fehler" is 13 characters, plus 2 for the CR LF.
const QString kHeader = QStringLiteral("-- SQL-Fehler\r\n");  // 15 characters

TEST(MemoDialogRules, ErrorPositionMovesPastTheHeader) {
  EXPECT_EQ(sqlErrorHeader(QStringLiteral("SQL-Fehler")), kHeader);
  const struct {
    const char *position, *adjusted;
  } cases[] = {{"", ""}, {"10", "25"}, {"0", "15"}, {"3;5", "4;5"}, {"1;1", "2;1"}, {"x;5", "x;5"}, {"abc", "abc"}};
  for (const auto &c : cases)
    EXPECT_EQ(adjustErrorPosForHeader(QString::fromLatin1(c.position), kHeader), QString::fromLatin1(c.adjusted))
        << c.position;
}

TEST(MemoDialogRules, CaretSelectsTheFaultyWord) {
  const QString text = QStringLiteral("select a,\r\n  b_x + 1\r\nfrom t1 where");
  const struct {
    const char *position;
    bool moves;
    int start, length;
  } cases[] = {
      {"7", true, 7, 1},      // "a"
      {"13", true, 13, 3},    // "b_x"
      {"18", true, 18, 1},    // blank: at least one character
      {"1;1", true, 0, 6},    // line 1 counts from column 1
      {"2;3", true, 13, 3},   // later lines count their columns from 1 too
      {"3;6", true, 27, 2},   // "t1"
      {"0;4", false, 0, 0},   // line below 1
      {"9;1", false, 0, 0},   // no such line
      {"", false, 0, 0},
  };
  // A plain number is a 0-based offset, while "line;column" counts both parts from 1. For example,
  // "3;6" gives 22 + 6 - 1 = 27. The selection covers the word found there, or at least one
  // character.
  for (const auto &c : cases) {
    int start = 0, length = 0;
    EXPECT_EQ(errorPosSelection(text, QString::fromLatin1(c.position), start, length), c.moves) << c.position;
    if (!c.moves) continue;
    EXPECT_EQ(start, c.start) << c.position;
    EXPECT_EQ(length, c.length) << c.position;
  }
}

TEST(MemoDialogRules, ScrollLinesAndHeaderRemoval) {
  EXPECT_EQ(errorPosScrollLines(450, 10), 0);  // 28 lines in view
  EXPECT_EQ(errorPosScrollLines(450, 30), 1);
  EXPECT_EQ(errorPosScrollLines(450, 40), 11);
  EXPECT_EQ(errorPosScrollLines(50, 40), 0);
  // Each header line is removed whatever its case, both at the start and in the middle, leaving
  // the two statement lines.
  EXPECT_EQ(removeSqlErrorHeader(QStringLiteral("-- sql-FEHLER\r\nselect 1\r\n-- SQL-Fehler\r\nfrom dual"), kHeader),
            "select 1\r\nfrom dual");
}

class MemoDialogTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // Each test installs the memo dialogs, and TearDown resets both to empty so later tests start
    // without them.
    installMemoDialogs();
  }
  void TearDown() override { setMemoDialogs({}, {}); }

  ScriptedUiGuard ui;
};

TEST_F(MemoDialogTest, RetryReturnsTheEditedStatementWithoutTheHeader) {
  QString statement = QStringLiteral("select ID from KVD_DEMO\r\n where CODEX = 1");
  QString selected;
  ui->queueDialog([&](QDialog &dialog) {
    auto *memo = dialog.findChild<TnmqMemoBasic *>(QStringLiteral("Memo"));
    auto *ok = dialog.findChild<TnmqBitBtn *>(QStringLiteral("btnOk"));
    auto *cancel = dialog.findChild<TnmqBitBtn *>(QStringLiteral("btnCancel"));
    EXPECT_EQ(dialog.windowTitle(), "SQL-Fehler");
    EXPECT_EQ(ok->text(), "&Wiederholen");
    EXPECT_EQ(ok->geometry(), QRect(475, 460, 100, 25));
    EXPECT_FALSE(ok->isDefault());
    EXPECT_FALSE(cancel->isHidden());
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(memo->font().family(), "Courier New");
    selected = memo->SelText();
    memo->SetSelText(QStringLiteral("CODE"));
    // Clicking the OK button, captioned "Wiederholen", ends the dialog with a result that makes
    // ShowMemoDlgSQLError return true.
    ok->click();
    return dialog.result();
  });
  // The statement is passed by reference and receives the memo text with "CODEX" replaced by
  // "CODE".
  EXPECT_TRUE(ShowMemoDlgSQLError(QStringLiteral("SQL-Fehler"), statement, true, QStringLiteral("2;8")));
  EXPECT_EQ(selected, "CODEX");
  EXPECT_EQ(statement, "select ID from KVD_DEMO\r\n where CODE = 1");
}

TEST_F(MemoDialogTest, NumberPositionCountsInTheStatementPassedIn) {
  // Offset 7 is the "A" of "ABC" in the statement as passed, so "ABC" is selected even though the
  // header length would shift a plain offset.
  QString statement = QStringLiteral("select ABC from dual");
  ui->queueDialog([](QDialog &dialog) {
    EXPECT_EQ(dialog.findChild<TnmqMemoBasic *>(QStringLiteral("Memo"))->SelText(), "ABC");
    // Rejecting makes the call return false and leaves the statement untouched.
    dialog.reject();  // Escape: the cancel button's result
    return dialog.result();
  });
  EXPECT_FALSE(ShowMemoDlgSQLError(QStringLiteral("SQL-Fehler"), statement, true, QStringLiteral("7")));
  EXPECT_EQ(statement, "select ABC from dual");
}

TEST_F(MemoDialogTest, WithoutRetryOnlyCloseAndNeverTrue) {
  QString statement = QStringLiteral("select 1");
  // Without retry, the cancel button is hidden and OK reads "Schließen". Even clicking it makes
  // the call return false.
  ui->queueDialog([](QDialog &dialog) {
    EXPECT_TRUE(dialog.findChild<TnmqBitBtn *>(QStringLiteral("btnCancel"))->isHidden());
    auto *ok = dialog.findChild<TnmqBitBtn *>(QStringLiteral("btnOk"));
    EXPECT_EQ(ok->text(), "&Schließen");
    ok->click();
    return dialog.result();
  });
  EXPECT_FALSE(ShowMemoDlgSQLError(QStringLiteral("Fehler"), statement, false, QString()));
  EXPECT_EQ(statement, "select 1");
}

TEST_F(MemoDialogTest, QuestionFirstWhenSwitchedOn) {
  // With GloShowQueryForSQLError set, a question comes first. Answering No returns false, and that
  // message is the only record, with no dialog shown.
  nmqContext()->SetGloParamBool(QStringLiteral("GloShowQueryForSQLError"), true);
  QString statement = QStringLiteral("select 1");
  ui->queueAnswer(mrNo);
  EXPECT_FALSE(ShowMemoDlgSQLError(QStringLiteral("Fehler"), statement, true, QString()));
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_TRUE(ui->records()[0].message.text.startsWith("Es ist ein technischer Fehler in einer Datenbankabfrage"));
  EXPECT_TRUE(ui->records()[0].message.text.endsWith("\r\n\r\nWollen Sie Details zu dem Fehler ansehen?"));
}

TEST_F(MemoDialogTest, UnattendedAnswersNoRetryAtOnce) {
  nmqContext()->SetGloParamBool(QStringLiteral("GloShowQueryForSQLError"), true);
  QStringList lines;
  // installUiService hands back the previous service, which is reinstalled below so that the
  // guard's scripted service is in place again.
  std::unique_ptr<UiService> scripted =
      installUiService(std::make_unique<UnattendedUiService>([&](const QString &line) { lines << line; }));
  QString statement = QStringLiteral("select 1");
  // With and without the question, the unattended service answers at once without retry. The call
  // returns false and the statement is kept, while ShowMemoDlg's text goes to the line sink.
  EXPECT_FALSE(ShowMemoDlgSQLError(QStringLiteral("Fehler"), statement, true, QStringLiteral("1")));
  nmqContext()->SetGloParamBool(QStringLiteral("GloShowQueryForSQLError"), false);
  EXPECT_FALSE(ShowMemoDlgSQLError(QStringLiteral("Fehler"), statement, true, QStringLiteral("1")));
  ShowMemoDlg(QStringLiteral("Hinweis"), QStringLiteral("langer Text"), false);
  installUiService(std::move(scripted));
  EXPECT_EQ(statement, "select 1");
  EXPECT_TRUE(lines.join('\n').contains("langer Text"));
}

TEST_F(MemoDialogTest, InformationTextIsReadOnlyAndEnterCloses) {
  // The information memo is read-only, wraps at the widget width and has no horizontal scroll bar.
  // A plain Return sent to it ends the dialog.
  ui->queueDialog([](QDialog &dialog) {
    auto *memo = dialog.findChild<TnmqMemoBasic *>(QStringLiteral("Memo"));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->Text(), "Zeile 1\r\nZeile 2");
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(memo, &enter);
    return dialog.result();
  });
  ShowMemoDlg(QStringLiteral("Hinweis"), QStringLiteral("Zeile 1\r\nZeile 2"), true);
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].objectName, "TnmqMemoDialog");
  EXPECT_EQ(ui->records()[0].caption, "Hinweis");
}

}  // namespace
