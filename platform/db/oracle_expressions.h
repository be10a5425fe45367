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
//   literal or parameter pattern it becomes GLOB with that pattern's GLOB
//   form (able to use an index), with any other it becomes nmq_like. LIKE
//   in a statement that defines the schema stays as written.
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
  // Parameters that are the pattern of a LIKE become GLOB: a text bound to
  // one is bound as its GLOB form (globPatternOfLike) with the LIKE's escape
  // character (UTF-8, empty for none).
  struct LikeParameter {
    int token;
    std::string escape;
  };
  std::vector<LikeParameter> likeParameters;
  // With boundedLike: the offset of a LIKE whose operands were not found
  // (a LIKE that is no operator, or one the parser does not follow); -1 none.
  int unboundedLike = -1;
};

// Analyses the statement's tokens. schema tells which columns are dates
// (nullptr: none known); user is the connected user in lower case, whose
// name before a table is no part of the table's name; boundedLike asks for
// the bounded LIKE.
OracleExpressionRewrite rewriteOracleExpressions(const QString &sql, const std::vector<OracleToken> &tokens,
                                                 const OracleSchema *schema, const QString &user,
                                                 bool boundedLike = false);
