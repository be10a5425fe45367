// ConnectWithLogin and the seam of the login dialog it shows.
#include "data/connect_with_login.h"

#include "data/custom_connection.h"
#include "foundation/message_output.h"
#include "platform/exceptions.h"

namespace {

// The procedure is a function-local static, so it is built on first use and stays empty until
// setLoginDialogProc installs one.
TLoginDialogProc &loginDialog() {
  static TLoginDialogProc proc;
  return proc;
}

}  // namespace

void setLoginDialogProc(TLoginDialogProc proc) { loginDialog() = std::move(proc); }
const TLoginDialogProc &loginDialogProc() { return loginDialog(); }

bool ConnectWithLogin(TnmqCustomConnection *connection, QString &user, QString &password, QString &database,
                      bool showDialog, bool reportFailure) {
  if (showDialog) {
    password.clear();
    // An empty procedure is treated like a cancel: the function answers false before any connect
    // and shows no message.
    if (!loginDialog() || !loginDialog()(user, password, database)) return false;
  }
  int result = 1;
  QString reason;
  try {
    // A null connection or any nonzero answer of connect gives result 1. Only an answer of 0
    // counts as connected.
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
