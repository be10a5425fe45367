// Rewrites of the locking statements and of the update alias that SQLite
// does not parse: "update t x set ..." (an alias without AS), a trailing
// "for update [of ...] [nowait | wait n | skip locked]" and "lock table
// t[, u] in <mode> mode [nowait]".
//
// The engine's explicit transactions take the database's write lock when
// they begin (BEGIN IMMEDIATE), so inside one every row and table is
// already locked against other connections: "for update" is dropped, and a
// table lock only has to prove that its tables exist ("select 1 from t
// where 0", so a missing table is ORA-00942 at the name's offset).
#pragma once

#include <vector>

#include "platform/db/oracle_expressions.h"
#include "platform/db/oracle_tokens.h"

// Appends the edits for the shapes above; other statements get none.
void rewriteLocksAndAliases(const std::vector<OracleToken> &tokens, std::vector<OracleEdit> &edits);
