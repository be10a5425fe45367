// The tokens of an Oracle statement for the embedded engine's rewrites:
// names, numbers, literals, parameters and operators with their offsets,
// read from the masked statement (maskOracleStatement), so comments never
// yield a token and a literal is one token whatever it holds. Brackets and
// CASE ... END know their partners.
#pragma once

#include <QString>
#include <vector>

struct OracleToken {
  enum Kind { Name, Number, Literal, QuotedName, Parameter, Operator, Open, Close, Comma, Semicolon, Other };
  Kind kind = Other;
  int start = 0;    // offset in the statement
  int end = 0;      // offset after the token
  int partner = -1; // Open/Close and CASE/END: index of the other one
  QString text;     // Name: lower case with its points ("t.col"); Operator: as written; Parameter: as written

  bool isName(const char *lower) const { return kind == Name && text == QLatin1String(lower); }
  bool isOperator(const char *op) const { return kind == Operator && text == QLatin1String(op); }
};

// Which markers are parameters: Oracle's alone (":name", "?", "?NNN"), or
// for a statement the engine runs also the engine's own ("$name", "@name",
// "#name", as far as the engine reads one, "::" and a closing "(...)"
// included), so that every parameter the engine counts is a token.
enum class OracleParameterForms { Oracle, AlsoEngine };

// Splits the statement; mask is maskOracleStatement(sql).
std::vector<OracleToken> tokenizeOracle(const QString &sql, const QString &mask,
                                        OracleParameterForms forms = OracleParameterForms::Oracle);

// The numbers SQLite gives the parameters, per token (0 for no parameter):
// a name (with its mark, ":x" and "$x" being two) keeps the number of its
// first appearance, "?" takes the next one, "?NNN" the one written.
std::vector<int> oracleParameterNumbers(const std::vector<OracleToken> &tokens);

// True for the words that are never a value of their own (SELECT, WHERE,
// AND, LIKE, ...); NULL, SYSDATE and the names of columns are values.
bool isOracleKeyword(const QString &lowerName);
