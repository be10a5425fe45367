// Tokens and delimited lists: splitting a separated text into a string list,
// reading and replacing the n-th token, splitting outside brackets and
// quotes, the delimited-line reader getTokenEx, and small operations on line
// lists. Token numbers are 1-based. Routines that fill a list clear it first.
#pragma once

#include <QString>

class TStringList;

// --- Splitting ------------------------------------------------------------

// Splits text at separator (searched ignoring case) into list and answers
// the number of entries; 0 without a list. Empty parts are kept unless the
// separator is blank; trimItems trims each part; without keepDuplicates a
// part already in the list (ignoring case) is dropped. An empty text gives
// no entry.
int strToList(TStringList *list, const QString &text, const QString &separator, bool trimItems,
              bool keepDuplicates);
// Number of tokens (duplicates kept, items trimmed).
int getTokenCount(const QString &text, const QString &separator);
int getTokenCountSemi(const QString &text);
// Splits at every character of separatorChars that lies outside round
// brackets and single-quoted literals. With quotesHideBrackets brackets
// inside literals do not count. Answers the number of entries.
int strToListOutside(TStringList &list, const QString &text, const QString &separatorChars,
                     bool quotesHideBrackets);
// Split at separator outside brackets and single quotes / outside round
// brackets only / outside double quotes; every entry trimmed.
int strToListOutsideBracketsAndQuotes(TStringList &list, const QString &text,
                                      const QString &separator);
int strToListOutsideBrackets(TStringList &list, const QString &text, const QString &separator);
int strToListOutsideDoubleQuotes(TStringList &list, const QString &text,
                                 const QString &separator);

// --- Reading and writing tokens -------------------------------------------

// Token n (trimmed), followed by separator and the next tokens until count
// tokens are joined (count <= 1: token n alone). Empty when n < 1 or there
// are fewer than n tokens.
QString getToken(const QString &text, const QString &separator, int n, int count = 1);
QString getTokenSemi(const QString &text, int n, int count = 1);
QString getLastToken(const QString &text, const QString &separator);
// The text without its last separator and token; empty for a blank text or
// a text of one token.
QString removeLastToken(const QString &text, const QString &separator);
// The rest of the text from token n on, separators included (plain,
// case-sensitive search). Empty when the separator does not occur at all or
// there are fewer than n tokens.
QString getTokensFrom(const QString &text, const QString &separator, int n);
QString getTokensFromSemi(const QString &text, int n);
// The tokens (trimmed), padded with empty tokens up to n, token n replaced
// by value, joined again. Empty for n < 1.
QString setToken(const QString &text, const QString &separator, int n, const QString &value);
// 1-based number of the first token equal to value ignoring case; 0 when
// absent.
int tokenIndex(const QString &value, const QString &text, const QString &separator);
// Entry n of the matching outside splitter; empty when missing or n < 1.
QString getBracketQuoteToken(const QString &text, const QString &separator, int n);
QString getBracketToken(const QString &text, const QString &separator, int n);
QString getDoubleQuoteToken(const QString &text, const QString &separator, int n);
// Cuts the list to n entries or pads it with empty ones.
void setListCount(TStringList &list, int n);

// --- Delimited lines -------------------------------------------------------

// Reads the fields of one delimited line into list. fieldSep and qualifier
// must be one character each: otherwise an internal warning and -1 (field
// separator) or -2 (qualifier), and the list is left alone. With
// doubledQualifier two qualifiers inside a quoted field stand for one.
// Answers the number of fields.
int getTokenEx(TStringList &list, const QString &line, const QString &fieldSep,
               const QString &qualifier, bool doubledQualifier);

// --- Line lists ------------------------------------------------------------

// With trimFirst both lists are trimmed in place; then list keeps only the
// entries not in other (ignoring case). True when an entry remains.
bool listExcept(TStringList &list, TStringList &other, bool trimFirst);
void trimListEntries(TStringList &list);
// Upper-cases every entry with the code page's case mapping.
void upperListEntries(TStringList &list);
// Length of the longest entry; 0 for an empty list.
int maxStringLength(const TStringList &list);
// Deletes every line of text that contains s (ignoring case) unless exceptS
// is not blank and the line also contains it; trailing line breaks are
// removed. True when a line was deleted.
bool deleteLinesContaining(QString &text, const QString &s, const QString &exceptS);
// newLine blank: deletes empty lines and lines that start with key, and
// (without keepLines) cuts every other line at key outside literals.
// newLine not blank: replaces every line that starts with key by newLine.
// Key and line start compare in lower case. True when a line changed.
bool replaceLineByKey(TStringList &list, const QString &key, const QString &newLine,
                      bool keepLines);
// replaceLineByKey on the lines of text; trailing line breaks removed.
bool replaceTextLineByKey(QString &text, const QString &key, const QString &newLine,
                          bool keepLines);
