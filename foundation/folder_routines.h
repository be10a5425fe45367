// Listing, counting and deleting the files of a folder, creating folders
// with all their parents, and deleting whole folders. Masks match without
// regard to letter case ("*.*" matches every file); listings are sorted by
// name.
#pragma once

#include <QString>

class TStringList;

// Appends the names (without folder) of the folder's files that match the
// mask, hidden ones included, folders skipped; with clearList the list is
// emptied first. With a blank folder the mask may carry the folder. When a
// file was found, joined is the whole list joined with ";", otherwise
// empty. Answers the number of files found.
int listFiles(const QString &mask, const QString &folder, TStringList &list, bool clearList,
              QString &joined);
int countFiles(const QString &mask, const QString &folder);
// countFiles without files named exceptName (ignoring case; none when blank).
int countFilesExcept(const QString &mask, const QString &folder, const QString &exceptName);
// Deletes every matching file with deleteFileQuiet; True when all went.
bool deleteFiles(const QString &folder, const QString &mask);
// Deletes the folder with its contents (a file or symbolic link named by
// the path goes alone; symbolic links inside are removed, never followed).
// The path is checked first (checkDeleteTarget): the root, the home folder
// and its parents and paths of fewer than two levels are refused with
// showError and nothing is touched. True when it is gone; False for a
// blank path, a refused one, a path that does not exist, or when something
// stayed.
bool deleteFolder(const QString &path);

// Creates every missing level; True when the folder exists afterwards.
bool createDirectoryTree(const QString &path);
// ensureDirectoryEx without question and with the error box.
bool ensureDirectory(const QString &folder);
// An existing folder gives True. With ask the question "Das Verzeichnis '" +
// folder + "' existiert nicht. Wollen Sie es anlegen?" comes first (No:
// False). A folder that cannot be created shows, with showError,
// "Verzeichnis '" + folder + "' kann nicht erstellt werden.". True when the
// folder exists afterwards.
bool ensureDirectoryEx(const QString &folder, bool ask, bool showError);
