// Variant: construction, the kind tests and the class library's conversion
// rules between Booleans, numbers, texts and dates.
#include "platform/variant.h"

#include <cmath>

#include "platform/date_time_format.h"

Variant::Variant(bool value) : type_(varBoolean), bool_(value) {}
Variant::Variant(int value) : type_(varInteger), int_(value) {}
// The 64-bit integer shares int_ with the int constructor; only the type code tells them apart.
Variant::Variant(qint64 value) : type_(varInt64), int_(value) {}
Variant::Variant(double value) : type_(varDouble), float_(value) {}
Variant::Variant(const QString &text) : type_(varUString), text_(text) {}
Variant::Variant(const char *text) : type_(varUString), text_(QString::fromUtf8(text)) {}
Variant::Variant(TDateTime value) : type_(varDate), float_(value.Value()) {}

Variant Variant::Null() {
  Variant v;
  v.type_ = varNull;
  return v;
}

// The value is not checked against the width: OfIntType(300, varByte) keeps 300.
Variant Variant::OfIntType(qint64 value, TVarType type) {
  Variant v(value);
  v.type_ = type;
  return v;
}

// The text stays in text_; only the type code replaces varUString.
Variant Variant::OfTextType(const QString &text, TVarType type) {
  Variant v(text);
  v.type_ = type;
  return v;
}

bool Variant::IsText() const {
  return type_ == varUString || type_ == varString || type_ == varOleStr || type_ == varStrArg;
}

// varBoolean is not ordinal, so Booleans take their own branches in the conversions.
bool Variant::IsOrdinal() const {
  switch (type_) {
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

// Codes not listed give "Unknown".
QString varTypeName(TVarType type) {
  switch (type) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr: return QStringLiteral("OleStr");
    case varBoolean: return QStringLiteral("Boolean");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varStrArg: return QStringLiteral("StrArg");
    case varString: return QStringLiteral("String");
    case varUString: return QStringLiteral("UnicodeString");
  }
  return QStringLiteral("Unknown");
}

// For example, "abc" to Int64 raises "Could not convert variant of type (UnicodeString) into type
// (Int64)".
void Variant::castError(const char *target) const {
  throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                  .arg(varTypeName(type_), QLatin1String(target)));
}

// A zero time fraction (midnight) gives the date alone.
static QString dateText(double value) {
  const TDateTime dt(value);
  if (dt.TimeFraction() == 0.0) return FormatDateTime(QStringLiteral("dd.mm.yyyy"), dt);
  return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), dt);
}

// Texts and ordinals are checked before the switch; varSingle, varDouble and varCurrency reach the
// default and format float_.
QString Variant::ToString() const {
  if (IsText()) return text_;
  if (IsOrdinal()) return QString::number(int_);
  switch (type_) {
    case varEmpty: case varNull: return QString();
    case varBoolean: return bool_ ? QStringLiteral("True") : QStringLiteral("False");
    case varDate: return dateText(float_);
    default: return FloatToStr(float_);
  }
}

// llround rounds half away from zero (2.5 gives 3, -2.5 gives -3); texts must be whole decimal
// integers after trimming, so " 12 " gives 12 while "1.5" raises; Null raises too.
qint64 Variant::ToInt64() const {
  if (IsOrdinal()) return int_;
  if (IsText()) {
    bool ok = false;
    const qint64 n = text_.trimmed().toLongLong(&ok);
    if (!ok) castError("Int64");
    return n;
  }
  switch (type_) {
    case varEmpty: return 0;
    case varBoolean: return bool_ ? -1 : 0;
    case varSingle: case varDouble: case varCurrency: case varDate:
      return std::llround(float_);
    default: castError("Int64");
  }
}

// The range is checked after the 64-bit conversion, so 3000000000 raises with target Integer
// instead of wrapping.
int Variant::ToInt() const {
  const qint64 n = ToInt64();
  if (n < INT_MIN || n > INT_MAX) castError("Integer");
  return int(n);
}

// A numeric text counts by its value: "0.0" is false, "2" true; Null raises.
bool Variant::ToBool() const {
  if (type_ == varBoolean) return bool_;
  if (IsOrdinal()) return int_ != 0;
  if (IsText()) {
    const QString t = text_.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok) castError("Boolean");
    return n != 0.0;
  }
  switch (type_) {
    case varEmpty: return false;
    case varSingle: case varDouble: case varCurrency: case varDate: return float_ != 0.0;
    default: castError("Boolean");
  }
}

// A comma is turned into a dot on a copy, so the text "1,5" gives 1.5.
double Variant::ToDouble() const {
  if (IsOrdinal()) return double(int_);
  if (IsText()) {
    bool ok = false;
    const double d = QString(text_).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) castError("Double");
    return d;
  }
  switch (type_) {
    case varEmpty: return 0.0;
    case varBoolean: return bool_ ? -1.0 : 0.0;
    case varSingle: case varDouble: case varCurrency: case varDate: return float_;
    default: castError("Double");
  }
}

// All fields are compared, not only the active one; Variant(1) and Variant(qint64(1)) differ
// because their type codes differ.
bool operator==(const Variant &a, const Variant &b) {
  if (a.type_ != b.type_) return false;
  return a.bool_ == b.bool_ && a.int_ == b.int_ && a.float_ == b.float_ && a.text_ == b.text_;
}
