// Variant: the one dynamically typed value of the system (global parameters,
// configuration and profile reads, parameter arrays of forms). It holds
// nothing (empty or null), a Boolean, an integer of one of the class
// library's widths, a float, a text or a date-time, and reports the class
// library's numeric variant type codes, which some messages show.
#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/date_time.h"
#include "platform/exceptions.h"

// A conversion the value's kind does not allow ("abc" to an integer).
NMQ_DECLARE_EXCEPTION(EVariantTypeCastError, Exception)

// The class library's variant type codes.
enum TVarType : int {
  varEmpty = 0x0000, varNull = 0x0001, varSmallint = 0x0002, varInteger = 0x0003,
  varSingle = 0x0004, varDouble = 0x0005, varCurrency = 0x0006, varDate = 0x0007,
  varOleStr = 0x0008, varBoolean = 0x000B, varShortInt = 0x0010, varByte = 0x0011,
  varWord = 0x0012, varLongWord = 0x0013, varInt64 = 0x0014, varStrArg = 0x0048,
  varString = 0x0100, varUString = 0x0102
};

class Variant {
 public:
  Variant() = default;  // empty
  Variant(bool value);
  Variant(int value);
  Variant(qint64 value);
  Variant(double value);
  Variant(const QString &text);
  Variant(const char *text);
  Variant(TDateTime value);

  static Variant Null();
  // An integer of a given width code (varByte, varWord, varSmallint ...).
  static Variant OfIntType(qint64 value, TVarType type);
  // A text of a given text code (varString, varOleStr, varUString, varStrArg).
  static Variant OfTextType(const QString &text, TVarType type);

  TVarType VarType() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  bool IsText() const;
  bool IsOrdinal() const;  // any integer width

  // Conversions under the class library's rules. Text: Booleans give "True"
  // or "False", numbers their decimal text, empty and null the empty text,
  // dates "dd.mm.yyyy hh:nn:ss" (the time left out at midnight).
  QString ToString() const;
  // Integer: numbers (floats rounded), Booleans (True = -1), decimal texts;
  // empty gives 0. Anything else raises EVariantTypeCastError.
  qint64 ToInt64() const;
  int ToInt() const;
  // Boolean: numbers (0 False), texts "True"/"False" in any case or a
  // number; empty gives False. Anything else raises EVariantTypeCastError.
  bool ToBool() const;
  double ToDouble() const;

  friend bool operator==(const Variant &a, const Variant &b);

 private:
  [[noreturn]] void castError(const char *target) const;

  TVarType type_ = varEmpty;
  bool bool_ = false;
  qint64 int_ = 0;
  double float_ = 0.0;
  QString text_;
};

// The class library's name of a variant type ("String", "Integer" ...).
QString varTypeName(TVarType type);
