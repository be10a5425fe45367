// What the embedded engine's functions and rewrites know about the session
// of one connection.
#pragma once

#include <QString>
#include <QtGlobal>

struct OracleSession {
  qint64 sessionId = 0;  // userenv('SESSIONID')
  QString user;          // the login user in upper case, owner of every table; "" none
};
