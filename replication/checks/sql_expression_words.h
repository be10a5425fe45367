// The parts of an SQL expression as the statement checks read them from
// the tokenizer's tokens: what is one value, which two values in a row
// still make one, and the words that join values.
#pragma once

#include "platform/db/oracle_tokens.h"

// A literal, a number, a quoted name, a parameter, or a name that is no
// keyword (a column, a function, NULL, SYSDATE).
bool isExpressionValue(const OracleToken &t);

// Two values in a row that still make one value: date '...', n'...',
// interval '1' day.
bool joinsExpressionValues(const OracleToken &a, const OracleToken &b);

// The words that join the values of one expression: AND, OR, NOT, IN, IS,
// LIKE, BETWEEN, ESCAPE, EXISTS, CASE, WHEN, THEN, ELSE, END, ANY, SOME,
// ALL, PRIOR.
bool isExpressionWord(const OracleToken &t);
