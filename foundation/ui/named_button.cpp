// makeButton.
#include "foundation/ui/named_button.h"

#include <QPushButton>

// With a parent, Qt deletes the button along with it; the object name lets form code find it.
QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}
