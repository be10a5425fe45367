// Plain text from RTF: line breaks, tabs, code-page bytes, Unicode
// characters with their fallbacks, skipped destinations, escaped
// characters, unbalanced input and texts that are not RTF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QWidget>

#include "syslib/field_routines.h"
#include "platform/rtf_reader.h"

namespace {

// One row of the table below: an RTF input and the plain text rtfPlainText must return for it,
// with what streamed into the failure message so a failing row names itself.
struct RtfCase {
  const char *what;
  const char *rtf;  // UTF-8
  QString text;
};

const RtfCase kCases[] = {
    {"paragraphs; a final \\par leaves its line break",
     "{\\rtf1\\ansi\\deff0 Hallo\\par Welt\\par}", QStringLiteral("Hallo\r\nWelt\r\n")},
    {"line break and tab", "{\\rtf1 a\\line b\\tab c}", QStringLiteral("a\r\nb\tc")},
    {"source line breaks are no text; a backslash before one is a paragraph",
     "{\\rtf1 a\r\nb\\\r\nc}", QStringLiteral("ab\r\nc")},
    {"control word ends at its blank; unknown words are ignored",
     "{\\rtf1\\b fett\\b0  normal}", QStringLiteral("fett normal")},
    {"code page 1252 without \\ansicpg", "{\\rtf1 K\\'e4se \\'80}", QStringLiteral("Käse €")},
    {"code page of \\ansicpg", "{\\rtf1\\ansi\\ansicpg1251 \\'e4\\'e0}", QStringLiteral("да")},
    {"unknown code page reads as 1252", "{\\rtf1\\ansicpg99999 \\'e4}", QStringLiteral("ä")},
    {"multi-byte code page reads its bytes together", "{\\rtf1\\ansicpg932 \\'88\\'9f}",
     QStringLiteral("亜")},
    {"\\u with one fallback character", "{\\rtf1 \\u8364?x}", QStringLiteral("€x")},
    {"\\uc2 skips two fallback bytes", "{\\rtf1\\uc2 \\u8364\\'80\\'80y}", QStringLiteral("€y")},
    {"\\uc0 skips nothing", "{\\rtf1\\uc0 \\u8364 z}", QStringLiteral("€z")},
    {"\\uc holds for its group only", "{\\rtf1 {\\uc2 \\u8364??}\\u8364?a}", QStringLiteral("€€a")},
    {"negative \\u values, a surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}",
     QString::fromUtf8("\xF0\x9F\x98\x80")},
    {"a fallback never crosses a group's end", "{\\rtf1 {\\u8364}b}", QStringLiteral("€b")},
    {"an out-of-range \\u gives nothing", "{\\rtf1 \\u99999999999?q}", QStringLiteral("q")},
    {"a zero byte or character gives nothing, also in a multi-byte code page",
     "{\\rtf1\\ansicpg932 a\\'00b\\u0?c\\'00\\'88\\'9f}", QStringLiteral("abc亜")},
    {"skipped destinations, nested groups kept",
     "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
     "{\\stylesheet{\\s0 Normal;}}{\\info{\\author X}}{\\*\\generator Y;}"
     "{\\pict\\pngblip 89504e}{\\object{\\*\\objdata 01}{\\result R}}Text {\\b fett {\\i kursiv}}}",
     QStringLiteral("Text fett kursiv")},
    {"binary data of a picture is not read as RTF", "{\\rtf1{\\pict\\bin2 }{}A}", QStringLiteral("A")},
    {"escaped characters", "{\\rtf1 \\\\ \\{x\\} a\\~b c\\-d e\\_f}",
     QStringLiteral("\\ {x} a\u00A0b cd e\u2011f")},
    {"text after the closing brace is ignored", "{\\rtf1 abc}ghi}", QStringLiteral("abc")},
    {"a missing closing brace ends quietly", "{\\rtf1 abc{\\b def", QStringLiteral("abcdef")},
    {"an incomplete escape at the end", "{\\rtf1 abc\\'4", QStringLiteral("abc")},
    {"a backslash at the end", "{\\rtf1 abc\\", QStringLiteral("abc")},
    {"not RTF: unchanged", "Hallo {\\rtf1 x}\\par", QStringLiteral("Hallo {\\rtf1 x}\\par")},
    {"empty: unchanged", "", QString()},
};

// All cases run in one test; EXPECT_EQ does not stop the loop, so later rows still run after a
// failure and each failure is known by its what text.
TEST(RtfReaderTest, PlainTextOfEachCase) {
  for (const RtfCase &c : kCases)
    EXPECT_EQ(rtfPlainText(QString::fromUtf8(c.rtf)), c.text) << c.what;
}

// A letter as a word processor writes it (also the fuzzer's seed).
TEST(RtfReaderTest, PlainTextOfALetter) {
  // NMQ_FIXTURES supplies the directory of the fixture files.
  QFile file(QStringLiteral(NMQ_FIXTURES "/rtf/letter.rtf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Latin-1 turns each byte of the file into exactly one character, so the reader gets the file's
  // bytes one for one.
  EXPECT_EQ(rtfPlainText(QString::fromLatin1(file.readAll())),
            QStringLiteral("Sehr geehrte Frau Müller,\r\n\tIhr Termin: 07.03.2024\r\nBetrag 12€\r\n€ Ende\u00A0ok\r\n"));
}

// RtfToText overwrites its output argument, here the preset alt, and works with a parent window as
// well as with none.
TEST(RtfReaderTest, RtfToTextConvertsWithoutAFile) {
  QWidget window;
  QString text = QStringLiteral("alt");
  // The working directory's file list, taken before the calls and compared after them, shows that
  // the conversion leaves no file behind.
  const QStringList before = QDir::current().entryList(QDir::Files);
  RtfToText(&window, QStringLiteral("{\\rtf1 Zeile\\par}"), text);
  EXPECT_EQ(text, QStringLiteral("Zeile\r\n"));
  RtfToText(nullptr, QStringLiteral("{\\rtf1 ohne Fenster}"), text);
  EXPECT_EQ(text, QStringLiteral("ohne Fenster"));
  EXPECT_EQ(QDir::current().entryList(QDir::Files), before);
}

}  // namespace
