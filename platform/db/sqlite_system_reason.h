// The system's reason beside the engine's words where the engine failed
// at the disk: "disk I/O error" says neither which file nor why.
#pragma once

#include <QString>

struct sqlite3;

// For a failure rc of db at a file (an input or output error, a full disk,
// a file that cannot be opened or written): a line break and "(<the
// system's reason>: <the database file>)", to follow the engine's text; empty for
// any other failure, or when the system gave no reason.
// The file is the one the engine's log names for the failed call (the
// database's log "-wal", say) where it was listened to, else the database.
// A write refused as read-only names the file of the database the engine
// could open for reading only, with the reason its open for writing failed.
QString sqliteSystemReason(sqlite3 *db, int rc);
// Listens to the engine's log for the failed calls' files and numbers, and
// to its opens for the files it got for reading only; called before the
// engine's first use.
void listenToSqliteLog();
