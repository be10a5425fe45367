// File size, time and version information, whole files as texts, and the
// file error box.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <QTemporaryDir>

#include "foundation/file_errors.h"
#include "foundation/file_info.h"
#include "foundation/file_text.h"
#include "foundation/path_routines.h"
#include "platform/io_result.h"
#include "platform/ui_service.h"

namespace {

// A missing file gives -1 for size and time and false for clearing attributes. The sparse 5 GB
// file checks sizes beyond 32 bits: 5 * 1024^3 = 5368709120.
TEST(FileInfoTest, SizeTimeAndMissingFiles) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/f.bin");
  EXPECT_EQ(fileSize(file), -1);
  EXPECT_EQ(double(fileTime(file)), -1.0);
  EXPECT_FALSE(clearFileAttributes(file));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(Q_INT64_C(5) * 1024 * 1024 * 1024));  // sparse, 5 GB
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 3, 1), QTime(12, 30), Qt::UTC),
                              QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(fileSize(file), Q_INT64_C(5368709120));
  // The size is grouped by thousands with dots and right-aligned to the given width; a width
  // smaller than the text does not cut it.
  EXPECT_EQ(fileSizeText(file, 16), QStringLiteral("   5.368.709.120"));
  EXPECT_EQ(fileSizeText(file, 2), QStringLiteral("5.368.709.120"));
  EXPECT_EQ(fileDateText(file), QStringLiteral("01.03.2024 12:30:00"));
  // The file is made read-only so that clearFileAttributes has something to undo; write permission
  // is back afterwards.
  QFile::setPermissions(file, QFileDevice::ReadOwner);
  EXPECT_TRUE(clearFileAttributes(file));
  EXPECT_TRUE(QFile::permissions(file) & QFileDevice::WriteOwner);
}

// An empty name or the application's own file reads the application version. A file without
// version information gives "Not defined" as text but an empty version from
// fileVersionInfoVersion.
TEST(FileInfoTest, VersionAndModules) {
  QCoreApplication::setApplicationVersion(QStringLiteral("2.1.0.7"));
  EXPECT_EQ(fileVersionText(QString()), QStringLiteral("2.1.0.7"));
  EXPECT_EQ(fileVersionString(applicationFileName(), QStringLiteral("ProductVersion")),
            QStringLiteral("2.1.0.7"));
  EXPECT_EQ(fileVersionString(QString(), QStringLiteral("CompanyName")), QStringLiteral("Not defined"));
  EXPECT_EQ(fileVersionText(QStringLiteral("/bin/sh")), QStringLiteral("Not defined"));
  EXPECT_EQ(fileVersionInfoVersion(QStringLiteral("/bin/sh")), QString());
  // The version is cleared again because the application object is shared with later tests.
  QCoreApplication::setApplicationVersion(QString());
  // moduleFileName gives the application file for an empty name, maps a DLL-style name to the
  // matching loaded shared library, and gives empty for a name with no loaded module.
  EXPECT_EQ(moduleFileName(QString()), applicationFileName());
  EXPECT_TRUE(moduleFileName(QStringLiteral("QT6CORE.DLL")).contains(QStringLiteral("/libQt6Core.so.6")));
  EXPECT_EQ(moduleFileName(QStringLiteral("NMQ99.DLL")), QString());
}

TEST(FileTextTest, WholeFilesAndFrames) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/p.txt");
  // The text is stored as single-byte Latin-1, so the umlaut is the one byte E4 on disk and reads
  // back as the same text.
  EXPECT_TRUE(saveStrToFile(file, QStringLiteral("Zeile ä\r\n")));
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_EQ(raw.readAll(), QByteArray("Zeile \xe4\r\n"));
  QString text;
  EXPECT_TRUE(loadFileToStr(file, text));
  EXPECT_EQ(text, QStringLiteral("Zeile ä\r\n"));
  const QString rule = QString(60, QLatin1Char('-')) + QStringLiteral("\r\n");
  // framedFileText puts a 60-dash rule around a "Start" header and an "Ende" footer with the file
  // name, adds an extra CRLF after the content, and ends with one more CRLF.
  EXPECT_EQ(framedFileText(file), rule + QStringLiteral("Start ") + file + QStringLiteral("\r\n") + rule +
                                      QStringLiteral("Zeile ä\r\n\r\n") + rule + QStringLiteral("Ende  ") +
                                      file + QStringLiteral("\r\n") + rule + QStringLiteral("\r\n"));
  // Saving an empty text returns false, yet the file then reads as empty, and an empty file gets
  // no frame at all.
  EXPECT_FALSE(saveStrToFile(file, QString()));
  EXPECT_EQ(readFileText(file), QString());
  EXPECT_EQ(framedFileText(file), QString());
  EXPECT_FALSE(saveStrToFile(dir.path() + QStringLiteral("/no/p.txt"), QStringLiteral("x")));
  EXPECT_FALSE(loadFileToStr(dir.path() + QStringLiteral("/none"), text));
  EXPECT_TRUE(waitForFile(10, file));
  EXPECT_FALSE(waitForFile(30, dir.path() + QStringLiteral("/none")));
}

// With IOResult 0 and code 0 no box appears and 0 is returned. A nonzero IOResult is copied into
// code and reset to 0, and a warning with only OK is shown. Code also works as input: preset to 5
// with IOResult already 0, it still produces a box. A custom text replaces the default lead, and
// the error text follows in parentheses.
TEST(FileErrorsTest, BoxAndTexts) {
  ScriptedUiGuard ui;
  int code = 0;
  EXPECT_EQ(fileErrorBox(QStringLiteral("a.txt"), QString(), code), 0);
  EXPECT_TRUE(ui->records().isEmpty());
  setIOResult(2);
  EXPECT_EQ(fileErrorBox(QStringLiteral("a.txt"), QString(), code), 1);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(IOResult(), 0);
  code = 5;
  EXPECT_EQ(fileErrorBox(QStringLiteral("a.txt"), QStringLiteral("Eigener Text."), code), 1);
  ASSERT_EQ(ui->records().size(), 2);
  EXPECT_EQ(ui->records()[0].message.kind, mtWarning);
  EXPECT_EQ(ui->records()[0].message.buttons, mbOK);
  EXPECT_EQ(ui->records()[0].message.text,
            QStringLiteral("Fehler bei Zugriff auf die Datei a.txt. (Datei nicht gefunden)"));
  EXPECT_EQ(ui->records()[1].message.text, QStringLiteral("Eigener Text. (Zugriff auf Datei verweigert)"));
  // The error text follows IOResult, which the box has reset to 0. The 103 text is compared as
  // UTF-8 bytes.
  EXPECT_EQ(ioErrorText(), QString());
  setIOResult(103);
  EXPECT_EQ(ioErrorText().toUtf8(), QByteArray("Datei nicht ge\xc3\xb6""ffnet"));
  // lastOSErrorText reads errno: zero gives an empty text and ENOENT some text.
  errno = 0;
  EXPECT_EQ(lastOSErrorText(), QString());
  errno = ENOENT;
  EXPECT_FALSE(lastOSErrorText().isEmpty());
}

}  // namespace
