// Small text routines: stub bodies, filled in next.
#include "foundation/small_text_routines.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

bool isEmpty(const QString &text) { return false; }
bool isEmptyText(const QString &text) { return false; }
bool isNoValue(const QString &text) { return false; }
QString iifStr(bool condition, const QString &a, const QString &b) { return {}; }
QString strDefault(const QString &text, const QString &other) { return {}; }
QString strIfEmpty(const QString &text, const QString &other) { return {}; }
void strDefaultVar(QString &text, const QString &defaultText, QString &result) {  }
TObject *objDefault(TObject *object, TObject *alternative) { return nullptr; }
QString subStr(const QString &text, int from, int count) { return {}; }
int strPos(const QString &text, const QString &sub) { return 0; }
QString firstLine(const QString &text) { return {}; }
QString escapeChars(const QString &text, bool on) { return {}; }
QString padLeftTo(const QString &text, int width, const QString &fill) { return {}; }
QString padRightTo(const QString &text, int width, const QString &fill) { return {}; }
QByteArray ansiToOem(const QString &text) { return {}; }
QString suffixedName(const QString &name, const QString &number) { return {}; }
bool strToBool(const QString &text) { return false; }
QString boolToStr(bool b) { return {}; }
QString boolTo01(bool b) { return {}; }
bool isOn(const QString &text) { return false; }
QString boolToOnOff(bool b) { return {}; }
bool flagAt(const QString &text, int position) { return false; }
bool setFlagAt(QString &text, int position, bool flag) { return false; }
bool isNumeric(const QString &text, int length, bool allowSign) { return false; }
bool isInteger(const QString &text, bool convertible) { return false; }
QString digitsOnly(const QString &text) { return {}; }
int digitsToInt(const QString &text) { return 0; }
int truncFloatToInt(double value) { return 0; }
bool isHexText(const QString &text) { return false; }
int hexToInt(const QString &text) { return 0; }
QString byteToHex(int value) { return {}; }
QString newGuidStr() { return {}; }
bool addToList(TStringList *list, const QString &text, bool allowBlank, bool allowDuplicate) { return false; }
bool listContains(const TStringList *list, const QString &text) { return false; }
QString listToText(const TStringList &list, const QString &separator) { return {}; }
QString listToSemiText(const TStringList &list) { return {}; }
void freeComponent(QObject *component) {}
