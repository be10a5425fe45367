// Uuencoding of field values: line format, round trips and lenient decoding.
#include "foundation/uu_code.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char *name) {
  QFile f(QStringLiteral(NMQ_FIXTURES "/uu/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

QByteArray bytesOf(int n, char start = 'a') {
  QByteArray b;
  for (int k = 0; k < n; ++k)
    b.append(static_cast<char>(start + k % 26));
  return b;
}

}  // namespace

TEST(UUEncodeText, EmptyTextIsTheEndLineAlone) {
  EXPECT_EQ(UUEncodeText(QByteArray()), QByteArray("`\r\n"));
  EXPECT_EQ(UUDecodeText("`\r\n"), QByteArray());
  EXPECT_EQ(UUDecodeText(QByteArray()), QByteArray());
}

TEST(UUEncodeText, ShortTexts) {
  EXPECT_EQ(UUEncodeText("abc"), QByteArray("#86)C\r\n`\r\n"));
  // Incomplete groups still take four characters.
  EXPECT_EQ(UUEncodeText("a"), QByteArray("!80``\r\n`\r\n"));
  EXPECT_EQ(UUEncodeText("ab"), QByteArray("\"86(`\r\n`\r\n"));
  EXPECT_EQ(UUEncodeText(QByteArray(3, '\0')), QByteArray("#````\r\n`\r\n"));
}

TEST(UUEncodeText, LengthIsKnownBeforeEncoding) {
  for (int size : {0, 1, 2, 3, 44, 45, 46, 89, 90, 91, 1000})
    EXPECT_EQ(UUEncodedLength(size), UUEncodeText(bytesOf(size)).size()) << size;
  QByteArray out("7");
  UUEncodeAppend(out, "abc", 3);
  EXPECT_EQ(out, QByteArray("7#86)C\r\n`\r\n"));
}

TEST(UUEncodeText, LineBreaksAfter45Bytes) {
  const QByteArray full = UUEncodeText(bytesOf(45));
  const QList<QByteArray> lines = full.split('\n');
  ASSERT_EQ(lines.size(), 3);  // two lines and what follows the last LF
  EXPECT_EQ(lines[0].size(), 62);  // 61 characters and CR
  EXPECT_TRUE(lines[0].startsWith('M'));
  EXPECT_EQ(lines[1], QByteArray("`\r"));

  const QByteArray more = UUEncodeText(bytesOf(46));
  const QList<QByteArray> l2 = more.split('\n');
  ASSERT_EQ(l2.size(), 4);
  EXPECT_EQ(l2[0], lines[0]);
  EXPECT_EQ(l2[1].size(), 6);  // "!" + 4 characters + CR
  EXPECT_TRUE(l2[1].startsWith('!'));
  EXPECT_EQ(l2[2], QByteArray("`\r"));
}

TEST(UUEncodeText, AllByteValuesMatchGoldenFile) {
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(static_cast<char>(b));
  const QByteArray golden = fixture("bytes_0_255.uu");
  EXPECT_EQ(UUEncodeText(all), golden);
  EXPECT_EQ(UUDecodeText(golden), all);
}

TEST(UUDecodeText, RoundTripsEveryLength) {
  for (int n : {0, 1, 2, 3, 44, 45, 46, 89, 90, 91, 200}) {
    QByteArray data = bytesOf(n);
    if (n > 2) {
      data[1] = '\0';
      data[2] = static_cast<char>(0xE4);
    }
    EXPECT_EQ(UUDecodeText(UUEncodeText(data)), data) << n;
  }
}

// A buffer decoded into again holds the new value alone, longer or shorter.
TEST(UUDecodeText, DecodingIntoAUsedBufferLeavesNothingOfTheLastValue) {
  QByteArray reused("left over from before");
  for (int n : {200, 46, 3, 0, 91, 1}) {
    const QByteArray data = bytesOf(n);
    UUDecodeInto(UUEncodeText(data), reused);
    EXPECT_EQ(reused, data) << n;
  }
  UUDecodeInto("#86)C\r\n \r\n#86)C\r\n", reused);
  EXPECT_EQ(reused, QByteArray("abc"));
}

TEST(UUDecodeText, LenientReading) {
  // Without an end line the text decodes up to its last line.
  EXPECT_EQ(UUDecodeText("#86)C"), QByteArray("abc"));
  EXPECT_EQ(UUDecodeText("#86)C\r\n"), QByteArray("abc"));
  // A blank reads as 0: as a count it ends decoding, inside a group it is 0.
  EXPECT_EQ(UUDecodeText("#86)C\r\n \r\n#86)C\r\n"), QByteArray("abc"));
  EXPECT_EQ(UUDecodeText("#    \r\n"), QByteArray(3, '\0'));
  // Text after the end line is ignored.
  EXPECT_EQ(UUDecodeText("#86)C\r\n`\r\n#86)C\r\n"), QByteArray("abc"));
  // Line feeds are skipped wherever they stand.
  EXPECT_EQ(UUDecodeText("#8\n6)\nC\r\n`\r\n"), QByteArray("abc"));
  // The count rules over the characters: fewer bytes than a group holds,
  // or more than the line carries (the missing ones read as 0).
  EXPECT_EQ(UUDecodeText("\"86)C\r\n"), QByteArray("ab"));
  EXPECT_EQ(UUDecodeText("&86)C86)C"), QByteArray("abcabc"));
  EXPECT_EQ(UUDecodeText("&86)C\r\n"), QByteArray("abc") + QByteArray(3, '\0'));
  EXPECT_EQ(UUDecodeText("&86)C8\r\n"), QByteArray("abc`") + QByteArray(2, '\0'));
}

TEST(UUDecodeText, OnlyTheFirst80CharactersOfALineCount) {
  // Two encoded lines joined by LF alone read as one long line: the count
  // of the first (45 bytes) decodes from its 60 data characters, the second
  // line's characters beyond position 80 are dropped, nothing else follows.
  const QByteArray data = bytesOf(60);
  QByteArray enc = UUEncodeText(data);
  enc.replace("\r\n", "\n");
  EXPECT_EQ(UUDecodeText(enc), data.left(45));
  // A count above what 80 characters hold reads the missing groups as 0.
  QByteArray longLine("_");
  longLine.append(QByteArray(84, '!'));
  const QByteArray decoded = UUDecodeText(longLine);
  ASSERT_EQ(decoded.size(), 63);
  EXPECT_EQ(decoded.right(3), QByteArray(3, '\0'));
}

// A text handed over in pieces, cut anywhere (inside a line, between CR and
// LF, inside the end line), decodes as the whole text does.
TEST(UUDecodeText, PiecesDecodeAsTheWholeText) {
  QByteArray longLine("_");
  longLine.append(QByteArray(84, '!'));
  const QByteArray texts[] = {UUEncodeText(bytesOf(200)), "#8\n6)\nC\r\n`\r\n", "#86)C\r\n`\r\n#86)C\r\n",
                              "&86)C86)C", longLine + "\r\n#86)C\r\n", "#86)C\r\n \r\n#86)C"};
  for (const QByteArray &text : texts) {
    const QByteArray whole = UUDecodeText(text);
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
      QByteArray out;
      TUUDecoder decoder(out);
      decoder.Add(text.constData(), cut);
      // The rest one byte at a time.
      for (qsizetype i = cut; i < text.size(); ++i) decoder.Add(text.constData() + i, 1);
      decoder.Finish();
      EXPECT_EQ(out, whole) << text.left(20).toStdString() << " cut at " << cut;
    }
  }
}
