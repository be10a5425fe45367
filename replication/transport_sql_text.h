// The two parts of a transport block's SQL that the importers need: the
// table of the first FROM entry and the ORDER BY text. Kept behind these
// two functions so the transport file does not depend on how SQL text is
// taken apart.
#pragma once

#include <QString>

// The table of the first FROM entry without its schema; empty when the
// statement has no FROM clause.
QString transportSqlTable(const QString &sql);
// The trimmed text of the ORDER BY clause; empty when there is none.
QString transportSqlOrderBy(const QString &sql);
