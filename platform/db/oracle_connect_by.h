// Hierarchical queries for the embedded engine: "select ... from t
// [where ...] start with ... connect by prior a = b ... [order by ...]"
// becomes a recursive common table expression over the rows of t, with
// LEVEL as the depth of each row.
#pragma once

#include <QString>

// The statement rewritten, or an empty text when it is no hierarchical
// query over one table. mask is maskOracleStatement(sql). The rewritten
// text still needs the engine's other rewrites.
QString rewriteConnectBy(const QString &sql, const QString &mask);
