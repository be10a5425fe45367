// The screen's active form and active control. Offscreen, and while a test
// drives forms by direct calls, no window is active; the provider can be
// replaced so that the framework sees the form and control a test names.
#pragma once

#include <functional>

class QWidget;

struct TScreenFocus {
  std::function<QWidget *()> activeForm;
  std::function<QWidget *()> activeControl;
};

// The active window, else null (Screen.ActiveForm).
QWidget *screenActiveForm();
// The focused widget, else null (Screen.ActiveControl).
QWidget *screenActiveControl();
// Installs a provider (empty members fall back to Qt's answers) and answers
// the one it replaces.
TScreenFocus setScreenFocus(TScreenFocus provider);
