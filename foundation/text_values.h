// Key=value texts: reading and writing name=value lines held in a string
// list or flattened into one text (lines, or items joined by a separator).
// Names compare without regard to blanks and letter case.
#pragma once

#include <QString>

class TStringList;

// The trimmed value of the first line whose name (blanks before the first
// separator removed) equals key (blanks removed) ignoring case; default when
// none. The value is also passed back through value.
QString getListValue(const TStringList &list, const QString &key, const QString &defaultValue,
                     const QString &separator, QString &value);
// True when the value begins with "1"; default when blank.
bool getListBool(const TStringList &list, const QString &key, bool defaultValue);
// strToIntSafe of the value; default when blank.
int getListInt(const TStringList &list, const QString &key, int defaultValue);
// Replaces every line named key by key (padded with blanks to width when
// width > 0), "=" and value, or adds one (a key beginning with ";" is added
// alone). Answers the index of the last line written.
int setListValue(TStringList &list, const QString &key, const QString &value, int width);
int setListBool(TStringList &list, const QString &key, bool flag);

// getListValue over the text split at separator (items trimmed).
QString getTextValue(const QString &text, const QString &key, const QString &defaultValue,
                     const QString &separator, QString &value);
QString getTextValueSep(const QString &text, const QString &separator, const QString &key,
                        const QString &defaultValue, QString &value);
// The CR LF-separated value read as a flag.
bool getTextBool(const QString &text, const QString &key, bool defaultValue);
// setListValue on the text taken as lines (separator CR LF: each line then
// ends with CR LF) or as items joined by separator.
int setTextValue(QString &text, const QString &key, const QString &value,
                 const QString &separator);
int setTextBool(QString &text, const QString &key, bool flag);
int setTextInt(QString &text, const QString &key, int number);
// Sets each name=value pair of pairs (split at separator) into text with
// the separator ";". Answers 0.
int setTextValues(QString &text, const QString &pairs, const QString &separator);
// Copies non-blank values from source into text: every line of source with
// all, otherwise only the names text already has. "--" starts a comment.
// Answers the index of the last line written, 0 when none.
int applyTextValues(QString &text, const QString &source, bool all);
