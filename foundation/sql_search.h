// Searches that understand SQL text: positions outside single-quoted
// literals, double quotes and round brackets, whole-word search for SQL
// keywords, the identifier at a row and column, the first separator
// character outside brackets and literals, occurrence counts, ";"-list tests
// and two character filters. Searches ignore letter case (code page
// mapping) unless said otherwise. Positions are 1-based; 0 means not found.
#pragma once

#include <QChar>
#include <QString>

// Identifier characters: A-Z, a-z, 0-9, "_", "$", "-" and the German
// umlauts and sharp s.
bool isWordChar(QChar c);

bool containsText(const QString &sub, const QString &text);
// Number of non-overlapping occurrences of sub.
int countText(const QString &text, const QString &sub);
// Position of the n-th occurrence, from the start for n > 0 and from the
// end for n < 0 (n = 0 counts as 1). Occurrences may overlap.
int posNth(const QString &text, const QString &sub, int n);

// The end-mark searches: trailing repetitions of sub are cut off and one sub
// appended as an end mark at E (length of the shortened text + 1). Answers
// the first occurrence outside single quotes / double quotes / brackets /
// brackets and single quotes, else E; 0 for an empty text. An open literal
// or bracket before the end gives 0 for a sub longer than one character
// (except posOutsideBracketsAndQuotes, which answers E). Callers treat a
// result at or beyond the text's length as not found.
int posOutsideQuotes(const QString &text, const QString &sub);
int posOutsideDoubleQuotes(const QString &text, const QString &sub);
int posOutsideBrackets(const QString &text, const QString &sub);
int posOutsideBracketsAndQuotes(const QString &text, const QString &sub);

// Whole-word search: word delimited by blank ; ( ) , CR LF, first looked
// for outside brackets and quotes.
int posSqlKeyword(const QString &word, const QString &text);
// As posSqlKeyword with "." and "|" as delimiters too, first looked for
// outside single quotes.
int posWordOutsideQuotes(const QString &word, const QString &text);
// As posWordOutsideQuotes with a plain search throughout.
int posWord(const QString &word, const QString &text);

// Length of the run of identifier characters starting at from; 0 when from
// lies outside the text.
int countWordChars(const QString &text, int from);
// The identifier at position "row;column" (1-based) of a multi-line text;
// empty for a blank position or one outside the text.
QString wordAtRowCol(const QString &text, const QString &position);
// Position of the first character that is one of chars and lies outside
// round brackets and single-quoted literals ('' inside a literal is an
// escaped quote). With quotesHideBrackets brackets inside literals do not
// count. Quotes and brackets themselves are never found.
int findCharOutside(const QString &chars, const QString &text, bool quotesHideBrackets);

// value equals an item of the ";"-list (items trimmed, ignoring case).
bool inTextList(const QString &value, const QString &list);
// op ">=": value >= an item, "<=": value <= an item (byte-wise, both lower
// case), anything else: equal to an item.
bool compareTextList(const QString &value, const QString &list, const QString &op);

// Keeps CR, LF, 32-126 and the German umlauts and sharp s; every other
// character is removed, or replaced by a blank with blankForRemoved.
QString keepTextChars(const QString &text, bool blankForRemoved);
// Keeps 32-126 only.
QString keepPrintable(const QString &text, bool blankForRemoved);
// The call that follows token: whole receives the text from the token to its
// closing bracket, inner the trimmed argument text. Returns the position of
// the closing bracket, 0 when there is no complete call.
int sqlGetBracketText(const QString &text, const QString &token, QString &whole, QString &inner);
