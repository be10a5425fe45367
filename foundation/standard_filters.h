// The standard filter conditions of the application database as SQL
// fragments for a table alias: area (ZB), function area (FB), registration
// state of establishments, open-date replacements; the main alias of a
// statement; the session's selected values; function-area letters and
// their short names; whether the Oracle connection is in use.
//
// The conditions read the global parameters GloZB, GloGKZ_Filter,
// GloSessionGUID, GloIsSuperAdmin, FB_FIELD,
// GloBetriebeOhneAngemeldeteFBAnzeigen and GloUseODAC, and the current
// user's rights. Routines with an out-argument also answer what it holds
// afterwards.
#pragma once

#include <QString>

class TnmqCustomConnection;

// The alias of the statement's main table: what follows a hint
// "/*+D0101_ALIAS=" up to "*/" (blanks removed), otherwise the upper-cased
// alias of KVD_D0101, KVD_vD0101, KVD_vD0101_01 or KVD_VD0101_D010102_REGNR
// in the FROM clause (the first that occurs); empty when none does.
QString getMainAlias(const QString &sql, QString &alias);

// The area condition on alias.ZB (alias blank: the statement's main alias;
// "(1=1)" when that is blank too). A super administrator on an ordinary
// machine gets "(alias.ZB = '%')"; everyone else the condition built from
// GloZB, "(1 = 2)" when it holds no area.
QString getZBFilter(const QString &sql, const QString &alias, QString &condition);

// The function-area condition for the user's effective data-level letters
// for query access.
QString getFBFilter(const QString &alias, QString &condition);
// The function-area condition for the letters: rows open to all areas
// ("%") or holding one of the letters; empty for blank letters. The column
// is FB_FIELD for the alias D0101, FB otherwise.
QString buildFBFilter(const QString &letters, const QString &alias, QString &condition);

// The registration condition on alias.column (column blank: "abmeldung",
// which is "abgemeldet" for aliases beginning with "d010101"): mode 0 only
// registered, 1 only deregistered, 2 all (empty). A blank alias or another
// mode leaves condition as it was.
QString getAbmeldungFilter(const QString &alias, int mode, QString &condition, const QString &column);

// "nvl( alias.column ,'31.12.1920')" (lower) or with '01.01.9999'.
QString nvlDateField(const QString &alias, const QString &column, bool lower, QString &text);

// The statement over the session's selected values in kvd_s5011 (only the
// column id_value with valuesOnly), narrowed to the table when given; all
// upper case.
QString selectionFilterSql(const QString &table, bool valuesOnly, QString &sql);

// Grants the data level all areas for administrator access; answers the
// effective data-level letters for query access.
QString grantAllDataFB(QString &letters);

// The short names (kvd_a0101.kurzb, skz 6) of the letters joined by "-";
// letters that already hold "-", or whose names are all empty, come back
// unchanged.
QString fbLettersToNames(TnmqCustomConnection *connection, const QString &letters, QString &names);

// GloUseODAC is on and the connection is the framework's Oracle connection.
bool isODACActive(const TnmqCustomConnection *connection);
