// Server-side session state of the application database (client, user,
// object being edited, history triggers), the object of a role, and a few
// texts for the information dialog.
#pragma once

#include <QString>

class TnmqCustomConnection;

// The server procedures. False when the connection is down or the
// statement failed (its error in GloReconcileText and the statement log).
// initDBSessionGlobals and setDBHistTrigger run through the script runner,
// which expands the client and user tokens. setDBObjCode's code comes from
// call records and stored objects: it is bound, and the call reaches no
// macro pass (execSqlCommit). It answers True at once, connected or not,
// when GloDB_ObjCode already holds the code; on success it sets it.
bool initDBSessionGlobals(TnmqCustomConnection *connection);
bool setDBObjCode(TnmqCustomConnection *connection, const QString &code);
bool setDBHistTrigger(TnmqCustomConnection *connection, bool enabled);

// The statements, in the dialect of the connection (msSql: MS SQL Server).
QString initGlobalsStatement(bool msSql);
// The code is the statement's one parameter ":code".
QString objCodeStatement(bool msSql);
QString histTriggerStatement(bool msSql, bool enabled);
QString roleObjectStatement(const QString &code);

// The SID of the object with that code granted to the active role, else
// the one of KVD_VS5200_STD through the table cache; "-1" when none. The
// request runs on provider "p0" of the default connection.
void getRoleObjectSID(TnmqCustomConnection *connection, const QString &code, QString &sid);

// GloUser, a blank, and "***", "**" or "*" for the maker's administrator,
// the super-administrator and the administrator.
QString getUserDisplayName();
// Version, date, program file date and file version, one line each.
QString getVersionInfoText();
// Clears every cached table; True, or False after a reported exception.
bool gloCacheClearAll();
