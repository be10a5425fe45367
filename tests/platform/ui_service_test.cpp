// The UI service's default answers, the unattended sink and the bytes sent
// to the SQL-log viewer.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>

#include "platform/local_message.h"
#include "platform/ui_service.h"

namespace {

TEST(UiServiceTest, SafeDefaultIsTheAnswerThatChangesNothing) {
  // Worked: Yes|No gives No, OK|Cancel and Yes|No|Cancel give Cancel, Abort|Retry|Ignore gives
  // Abort, Retry|Ignore gives Ignore; Yes alone offers no such answer and gives mrNone.
  const std::pair<TMsgDlgButtons, int> cases[] = {
      {mbOK, mrOk},         {mbYes | mbNo, mrNo},           {mbOK | mbCancel, mrCancel},
      {mbYes | mbNo | mbCancel, mrCancel}, {mbAbort | mbRetry | mbIgnore, mrAbort},
      {mbYes | mbNoToAll | mbYesToAll, mrNoToAll}, {mbRetry | mbIgnore, mrIgnore}, {mbYes, mrNone}};
  for (auto [buttons, result] : cases) EXPECT_EQ(safeDefaultResult(buttons), result) << buttons;
}

TEST(UiServiceTest, UnattendedNeverWaits) {
  QStringList lines;
  // The sink takes one line per request, so the message, the file dialog and the dialog below make
  // three lines.
  UnattendedUiService ui([&lines](const QString &line) { lines << line; });
  MessageRequest request;
  request.kind = mtWarning;
  request.text = QStringLiteral("Achtung");
  request.buttons = mbYes | mbNo;
  request.checkCaption = QStringLiteral("x");
  request.checked = true;
  // Answered at once with the safe default No, and the check box comes back as it was given.
  const MessageAnswer answer = ui.messageBox(request);
  EXPECT_EQ(answer.result, mrNo);
  EXPECT_TRUE(answer.checked);
  EXPECT_TRUE(ui.fileDialog(FileDialogRequest{}).isEmpty());
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Dlg"));
  // The dialog is never shown; execDialog answers mrNone.
  EXPECT_EQ(ui.execDialog(dialog), mrNone);
  EXPECT_FALSE(dialog.isVisible());
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("Warning: Achtung"));
}

TEST(UiServiceTest, ScriptedRecordsUnansweredRequests) {
  // The guard installs a scripted service behind uiService() for its scope; it records each
  // request, and one with no queued answer gets the safe default and is marked unanswered.
  ScriptedUiGuard guard;
  MessageRequest request;
  request.buttons = mbOK | mbCancel;
  EXPECT_EQ(uiService().messageBox(request).result, mrCancel);
  ASSERT_EQ(guard->records().size(), 1);
  EXPECT_TRUE(guard->records()[0].unanswered);
  // A queued answer is used by the next request, which is then recorded as answered.
  guard->queueAnswer(mrOk);
  EXPECT_EQ(guard->pending(), 1);
  EXPECT_EQ(uiService().messageBox(request).result, mrOk);
  EXPECT_FALSE(guard->records()[1].unanswered);
}

// The golden file: tag 1, the count 28 (27 characters and the zero byte),
// the Windows-1252 text ("ü" FC, "ß" DF, "€" 80) and the zero byte.
TEST(LocalMessageTest, WireFormatAndNoViewer) {
  QFile golden(QStringLiteral(NMQ_FIXTURES "/local_message.bin"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(localMessageBytes(1, QStringLiteral("interne Warnung: Grüße 10 €")), golden.readAll());
  // Sending to a name no viewer answers to returns false.
  EXPECT_FALSE(sendLocalMessage(QStringLiteral("nmq test viewer that does not exist"), 1, QStringLiteral("x")));
}

}  // namespace
