// The data-aware memo and memo pop-up opening the text editor on their
// field and writing a confirmed text back.
#include <QApplication>
#include <QAction>
#include <QKeyEvent>
#include <QPushButton>

#include "controls/db_memos.h"
#include "data/client_dataset.h"
#include "controls/memo_controls.h"
#include "controls/small_controls.h"
#include "data/datasource.h"
#include "forms/memo_edit_form.h"
#include "platform/dataset/field.h"
#include "tests/forms/forms_db_fixture.h"

namespace {

// The fixture has a 20-character string field and a memo field holding two CRLF-separated lines.
// The widget named frmKunde is the parent of the controls the tests create.
class DBMemosTest : public FormsDbTest {
 protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    openDatabase(QStringLiteral("create table kvd_x (id varchar(32));\n"));
    ds.SetDataSet(cds);
    AddFieldDef(cds, ftString, QStringLiteral("BEMERKUNG"), 20);
    AddFieldDef(cds, ftMemo, QStringLiteral("PARAMS"), 0);
    CreateMemDataSet(cds);
    cds->Append();
    cds->FieldByName(QStringLiteral("BEMERKUNG"))->SetAsString(QStringLiteral("alt"));
    cds->FieldByName(QStringLiteral("PARAMS"))->SetAsString(QStringLiteral("a=1\r\nb=2"));
    cds->Post();
    form.setObjectName(QStringLiteral("frmKunde"));
  }
  // The editor's run: checks its length panel, appends text and confirms.
  void editorAppends(const QString &text, std::function<void(const QString &lengthPanel)> checkPanel) {
    // The scripted UI runs this lambda in place of the modal editor. The value it returns becomes
    // the dialog result, which the OK click has set.
    ui->queueDialog([text, checkPanel](QDialog &dialog) {
      auto &editor = static_cast<TfrmnmqMemoEditForm &>(dialog);
      editor.show();
      // Pending events are processed before panel 2 is read, after the editor has been shown.
      QApplication::processEvents();
      checkPanel(editor.statusbar1->PanelText(2));
      // The text is appended at the end rather than replacing the current text.
      editor.Editor->moveCursor(QTextCursor::End);
      editor.Editor->SetSelText(text);
      editor.btnOk->click();
      editor.hide();
      return editor.result();
    });
  }
  // Only a key press is sent, straight to the control, with no release event.
  static void press(QWidget *control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(control, &event);
  }
  QString field(const char *name) { return cds->FieldByName(QString::fromLatin1(name))->AsString(); }

  QWidget form;
  TnmqDatasource ds;
  TnmqClientDataSet *cds = new TnmqClientDataSet(&ds);
};

TEST_F(DBMemosTest, MemoF2EditsTheFieldWithItsSizeAsMaximum) {
  auto *memo = new TnmqDBMemo(&form);
  memo->Binding().SetDataSource(&ds);
  memo->Binding().SetDataField(QStringLiteral("BEMERKUNG"));
  EXPECT_EQ(memo->Text(), "alt");
  // The panel shows the length of "alt" (3) against the field size of 20.
  editorAppends(QStringLiteral(" und neu"), [](const QString &panel) { EXPECT_EQ(panel, "Textlänge: 3/20"); });
  // F2 opens the editor on the bound field. After OK, both the dataset field and the memo hold
  // "alt und neu".
  press(memo, Qt::Key_F2);
  EXPECT_EQ(field("BEMERKUNG"), "alt und neu");
  EXPECT_EQ(memo->Text(), "alt und neu");
  ASSERT_FALSE(ui->records().isEmpty());
  // The scripted UI records each dialog it shows, and the editor's caption is checked here.
  EXPECT_TRUE(ui->records().first().caption.contains(QStringLiteral("Texteingabe")));
}

TEST_F(DBMemosTest, MemoTypingIsWrittenWhenTheRecordIsPosted) {
  auto *memo = new TnmqDBMemo(&form);
  memo->Binding().SetDataSource(&ds);
  memo->Binding().SetDataField(QStringLiteral("BEMERKUNG"));
  // Typing "!" at the end puts the dataset into edit state. The value reaches the field once the
  // record is posted.
  memo->moveCursor(QTextCursor::End);
  memo->SetSelText(QStringLiteral("!"));
  EXPECT_EQ(cds->State(), dsEdit);
  cds->Post();
  EXPECT_EQ(field("BEMERKUNG"), "alt!");
}

TEST_F(DBMemosTest, PopupOpensTheEditorOnAMemoFieldWithoutMaximumAndShowsTheFirstLine) {
  auto *popup = new TnmqDBMemoPopup(&form);
  popup->Binding().SetDataSource(&ds);
  popup->Binding().SetDataField(QStringLiteral("PARAMS"));
  // Only the first line of the CRLF text is shown.
  EXPECT_EQ(popup->text(), "a=1");
  int buttonClicks = 0;
  // The handler must be called exactly once, with the popup as sender and button index 0.
  popup->OnButtonClick = [&](QObject *sender, int index) {
    EXPECT_EQ(sender, popup);
    EXPECT_EQ(index, 0);
    ++buttonClicks;
  };
  // A memo field has no size, so the length panel has no "/maximum" part.
  editorAppends(QStringLiteral("\r\nc=3"), [](const QString &panel) { EXPECT_FALSE(panel.contains(u'/')) << panel.toStdString(); });
  popup->EditButton()->trigger();
  EXPECT_EQ(buttonClicks, 1);
  // The appended "\r\nc=3" becomes a third line after the two stored ones.
  EXPECT_EQ(field("PARAMS"), "a=1\r\nb=2\r\nc=3");
  // Disabling the popup hides its edit button.
  popup->enable(false, false);
  EXPECT_FALSE(popup->EditButton()->isVisible());
}

}  // namespace
