// Searches in SQL and other texts: stub bodies, filled in next.
#include "foundation/sql_search.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

bool isWordChar(QChar c) { return false; }
bool containsText(const QString &sub, const QString &text) { return false; }
int countText(const QString &text, const QString &sub) { return 0; }
int posNth(const QString &text, const QString &sub, int n) { return 0; }
int posOutsideQuotes(const QString &text, const QString &sub) { return 0; }
int posOutsideDoubleQuotes(const QString &text, const QString &sub) { return 0; }
int posOutsideBrackets(const QString &text, const QString &sub) { return 0; }
int posOutsideBracketsAndQuotes(const QString &text, const QString &sub) { return 0; }
int posSqlKeyword(const QString &word, const QString &text) { return 0; }
int posWordOutsideQuotes(const QString &word, const QString &text) { return 0; }
int posWord(const QString &word, const QString &text) { return 0; }
int countWordChars(const QString &text, int from) { return 0; }
QString wordAtRowCol(const QString &text, const QString &position) { return {}; }
int findCharOutside(const QString &chars, const QString &text, bool quotesHideBrackets) { return 0; }
bool inTextList(const QString &value, const QString &list) { return false; }
bool compareTextList(const QString &value, const QString &list, const QString &op) { return false; }
QString keepTextChars(const QString &text, bool blankForRemoved) { return {}; }
QString keepPrintable(const QString &text, bool blankForRemoved) { return {}; }
