// The load's reading of a transport file against what its scan saw: it
// hands out every byte of an unchanged file, and of a changed one only the
// chunks before the change, never a byte of the chunk that differs, of a
// file cut short or of one that goes on.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "foundation/txt_file.h"
#include "replication/file/transport_file_load.h"
#include "replication/file/transport_file_scan.h"

namespace {

constexpr qint64 kChunk = TTransportFileChunks::kChunkSize;

bool writeFile(const QString &name, const QByteArray &bytes) {
  QFile file(name);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every byte the load's reading hands out, in reads of a few bytes and of
// more than a chunk, as the readers take a transport file.
QByteArray readAll(TTxtFile &file) {
  QByteArray read;
  for (qint64 step = 7; !file.Eof() && !file.HasError(); step = step == 7 ? 3 * kChunk : 7) {
    const QByteArray bytes = file.ReadBytes(step);
    if (bytes.isEmpty()) break;
    read += bytes;
  }
  return read;
}

TEST(TransportFileLoad, HandsOutOnlyChunksTheScanSaw) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("t.trp"));
  const struct {
    const char *change;
    qint64 size;  // of the file the scan reads
    std::function<void(QByteArray &)> change_;
    qint64 handedOut;  // -1: all of it
  } cases[] = {
      {"none", 2 * kChunk + 100, [](QByteArray &) {}, -1},
      {"none, whole chunks", 2 * kChunk, [](QByteArray &) {}, -1},
      {"a byte of the second chunk", 2 * kChunk + 100, [](QByteArray &b) { b[kChunk + 5] = 'X'; }, kChunk},
      {"a byte of the last chunk", 2 * kChunk + 100, [](QByteArray &b) { b[2 * kChunk + 99] = 'X'; }, 2 * kChunk},
      {"cut by a byte", 2 * kChunk + 100, [](QByteArray &b) { b.chop(1); }, 2 * kChunk},
      {"cut after a chunk", 2 * kChunk + 100, [](QByteArray &b) { b.truncate(kChunk); }, kChunk},
      {"a byte added", 2 * kChunk + 100, [](QByteArray &b) { b += 'X'; }, 2 * kChunk},
      {"a byte added to whole chunks", 2 * kChunk, [](QByteArray &b) { b += 'X'; }, kChunk},
      {"bytes added to an empty file", 0, [](QByteArray &b) { b += "KAVOR"; }, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.change);
    QByteArray bytes(c.size, Qt::Uninitialized);
    for (qint64 i = 0; i < c.size; ++i) bytes[i] = char('a' + i % 23);
    ASSERT_TRUE(writeFile(name, bytes));
    TTransportFileScan scan(name);
    ASSERT_FALSE(scan.Md5().isEmpty());
    c.change_(bytes);
    ASSERT_TRUE(writeFile(name, bytes));
    std::unique_ptr<TTxtFile> file;
    ASSERT_TRUE(openTransportFileForLoad(file, name, scan.Chunks()));
    const QByteArray read = readAll(*file);
    const bool changed = c.handedOut >= 0;
    EXPECT_EQ(read, changed ? bytes.left(c.handedOut) : bytes);
    EXPECT_EQ(scan.Chunks()->Changed(), changed);
    // An empty file's end is found without a read.
    EXPECT_EQ(file->HasError(), changed && c.size > 0);
  }
}

// A file the scan did not read is read as it is, unchecked.
TEST(TransportFileLoad, WithoutAScanTheFileIsReadAsItIs) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("t.trp"));
  ASSERT_TRUE(writeFile(name, "KAVOR"));
  TTransportFileScan scan(name);
  EXPECT_EQ(scan.Chunks(), nullptr);
  std::unique_ptr<TTxtFile> file;
  ASSERT_TRUE(openTransportFileForLoad(file, name, scan.Chunks()));
  EXPECT_EQ(readAll(*file), "KAVOR");
  EXPECT_FALSE(openTransportFileForLoad(file, dir.filePath(QStringLiteral("fehlt.trp")), nullptr));
}

}  // namespace
