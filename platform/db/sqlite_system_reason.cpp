// The system's reason of an engine failure at the disk.
#include "platform/db/sqlite_system_reason.h"

#include <sqlite3.h>

#include "platform/system_error_text.h"

QString sqliteSystemReason(sqlite3 *db, int rc) {
  const int primary = rc & 0xff;
  if (!db || (primary != SQLITE_IOERR && primary != SQLITE_FULL && primary != SQLITE_CANTOPEN &&
              primary != SQLITE_READONLY && primary != SQLITE_PERM))
    return {};
  const int error = sqlite3_system_errno(db);
  if (error == 0) return {};
  const char *file = sqlite3_db_filename(db, "main");
  return QStringLiteral("\r\n(") + systemErrorText(error) + QStringLiteral(": ") +
         QString::fromUtf8(file ? file : "") + QLatin1Char(')');
}
