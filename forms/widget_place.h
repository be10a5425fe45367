// Places a control of a form built in code: its name and its bounds.
#pragma once

#include <QString>

template <class W>
W *placeWidget(W *widget, const char *name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}
