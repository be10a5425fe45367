// The system's reason beside the engine's words where the engine failed
// at the disk: "disk I/O error" says neither which file nor why.
#pragma once

#include <QString>

struct sqlite3;

// For a failure rc of db at a file (an input or output error, a full disk,
// a file that cannot be opened or written): a line break and "(<the
// system's reason>: <the database file>)", to follow the engine's text; empty for
// any other failure, or when the system gave no reason.
QString sqliteSystemReason(sqlite3 *db, int rc);
