// Password decipherment: vectors made with an independent RC4, hex rules,
// and the replaceable default key.
#include "foundation/password_cipher.h"

#include <gtest/gtest.h>

#include "platform/rc4.h"

// An empty key argument selects DefaultCryptKey(). The QString overload must tolerate the
// surrounding spaces of its stored text. A different key needs its own stored text to give the
// same plain text.
TEST(DecryptText, DefaultKeyVectors) {
  EXPECT_EQ(DefaultCryptKey(), QStringLiteral("5E71C04A8B26F93D0A4C7E18B25D6F03"));
  EXPECT_EQ(DecryptText(QByteArray("4D303862696F3839"), QByteArray(), true), QByteArray("geheim"));
  EXPECT_EQ(DecryptText(QStringLiteral(" 424D34416E4A452F2B6A673D "), QString(), true),
            QStringLiteral("Pässwort"));
  // Without fromHex the stored text is the Base64 text itself.
  EXPECT_EQ(DecryptText(QByteArray("M08bio89"), QByteArray(), false), QByteArray("geheim"));
  EXPECT_EQ(DecryptText(QByteArray("4B4F793773647257"), QByteArray("anderer Schluessel"), true),
            QByteArray("geheim"));
}

TEST(DecryptText, MalformedStoredTextsGiveEmpty) {
  // Each of these gives an empty result rather than an exception. The inputs are: empty, blank, 15
  // digits (an odd count), lowercase digits, a short text and a non-hex letter.
  for (const char *stored : {"", "   ", "4D303862696F383", "4d303862696F3839", "4D3038",
                             "4D30386G696F3839"})
    EXPECT_EQ(DecryptText(QByteArray(stored), QByteArray(), true), QByteArray()) << stored;
}

// The default key is global state shared by all tests. Passing an empty QString restores the
// built-in key, and later tests rely on that reset.
TEST(DecryptText, DefaultKeyIsASetting) {
  setDefaultCryptKey(QStringLiteral("anderer Schluessel"));
  EXPECT_EQ(DecryptText(QByteArray("4B4F793773647257"), QByteArray(), true), QByteArray("geheim"));
  setDefaultCryptKey(QString());
  EXPECT_EQ(DefaultCryptKey(), QStringLiteral("5E71C04A8B26F93D0A4C7E18B25D6F03"));
  EXPECT_EQ(DecryptText(QByteArray("4D303862696F3839"), QByteArray(), true), QByteArray("geheim"));
}
