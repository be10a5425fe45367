// The system's reason of an engine failure at the disk.
#include "platform/db/sqlite_system_reason.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <cerrno>
#include <sqlite3.h>
#include <unistd.h>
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

// Files the engine asked to open for writing and got for reading only, or
// not at all where it answers read-only (a log "-wal" whose write is
// refused): it then answers each write "attempt to write a readonly
// database" and keeps the system's reason to itself. Here are the reasons,
// by file, until the file is opened for writing.
class ReadOnlyOpens {
 public:
  void note(const QString &file, int error) {
    QMutexLocker lock(&mutex_);
    if (error != 0) errors_.insert(file, error);
    else errors_.remove(file);
  }
  // The first of the files the engine has open for reading only, with its
  // reason; false for none.
  bool find(const QStringList &files, TOsFailure &found) {
    QMutexLocker lock(&mutex_);
    for (const QString &file : files) {
      if (!errors_.contains(file)) continue;
      found = {errors_.value(file), file};
      return true;
    }
    return false;
  }

 private:
  QMutex mutex_;
  QHash<QString, int> errors_;
};

ReadOnlyOpens &readOnlyOpens() {
  static ReadOnlyOpens opens;
  return opens;
}

// The engine's own file layer, in whose stead the one below opens files.
sqlite3_vfs *engineFiles = nullptr;

// Opens as the engine's file layer does, and notes a file asked for
// writing that came back for reading only or refused as read-only, with
// the reason of the refused
// open (errno as that open left it, else what the system says of writing
// the file now).
int openNoted(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags) {
  int got = 0;
  errno = 0;
  const int rc = engineFiles->xOpen(engineFiles, name, file, flags, &got);
  const int refused = errno;
  if (outFlags) *outFlags = got;
  const bool readOnly = (rc & 0xff) == SQLITE_READONLY;  // a new log in a folder that takes none
  if ((rc != SQLITE_OK && !readOnly) || !name || !(flags & SQLITE_OPEN_READWRITE)) return rc;
  int error = 0;
  if (readOnly) {
    error = EACCES;  // the engine answers so only a refused right, after looking for the file
  } else if (got & SQLITE_OPEN_READONLY) {
    error = refused;
    if (error == 0 && ::access(name, W_OK) != 0) error = errno;
    if (error == 0) error = EACCES;
  }
  readOnlyOpens().note(QString::fromUtf8(name), error);
  return rc;
}

// The engine's file layer with openNoted as its open, made the default.
void noteReadOnlyOpens() {
  static sqlite3_vfs noted;
  engineFiles = sqlite3_vfs_find(nullptr);
  if (!engineFiles) return;
  noted = *engineFiles;
  noted.zName = "nmq-noted";
  noted.xOpen = openNoted;
  sqlite3_vfs_register(&noted, 1);
}

}  // namespace

void listenToSqliteLog() {
  // Taken only before the engine's first use; later it is refused, and the
  // reasons fall back to the connection's number.
  static const bool listening = [] {
    const bool log = sqlite3_config(SQLITE_CONFIG_LOG, noteEngineLog, nullptr) == SQLITE_OK;
    noteReadOnlyOpens();
    return log;
  }();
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
    const QStringList files{file, file + QStringLiteral("-wal"), file + QStringLiteral("-journal")};
    if (TOsFailure opened; error == 0 && readOnlyOpens().find(files, opened)) {
      error = opened.error;
      file = opened.file;
    }
  }
  if (error == 0) return {};
  return QStringLiteral("\r\n(") + systemErrorText(error) + QStringLiteral(": ") + file + QLatin1Char(')');
}
