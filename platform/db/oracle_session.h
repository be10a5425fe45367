// What the embedded engine's functions and rewrites know about the session
// of one connection.
#pragma once

#include <QString>

#include "platform/db/db_value.h"
#include <QtGlobal>

// What the server procedures init_globalvars, set_objcode and
// set_EnabledHistTrigger keep for the session; null until called.
struct OracleSessionGlobals {
  DbValue mandantSid;
  DbValue userSid;
  DbValue objCode;
  DbValue histTriggerEnabled;
};

struct OracleSession {
  qint64 sessionId = 0;  // userenv('SESSIONID')
  QString user;          // the login user in upper case, owner of every table; "" none
  OracleSessionGlobals globals;
};
