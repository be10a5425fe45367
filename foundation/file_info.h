// Information about files: attributes, size, last-write time, version
// information and the full names of loaded modules.
#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/date_time.h"

// Makes an existing file writable again (the only hindering attribute a
// file has here); True when that succeeded, False for a missing file.
bool clearFileAttributes(const QString &file);
// The size in bytes; -1 when there is no such file.
qint64 fileSize(const QString &file);
// fileSize with "." as thousands separator, padded with blanks on the left
// to width (a longer text stays whole).
QString fileSizeText(const QString &file, int width);
// The last-write time as the file system stores it (UTC, not converted to
// local time); -1 when it cannot be read.
TDateTime fileTime(const QString &file);
// dateTimeToText of fileTime; a blank name means the program's own file.
QString fileDateText(const QString &file);

// Version information exists only for the program's own file: its version
// (the application version, set from the build) under "FileVersion" and
// "ProductVersion". Every other file or key gives "Not defined".
QString fileVersionString(const QString &file, const QString &key);
// The "FileVersion" value; empty when there is none.
QString fileVersionInfoVersion(const QString &file);
// For the program's own file when blank: fileVersionInfoVersion reduced to
// printable characters, or fileVersionString of "FileVersion" when blank.
QString fileVersionText(const QString &file);
// The full name of a loaded module (a shared library; "NAME.DLL" also
// finds "libname.so" and "libname.so.N"); empty when none is loaded. A blank name gives the
// program's own file.
QString moduleFileName(const QString &moduleName);
