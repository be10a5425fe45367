// The UI service on the screen: real message boxes, file dialogs and modal
// forms through Qt Widgets, and the routines through which the headless
// layers reach a window (platform/ui_service.h). The program's start-up and
// the test main install them.
#pragma once

#include "platform/ui_service.h"

// Real boxes and dialogs on the screen.
class QtUiService : public UiService {
 public:
  MessageAnswer messageBox(const MessageRequest &request) override;
  QStringList fileDialog(const FileDialogRequest &request) override;
  int execDialog(QDialog &dialog) override;
  void showModeless(QWidget &window) override;
  bool showsWindows() const override { return true; }
};

// Installs the window routines and the input box, whichever UI service
// answers: the program installs the Qt service only when a person watches.
void installPlatformUi();
