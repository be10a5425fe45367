// MD5 hex digests of texts and files.
#include "foundation/md5_hex.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The MD5 of no bytes in lower case, the form Md5FileHex returns.
const QString kEmptyDigest = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
// The MD5 of "abc" in lower case.
const QString kAbcDigest = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
}  // namespace

// Md5Hex gives upper-case hex, and the byte-array, char-pointer and QString overloads agree for
// ASCII.
TEST(Md5Hex, RfcVectorsInUpperCase) {
  EXPECT_EQ(Md5Hex(QByteArray()), kEmptyDigest.toUpper());
  EXPECT_EQ(Md5Hex("abc"), kAbcDigest.toUpper());
  EXPECT_EQ(Md5Hex(QStringLiteral("abc")), kAbcDigest.toUpper());
  // Texts hash over their Windows-1252 bytes.
  EXPECT_EQ(Md5Hex(QStringLiteral("ÄBC")), QStringLiteral("E0DD49EED52DA060AE08A502E4E93862"));
}

TEST(Md5HexUpperTrim, TrimsAndFoldsUmlauts) {
  // Leading and trailing blanks, tabs included, are cut and the text is upper-cased before
  // hashing.
  EXPECT_EQ(Md5HexUpperTrim(QStringLiteral("  abc\t")), Md5Hex("ABC"));
  // ä folds to Ä, so the result matches the hash of "ÄBC".
  EXPECT_EQ(Md5HexUpperTrim(QStringLiteral(" äbc ")), Md5Hex(QStringLiteral("ÄBC")));
  // Blank or null input gives an empty string, not the digest of no bytes.
  EXPECT_EQ(Md5HexUpperTrim(QStringLiteral("   ")), QString());
  EXPECT_EQ(Md5HexUpperTrim(QString()), QString());
}

TEST(Md5FileHex, LowerCaseDigestOfTheFileBytes) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("t.trp"));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("abc");
  f.close();
  EXPECT_EQ(Md5FileHex(name), kAbcDigest);
  // Truncating the file to no bytes gives the empty digest.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.close();
  EXPECT_EQ(Md5FileHex(name), kEmptyDigest);
  // A missing file reads as no bytes.
  EXPECT_EQ(Md5FileHex(dir.filePath(QStringLiteral("missing.trp"))), kEmptyDigest);
}
