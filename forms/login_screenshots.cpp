// Screenshot entries of the login dialog and the new-password dialog.
#include "controls/button_edit.h"
#include "controls/match_edit.h"
#include "controls/nmq_edit.h"
#include "forms/login_dialogs.h"
#include "forms/screenshot_registry.h"

namespace {

// Builds an unparented login form with sample values in its client, user name, password and server
// edits, and returns it to the caller.
QWidget *loginDialog(TnmqCustomConnection *) {
  auto *form = new TfrmLogin;
  form->edMandant->setText(QStringLiteral("MUSTER"));
  form->edUserName->setText(QStringLiteral("MAYER"));
  form->edPassword->setText(QStringLiteral("GEHEIM"));
  form->edServer->setText(QStringLiteral("SRV01"));
  return form;
}

// Builds the new-password dialog with the user name filled in, then calls ApplyMode with "P" and
// an empty second value before returning it.
QWidget *newPasswordDialog(TnmqCustomConnection *) {
  auto *dialog = new TfrmLoginNew;
  dialog->edName->setText(QStringLiteral("MAYER"));
  dialog->ApplyMode(QStringLiteral("P"), QString());
  return dialog;
}

}  // namespace

// Both entries are registered under fixed names, and each name is paired with the function that
// builds its widget.
void registerLoginScreenshots() {
  registerScreenshot({QStringLiteral("login"), loginDialog});
  registerScreenshot({QStringLiteral("login_new_password"), newPasswordDialog});
}
