// The system's reason of an engine failure at the disk.
#include "platform/db/sqlite_system_reason.h"

#include <QRegularExpression>
#include <cerrno>
#include <sqlite3.h>
#include <utility>

#include "platform/system_error_text.h"

namespace {

// The engine says which call failed at which file, with its errno, only
// in its log; the number it keeps for the connection is errno as it
// stands once the failure has been handled.
struct TOsFailure {
  int error = 0;
  QString file;
};
thread_local TOsFailure lastOsFailure;

void noteEngineLog(void *, int code, const char *message) {
  const int primary = code & 0xff;
  if ((primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN) || !message) return;
  // "os_unix.c:<line>: (<errno>) <call>(<file>) - <text>"
  static const QRegularExpression shape(QStringLiteral(R"(^os_unix\.c:\d+: \((\d+)\) \w+\((.*)\) - )"));
  const QRegularExpressionMatch match = shape.match(QString::fromUtf8(message));
  if (match.hasMatch()) lastOsFailure = {match.captured(1).toInt(), match.captured(2)};
}

}  // namespace

void listenToSqliteLog() {
  // Taken only before the engine's first use; later it is refused, and the
  // reasons fall back to the connection's number.
  static const bool listening = sqlite3_config(SQLITE_CONFIG_LOG, noteEngineLog, nullptr) == SQLITE_OK;
  (void)listening;
}

QString sqliteSystemReason(sqlite3 *db, int rc) {
  const int primary = rc & 0xff;
  if (!db) return {};
  const TOsFailure noted = std::exchange(lastOsFailure, {});
  const char *main = sqlite3_db_filename(db, "main");
  QString file = QString::fromUtf8(main ? main : "");
  int error = 0;
  if (primary == SQLITE_FULL) {
    error = ENOSPC;
  } else if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) {
    error = noted.error != 0 ? noted.error : sqlite3_system_errno(db);
    if (noted.error != 0 && !noted.file.isEmpty()) file = noted.file;
  } else if (primary == SQLITE_READONLY || primary == SQLITE_PERM) {
    error = sqlite3_system_errno(db);
  }
  if (error == 0) return {};
  return QStringLiteral("\r\n(") + systemErrorText(error) + QStringLiteral(": ") + file + QLatin1Char(')');
}
