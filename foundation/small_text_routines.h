// Small text, flag, number and list routines used everywhere: the blank
// test isEmpty first among them.
#pragma once

#include <QByteArray>
#include <QString>

class QObject;
class TObject;
class TStringList;

// --- Blank tests and defaults ------------------------------------------------

// Empty after removing leading and trailing blanks and control characters.
bool isEmpty(const QString &text);
// isEmpty after every CR LF pair was removed.
bool isEmptyText(const QString &text);
// Without blanks: empty, "-1", or beginning with "-".
bool isNoValue(const QString &text);
QString iifStr(bool condition, const QString &a, const QString &b);
// The text, or other when the text is blank.
QString strDefault(const QString &text, const QString &other);
QString strIfEmpty(const QString &text, const QString &other);
// A blank text is replaced by defaultText; result receives the text.
void strDefaultVar(QString &text, const QString &defaultText, QString &result);
TObject *objDefault(TObject *object, TObject *alternative);

// --- Small text routines ------------------------------------------------------

// count characters from position from (1-based).
QString subStr(const QString &text, int from, int count);
// Position of sub in text, exact case; 0 when absent.
int strPos(const QString &text, const QString &sub);
// The first CR LF-separated line, trimmed.
QString firstLine(const QString &text);
// Every character preceded by a backslash when on.
QString escapeChars(const QString &text, bool on);
// fill repeated and cut to width - length(text), put before / after the
// text; a text at least width long is returned unchanged.
QString padLeftTo(const QString &text, int width, const QString &fill);
QString padRightTo(const QString &text, int width, const QString &fill);
// The text in the OEM code page (850), as bytes.
QByteArray ansiToOem(const QString &text);
// Both without blanks: the part of name after its first "_", then "_" and
// number (a one-character number padded with "0" to two) when number is
// not blank.
QString suffixedName(const QString &name, const QString &number);

// --- Flags --------------------------------------------------------------------

// The first character is "1".
bool strToBool(const QString &text);
QString boolToStr(bool b);
QString boolTo01(bool b);
// The text, lower-cased, is exactly "on".
bool isOn(const QString &text);
QString boolToOnOff(bool b);
// The 1-based position lies within the text and holds "1".
bool flagAt(const QString &text, int position);
// Sets "1" or "0" at a position within the text and answers true; outside
// the text nothing changes and the answer is false.
bool setFlagAt(QString &text, int position, bool flag);

// --- Numbers --------------------------------------------------------------------

bool isNumeric(const QString &text, int length, bool allowSign);
// Trimmed: a sign or digit, then digits only; with convertible it must also
// fit a 32-bit integer.
bool isInteger(const QString &text, bool convertible);
QString digitsOnly(const QString &text);
int digitsToInt(const QString &text);
// The integer part; raises EConvertError outside the 32-bit range.
int truncFloatToInt(double value);
// Trimmed, even length, not empty, only "0"-"9" and "A"-"F".
bool isHexText(const QString &text);
// Hex digits summed by place; other characters count 0 but keep their place.
int hexToInt(const QString &text);
// At least two upper-case hex digits.
QString byteToHex(int value);
// A new GUID as 32 upper-case hex digits.
QString newGuidStr();

// --- Lists ------------------------------------------------------------------------

// Adds text unless it is blank (and !allowBlank) or already held (and
// !allowDuplicate). False without a list or when nothing was added.
bool addToList(TStringList *list, const QString &text, bool allowBlank, bool allowDuplicate);
bool listContains(const TStringList *list, const QString &text);
QString listToText(const TStringList &list, const QString &separator);
QString listToSemiText(const TStringList &list);

// --- Objects -------------------------------------------------------------------

// Two callbacks (object and member function) are the same.
template <class Object, class Method>
bool sameMethod(const Object *objectA, Method methodA, const Object *objectB, Method methodB) {
  return objectA == objectB && methodA == methodB;
}

// Frees the object held in the variable and clears the variable.
template <class T>
void freeAndNilList(T *&object) {
  T *doomed = object;
  object = nullptr;
  delete doomed;
}

// Frees the component when there is one.
void freeComponent(QObject *component);
