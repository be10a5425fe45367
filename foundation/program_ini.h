// Finding the program's ini file: the one routine that both the application
// context and the loading of the global parameters use, so that both read
// the same file.
#pragma once

#include <QString>

// The folder of the program ini: the command-line parameter "inipath" (with
// a trailing "/") when given, else the program's folder (applicationPath).
QString programIniFolder();
// The program ini for a name such as "syncomat.ini": the command-line
// parameter "inifile" when its value ends in ".ini" (any case); otherwise
// the name's base (its extension replaced by ".ini") in the name's own
// folder when it has one, else in programIniFolder(). "\" counts as "/".
QString programIniFile(const QString &iniName);
