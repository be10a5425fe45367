// Rewrites of Oracle statements into what SQLite runs: the statement is split
// once into literal, quoted-name, comment and code spans, and only code spans
// are rewritten (bare sysdate, dbms_lob.substr, a rownum limit, German date
// literals). It also recognises the statements that need no SQL at all
// (alter session, commit, rollback) and anonymous blocks of procedure calls.
// Rewrites never insert values into the statement; they only move text.
#pragma once

#include <QString>
#include <vector>

// One call of an anonymous block: "nmq_sys.set_objcode( 'A' )".
struct OracleProcedureCall {
  QString name;       // normalised: lower case, no blanks around points
  QString arguments;  // the text between the brackets, as written; may be empty
  int position = 0;   // offset of the name in the original statement
  int argumentsPosition = -1;  // offset of the arguments, -1 without brackets
};

struct OracleStatement {
  enum class Kind { Sql, NoOp, Commit, Rollback, Block, BadBlock };
  Kind kind = Kind::Sql;
  QString sql;  // Sql: the rewritten statement
  std::vector<OracleProcedureCall> calls;  // Block
  int errorPosition = -1;                  // BadBlock: offset of the fault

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
OracleStatement rewriteOracleStatement(const QString &sql);

// The statement with every comment blanked and the inside of every quoted
// literal and quoted name replaced by a filler character, offsets unchanged.
// Searching this text can never match inside a literal or a comment.
QString maskOracleStatement(const QString &sql);
