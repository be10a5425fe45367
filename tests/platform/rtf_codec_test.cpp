// The RTF codec on hand-made documents: what a rich-edit control writes
// read from its bytes, texts that are no RTF, the writer's document and the
// round trip of texts through the writer.
#include <gtest/gtest.h>

#include <QList>

#include "platform/rtf_codec.h"

namespace {

struct ReadCase {
  const char *name;
  QByteArray rtf;
  QString text;
};

class RtfRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RtfRead, GivesThePlainText) {
  EXPECT_EQ(rtfToPlainText(GetParam().rtf).toStdString(), GetParam().text.toStdString());
}

// The reader has tests of its own (rtf_reader_test); these cases are what
// the codec adds: bytes, and the texts that are no RTF.
INSTANTIATE_TEST_SUITE_P(
    Documents, RtfRead,
    ::testing::Values(
        ReadCase{"RichEditDocument",
                 "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                 "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \\pard\\f0\\fs20 Gr\\'fc\\'dfe aus "
                 "K\\'f6ln\\par\r\nZweite {\\b fett}\\b0  Zeile \\u8364?\\par\r\n}\r\n",
                 QStringLiteral("Grüße aus Köln\r\nZweite fett Zeile €\r\n")},
        ReadCase{"RawBytesAreWindows1252", "{\\rtf1 Gr\xfc\xdf" "e \x80}", QStringLiteral("Grüße €")},
        ReadCase{"PlainUtf8IsNoDocument", "Grüße\r\n", QStringLiteral("Grüße\r\n")},
        ReadCase{"PlainWindows1252", "Gr\xfc\xdf" "e", QStringLiteral("Grüße")},
        ReadCase{"LeadingBlankIsNoDocument", " {\\rtf1 x}", QStringLiteral(" {\\rtf1 x}")}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(RtfWrite, MinimalDocument) {
  EXPECT_EQ(plainTextToRtf(QStringLiteral("Grüße {x}\\\r\nZeile 2\t€ 日")).toStdString(),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\r\n"
            "\\f0\\fs16 Gr\\'fc\\'dfe \\{x\\}\\\\\\par\r\nZeile 2\\tab \\'80 \\u26085?}");
}

TEST(RtfWrite, RoundTripKeepsTheTextWithCrLfBreaks) {
  const QList<std::pair<QString, QString>> cases = {
      {QString(), QString()},
      {QStringLiteral("eine Zeile"), QStringLiteral("eine Zeile")},
      {QStringLiteral("a\nb\rc\r\nd"), QStringLiteral("a\r\nb\r\nc\r\nd")},
      {QStringLiteral("endet mit Umbruch\r\n"), QStringLiteral("endet mit Umbruch\r\n")},
      {QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n\r\n")},
      {QStringLiteral("Grüße {x} \\ € \t ÿ"), QStringLiteral("Grüße {x} \\ € \t ÿ")},
      {QString::fromUtf8("日本語 \U0001F600 \u0100"), QString::fromUtf8("日本語 \U0001F600 \u0100")},
  };
  for (const auto &[text, expected] : cases) {
    const QByteArray rtf = plainTextToRtf(text);
    EXPECT_TRUE(isRtfDocument(rtf));
    EXPECT_EQ(rtfToPlainText(rtf).toStdString(), expected.toStdString()) << rtf.toStdString();
    for (char byte : rtf) EXPECT_LT(static_cast<unsigned char>(byte), 0x80) << rtf.toStdString();
  }
}

}  // namespace
