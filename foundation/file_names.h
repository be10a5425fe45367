// Turning arbitrary texts into usable file names and paths, and the name of
// a table's key column.
#pragma once

#include <QString>

// Letters A-Z and a-z, digits and "_" stay; German special letters are
// written out ("Ä" -> "AE" ...) unless keepPathChars; every other
// character becomes "_" except a blank (keepBlanks), ".", "/", "\" and a
// ":" in the second position (keepPathChars) and "äöüÄÖÜß-"
// (keepUmlauts). Runs of "_" collapse into one. name and result both
// receive the safe name, which is also answered.
QString MakeFileNameSafe(QString &name, bool keepBlanks, bool keepPathChars, bool keepUmlauts,
                         QString &result);
// MakeFileNameSafe with all three options, then one trailing "_" removed.
QString makeNameSafe(QString &name, QString &result);
// With withFileName: drive kept, folder (long form) kept, the base name made
// safe and cut to 80 characters, trailing dots removed, extension kept.
// Without: the whole path through makeNameSafe. Doubled separators are
// collapsed (a leading "\\" stays), CR LF pairs removed.
QString makeFilePathSafe(QString &path, bool withFileName, QString &result);

// The preset when not blank; otherwise "id" for the tables whose key is
// "id" although they look like "sid" tables, "sid" for names beginning
// with "kvd_s", "kvd_a" or "glo_", and "id" for every other table. The
// preset receives the answer.
QString KeyColumnForTable(const QString &table, QString &preset, QString &result);
QString tableKeyColumn(const QString &table);
