// Rewrites of Oracle statements into what SQLite runs: the statement is
// split once into tokens (literals, quoted names and comments are never
// rewritten inside), and only code is rewritten: the connected user's name
// before a table, bare sysdate, dbms_lob.substr, a rownum limit, Oracle's
// functions whose names the engine has built in (oracle_function_rewrite.h),
// and the expressions of oracle_expressions.h (concatenation, division, date
// arithmetic, empty and date literals, the bounded LIKE on request). It
// also recognises the statements that need no SQL at all (alter session,
// commit, rollback) and anonymous blocks. Rewrites never insert values
// into the statement; they only move text.
#pragma once

#include <QString>
#include <string>
#include <vector>

class OracleSchema;

// One part of an anonymous block: a procedure call
// ("nmq_sys.set_objcode( 'A' )") or a plain DML or DDL statement.
struct OracleBlockPart {
  enum class Kind { Call, Statement };
  Kind kind = Kind::Call;
  QString name;       // Call: normalised: lower case, no blanks around points
  QString arguments;  // Call: the text between the brackets, as written; may be empty
  QString statement;  // Statement: its text as written, without the ";"
  int position = 0;   // offset of the part in the original statement
  int argumentsPosition = -1;  // Call: offset of the arguments, -1 without brackets
};

// What a rewrite may ask of the connection.
struct OracleRewriteContext {
  QString user;                          // the connected user; its name before a table is dropped
  const OracleSchema *schema = nullptr;  // which columns hold dates; nullptr: none known
  // "a [NOT] LIKE b [ESCAPE c]" becomes [NOT] nmq_like(a, b[, c]), the LIKE
  // bounded in time and space; a statement with a LIKE it cannot take so
  // is refused (ORA-01031). Otherwise LIKE compares case-sensitively as
  // GLOB or nmq_like (oracle_expressions.h).
  bool boundedLike = false;
  // The engine's limit on a LIKE or GLOB pattern's bytes: a written
  // pattern whose GLOB form is longer runs as nmq_like.
  long long likePatternLimit = 50000;
};

struct OracleStatement {
  enum class Kind { Sql, NoOp, Commit, Rollback, Block, BadBlock, Refused, ExplainPlan };
  Kind kind = Kind::Sql;
  QString sql;  // Sql: the rewritten statement; ExplainPlan: the statement explained, as written
  QString planStatementId;  // ExplainPlan: the value of "SET statement_id = '...'"
  std::vector<OracleBlockPart> parts;  // Block
  int errorPosition = -1;              // BadBlock, Refused: offset of the fault
  int errorCode = 0;                   // Refused: the Oracle error number
  QString errorText;                   // Refused: its text after "ORA-nnnnn: "
  // Per SQLite parameter (0-based): a text bound to it is read as a date,
  // since it meets a date in the statement.
  std::vector<bool> dateParameters;
  // Where a LIKE's pattern is a parameter the statement runs as GLOB: per
  // such LIKE, the caller's parameter (0-based) and two of the statement's
  // own (SQLite's, 0-based): glob takes the GLOB form of the value
  // (globPatternOfLike) with the escape character (UTF-8, empty for none)
  // and flag 1, or, where GLOB would run the form slower
  // (globFormNeedsLike), glob "*" and flag NULL; in the caller's order.
  // The engine then numbers the caller's parameters otherwise: each
  // stands at parameterSlots (SQLite's, 0-based; -1 where it stands
  // nowhere), of engineParameters in all, and parameterNames are the
  // caller's ("" for a number).
  struct LikeBinding {
    int parameter;
    int glob;
    int flag;
    std::string escape;
  };
  std::vector<LikeBinding> likeBindings;
  std::vector<QString> parameterNames;
  std::vector<int> parameterSlots;
  int engineParameters = 0;

  // Maps an offset in sql back to the original statement.
  int originalOffset(int rewrittenOffset) const;

  struct Anchor {
    int out;
    int orig;
    bool verbatim;
  };
  std::vector<Anchor> anchors;  // sorted by out
};

// Rewrites one statement as sent by the system.
OracleStatement rewriteOracleStatement(const QString &sql, const OracleRewriteContext &context = {});

// The statement with every comment blanked and the inside of every quoted
// literal and quoted name replaced by a filler character, offsets unchanged.
// Searching this text can never match inside a literal or a comment.
QString maskOracleStatement(const QString &sql);
