// Reading a user's setting: from the parameter profile while a user is
// logged in, otherwise from the program ini.
#pragma once

#include <QString>

// With GloUserSID blank, "-1" or beginning with "-": the ini value of key
// extra in section ident of the file GloIniFile (readIni, with def);
// otherwise GetParamStr(section, ident, extra, def) of the parameter
// profile. value receives the result, which is also answered.
QString readUserParam(const QString &section, const QString &ident, const QString &extra,
                      QString &value, const QString &def);
// Writes where readUserParam reads: the ini value (file GloIniFile, section
// ident, key extra) without a user, otherwise SetParamStr.
void writeUserParam(const QString &section, const QString &ident, const QString &extra, const QString &value);
