// Oracle never lets a primary-key column hold NULL; SQLite does, unless the
// column says NOT NULL. So the column definitions of a key get it:
// "CREATE TABLE t (id varchar2(32) primary key, ...)" and
// "CREATE TABLE t (a ..., b ..., [constraint n] primary key (a, b))" get
// " NOT NULL" after each key column's definition that lacks it. The
// engine then refuses a NULL key as Oracle does (ORA-01400 on insert,
// ORA-01407 on update).
#pragma once

#include <QString>
#include <vector>

#include "platform/db/oracle_expressions.h"
#include "platform/db/oracle_tokens.h"

// Appends the edits for a CREATE TABLE with column definitions; other
// statements get none. tokens are tokenizeOracle(sql, ...).
void rewritePrimaryKeyNotNull(const QString &sql, const std::vector<OracleToken> &tokens,
                              std::vector<OracleEdit> &edits);
