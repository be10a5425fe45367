// TMemIniFile / TIniFile: names ignoring case, trimmed values, preserved
// lines, encodings, and failures as exceptions.
#include "platform/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/string_list.h"

namespace {

// Gives an empty array when the file cannot be opened, so a missing file never equals an expected
// content.
QByteArray readBytes(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes unchanged, so a test controls the exact encoding and line ends the ini code
// must detect.
void writeBytes(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(MemIniFile, ReadsIgnoringCaseAndTrimming) {
  TMemIniFile ini;
  // The text holds a key before any section, a commented line that looks like a section, a section
  // name with spaces, a line without "=", a key with "#", a second section differing from the
  // first only in case, and an empty section.
  ini.SetText(QStringLiteral("k=vorher\r\n; [Kommentar]\r\n[ Login ]\r\n  User =  Müller  \r\n"
                             "ohne Gleichheitszeichen\r\nsql#1=select *\r\n[login]\r\nuser=zweiter\r\n"
                             "[Leer]\r\n"));
  // Both "[ Login ]" and "[login]" match LOGIN, and the value comes from the first, trimmed on
  // both sides of the "=".
  EXPECT_EQ(ini.ReadString(QStringLiteral("LOGIN"), QStringLiteral("user"), QStringLiteral("x")),
            QStringLiteral("Müller"));
  // "#" is part of the key, not the start of a comment.
  EXPECT_EQ(ini.ReadString(QStringLiteral("Login"), QStringLiteral("SQL#1"), QString()),
            QStringLiteral("select *"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Login"), QStringLiteral("fehlt"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Kommentar")));
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("leer")));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("login"), QStringLiteral("USER")));
  // "k" stands before any section, so it belongs to none of them.
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("Leer"), QStringLiteral("k")));

  TStringList list;
  ini.ReadSection(QStringLiteral("login"), list);
  // Only the first login section's keys are listed, in their written case; the line without "=" is
  // no key.
  EXPECT_EQ(list.Text(), QStringLiteral("User\r\nsql#1\r\n"));
  ini.ReadSections(list);
  // Section names come trimmed, once each, in the spelling of their first appearance.
  EXPECT_EQ(list.Text(), QStringLiteral("Login\r\nLeer\r\n"));
}

TEST(MemIniFile, EraseAndDeleteKeepOtherLines) {
  TMemIniFile ini;
  ini.SetText(QStringLiteral("; Kopf\n[A]\na=1\nb=2\n\n[B]\nc=3\n[a]\nd=4\n"));
  // Section B has no key "a", so this changes nothing.
  ini.DeleteKey(QStringLiteral("a"), QStringLiteral("B"));
  ini.EraseSection(QStringLiteral("A"));
  // Both A and a are erased with their lines, the blank line included; the text is given back with
  // CR LF endings although the input used LF.
  EXPECT_EQ(ini.Text(), QStringLiteral("; Kopf\r\n[B]\r\nc=3\r\n"));
}

TEST(MemIniFile, LineBreaksCannotAddKeysOrSections) {
  TMemIniFile ini;
  ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("x\r\n[B]\r\nc=3"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("B")));
  // Each CR and each LF becomes one space, so the value stays on one line and "[B]" never starts a
  // section.
  EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()),
            QStringLiteral("x  [B]  c=3"));
}

TEST(IniFile, EncodingsAreDetectedAndKept) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("a.ini"));
  // Byte FC is not valid UTF-8 here, so the file is read as the ANSI code page, where it is "ü".
  writeBytes(name, "[S]\nk=M\xFCller\n");
  {
    TIniFile ini(name);
    EXPECT_EQ(ini.FileEncoding(), TMemIniFile::Encoding::Ansi);
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()),
              QStringLiteral("Müller"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("e"), QStringLiteral("€"));
  }
  // The file is written when the object goes out of scope; "€" is byte 80 in the code page and the
  // LF line ends are kept.
  EXPECT_EQ(readBytes(name), QByteArray("[S]\nk=M\xFCller\ne=\x80\n"));
  // A character outside the code page turns the file into UTF-8 rather
  // than losing it.
  TIniFile(name).WriteString(QStringLiteral("S"), QStringLiteral("g"), QStringLiteral("Ω"));
  // Every line is rewritten in UTF-8, not only the new one.
  EXPECT_EQ(readBytes(name), QByteArray("[S]\nk=M\xC3\xBCller\ne=\xE2\x82\xAC\ng=\xCE\xA9\n"));
  EXPECT_EQ(TIniFile(name).FileEncoding(), TMemIniFile::Encoding::Utf8);
}

TEST(IniFile, FailuresRaise) {
  QTemporaryDir dir;
  // The folder does not exist, so the file cannot be written and the expression throws.
  EXPECT_THROW(TIniFile(dir.filePath(QStringLiteral("fehlt/a.ini")))
                   .WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")),
               EIniFileException);
  // A folder of that name exists but cannot be read as a file.
  EXPECT_THROW(TIniFile{dir.path()}, EIniFileException);
}

TEST(IniFile, RewriteKeepsTheFileMode) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("verbindung.ini"));
  writeBytes(name, "[login]\nuser=a\n");
  const auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  ASSERT_TRUE(QFile::setPermissions(name, privateMode));
  TIniFile(name).WriteString(QStringLiteral("login"), QStringLiteral("user"), QStringLiteral("b"));
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther;
  // Only the read and write bits of owner, group and others are compared, so the rewrite must
  // leave the file readable by its owner alone.
  EXPECT_EQ(QFile::permissions(name) & (privateMode | others), privateMode);
  EXPECT_EQ(readBytes(name), QByteArray("[login]\nuser=b\n"));
}
