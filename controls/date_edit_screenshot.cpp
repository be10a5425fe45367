// A window with a date edit and its calendar drop-down laid into it, since
// a grab of the window does not take the separate popup.
#include "controls/date_edit_screenshot.h"

#include <QFrame>
#include <QLabel>

#include "controls/date_edit.h"
#include "platform/clock.h"

QWidget *dateEditScreenshot(TnmqCustomConnection *) {
  auto *window = new QWidget;
  window->setObjectName(QStringLiteral("frmDateEdit"));
  window->setWindowTitle(QStringLiteral("Datum"));
  auto *label = new QLabel(QStringLiteral("Datum:"), window);
  label->move(12, 15);
  auto *edit = new TnmqDateEdit(window);
  edit->setObjectName(QStringLiteral("edDatum"));
  edit->setGeometry(70, 12, 110, 22);
  edit->SetDate(Date());
  window->resize(300, 240);
  window->show();
  edit->DropDown();
  if (auto *popup = edit->findChild<QFrame *>(QStringLiteral("DropDown"))) {
    popup->setParent(window, Qt::Widget);
    popup->move(70, 34);
    popup->show();
    window->resize(qMax(300, popup->width() + 82), popup->height() + 46);
  }
  return window;
}
