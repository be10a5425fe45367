// Variant: kinds and the conversion rules the global parameters rely on.
#include "platform/variant.h"

#include <gtest/gtest.h>

TEST(Variant, KindsCarryTheClassLibraryTypeCodes) {
  // Each constructor picks its kind from the C++ type: int gives varInteger and qint64 gives
  // varInt64, a default Variant is varEmpty, and Null() is the separate varNull.
  EXPECT_EQ(Variant().VarType(), varEmpty);
  EXPECT_EQ(Variant::Null().VarType(), varNull);
  EXPECT_EQ(Variant(true).VarType(), varBoolean);
  EXPECT_EQ(Variant(5).VarType(), varInteger);
  EXPECT_EQ(Variant(qint64(5)).VarType(), varInt64);
  EXPECT_EQ(Variant(1.5).VarType(), varDouble);
  EXPECT_EQ(Variant(QString("x")).VarType(), varUString);
  EXPECT_EQ(Variant(TDateTime(1.0)).VarType(), varDate);
  // OfIntType and OfTextType set a given type code; varByte still counts as ordinal and varOleStr
  // as text.
  EXPECT_TRUE(Variant::OfIntType(7, varByte).IsOrdinal());
  EXPECT_TRUE(Variant::OfTextType("a", varOleStr).IsText());
}

TEST(Variant, ToStringOfEachKind) {
  // Texts follow German formats: a comma as decimal separator and dates as day.month.year;
  // booleans read True and False, and an empty variant gives an empty string.
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant(false).ToString(), "False");
  EXPECT_EQ(Variant(-12).ToString(), "-12");
  EXPECT_EQ(Variant().ToString(), "");
  EXPECT_EQ(Variant(2.5).ToString(), "2,5");
  EXPECT_EQ(Variant(EncodeDate(2008, 11, 27)).ToString(), "27.11.2008");
}

TEST(Variant, TextConvertsToIntegerAndBoolean) {
  // Text is trimmed before it converts; for a boolean, true and false in any case or a number are
  // taken, and any nonzero number is true. True becomes -1 as an integer.
  EXPECT_EQ(Variant(" 42 ").ToInt(), 42);
  EXPECT_TRUE(Variant("TRUE").ToBool());
  EXPECT_FALSE(Variant("false").ToBool());
  EXPECT_FALSE(Variant("0").ToBool());
  EXPECT_TRUE(Variant("-3").ToBool());
  EXPECT_EQ(Variant(true).ToInt(), -1);
  // Non-numeric text, "yes", Null and a value past the int range, such as 2 to the 40th, all throw
  // EVariantTypeCastError instead of giving a default.
  EXPECT_THROW(Variant("abc").ToInt(), EVariantTypeCastError);
  EXPECT_THROW(Variant("yes").ToBool(), EVariantTypeCastError);
  EXPECT_THROW(Variant::Null().ToInt(), EVariantTypeCastError);
  EXPECT_THROW(Variant(qint64(1) << 40).ToInt(), EVariantTypeCastError);
}
