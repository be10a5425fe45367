// The base library's text routines: padding and cutting, trimming, quoting,
// search and replace (plain, outside quotes and brackets, whole SQL words),
// comparison, conversions, separator names and small SQL condition builders.
// Positions are 1-based; 0 means not found. Arguments are never changed
// unless passed by non-const reference.
#pragma once

#include <QString>
#include <QtGlobal>

// --- Padding and cutting --------------------------------------------------

// The text cut to its first width characters, then fill put in front again
// and again while it is shorter than width (a longer fill can overshoot).
QString padLeft(const QString &text, int width, const QString &fill);
// As padLeft, with fill appended.
QString padRight(const QString &text, int width, const QString &fill);
QString padLeftBlanks(const QString &text, int width);
QString padRightBlanks(const QString &text, int width);
// Decimal text through padLeft with "0" to 2, 3 or 10 characters (so a
// wider number is cut: 123 -> "12").
QString intToStr2(int n);
QString intToStr3(int n);
QString intToStr10(int n);
QString int64ToStr(qint64 n);
QString leftStr(const QString &text, int n);
QString rightStr(const QString &text, int n);
// The text from position from to its end; empty past the end.
QString copyFrom(const QString &text, int from);
// count characters from position from.
QString copyStr(const QString &text, int from, int count);
QString firstChar(const QString &text);
// The text n times; empty for n <= 0.
QString repeatStr(const QString &text, int n);

// --- Trimming and removing ------------------------------------------------

// Removes copies of s from the end (front) of text, at most maxCount of them
// (0 = no limit).
QString trimTrailingStr(const QString &text, const QString &s, int maxCount);
QString trimLeadingStr(const QString &text, const QString &s, int maxCount);
QString trimLeadingBlanks(const QString &text);
QString trimTrailingBlanks(const QString &text);
// stopChar blank: every blank removed; otherwise only the blanks before the
// first stopChar.
QString removeBlanks(const QString &text, const QString &stopChar);
// Removes the last character once when it is c.
QString cutTrailingChar(const QString &text, QChar c);
// Every occurrence of s removed, ignoring case.
QString removeText(const QString &text, const QString &s);
// While s occurs twice in a row (ignoring case), each pair becomes one s.
QString collapseRepeats(const QString &text, const QString &s);
QString crLfToBlank(const QString &text);
// CR LF -> c twice, lone CR or LF -> c once, so offsets stay valid.
QString replaceLineBreaks(const QString &text, QChar c);
// The text with the parts between startMark and endMark deleted; without
// plainSearch marks inside single-quoted literals are ignored.
QString deleteBetween(const QString &text, const QString &startMark, const QString &endMark,
                      bool plainSearch);

// --- Quoting ---------------------------------------------------------------

// Every single quote doubled, for SQL string literals.
QString doubleQuotes(const QString &text);
QString stripQuotes(const QString &text, const QString &quote, bool bothEnds);
// Trimmed, then stripQuotes(text, "'", true).
QString unquoteStr(const QString &text);
// Shortens the longer of the runs of c at the start and the end until both
// are equally long.
QString balanceQuoteChars(const QString &text, QChar c);
// Every sep-separated token trimmed, balanced and stripped of c.
QString unquoteTokens(const QString &text, QChar c, const QString &sep);

// --- Search ----------------------------------------------------------------

// Case-sensitive fast search of sub, forward from start or backward from
// start (0 = from the end).
int strPosFrom(const QString &sub, const QString &text, int start, bool forward);
// Outside single quotes / brackets and quotes / brackets / double quotes,
// searched in the rest of text from start; 0 when not found.
int posOutsideQuotesFrom(const QString &sub, const QString &text, int start);
int posOutsideBracketsAndQuotesFrom(const QString &sub, const QString &text, int start);
int posOutsideBracketsFrom(const QString &sub, const QString &text, int start);
int posOutsideDoubleQuotesFrom(const QString &sub, const QString &text, int start);
// Whole SQL word (ignoring case) in the rest of text from start.
int posSqlKeywordFrom(const QString &word, const QString &text, int start);
int posSqlWord(const QString &word, const QString &text, int start);
// The blank-separated part after the first part equal to word.
QString wordAfter(const QString &text, const QString &word);

// --- Comparison and tests ---------------------------------------------------

// Both trimmed, then equal ignoring ASCII case.
bool isSameText(const QString &a, const QString &b);
bool isSameTextNoBlanks(const QString &a, const QString &b);
bool startsWithText(const QString &prefix, const QString &text, bool whole);
// First character one of "#%*?".
bool isWildcard(const QString &text);

// --- Replacement -------------------------------------------------------------

// Replaces the first or every occurrence of find, left to right, never
// re-scanning inserted text. An empty find leaves the text unchanged.
QString strReplace(const QString &text, const QString &find, const QString &replacement,
                   bool ignoreCase, bool all);
QString replaceFirstText(const QString &text, const QString &find, const QString &replacement);
// Every whole-word occurrence (outside brackets and quotes) replaced.
QString replaceWholeWord(const QString &text, const QString &word, const QString &replacement);
// Every whole-word occurrence (SQL word rules) replaced.
QString replaceSqlWord(const QString &text, const QString &word, const QString &replacement);

// --- Conversions -------------------------------------------------------------

// The number at the text's start (decimal, or hex after "$", "x", "X",
// "0x"); reading stops at the first character that does not fit.
int strToIntSafe(const QString &text);
// 0 for a blank text; otherwise the whole text with the decimal comma.
// Raises EConvertError for an invalid number.
double strToFloatSafe(const QString &text);
QString boolToYesNo(bool b);
QString capitalizeWords(const QString &text);
// The separator a name stands for ("semikolon" -> ";" ...); an unknown name
// is its own separator.
QString SeparatorByName(const QString &name);
QString maskToLikePattern(const QString &mask, bool trimResult);
// Row and column (1-based row, column counted from 0 after a line break) of
// a character offset. An offset outside the text gives 0, 0 and an internal
// warning.
void strOffsetToRowCol(const QString &text, int offset, int &row, int &col);

// --- SQL fragments -------------------------------------------------------------

QString sqlAndCondition(const QString &a, const QString &b, bool brackets);
QString sqlEqualsCondition(const QString &field, const QString &value, bool upper);
