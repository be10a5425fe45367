// Key=value texts: stub bodies, filled in next.
#include "foundation/text_values.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

QString getListValue(const TStringList &list, const QString &key, const QString &defaultValue,
                     const QString &separator, QString &value) { return {}; }
bool getListBool(const TStringList &list, const QString &key, bool defaultValue) { return false; }
int getListInt(const TStringList &list, const QString &key, int defaultValue) { return 0; }
int setListValue(TStringList &list, const QString &key, const QString &value, int width) { return 0; }
int setListBool(TStringList &list, const QString &key, bool flag) { return 0; }
QString getTextValue(const QString &text, const QString &key, const QString &defaultValue,
                     const QString &separator, QString &value) { return {}; }
QString getTextValueSep(const QString &text, const QString &separator, const QString &key,
                        const QString &defaultValue, QString &value) { return {}; }
bool getTextBool(const QString &text, const QString &key, bool defaultValue) { return false; }
int setTextValue(QString &text, const QString &key, const QString &value,
                 const QString &separator) { return 0; }
int setTextBool(QString &text, const QString &key, bool flag) { return 0; }
int setTextInt(QString &text, const QString &key, int number) { return 0; }
int setTextValues(QString &text, const QString &pairs, const QString &separator) { return 0; }
int applyTextValues(QString &text, const QString &source, bool all) { return 0; }
