// Text routines of the datasource's client-side filter.
#pragma once

#include <QString>

// text without the qualifier alias + "." (ignoring case) wherever it stands
// as a whole qualifier outside quotes: "t.NAME = 't.x'" keeps its literal,
// and "kvd_t.NAME" keeps its longer name.
QString removeQualifier(const QString &text, const QString &alias);
