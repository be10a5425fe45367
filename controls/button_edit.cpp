// The button edit's buttons and its F2 and F4 keys.
#include "controls/button_edit.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

TnmqButtonEdit::TnmqButtonEdit(QWidget *parent) : TnmqEditBase(parent) {
  // This first button gets index 0, which is DefaultButtonIndex's starting value.
  AddButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
}

int TnmqButtonEdit::AddButton(const QIcon &icon, const QString &hint) {
  auto *action = addAction(icon, QLineEdit::TrailingPosition);
  action->setToolTip(hint);
  // The index is the list size before the append and is captured by value, so each button reports
  // its own index to OnButtonClick; nothing happens while OnButtonClick is unset.
  const int index = buttons_.size();
  action->setObjectName(QStringLiteral("Button%1").arg(index));
  connect(action, &QAction::triggered, this, [this, index] {
    if (OnButtonClick) OnButtonClick(this, index);
  });
  buttons_.append(action);
  return index;
}

// QList::value answers null for an index out of range, so ClickDefaultButton then does nothing.
QAction *TnmqButtonEdit::Button(int index) const { return buttons_.value(index); }

void TnmqButtonEdit::ClickDefaultButton() {
  if (QAction *button = Button(DefaultButtonIndex)) button->trigger();
}

void TnmqButtonEdit::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F2 || event->key() == Qt::Key_F4) {
    ClickDefaultButton();
    event->accept();
    return;
  }
  TnmqEditBase::keyPressEvent(event);
}
