// The program's own path and name, splitting and building file names and
// relative paths, and the long and short path forms. Paths use "/"; a "\"
// in a stored path (ini value, database column) is read as a separator and
// comes back as "/". A folder "with backslash" ends with "/".
#pragma once

#include <QString>

// The path with every "\" turned into "/".
QString unixPath(const QString &path);

QString applicationFileName();   // full name of the program file
QString applicationPath();       // its folder, with trailing "/"
QString applicationName();       // its name without folder and extension

// "/" appended when the path is not empty and does not end with one.
QString includeBackslash(const QString &path);
// Every trailing separator removed.
QString excludeBackslash(const QString &path);
// includeBackslash(folder) + name; an empty folder gives the name alone.
QString joinPath(const QString &folder, const QString &name);
// A name that begins with "/" (absolute here), "\\" (network path) or
// holds ":" comes back unchanged; otherwise one leading "\" is dropped and
// the name put behind the base folder (the program's folder when blank).
QString expandRelativePath(const QString &name, const QString &baseFolder);
// The part of the path behind a drive ("X:"), made absolute, looked up as a
// file; True when it exists, and the path receives what was tried.
bool findFileOnAnyDrive(QString &path);
// Program and parameters of a command line; the program loses its double
// quotes, parameters2 is a copy of parameters.
void splitCommandLine(const QString &commandLine, QString &program, QString &parameters,
                      QString &parameters2);

// Name part and folder part (with "/", its long form with longNames when
// that exists); folder2 is a copy of folder.
void splitFileName(const QString &fileName, QString &name, QString &folder, QString &folder2,
                   bool longNames);
QString getFileName(const QString &fileName, bool longNames = false);
QString getFileNameWithoutExt(const QString &fileName);
// The folder part with its trailing "/"; empty when there is none.
QString getFilePath(const QString &fileName);
// The extension without its leading dot(s); empty when there is none.
QString getFileExt(const QString &fileName);
// The extension as getFileExt; when not empty the name loses it and its dot.
void splitFileExt(QString &fileName, QString &ext);
// The name without its last extension (dot included).
QString removeFileExt(const QString &fileName);
// Appends "." + ext when the name is not blank and has another extension;
// changed receives the new name then, and is empty otherwise. Every dot is
// removed from ext and one trailing "." from the name first.
void ensureFileExtension(QString &fileName, const QString &ext, QString &changedName);
// folder + name without extension + suffix + "." + extension.
QString insertFileNameSuffix(const QString &fileName, const QString &suffix);

// The full path of an existing file or folder, without trailing "/" (except
// the root); empty when it does not exist. The file system here has no
// short names, so the long form is the full path itself.
QString longPathName(const QString &path);
// There are no short (8.3) names here: the path itself, separators turned.
QString shortPathName(const QString &path);
