// Stub bodies, filled in next.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "foundation/string_routines.h"

QString padLeft(const QString &text, int width, const QString &fill) { return {}; }
QString padRight(const QString &text, int width, const QString &fill) { return {}; }
QString padLeftBlanks(const QString &text, int width) { return {}; }
QString padRightBlanks(const QString &text, int width) { return {}; }
QString intToStr2(int n) { return {}; }
QString intToStr3(int n) { return {}; }
QString intToStr10(int n) { return {}; }
QString int64ToStr(qint64 n) { return {}; }
QString leftStr(const QString &text, int n) { return {}; }
QString rightStr(const QString &text, int n) { return {}; }
QString copyFrom(const QString &text, int from) { return {}; }
QString copyStr(const QString &text, int from, int count) { return {}; }
QString firstChar(const QString &text) { return {}; }
QString repeatStr(const QString &text, int n) { return {}; }
QString trimTrailingStr(const QString &text, const QString &s, int maxCount) { return {}; }
QString trimLeadingStr(const QString &text, const QString &s, int maxCount) { return {}; }
QString trimLeadingBlanks(const QString &text) { return {}; }
QString trimTrailingBlanks(const QString &text) { return {}; }
QString removeBlanks(const QString &text, const QString &stopChar) { return {}; }
QString cutTrailingChar(const QString &text, QChar c) { return {}; }
QString removeText(const QString &text, const QString &s) { return {}; }
QString collapseRepeats(const QString &text, const QString &s) { return {}; }
QString crLfToBlank(const QString &text) { return {}; }
QString replaceLineBreaks(const QString &text, QChar c) { return {}; }
QString deleteBetween(const QString &text, const QString &startMark, const QString &endMark, bool plainSearch) { return {}; }
QString doubleQuotes(const QString &text) { return {}; }
QString stripQuotes(const QString &text, const QString &quote, bool bothEnds) { return {}; }
QString unquoteStr(const QString &text) { return {}; }
QString balanceQuoteChars(const QString &text, QChar c) { return {}; }
QString unquoteTokens(const QString &text, QChar c, const QString &sep) { return {}; }
int strPosFrom(const QString &sub, const QString &text, int start, bool forward) { return 0; }
int posOutsideQuotesFrom(const QString &sub, const QString &text, int start) { return 0; }
int posOutsideBracketsAndQuotesFrom(const QString &sub, const QString &text, int start) { return 0; }
int posOutsideBracketsFrom(const QString &sub, const QString &text, int start) { return 0; }
int posOutsideDoubleQuotesFrom(const QString &sub, const QString &text, int start) { return 0; }
int posSqlKeywordFrom(const QString &word, const QString &text, int start) { return 0; }
int posSqlWord(const QString &word, const QString &text, int start) { return 0; }
QString wordAfter(const QString &text, const QString &word) { return {}; }
bool isSameText(const QString &a, const QString &b) { return false; }
bool isSameTextNoBlanks(const QString &a, const QString &b) { return false; }
bool startsWithText(const QString &prefix, const QString &text, bool whole) { return false; }
bool isWildcard(const QString &text) { return false; }
QString strReplace(const QString &text, const QString &find, const QString &replacement, bool ignoreCase, bool all) { return {}; }
QString replaceFirstText(const QString &text, const QString &find, const QString &replacement) { return {}; }
QString replaceWholeWord(const QString &text, const QString &word, const QString &replacement) { return {}; }
QString replaceSqlWord(const QString &text, const QString &word, const QString &replacement) { return {}; }
int strToIntSafe(const QString &text) { return 0; }
double strToFloatSafe(const QString &text) { return 0; }
QString boolToYesNo(bool b) { return {}; }
QString capitalizeWords(const QString &text) { return {}; }
QString SeparatorByName(const QString &name) { return {}; }
QString maskToLikePattern(const QString &mask, bool trimResult) { return {}; }
void strOffsetToRowCol(const QString &text, int offset, int &row, int &col) {  }
QString sqlAndCondition(const QString &a, const QString &b, bool brackets) { return {}; }
QString sqlEqualsCondition(const QString &field, const QString &value, bool upper) { return {}; }
