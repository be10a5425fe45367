// The base library's ini access by file name: typed reads with a default,
// writes, whole sections as lists, values continued over numbered keys
// (key, key#1, key#2, ...), and the office versions from the registry.
// Every call opens the file and closes it before returning. Booleans are
// stored as "1" and "0"; a missing or empty value reads as the default.
#pragma once

#include <QString>

class TMemIniFile;
class TStringList;

// The value, or the default when it is missing or empty. A blank section or
// key logs an internal warning and gives an empty text (not the default);
// a file that cannot be read is reported in an error box and gives the
// default.
QString readIni(const QString &file, const QString &section, const QString &key,
                const QString &def);
QString readIniStr(const QString &file, const QString &section, const QString &key);
// True exactly when the value is "1".
bool readIniBool(const QString &file, const QString &section, const QString &key, bool def);
// Leading digits count ("12abc" is 12); a value without digits is 0.
int readIniInt(const QString &file, const QString &section, const QString &key, int def);

// Writes the value and has it on disk before returning; nothing happens for
// an empty file name. A failure is shown in an error box when reportErrors
// is set, else dropped. Answers whether the value was written.
bool writeIni(const QString &file, const QString &section, const QString &key,
              const QString &value, bool reportErrors);
void writeIniBool(const QString &file, const QString &section, const QString &key, bool value);
void writeIniInt(const QString &file, const QString &section, const QString &key, int value);

// The section's entries as key=value (only the values with valuesOnly) into
// the cleared list; answers the entry count. A blank section shows an error
// box and answers 0; a blank file name leaves the list as it is and answers
// its count. Errors of the ini file pass to the caller.
int readIniSection(const QString &file, const QString &section, TStringList &list,
                   bool valuesOnly);
// Each name=value entry becomes its value; an entry without "=" becomes empty.
void stripIniNames(TStringList &list);
// Keys (trimmed; upper-cased with upperKeys) and values (untrimmed) of the
// section into the two cleared lists; answers the entry count.
int readIniSectionKeysValues(const QString &file, const QString &section, TStringList &keys,
                             TStringList &values, bool upperKeys);
// As readIniSectionKeysValues; with sortKeys the keys are sorted afterwards
// while the values stay in the section's order.
int readIniSectionPairs(const QString &file, const QString &section, TStringList &keys,
                        TStringList &values, bool upperKeys, bool sortKeys);
// The section's values; with numericKeysOnly the value of every key that is
// not a number becomes an empty entry. Answers the entry count.
int readIniSectionValues(const QString &file, const QString &section, TStringList &values,
                         bool numericKeysOnly);

// The key's value or, when that is blank, the values of key#1, key#2, ...
// up to the first empty one, joined by CR LF (no trailing CR LF). Answers
// whether the text is not blank.
bool readIniMultiLine(const TMemIniFile &ini, const QString &section, const QString &key,
                      QString &text);

// The installed office versions as texts for information windows, from the
// registry's class key CurVer ("Word.Application" and "StarOffice" are the
// names callers pass). The second forms take the CurVer text already read.
QString wordVersionText(const QString &name);
QString wordVersionText(const QString &name, const QString &curVer);
QString openOfficeVersionText(const QString &name);
QString openOfficeVersionText(const QString &name, const QString &curVer);
