// ConnectWithLogin and the login dialog it shows.
#include "forms/connect_with_login.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "data/custom_connection.h"
#include "foundation/message_output.h"
#include "platform/exceptions.h"
#include "platform/ui_service.h"

namespace {

QLineEdit *addEdit(QDialog &dialog, QFormLayout &form, const char *name, const QString &label, const QString &text) {
  auto *edit = new QLineEdit(text, &dialog);
  edit->setObjectName(QLatin1String(name));
  form.addRow(label, edit);
  return edit;
}

}  // namespace

bool ShowLoginDialog(QString &user, QString &password, QString &database, bool lockDatabase) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmLogin"));
  auto *form = new QFormLayout(&dialog);
  QLineEdit *userEdit = addEdit(dialog, *form, "edUser", QStringLiteral("Benutzer"), user);
  QLineEdit *passwordEdit = addEdit(dialog, *form, "edPassword", QStringLiteral("Passwort"), password);
  passwordEdit->setEchoMode(QLineEdit::Password);
  QLineEdit *databaseEdit = addEdit(dialog, *form, "edDatabase", QStringLiteral("Datenbank"), database);
  databaseEdit->setReadOnly(lockDatabase);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (uiService().execDialog(dialog) != mrOk) return false;
  user = userEdit->text();
  password = passwordEdit->text();
  if (!lockDatabase) database = databaseEdit->text();
  return true;
}

bool ConnectWithLogin(TnmqCustomConnection *connection, QString &user, QString &password, QString &database,
                      bool showDialog, bool reportFailure) {
  if (showDialog) {
    password.clear();
    if (!ShowLoginDialog(user, password, database, !database.isEmpty())) return false;
  }
  int result = 1;
  QString reason;
  try {
    result = connection && connection->connect(user, password, database) == 0 ? 0 : 1;
    if (result != 0 && connection) reason = connection->LastErrorText();
  } catch (const Exception &e) {
    result = 1;
    reason = e.Message();
  }
  if (reportFailure && result != 0) {
    QString text = QStringLiteral("Das Login von Benutzer '") + user + QStringLiteral("' an Datenbank '") + database +
                   QStringLiteral("' ist fehlgeschlagen.");
    if (!reason.isEmpty()) text += QStringLiteral("\r\n(") + reason + QLatin1Char(')');
    showInfo(text);
  }
  return result == 0;
}
