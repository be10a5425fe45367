// RC4 against the published test vectors.
#include "platform/rc4.h"

#include <gtest/gtest.h>

TEST(Rc4, PublishedVectors) {
  struct Case {
    const char *key, *plain, *cipherHex;
  } cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
  };
  // Each case encrypts the plaintext and compares it with the hex vector. It then decrypts with a
  // fresh cipher: the first cipher's keystream has already moved on, and applying the same
  // keystream again restores the plaintext.
  for (const Case &c : cases) {
    QByteArray data(c.plain);
    Rc4 cipher{QByteArray(c.key)};
    cipher.apply(data);
    EXPECT_EQ(data.toHex(), QByteArray(c.cipherHex)) << c.key;
    Rc4 back{QByteArray(c.key)};
    back.apply(data);
    EXPECT_EQ(data, QByteArray(c.plain));
  }
}
