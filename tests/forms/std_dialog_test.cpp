// The standard dialog driven by key events through the scripted UI
// service: Ctrl+Enter posts the editor and closes with Ok, Esc cancels,
// Alt+F7 names the bound field; and the button images of its owner.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "controls/control_interfaces.h"
#include "forms/std_dialog.h"
#include "forms/std_form.h"
#include "platform/image_list.h"
#include "tests/forms/forms_fixture.h"

namespace {

// An edit bound to KVD_S1722.CODE that posts its text when it loses the focus.
struct BoundEdit : QLineEdit, TnmqFieldBoundControl {
  using QLineEdit::QLineEdit;
  QString ControlFieldName() const override { return QStringLiteral("KVD_S1722.CODE"); }
  QString posted;
  void focusOutEvent(QFocusEvent *event) override {
    posted = text();
    QLineEdit::focusOutEvent(event);
  }
};

void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &event);
}

class StdDialog : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    dialog.setObjectName(QStringLiteral("dlgTest"));
    edit = new BoundEdit(dialog.panelMain);
    edit->setObjectName(QStringLiteral("edCode"));
    edit->setGeometry(10, 10, 120, 22);
  }
  // Runs the dialog modally; act drives it while it is shown.
  int run(const std::function<void()> &act) {
    ui->queueDialog([&](QDialog &shown) {
      shown.show();
      QApplication::setActiveWindow(&shown);
      edit->setFocus();
      QApplication::processEvents();
      act();
      QApplication::processEvents();
      return shown.result();
    });
    return uiService().execDialog(dialog);
  }
  TfrmnmqStdDialog dialog;
  BoundEdit *edit = nullptr;
};

TEST_F(StdDialog, CtrlEnterPostsTheEditorThenClosesWithOk) {
  const int result = run([&] {
    edit->setText(QStringLiteral("S01"));
    press(edit, Qt::Key_Return, Qt::ControlModifier);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(edit->posted, "S01");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(run([&] { press(edit, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier); }), mrOk);
}

TEST_F(StdDialog, EscClosesWithCancel) {
  EXPECT_EQ(run([&] { press(edit, Qt::Key_Escape, Qt::NoModifier); }), mrCancel);
}

TEST_F(StdDialog, AltF7ShowsAndCopiesTheBoundFieldShiftAltF7TheDialogsName) {
  run([&] {
    press(edit, Qt::Key_F7, Qt::AltModifier);
    press(edit, Qt::Key_F7, Qt::AltModifier | Qt::ShiftModifier);
    press(edit, Qt::Key_F7, Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier);
    dialog.reject();
  });
  EXPECT_EQ(boxes(), QStringList({QStringLiteral("S1722.CODE"), QStringLiteral("dlgTest"), QStringLiteral("edCode")}));
}

TEST_F(StdDialog, TakesTheButtonImagesOfAStandardFormOwnerOnly) {
  TfrmnmqStdForm owner;
  owner.AfterConstruction();
  owner.nmqStdFormParamsObj().IconsSmall = sharedSmallImages();
  TfrmnmqStdDialog fromForm(&owner);
  EXPECT_FALSE(fromForm.btnOk->icon().isNull());
  EXPECT_FALSE(fromForm.btnCancel->icon().isNull());
  QWidget plain;
  TfrmnmqStdDialog fromWidget(&plain);
  EXPECT_TRUE(fromWidget.btnOk->icon().isNull());
  EXPECT_EQ(fromWidget.btnOk->text(), "Ok");
  EXPECT_EQ(fromWidget.btnCancel->text(), "Abbrechen");
}

}  // namespace
