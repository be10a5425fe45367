// The expression rewrites of the embedded engine, which keep Oracle's
// meaning where SQLite's operators mean something else:
// - a chain "a || b || c" becomes nmq_concat(a, b, c) (NULL counts as an
//   empty text), with Oracle's precedence, where || binds like + and -;
// - "a / b" becomes nmq_div(a, b) (exact division, an error for 0);
// - "+" and "-" with a date (or a text) on one side become nmq_add and
//   nmq_sub (days; a text must read as a number);
// - a literal or parameter compared with a date, assigned to a DATE column
//   or handed to a date function is read as a date: German date literals
//   are rewritten to the stored form, and such parameters are reported;
// - on request, "a [NOT] LIKE b [ESCAPE c]" becomes nmq_like(a, b[, c])
//   (with NOT before it), the LIKE bounded in time and space;
// - otherwise LIKE compares case-sensitively, as Oracle's does, while the
//   engine's own LIKE, which the schema's views, triggers, indexes and
//   constraints call, stays as the engine runs it (without case): with a
//   literal pattern it becomes GLOB with that pattern's GLOB form (able to
//   use an index) unless GLOB would run it slower than nmq_like; with a
//   parameter pattern on a column it becomes "(x GLOB ?g AND coalesce(?f,
//   nmq_like(x, ?p)))", ?g and ?f parameters of the statement's own, ?g
//   taking the GLOB form of ?p's value, or "*" where GLOB would be slow and
//   nmq_like answers; with any other it becomes nmq_like. LIKE in a statement that defines
//   the schema stays as written.
#pragma once

#include "platform/db/oracle_tokens.h"

#include <QString>
#include <string>
#include <vector>

class OracleSchema;

// One change to the statement text: length characters at start replaced by
// text. Inserts (length 0) at an offset go before a replacement there.
struct OracleEdit {
  int start;
  int length;
  QString text;
};

struct OracleExpressionRewrite {
  std::vector<OracleEdit> edits;
  std::vector<int> dateParameters;  // token indexes of parameters that meet dates
  std::vector<int> parameterNumbers;  // per token, as oracleParameterNumbers gives them
  // Parameters that are the pattern of a LIKE on a column, which runs as
  // GLOB: glob and flag (engine numbers) are the statement's own, glob to
  // take the GLOB form (globPatternOfLike) of the value bound to the
  // token's parameter with the LIKE's escape character (UTF-8, empty for
  // none), flag to be 1, or NULL where nmq_like answers. With any such, the
  // engine numbers the parameters in the order they stand, the caller's
  // among them: parameterSlots gives the engine's number of each of the
  // caller's (0 where it stands nowhere), engineParameterCount their count.
  struct LikeParameter {
    int token;
    int glob;
    int flag;
    std::string escape;
  };
  std::vector<LikeParameter> likeParameters;
  std::vector<int> parameterSlots;
  int engineParameterCount = 0;
  int parameterCount = 0;  // the caller's: the highest number
  // With boundedLike: the offset of a LIKE whose operands were not found
  // (a LIKE that is no operator, or one the parser does not follow); -1 none.
  int unboundedLike = -1;
};

// Analyses the statement's tokens. schema tells which columns are dates
// (nullptr: none known); user is the connected user in lower case, whose
// name before a table is no part of the table's name; boundedLike asks for
// the bounded LIKE; likePatternLimit is the engine's limit on a pattern's
// bytes, beyond which a written pattern's GLOB form does not run.
OracleExpressionRewrite rewriteOracleExpressions(const QString &sql, const std::vector<OracleToken> &tokens,
                                                 const OracleSchema *schema, const QString &user,
                                                 bool boundedLike = false, long long likePatternLimit = 50000);

// Whether the statement stores its expressions in the schema: CREATE of a
// view, trigger, index or table (not one made from a query), or ALTER.
bool oracleStatementDefinesSchema(const std::vector<OracleToken> &tokens);
