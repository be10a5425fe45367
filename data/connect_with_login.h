// ConnectWithLogin: connects a database connection with a user, a password
// and a database, optionally asking for them first in the login dialog,
// which the program installs at start-up (forms/login_dialogs.h).
#pragma once

#include <QString>
#include <functional>

class TnmqCustomConnection;

// The login dialog: asks for the three texts (database locked when one is
// given); False when cancelled.
using TLoginDialogProc = std::function<bool(QString &user, QString &password, QString &database)>;
void setLoginDialogProc(TLoginDialogProc proc);
const TLoginDialogProc &loginDialogProc();

// With showDialog the password is cleared and the login dialog asks for the
// three texts; a cancel (also: no dialog installed) answers False with no
// message. Then the connection connects with them. With
// reportFailure a failed connect shows "Das Login von Benutzer '<user>' an
// Datenbank '<database>' ist fehlgeschlagen.", followed by CR LF and the
// connection's reason in brackets when it gave one. True when connected.
// The password is never shown or logged.
bool ConnectWithLogin(TnmqCustomConnection *connection, QString &user, QString &password, QString &database,
                      bool showDialog, bool reportFailure);
