// The reading of a transport file before its import: one reading gives its
// sum over every byte, whatever its blocks hold, the first block's mode and
// whether every block merges.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/md5_hex.h"
#include "foundation/txt_file.h"
#include "replication/file/transport_file_scan.h"
#include "tests/replication/block_file.h"

namespace {

const QString kSelect = QStringLiteral("select * from KVD_T where 1 = 1");
const QStringList kFields{"ID", "NAME"};

TEST(TransportFileScan, OneReadingGivesTheSumTheModeAndTheBlocksShape) {
  QTemporaryDir dir;
  const auto file = [&](const QString &name, const QList<BlockSpec> &blocks) {
    return writeBlocks(dir.filePath(name), blocks);
  };
  const QList<QStringList> rows{{"1", "eins"}, {"2", QString(70000, QLatin1Char('z'))}};
  const QString merges = file(QStringLiteral("m.trp"), {{kSelect, kFields, 8, rows}, {kSelect, kFields, 9, rows}});
  const QString tree = file(QStringLiteral("t.trp"), {{kSelect, kFields, 4, rows}, {kSelect, kFields, 8, rows}});
  const QString noId = file(QStringLiteral("n.trp"), {{kSelect, {"NAME"}, 8, {{"a"}}}});
  // The second block's count promises a row more than it holds.
  QByteArray bytes;
  {
    QFile f(merges);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    bytes = f.readAll();
  }
  const QString damaged = dir.filePath(QStringLiteral("d.trp"));
  {
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.left(bytes.lastIndexOf("KAVOR TRP ")) +
            QByteArray(bytes.mid(bytes.lastIndexOf("KAVOR TRP "))).replace("0000000001", "0000000002"));
  }
  const QString version1 = QStringLiteral(NMQ_FIXTURES "/transport/version1.trp");
  const struct {
    QString name;
    bool merges;
    const char *mode;
  } cases[] = {{merges, true, "8"}, {tree, false, "4"}, {noId, false, "8"}, {damaged, false, "8"}, {version1, false, "3"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(QFileInfo(c.name).fileName().toStdString());
    TTransportFileScan scan(c.name);
    const qint64 before = TTxtFile::FileBytesRead();
    EXPECT_EQ(scan.Md5(), Md5FileHex(c.name));
    EXPECT_EQ(scan.EveryBlockMerges(), c.merges);
    EXPECT_EQ(scan.FirstMode(), QLatin1String(c.mode));
    EXPECT_EQ(scan.Md5(), Md5FileHex(c.name));
    // Once, and for a first block without the magic its header once more.
    const qint64 read = TTxtFile::FileBytesRead() - before, size = QFileInfo(c.name).size();
    if (c.name == version1) EXPECT_LE(read, 2 * size);
    else EXPECT_EQ(read, size);
  }
  // A file that is not there is neither read nor made.
  TTransportFileScan missing(dir.filePath(QStringLiteral("fehlt.trp")));
  EXPECT_EQ(missing.Md5(), QString());
  EXPECT_FALSE(missing.EveryBlockMerges());
  EXPECT_EQ(missing.FirstMode(), QString());
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fehlt.trp"))));
}

}  // namespace
