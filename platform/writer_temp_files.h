// Temporary files that a writer fills beside its target and then renames
// over it (copies, unpacked archive entries): named "$", six letters or
// digits and ".tmp", and locked (flock) by their writer from creation to
// rename, so that a later run can tell what a killed writer left from a
// file that is still being written.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The template to create such a file in folder with mkstemps (suffix
// length 4) or QTemporaryFile: folder + "$XXXXXX.tmp".
QString writerTempTemplate(const QString &folder);
// Locks an open temporary file for as long as a handle to it stays open.
// False when the lock cannot be taken.
bool lockWriterTempFile(int handle);
// Removes from folder the temporary files whose writer is gone: names of
// the pattern above, whose lock can be taken and that were last written
// before `before` (a writer locks right after creating, so a newer file
// may still be its). Answers the names removed. Folders, links and other
// names are never touched.
QStringList removeDeadWritersFiles(const QString &folder, const QDateTime &before);
// The same in the open folder folderFd (names sorted).
QStringList removeDeadWritersFiles(int folderFd, const QDateTime &before);
