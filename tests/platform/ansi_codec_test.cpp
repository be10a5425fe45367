// Windows-1252 codec and case foldings.
#include "platform/ansi_codec.h"

#include <gtest/gtest.h>

TEST(AnsiCodec, EveryByteSurvivesARoundTrip) {
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(static_cast<char>(b));
  EXPECT_EQ(toAnsi(fromAnsi(all)), all);
}

TEST(AnsiCodec, MapsTheHighRowAndUmlauts) {
  EXPECT_EQ(fromAnsi(QByteArray("\x80\xe4\xf6\xfc\xdf\x9f")), QString::fromUtf8("€äöüßŸ"));
  EXPECT_EQ(toAnsi(QString::fromUtf8("€Ä")), QByteArray("\x80\xc4"));
  EXPECT_EQ(toAnsi(QString::fromUtf8("Ω")), QByteArray("?"));
}

TEST(AnsiCodec, CaseFoldings) {
  EXPECT_EQ(ansiUpperCase(QString::fromUtf8("äöüßÿµa")), QString::fromUtf8("ÄÖÜßŸµA"));
  // The ASCII row's edges: only the letters fold.
  EXPECT_EQ(ansiUpperCase("@az[`{~AZ09_:"), "@AZ[`{~AZ09_:");
  EXPECT_EQ(ansiLowerCase("@AZ[`{~az09_:"), "@az[`{~az09_:");
  EXPECT_EQ(ansiLowerCase(QString::fromUtf8("ÄŸŠ")), QString::fromUtf8("äÿš"));
  EXPECT_EQ(asciiUpperCase(QString::fromUtf8("äa")), QString::fromUtf8("äA"));
  EXPECT_TRUE(sameTextAnsi(QString::fromUtf8("Ä"), QString::fromUtf8("ä")));
  EXPECT_FALSE(sameTextAscii(QString::fromUtf8("Ä"), QString::fromUtf8("ä")));
  EXPECT_TRUE(sameTextAscii("AbC", "aBc"));
  EXPECT_LT(compareTextAscii("ab", "ABC"), 0);
}
