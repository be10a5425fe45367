// Copying, moving, renaming and deleting single files, with the
// framework's messages where a routine says so. Names may use "\" as
// separator; a name ending in "/" or "\" is a folder.
#pragma once

#include <QString>

// True when the file exists. A blank name shows the error box message (or
// "Geben Sie bitte einen Dateinamen an."), a missing file "Die Datei " +
// file + " wurde nicht gefunden."; both answer False.
bool checkFileExists(const QString &file, const QString &message = {});
// Both names exist and are the same file (one device and inode), however
// they are spelled.
bool isSameFile(const QString &a, const QString &b);

// Copies source to target (a target ending in "/" is the folder for a file
// of the source's name). When both name the same file nothing is copied
// and the answer is the source's existence. The copy goes to a temporary
// file beside the target, which then replaces the target in one step, so a
// failed copy leaves an old target as it was. The copy keeps the source's
// permissions and last-write time. With showMessages a missing source and
// a failure are reported in boxes. True when the target holds the copy.
bool copyFile(const QString &source, const QString &target, bool showMessages);
// Copies every byte of the open file source into the open, empty file
// target, gives target source's permissions and last-write time, and
// syncs it to disk. Answers 0 or the file error number (as the file error
// box takes it); target then holds a part.
int copyOpenFile(int source, int target);
// copyFile, then the source is deleted (not when both name the same file).
// True when both succeeded.
bool moveFile(const QString &source, const QString &target, bool showMessages);
// True without action when the names are equal (exact: letter case counts
// here) or the old file does not exist. Otherwise the file takes the new
// name, replacing an existing target in one step (across file systems by
// moveFile). True when that succeeded.
bool renameFile(const QString &oldName, const QString &newName);
// True when the file does not exist; otherwise it is made writable and
// deleted, and the answer is the deletion's. errno tells why it failed. A
// symbolic link is removed itself. The path is checked first
// (checkDeleteTarget): a refused one is shown with showError, left alone,
// and answers False.
bool deleteFileQuiet(const QString &file);
// deleteFileQuiet; a failure is reported in the file error box with
// "Die Datei " + file + " konnte nicht gelöscht werden." (a refused path
// only with the refusal).
bool deleteFileMsg(const QString &file);
