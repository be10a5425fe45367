// ConnectWithLogin and the login dialog it shows.
#include "forms/connect_with_login.h"

#include "data/custom_connection.h"
#include "forms/login_dialogs.h"
#include "foundation/message_output.h"
#include "platform/exceptions.h"
#include "platform/ui_service.h"

bool ConnectWithLogin(TnmqCustomConnection *connection, QString &user, QString &password, QString &database,
                      bool showDialog, bool reportFailure) {
  if (showDialog) {
    // The password is cleared before the dialog; cancelling the dialog returns false with no
    // connect attempt and no message.
    password.clear();
    QString server;
    if (!ShowLoginDialog(user, password, database, server, QString(), database.isEmpty())) return false;
  }
  // Starts as a failure, so a null connection counts as a failed login with no reason.
  int result = 1;
  QString reason;
  try {
    result = connection && connection->connect(user, password, database) == 0 ? 0 : 1;
    if (result != 0 && connection) reason = connection->LastErrorText();
  } catch (const Exception &e) {
    result = 1;
    reason = e.Message();
  }
  // The message is shown only when reportFailure is set; a reason is added on a new line in
  // parentheses.
  if (reportFailure && result != 0) {
    QString text = QStringLiteral("Das Login von Benutzer '") + user + QStringLiteral("' an Datenbank '") + database +
                   QStringLiteral("' ist fehlgeschlagen.");
    if (!reason.isEmpty()) text += QStringLiteral("\r\n(") + reason + QLatin1Char(')');
    showInfo(text);
  }
  return result == 0;
}
