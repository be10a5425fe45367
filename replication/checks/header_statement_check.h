// The check a transport block's header statement passes before the
// engine takes text that it did not write itself (it arrives in a file):
// a grammar that admits known shapes and nothing else. What the import
// runs is built from the parts the grammar handed back (THeaderStatement),
// never from the header's text.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One token of a checked WHERE, as the import renders it again.
struct THeaderToken {
  enum Kind {
    Word,      // a word of the grammar: and, or, not, in, is, null, like, escape, between, exists,
               // case, when, then, else, end, select, from, where, sysdate, datetime
    Function,  // a function of the admitted list, lower case
    Column,    // a column, plain or qualified ("t.name"), as written
    Table,     // a table of a subquery's FROM, as written
    Alias,     // the alias of a subquery's table, as written
    Literal,   // the value of a text literal, without its quotes
    Number,    // digits, with an optional fraction
    Bind,      // a bind value (":name", "@name"): the file cannot supply it
    Symbol,    // an operator, a bracket, a comma or "*"
    Sign       // "-" or "+" before a value
  };
  Kind kind = Symbol;
  QString text;
};

// A column the WHERE names, with the tables it may belong to (lower case):
// the one its qualifier stands for, or for a plain name every table in
// reach, innermost first.
struct THeaderColumn {
  QString column;  // lower case
  QStringList tables;
};

struct THeaderOrderItem {
  QString column;   // as written, without qualifier
  bool position = false;  // column holds a position number
  bool descending = false;
  QString nulls;    // "first", "last" or empty
};

// The parts of a header statement that the import uses.
struct THeaderStatement {
  QString table;  // the one table of the FROM, as written
  QString alias;  // empty without one
  std::vector<THeaderToken> where;    // empty without a WHERE
  QStringList whereTables;            // the tables its subqueries read, lower case, each once
  QStringList whereFunctions;         // the functions it calls, lower case, each once ("like" for LIKE)
  std::vector<THeaderColumn> whereColumns;
  std::vector<THeaderOrderItem> orderBy;

  bool hasWhere() const { return !where.empty(); }
  // The table as a statement's target: "table alias", or the table alone.
  QString tableWithAlias() const { return alias.isEmpty() ? table : table + QLatin1Char(' ') + alias; }
};

// The longest header statement the grammar reads, in characters.
constexpr int kMaxHeaderStatementLength = 256 * 1024;

// Reads a header statement. Empty when the grammar admits it, and then
// statement holds its parts; otherwise the German reason (statement is
// then empty). Admitted: one "SELECT list FROM table [alias] [WHERE
// condition] [ORDER BY items]", an exporter's leading "/* label */"
// before it (kept for stored files); in the condition columns (plain or
// qualified by the table or its alias), text and number literals, bind
// values, comparisons, AND, OR, NOT, arithmetic and "||", IN lists,
// BETWEEN, LIKE [ESCAPE], IS [NOT] NULL, CASE, EXISTS and IN subqueries
// over plain tables, and the functions of admittedHeaderFunctions. ORDER BY
// lists columns or positions with ASC/DESC and NULLS FIRST/LAST.
// Anything else is refused: quoted names, comments, WITH, UNION, a second
// statement, unknown functions, reserved words of either server as names,
// characters outside ASCII anywhere but in a literal, and anywhere control
// characters, ";", "\" and macro markers. Bounded: a statement longer than
// kMaxHeaderStatementLength is refused unread, as is a nesting deeper than
// 64 parts, a subquery with more than 32 tables in reach (its FROM's and
// those around it, the block's table included) and a WHERE whose
// subqueries read more than 64 different tables. The check's work is
// linear in the statement's length; with budgetMs above 0 a check that
// takes longer is refused all the same.
QString parseHeaderStatement(const QString &sql, THeaderStatement &statement, int budgetMs = 0);

// The functions a header's WHERE may call, lower case: pure functions of
// both dialects that the system's exporters and definitions write.
const QStringList &admittedHeaderFunctions();

// The checked WHERE as text (without the word WHERE): every token in the
// grammar's own spelling, literals quoted again, bind values as NULL (the
// file carries no value for them). Empty without a WHERE.
QString headerWhereText(const THeaderStatement &statement);

// The ORDER BY items as text ("name desc, nr"); empty without them.
QString headerOrderByText(const THeaderStatement &statement);

// The protocol text of a refused header statement: the reason, the file's
// name (without its folder), the block's number (from 1) and the statement
// (its first kMaxHeaderStatementLength characters).
QString headerStatementRefusal(const QString &fault, const QString &fileName, int block, const QString &sql);

// "Datei: <name without folder>, Block <n>": the line that names the
// block in a refusal.
QString headerBlockLine(const QString &fileName, int block);
