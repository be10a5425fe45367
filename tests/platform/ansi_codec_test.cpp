// Windows-1252 codec and case foldings.
#include "platform/ansi_codec.h"

#include <gtest/gtest.h>

TEST(AnsiCodec, EveryByteSurvivesARoundTrip) {
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(static_cast<char>(b));
  EXPECT_EQ(toAnsi(fromAnsi(all)), all);
}

// The UTF-8 of the bytes' text straight from the bytes; ASCII bytes are
// their own UTF-8 and are not copied.
TEST(AnsiCodec, Utf8StraightFromTheBytes) {
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(static_cast<char>(b));
  EXPECT_EQ(ansiToUtf8(all), fromAnsi(all).toUtf8());
  EXPECT_EQ(ansiToUtf8(QByteArray("x\x80y\xe4")), QByteArray("x\xe2\x82\xacy\xc3\xa4"));
  const QByteArray ascii(1000, 'a');
  EXPECT_EQ(ansiToUtf8(ascii).constData(), ascii.constData());
  EXPECT_TRUE(ansiToUtf8(QByteArray()).isEmpty());
}

TEST(AnsiCodec, MapsTheHighRowAndUmlauts) {
  EXPECT_EQ(fromAnsi(QByteArray("\x80\xe4\xf6\xfc\xdf\x9f")), QString::fromUtf8("€äöüßŸ"));
  EXPECT_EQ(toAnsi(QString::fromUtf8("€Ä")), QByteArray("\x80\xc4"));
  EXPECT_EQ(toAnsi(QString::fromUtf8("Ω")), QByteArray("?"));
}

// Long texts, where one character outside ASCII may stand anywhere: among
// them one whose low byte is an ASCII letter ("Ł" is U+0141).
TEST(AnsiCodec, LongTextsWithOneCharacterOutsideAscii) {
  const QString ascii(100, QLatin1Char('x'));
  struct Case {
    const char *utf8;
    const char *ansi;
    bool complete;
  } cases[] = {{"", "", true}, {"\xc3\x84", "\xc4", true}, {"\xe2\x82\xac", "\x80", true},
               {"\xc5\x81", "?", false}, {"\xce\xa9", "?", false}};
  for (const Case &c : cases) {
    for (const qsizetype at : {0, 37, 100}) {
      SCOPED_TRACE(std::string(c.utf8) + " at " + std::to_string(at));
      bool complete = !c.complete;
      EXPECT_EQ(toAnsi(QString(ascii).insert(at, QString::fromUtf8(c.utf8)), complete),
                QByteArray(ascii.toLatin1()).insert(at, c.ansi));
      EXPECT_EQ(complete, c.complete);
    }
  }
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
