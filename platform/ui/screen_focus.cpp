// The active form and control: Qt's answers unless a provider is installed.
#include "platform/ui/screen_focus.h"

#include <QApplication>
#include <QWidget>

namespace {

TScreenFocus &installed() {
  static TScreenFocus provider;
  return provider;
}

}  // namespace

QWidget *screenActiveForm() {
  return installed().activeForm ? installed().activeForm() : QApplication::activeWindow();
}

QWidget *screenActiveControl() {
  return installed().activeControl ? installed().activeControl() : QApplication::focusWidget();
}

TScreenFocus setScreenFocus(TScreenFocus provider) {
  TScreenFocus before = std::move(installed());
  installed() = std::move(provider);
  return before;
}
