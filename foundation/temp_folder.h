// The program's own temporary working folder and temporary file names.
// Each running instance works in its own numbered folder in the user's
// folder under the system's temporary path (<temp>/nmq-<user id>/<program>
// .000/ to .999/; openUserTempFolder: the user's alone, so no other user
// can take the names) and holds a lock on it (the lock file <folder>.lock
// beside it) for its lifetime, so that the clean-up of another instance
// never removes a folder in use.
#pragma once

#include <QString>

// With system, or while there is no working folder: the system's temporary
// path with a trailing "/"; otherwise the working folder.
QString getTempPath(bool system = false);
// Sets the working folder text.
void setTempFolder(const QString &path);
// Creates the working folder: at the console (IsConsoleSession) leftover
// folders whose lock can be taken are deleted first; then the first number
// whose lock can be taken and whose folder does not exist is created (mode
// 0700) and kept locked. Answers the folder with trailing "/", which also
// becomes the working folder. When none of the 1000 can be made, the error
// box "Es konnte kein temporärer Ordner angelegt werden: ..." and an empty
// answer (after the user folder's refusal, when that could not be had).
QString CreateTempWorkFolder();
// Releases the working folder's lock and clears the working folder text
// (end of the program; tests). The folder itself stays for the next
// clean-up.
void releaseTempWorkFolder();
// A new empty file "$<random>.tmp" (or with the extension given) in the
// folder (getTempPath when blank), readable and writable by its owner
// only; its full name, or empty when it could not be created.
QString getTempFileName(const QString &folder = {}, const QString &extension = QStringLiteral(".tmp"));
