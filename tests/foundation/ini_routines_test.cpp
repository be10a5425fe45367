// Ini routines by file name: defaults, warnings, typed values, sections,
// continuation keys, and the bytes of written files.
#include "foundation/ini_routines.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/message_output.h"
#include "platform/ini_file.h"
#include "platform/local_message.h"
#include "platform/registry_store.h"
#include "platform/string_list.h"
#include "platform/ui_service.h"
#include "sql_log_viewer_stub.h"

namespace {

// Gives an empty array when the file cannot be opened.
QByteArray readBytes(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture files lie below the NMQ_FIXTURES folder that is fixed when the program is built.
QString fixture(const char *name) {
  return QStringLiteral(NMQ_FIXTURES "/ini/") + QLatin1String(name);
}

class IniRoutines : public ::testing::Test {
 protected:
  // Internal warnings take the program's way to the SQL-log viewer.
  void SetUp() override {
    file_ = dir_.filePath(QStringLiteral("test.ini"));
    // The sink installed before is kept so that TearDown can put it back for the tests that
    // follow.
    previousSink_ = setInternalWarningSink(&messageOutputWarningSink());
  }
  void TearDown() override { setInternalWarningSink(previousSink_); }

  // The texts of the boxes shown so far.
  QStringList boxes() {
    QStringList texts;
    for (const ScriptedUiService::Record &r : ui->records()) texts << r.message.text;
    return texts;
  }

  // A failing ASSERT here returns only from this helper, and the test goes on.
  void writeFile(const QByteArray &bytes) {
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // QFile::copy keeps the source's permissions, so owner read and write are set to let the test
  // write to its copy.
  QString copyFixture(const char *name) {
    const QString target = dir_.filePath(QLatin1String(name));
    EXPECT_TRUE(QFile::copy(fixture(name), target));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
  }

  ScriptedUiGuard ui;
  QTemporaryDir dir_;
  QString file_;
  TInternalWarningSink *previousSink_ = nullptr;
};

}  // namespace

TEST_F(IniRoutines, ReadIniDefaultsAndWarnings) {
  writeFile("[S]\r\nleer=\r\nwert=x\r\n");
  // Section and key names ignore case. An empty value, a missing key and an empty file name each
  // give the default, while readIniStr on a missing file gives an empty string.
  EXPECT_EQ(readIni(file_, QStringLiteral("s"), QStringLiteral("WERT"), QStringLiteral("d")),
            QStringLiteral("x"));
  EXPECT_EQ(readIni(file_, QStringLiteral("S"), QStringLiteral("leer"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_EQ(readIni(file_, QStringLiteral("S"), QStringLiteral("fehlt"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_EQ(readIni(QString(), QStringLiteral("S"), QStringLiteral("wert"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_EQ(readIniStr(dir_.filePath(QStringLiteral("fehlt.ini")), QStringLiteral("S"),
                       QStringLiteral("wert")),
            QString());
  EXPECT_TRUE(boxes().isEmpty());

  // Internal warnings go to the SQL-log viewer; the two trailing blanks
  // separate the (absent) component names.
  {
    ViewerStub viewer;
    // A blank section returns an empty string, not the default, and sends the warning. The warning
    // text ends with file, section, key and two blanks: section " " yields the three blanks before
    // "wert".
    EXPECT_EQ(readIni(file_, QStringLiteral(" "), QStringLiteral("wert"), QStringLiteral("d")),
              QString());
    EXPECT_TRUE(viewer.received(localMessageBytes(
        1, QStringLiteral("interne Warnung: no section for readini ") + file_ +
               QStringLiteral("   wert  "))));
  }
  {
    ViewerStub viewer;
    // An empty key does the same, and the section "S" shows in the warning instead.
    EXPECT_EQ(readIni(file_, QStringLiteral("S"), QString(), QStringLiteral("d")), QString());
    EXPECT_TRUE(viewer.received(localMessageBytes(
        1, QStringLiteral("interne Warnung: no key for readini ") + file_ +
               QStringLiteral(" S   "))));
  }
  EXPECT_TRUE(boxes().isEmpty());
}

// A folder path is reported in one error box from readIni, and the caller still gets the default.
TEST_F(IniRoutines, UnreadableFileIsReportedAndGivesTheDefault) {
  // A folder of that name exists but cannot be read as a file.
  EXPECT_EQ(readIni(dir_.path(), QStringLiteral("S"), QStringLiteral("wert"), QStringLiteral("d")),
            QStringLiteral("d"));
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("EIniFileException from readIni()\r\n")));
  EXPECT_EQ(ui->records()[0].message.kind, mtError);
}

TEST_F(IniRoutines, TypedReads) {
  // Only "1" reads as true: "true" and "yes" read as false even with default true. "12abc" gives
  // its leading digits 12, "$1F" is read as hex 31, "abc" gives 0 rather than the default, and
  // only a missing key gives the default.
  writeFile("[S]\r\nwahr=1\r\ntrue=true\r\nyes=yes\r\nzahl=12abc\r\nhex=$1F\r\nnix=abc\r\n");
  struct {
    const char *key;
    bool def, expected;
  } bools[] = {{"wahr", false, true}, {"true", true, false}, {"yes", true, false},
               {"fehlt", true, true}, {"fehlt", false, false}};
  for (const auto &c : bools)
    EXPECT_EQ(readIniBool(file_, QStringLiteral("S"), QLatin1String(c.key), c.def), c.expected)
        << c.key;
  struct {
    const char *key;
    int def, expected;
  } ints[] = {{"zahl", 5, 12}, {"hex", 0, 31}, {"nix", 5, 0}, {"fehlt", -7, -7}};
  for (const auto &c : ints)
    EXPECT_EQ(readIniInt(file_, QStringLiteral("S"), QLatin1String(c.key), c.def), c.expected)
        << c.key;
}

TEST_F(IniRoutines, WrittenNewFileMatchesGoldenFile) {
  const QString s = QStringLiteral("Export");
  // writeIni returns true when the file was written. Two sections, a continuation-style key, an
  // integer and a path with backslashes and an umlaut must give exactly the golden file's bytes.
  EXPECT_TRUE(writeIni(file_, s, QStringLiteral("Sql#1"), QStringLiteral("select *"), true));
  writeIni(file_, s, QStringLiteral("Sql#2"), QStringLiteral("from t"), true);
  writeIniInt(file_, s, QStringLiteral("Modus"), 3);
  writeIni(file_, QStringLiteral("Optionen"), QStringLiteral("Pfad"), QStringLiteral("C:\\Daten\\ä"),
           true);
  EXPECT_EQ(readBytes(file_), readBytes(fixture("written_new.ini")));
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(IniRoutines, WindowsAnsiFileStaysAnsi) {
  // Names are matched without regard to case, so "login"/"USER" updates the existing "User" entry.
  // The bytes must equal the golden file, so the file's encoding is kept across writes.
  const QString name = copyFixture("ansi_source.ini");
  EXPECT_EQ(readIniStr(name, QStringLiteral("LOGIN"), QStringLiteral("User")), QStringLiteral("Müller"));
  writeIni(name, QStringLiteral("login"), QStringLiteral("USER"), QStringLiteral("Jörg"), true);
  writeIni(name, QStringLiteral("Login"), QStringLiteral("Server"), QStringLiteral("srv"), true);
  writeIni(name, QStringLiteral("Neu"), QStringLiteral("Größe"), QStringLiteral("groß €"), true);
  EXPECT_EQ(readBytes(name), readBytes(fixture("ansi_updated.ini")));
}

TEST_F(IniRoutines, Utf8FileKeepsItsMarkAndLineEnds) {
  // After a boolean and an integer write, the byte-order mark and the LF line ends must still be
  // as in the golden file.
  const QString name = copyFixture("utf8_bom_lf_source.ini");
  EXPECT_EQ(readIniStr(name, QStringLiteral("app"), QStringLiteral("titel")),
            QStringLiteral("Übersicht"));
  writeIniBool(name, QStringLiteral("app"), QStringLiteral("Aktiv"), true);
  writeIniInt(name, QStringLiteral("Zähler"), QStringLiteral("n"), 12);
  EXPECT_EQ(readBytes(name), readBytes(fixture("utf8_bom_lf_updated.ini")));
}

TEST_F(IniRoutines, WriteFailures) {
  // An empty file name fails without a box. For a folder that does not exist, the last argument
  // decides whether the failure is shown: false stays silent, while true shows one box.
  EXPECT_FALSE(writeIni(QString(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), true));
  EXPECT_TRUE(boxes().isEmpty());
  const QString bad = dir_.filePath(QStringLiteral("fehlt/a.ini"));
  EXPECT_FALSE(writeIni(bad, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), false));
  EXPECT_TRUE(boxes().isEmpty());
  EXPECT_FALSE(writeIni(bad, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), true));
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("EIniFileException from writeIni()\r\n")));
}

TEST_F(IniRoutines, SectionsAsLists) {
  // Blanks around "=" are dropped ("b = 2" becomes "b=2"), and a value keeps everything after the
  // first "=" ("1=x").
  writeFile("[S]\r\nb = 2\r\na=1=x\r\n12=zwölf\r\n");
  TStringList list, keys, values;
  list.Add(QStringLiteral("alt"));
  // The section replaces what the list held before: "alt" is gone, and the count is 3.
  EXPECT_EQ(readIniSection(file_, QStringLiteral("s"), list, false), 3);
  EXPECT_EQ(list.Text(), QStringLiteral("b=2\r\na=1=x\r\n12=zwölf\r\n"));
  // With true, only the values are kept, in file order.
  EXPECT_EQ(readIniSection(file_, QStringLiteral("S"), list, true), 3);
  EXPECT_EQ(list.Text(), QStringLiteral("2\r\n1=x\r\nzwölf\r\n"));
  EXPECT_EQ(readIniSection(QString(), QStringLiteral("S"), list, false), 3);  // untouched
  EXPECT_TRUE(boxes().isEmpty());
  // A blank section here gives a box rather than an internal warning, with the file name and two
  // blanks.
  EXPECT_EQ(readIniSection(file_, QStringLiteral(" "), list, false), 0);
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("no section for readini ") + file_ +
                                 QStringLiteral("  ")});

  // Keys come back upper-cased and in sorted order.
  EXPECT_EQ(readIniSectionPairs(file_, QStringLiteral("S"), keys, values, true, true), 3);
  EXPECT_EQ(keys.Text(), QStringLiteral("12\r\nA\r\nB\r\n"));
  EXPECT_EQ(values.Text(), QStringLiteral("2\r\n1=x\r\nzwölf\r\n"));
  EXPECT_EQ(readIniSectionValues(file_, QStringLiteral("S"), values, true), 3);
  EXPECT_EQ(values.Text(), QStringLiteral("\r\n\r\nzwölf\r\n"));

  TStringList stripped;
  stripped.SetText(QStringLiteral("a=1\r\nohne\r\n"));
  // A line without "=" becomes an empty line.
  stripIniNames(stripped);
  EXPECT_EQ(stripped.Text(), QStringLiteral("1\r\n\r\n"));
}

TEST(ReadIniMultiLine, ContinuationKeys) {
  TMemIniFile ini;
  // For a key whose own value is empty, "#1", "#2" and so on are read until the first empty one.
  // "sql#4" is never reached because "sql#3" is empty.
  ini.SetText(QStringLiteral("[T]\r\nsql=\r\nsql#1=select *\r\nsql#2=from t\r\nsql#3=\r\n"
                             "sql#4=never\r\nein=direkt\r\nleer#1=\r\n"));
  QString text;
  EXPECT_TRUE(readIniMultiLine(ini, QStringLiteral("t"), QStringLiteral("SQL"), text));
  // The continuation parts are joined with CRLF.
  EXPECT_EQ(text, QStringLiteral("select *\r\nfrom t"));
  EXPECT_TRUE(readIniMultiLine(ini, QStringLiteral("T"), QStringLiteral("ein"), text));
  EXPECT_EQ(text, QStringLiteral("direkt"));
  // If the first continuation part is empty, the result is false and the text is cleared.
  EXPECT_FALSE(readIniMultiLine(ini, QStringLiteral("T"), QStringLiteral("leer"), text));
  EXPECT_EQ(text, QString());
}

TEST(OfficeVersionText, FromCurVer) {
  const QString word = QStringLiteral("Word.Application");
  // Known version numbers map to a fixed name, and an unknown number comes back unchanged.
  EXPECT_EQ(wordVersionText(word, QStringLiteral("Word.Application.11")), QStringLiteral("Word 2003"));
  EXPECT_EQ(wordVersionText(word, QStringLiteral("Word.Application.8")), QStringLiteral("Word 97"));
  EXPECT_EQ(wordVersionText(word, QStringLiteral("Word.Application.16")),
            QStringLiteral("Word.Application.16"));
  // Without a version text, the registry store is read, and no entry gives an empty string.
  EXPECT_EQ(wordVersionText(word), QString());
  // openOfficeVersionText adds the trailing number of the version text to the given name, and with
  // an empty text the result is empty.
  EXPECT_EQ(openOfficeVersionText(QStringLiteral("StarOffice"),
                                  QStringLiteral("com.sun.star.ServiceManager.1")),
            QStringLiteral("StarOffice 1"));
  EXPECT_EQ(openOfficeVersionText(QStringLiteral("StarOffice"), QString()), QString());
}

TEST(OfficeVersionText, ReadsTheClassKeysCurVer) {
  QTemporaryDir dir;
  const QString store = dir.filePath(QStringLiteral("registry.ini"));
  QFile f(store);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Each class key gets a CurVer entry, so that both lookups read their version from this file.
  f.write("[HKEY_CLASSES_ROOT\\Word.Application\\CurVer]\r\n@=sz:Word.Application.9\r\n"
          "[HKEY_CLASSES_ROOT\\com.sun.star.ServiceManager\\CurVer]\r\n"
          "@=sz:com.sun.star.ServiceManager.2\r\n");
  f.close();
  setRegistryStoreFile(store);
  EXPECT_EQ(wordVersionText(QStringLiteral("Word.Application")), QStringLiteral("Word 2000"));
  EXPECT_EQ(openOfficeVersionText(QStringLiteral("StarOffice")), QStringLiteral("StarOffice 2"));
  setRegistryStoreFile(QString());
  // Once the store is reset, the same lookup finds nothing.
  EXPECT_EQ(openOfficeVersionText(QStringLiteral("StarOffice")), QString());
}
