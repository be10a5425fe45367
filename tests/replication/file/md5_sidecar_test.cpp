// The checksum sidecar: its name, its exact bytes, the check against it,
// the sum taken from a kept stream only for its unchanged file, and the
// refusal to leave a sidecar that speaks for nothing.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "foundation/md5_hex.h"
#include "platform/parallel_deflate.h"
#include "platform/ui_service.h"
#include "replication/file/md5_sidecar.h"
#include "tests/data/qstring_printer.h"

namespace {

void write(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray readAll(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(Md5SidecarTest, Names) {
  EXPECT_EQ(md5FileName(QStringLiteral(" /a/x.trp ")), QStringLiteral("/a/x.trp.md5"));
  EXPECT_EQ(md5FileName(QStringLiteral("/a/x.trp.MD5")), QStringLiteral("/a/x.trp.MD5"));
}

TEST(Md5SidecarTest, WrittenAsThirtyTwoLowerCaseDigitsAndChecked) {
  ScriptedUiGuard ui;
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("x.trp"));
  write(name, "abc");
  EXPECT_TRUE(checkMd5File(name));  // no sidecar: nothing to check
  ASSERT_TRUE(writeMd5File(name));
  EXPECT_EQ(readAll(name + QStringLiteral(".md5")), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_TRUE(checkMd5File(name));
  EXPECT_EQ(getFileMd5(name, false), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_TRUE(ui->records().isEmpty());

  for (const QByteArray &bad : {QByteArray("900150983cd24fb0d6963f7d28e17f72\r\n"),
                                QByteArray("900150983CD24FB0D6963F7D28E17F72")}) {
    write(name + QStringLiteral(".md5"), bad);
    EXPECT_FALSE(checkMd5File(name));
    EXPECT_EQ(getFileMd5(name, false), QString::fromLatin1(bad));
    EXPECT_EQ(getFileMd5(name, true), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  }
  ASSERT_EQ(ui->records().size(), 2);
  EXPECT_EQ(ui->records()[0].message.text,
            QStringLiteral("Die Datei-Überprüfung von \r\n") + name + QStringLiteral(" mit\r\n") + name +
                QStringLiteral(".md5 ist fehlgeschlagen.\r\n\r\nDie Datei ist beschädigt. Der Import "
                               "kann nicht durchgeführt werden."));
}

// A file kept with the stream it was written through gets the MD5 summed
// from the stream; a file changed since, or written without one, is read.
TEST(Md5SidecarTest, TheSumOfAKeptStreamStandsOnlyForTheUnchangedFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("x.trp"));
  // Other bytes of the same size in the stream, to show which sum is taken.
  const QByteArray onDisk(5000, 'x'), streamed(5000, 'y');
  const auto md5 = [](const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
  };
  const auto keep = [&](const QByteArray &bytes) {
    auto stream = std::make_unique<TStreamingDeflate>();
    stream->Append(bytes.constData(), bytes.size());
    keepDeflatedStream(name, std::move(stream));
  };
  const auto sidecar = [&] { return writeMd5File(name) ? readAll(name + QStringLiteral(".md5")) : QByteArray(); };
  write(name, onDisk);
  EXPECT_EQ(sidecar(), md5(onDisk));  // no stream
  keep(streamed);
  EXPECT_EQ(sidecar(), md5(streamed));
  EXPECT_EQ(sidecar(), md5(streamed));  // kept until an archive takes the stream
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-100), QFileDevice::FileModificationTime));
  file.close();
  EXPECT_EQ(sidecar(), md5(onDisk));  // rewritten since
  keep(streamed);
  write(name, onDisk + "x");
  EXPECT_EQ(sidecar(), md5(onDisk + "x"));  // appended to since
  keep(streamed);
  EXPECT_EQ(sidecar(), md5(onDisk + "x"));  // the stream holds fewer bytes than the file
}

TEST(Md5SidecarTest, NothingWrittenForAMissingFileAndNoStaleSidecarLeft) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("gone.trp"));
  write(name + QStringLiteral(".md5"), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_FALSE(writeMd5File(name));
  EXPECT_FALSE(QFile::exists(name + QStringLiteral(".md5")));
}

}  // namespace
