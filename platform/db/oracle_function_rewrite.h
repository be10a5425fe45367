// Oracle's functions in the statements of the embedded engine where the
// engine has a function of the same name built in that answers otherwise
// (upper, lower, substr, instr, replace, the trims, round, trunc): a
// statement's call becomes Oracle's (nmq_upper, ...), while the schema's
// views, triggers, indexes, constraints and generated columns, and the
// statements that define them, keep the engine's, so that what the file
// stores the engine's own tools read alike.
//
// A condition "upper(col) = v" (or lower) that stands as one of the ANDs
// of a WHERE or ON, col a column, v a literal or a named parameter, keeps
// an index on upper(col) where the database has one: it becomes
//   ((upper(col) BETWEEN nmq_upper_from(v, 1) AND nmq_upper_to(v, 1) OR
//     ... the ranges 2 to 4 ...) AND nmq_upper(col) = v)
// the ranges bounding the index keys of the rows whose Oracle upper may be
// v (oracle_case_keys.cpp), Oracle's upper deciding. Elsewhere (an ORDER
// BY, a range, an OR, a statement with a bound LIKE pattern) the call is
// Oracle's alone and reads no index on the engine's upper.
#pragma once

#include "platform/db/oracle_expressions.h"
#include "platform/db/oracle_tokens.h"

#include <vector>

class OracleSchema;

// Edits for the calls of a statement that does not define the schema.
// schema tells which columns have an index on upper or lower (nullptr:
// none); keepIndexes false leaves out the ranges (the statement's
// parameters are numbered anew for a bound LIKE, which the ranges'
// copies of a parameter would not follow).
void rewriteOracleFunctionCalls(const QString &sql, const std::vector<OracleToken> &tokens,
                                const OracleSchema *schema, bool keepIndexes, std::vector<OracleEdit> &edits);
