// The macro language of SQL and configuration texts: tokens between "::"
// (or "<:" and ":>") for global parameters, dates, ready-made filter
// conditions, look-ups and "#" functions, some with side effects (setting
// parameters, ini files, files, programs, plug-ins). Unresolved tokens stay
// in the text or, on request, take their line with them. Also the clob2str
// rewrite for the default connection's dialect.
//
// The database work goes through the macro services (macro_services.h), the
// dialect through default_dialect.h. GUI thread only; an expansion keeps no
// state between calls.
#pragma once

#include <QString>

class TnmqDatasource;

// Expands text in place; result receives the same final text, which is
// also answered. Comment lines and block comments (not optimizer hints)
// are removed first, and every remaining line ends with CR LF.
//   dropLeftoverLines: at the end every line still holding "::" is deleted;
//   datasource: the field token reads its current row (may be null);
//   dropFunctionLines: at the end every line still holding "::#" is deleted;
//   expandVariables: parameters and dates are expanded;
//   executeFunctions: functions with side effects run; otherwise they
//     resolve to nothing (set_glo_var and set_glo_param always set).
// Errors of the functions are reported by the routines they call.
QString strReplaceGloVar(QString &text, bool dropLeftoverLines, TnmqDatasource *datasource,
                         bool dropFunctionLines, bool expandVariables, bool executeFunctions,
                         QString &result);
// strReplaceGloVar of a copy with only dropFunctionLines on.
QString replaceGloVars(const QString &text, QString &result);
// Every call clob2str(x, ...) becomes "dbms_lob.substr( x, 4000, 1 )" on
// Oracle or "convert( varchar(8000), x )" on MS SQL; text is changed in
// place, result receives it.
QString expandClob2Str(QString &text, QString &result);
