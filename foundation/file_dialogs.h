// The framework's open and save dialogs, the routines that fill them, and
// the question before an existing file is overwritten.
#pragma once

#include <QString>

class QObject;
class TStringList;

// Copied into every dialog the routines create: the detail view of the file
// list. False, and this program never changes it.
extern bool OpenDialogDetailDefault;

// The filter the open routine builds: one entry per extension up to the
// first empty one ("*" skipped), the description at the same position or
// the upper-cased extension + "-Dateien", then "Alle Dateien|*.*".
QString openDialogFilter(const QString &descriptions, const QString &extensions);

// The chosen file name, empty when cancelled. Descriptions and extensions
// are ","-separated. With a list, several files may be chosen; the list
// receives all of them and the first is answered.
QString selectFileToOpen(QObject *owner, const QString &title, const QString &initialFolder,
                         const QString &defaultFileName, const QString &descriptions,
                         const QString &extensions, TStringList *list = nullptr);
// The chosen file name, empty when cancelled. Does not ask before an
// existing file; confirmOverwrite does.
QString selectFileToSave(QObject *owner, const QString &title, const QString &initialFolder,
                         const QString &defaultFileName, const QString &description,
                         const QString &extension);
// The folder chosen below rootFolder, empty when cancelled.
QString selectFolder(const QString &title, const QString &rootFolder);
// True when the file does not exist; otherwise the answer to the question
// whether to replace it (Yes = True).
bool confirmOverwrite(const QString &fileName);
