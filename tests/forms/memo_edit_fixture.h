// The text editor's tests: the editor's runs queued on the scripted UI
// service, driven while shown (offscreen), on the embedded engine.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <functional>

#include "controls/memo_controls.h"
#include "forms/memo_edit_form.h"
#include "tests/forms/forms_db_fixture.h"

class MemoEditForm : public FormsDbTest {
 protected:
  using Handler = std::function<int(TfrmnmqMemoEditForm &form)>;
  // Queues an editor's run: act drives the shown form and answers the
  // close result (or closes it itself and answers its result). Runs queue
  // in order, so a picker opened from a shown editor takes the next one.
  void whenShown(const Handler &act) {
    ui->queueDialog([act](QDialog &dialog) {
      auto &form = static_cast<TfrmnmqMemoEditForm &>(dialog);
      form.show();
      QApplication::processEvents();
      const int result = act(form);
      form.hide();
      return result;
    });
  }
  static void type(TfrmnmqMemoEditForm &form, const QString &text) {
    form.Editor->moveCursor(QTextCursor::End);
    form.Editor->SetSelText(text);
  }
  static int closeWith(TfrmnmqMemoEditForm &form, QPushButton *button) {
    button->click();
    return form.result();
  }
};
