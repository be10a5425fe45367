// Dialects of SQL text: resolving the dialect markers ("::ora::",
// "::sql_begin::" ...) for a dialect and database version, the services of
// the process-wide default connection that the text routines use, and the
// one call of the system library's converter.
#pragma once

#include <QString>

#include <functional>

// Every marker replaced (ignoring case) by nothing when its text is active
// for the dialect and version, by "--", "/*" or "*/" when it is not, or left
// as it is for an unknown version. msSql chooses MS SQL Server over Oracle;
// dbVersionMain is compared as exact text ("8", "9", "10").
QString resolveDialectMarkers(const QString &sql, bool msSql, const QString &dbVersionMain);
// Whether sql holds a dialect marker at all; without one, resolving leaves
// it as it is whatever the dialect.
bool hasDialectMarkers(const QString &sql);

// A text-to-text service borrowed from elsewhere.
using TSqlTextService = std::function<QString(const QString &)>;

// Marker resolution for the dialect of the default connection. Set by the
// code that sets the default connection; an empty function means there is
// none, and the text routines then leave markers alone.
void setDefaultConnectionMarkers(TSqlTextService resolve);
bool hasDefaultConnection();
QString applyDefaultConnectionMarkers(const QString &sql);

// Block and "--" comments removed, optimizer hints kept, as the text
// routines need it.
QString removeSqlCommentsKeepHints(const QString &sql);

// The statement converted by the export sqlConvert of system library 21
// (mode 1: MS SQL Server, 2: MS Access, other: unchanged). The export is
// bound on the first call and kept. Raises the loader's exceptions, and
// Exception when the library lacks the export or returns no text.
QString sqlConvertBySysDll(const QString &sql, int mode);
