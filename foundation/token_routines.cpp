// Tokens and delimited lists: stub bodies, filled in next.
#include "foundation/token_routines.h"

#include "platform/string_list.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

int strToList(TStringList *list, const QString &text, const QString &separator, bool trimItems,
              bool keepDuplicates) { return 0; }
int getTokenCount(const QString &text, const QString &separator) { return 0; }
int getTokenCountSemi(const QString &text) { return 0; }
int strToListOutside(TStringList &list, const QString &text, const QString &separatorChars,
                     bool quotesHideBrackets) { return 0; }
int strToListOutsideBracketsAndQuotes(TStringList &list, const QString &text,
                                      const QString &separator) { return 0; }
int strToListOutsideBrackets(TStringList &list, const QString &text, const QString &separator) { return 0; }
int strToListOutsideDoubleQuotes(TStringList &list, const QString &text,
                                 const QString &separator) { return 0; }
QString getToken(const QString &text, const QString &separator, int n, int count) { return {}; }
QString getTokenSemi(const QString &text, int n, int count) { return {}; }
QString getLastToken(const QString &text, const QString &separator) { return {}; }
QString removeLastToken(const QString &text, const QString &separator) { return {}; }
QString getTokensFrom(const QString &text, const QString &separator, int n) { return {}; }
QString getTokensFromSemi(const QString &text, int n) { return {}; }
QString setToken(const QString &text, const QString &separator, int n, const QString &value) { return {}; }
int tokenIndex(const QString &value, const QString &text, const QString &separator) { return 0; }
QString getBracketQuoteToken(const QString &text, const QString &separator, int n) { return {}; }
QString getBracketToken(const QString &text, const QString &separator, int n) { return {}; }
QString getDoubleQuoteToken(const QString &text, const QString &separator, int n) { return {}; }
void setListCount(TStringList &list, int n) {}
int getTokenEx(TStringList &list, const QString &line, const QString &fieldSep,
               const QString &qualifier, bool doubledQualifier) { return 0; }
bool listExcept(TStringList &list, TStringList &other, bool trimFirst) { return false; }
void trimListEntries(TStringList &list) {}
void upperListEntries(TStringList &list) {}
int maxStringLength(const TStringList &list) { return 0; }
bool deleteLinesContaining(QString &text, const QString &s, const QString &exceptS) { return false; }
bool replaceLineByKey(TStringList &list, const QString &key, const QString &newLine,
                      bool keepLines) { return false; }
bool replaceTextLineByKey(QString &text, const QString &key, const QString &newLine,
                          bool keepLines) { return false; }
