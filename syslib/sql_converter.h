// The SQL dialect converter of the system library: rewrites Oracle-style
// statements for MS SQL Server (mode 1) or MS Access (mode 2) by an ordered
// list of textual rewrites. Nothing is parsed; single-quoted literals and
// comments are never rewritten.
#pragma once

#include <QString>

// Leaves the converted statement in result. Modes other than 1 and 2 hand
// the statement back unchanged. Never fails on malformed SQL: what a step
// cannot match stays as it is.
void sqlConvert(QString &result, const QString &statement, int mode);

// Every occurrence of oldText (ignoring case) that lies outside single-quoted
// literals and comments replaced by newText; inserted text is not searched
// again.
QString replaceOutsideQuotes(const QString &text, const QString &oldText, const QString &newText);
