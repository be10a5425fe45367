// The archive component's writing half: bare entry names, deflate, masks,
// an existing archive keeping its other entries, and nothing changed when
// a file is missing.
#include <gtest/gtest.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/zip_archive.h"

namespace {

void write(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Entry name -> (compression method, content).
struct Entry {
  QString name;
  int method;
  QByteArray content;
};

QList<Entry> entries(const QString &archiveName) {
  QList<Entry> result;
  zip_t *archive = zip_open(QFile::encodeName(archiveName).constData(), ZIP_RDONLY, nullptr);
  if (!archive) return result;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, zip_uint64_t(i), 0, &st);
    QByteArray content(qsizetype(st.size), '\0');
    zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
    zip_fread(file, content.data(), st.size);
    zip_fclose(file);
    result.append({QString::fromUtf8(st.name), int(st.comp_method), content});
  }
  zip_discard(archive);
  return result;
}

TEST(ZipArchiveTest, AddsBareNamesDeflatedAndKeepsOtherEntries) {
  QTemporaryDir dir;
  const QByteArray text(4000, 'a');
  write(dir.filePath(QStringLiteral("x.trp")), text);
  write(dir.filePath(QStringLiteral("x.trp.md5")), "0123");
  TZipArchive zip(dir.filePath(QStringLiteral("out/../x_trp.zip")));
  zip.FSpecArgs() << dir.filePath(QStringLiteral("X.TRP*"));
  EXPECT_EQ(zip.Add(), 0);  // the folder "out" is missing
  EXPECT_FALSE(zip.ErrorText().isEmpty());

  zip.SetArchiveName(dir.filePath(QStringLiteral("x_trp.zip")));
  ASSERT_EQ(zip.Add(), 2) << zip.ErrorText().toStdString();
  EXPECT_EQ(zip.SuccessCnt(), 2);
  write(dir.filePath(QStringLiteral("y.trp")), "y");
  zip.FSpecArgs() = QStringList{dir.filePath(QStringLiteral("y.trp"))};
  ASSERT_EQ(zip.Add(), 1);
  const QList<Entry> list = entries(dir.filePath(QStringLiteral("x_trp.zip")));
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].name, QStringLiteral("x.trp"));
  EXPECT_EQ(list[0].method, ZIP_CM_DEFLATE);
  EXPECT_EQ(list[0].content, text);
  EXPECT_EQ(list[1].name, QStringLiteral("x.trp.md5"));
  EXPECT_EQ(list[2].name, QStringLiteral("y.trp"));
}

TEST(ZipArchiveTest, AMissingFileChangesNothing) {
  QTemporaryDir dir;
  write(dir.filePath(QStringLiteral("a.trp")), "a");
  TZipArchive zip(dir.filePath(QStringLiteral("a.zip")));
  zip.FSpecArgs() << dir.filePath(QStringLiteral("a.trp")) << dir.filePath(QStringLiteral("b.trp"));
  EXPECT_EQ(zip.Add(), 0);
  EXPECT_EQ(zip.SuccessCnt(), 0);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.zip"))));
  EXPECT_TRUE(TZipArchive::Works());
}

}  // namespace
