// Reading the program's command-line parameters: a name after "/" or "-"
// (or the name alone), in any letter case, with an optional value after "=".
#pragma once

#include <QString>

// Looks for the parameter name (also "/name", "-name"; with byFirstLetter
// also the name's first letter alone, "/" or "-" and that letter) among the
// keys of the command line (each parameter up to its first "=", trimmed,
// any letter case), from the program's path on; a parameter whose key is
// empty ends the search. On success value is the text after the first "="
// (empty without one), lower-cased when lowerCaseValue is set, and the
// result is true. Otherwise value is empty and the result false.
bool getParamValue(const QString &name, QString &value, bool byFirstLetter = false,
                   bool lowerCaseValue = false);
