// The user's own folders outside any installation: the folder under the
// system's temporary path that holds the program's working folders, and
// the folder of the local sockets through which viewers listen. Each is
// the user's alone (owner, mode 0700, no link), so no other user of the
// machine can take its names, listen in it or read what lies there.
#pragma once

#include <QString>

class TOwnFolder;

// The system's temporary path without a trailing "/": TMPDIR, or "/tmp"
// when it is not set, with its links resolved; a named path that does not
// exist stays as named, so that making folders in it fails instead of
// landing elsewhere.
QString systemTempRoot();

// Opens the user's folder below systemTempRoot, "nmq-" and the user's
// number, made with mode 0700 when missing (its parent is not made).
// False with the folder's Refusal when it cannot be made, is a symbolic
// link, another user's or open to others: it is not then used.
bool openUserTempFolder(TOwnFolder &folder);

// The folder of local sockets, with a trailing "/": XDG_RUNTIME_DIR when it
// names a folder of the user's alone, otherwise the user's temporary
// folder; empty when neither is one.
QString userRuntimeFolder();
// Points XDG_RUNTIME_DIR at userRuntimeFolder when it names another or
// none (a scheduler's environment), so the libraries that look there use
// the folder the program chose and have nothing to warn about. Call before
// the application object exists.
void adoptUserRuntimeFolder();

// The folder of the process's scratch files (the deflate's spool), with a
// trailing "/": the program's working folder once it is set, otherwise the
// user's temporary folder; empty when neither can be had. Never the shared
// temporary folder itself, where others could see or take the names.
QString scratchFolder();
// Sets the folder scratchFolder answers (empty: the user's temporary
// folder again).
void setScratchFolder(const QString &folder);
