// The beep: QApplication's beep unless a handler is installed.
#include "platform/ui/beep.h"

#include <QApplication>

namespace {
std::function<void()> &beepHandler() {
  // Created on first use, and empty until a handler is set.
  static std::function<void()> handler;
  return handler;
}
}  // namespace

void MessageBeep() {
  if (beepHandler()) {
    beepHandler()();
  } else if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
    QApplication::beep();
  }
}

std::function<void()> setBeepHandler(std::function<void()> handler) {
  // The old handler is moved out first so that it can be answered to the caller.
  std::function<void()> before = std::move(beepHandler());
  beepHandler() = std::move(handler);
  return before;
}
