// A block header is bounded before it is read: both readers take the
// longest header and refuse a longer one without reading it, and a file
// whose header claims many megabytes is refused by the import with the
// row naming file and block, in little time and memory.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "foundation/nmq_exceptions.h"
#include "foundation/txt_file.h"
#include "replication/file/md5_sidecar.h"
#include "replication/file/transport_file.h"
#include "tests/replication/folder_import_fixture.h"

namespace {

// The header of a block of no rows: a WHERE-less statement, two fields
// and the link value fill.
QString headerWith(const QString &fill) {
  return transportHeaderText(-1, QStringLiteral("select * from KVD_T01"), QStringLiteral("ID;NAME"), 3, false,
                             QString(), QStringLiteral("ID"), fill);
}

// The file of one such block whose header holds length characters.
QString blockOfHeaderLength(const QString &file, int length) {
  TTxtFile out(file, true, false, false, false, false);
  writeTransportBlockHeader(out, headerWith(QString(length - headerWith(QString()).size(), QLatin1Char('x'))));
  return out.Close() ? file : QString();
}

class BlockHeaderBound : public FolderImportTest {};

TEST_F(BlockHeaderBound, BothReadersTakeTheLongestHeaderAndRefuseALongerOneUnread) {
  const QString tooLong = QStringLiteral("Transportdatei fehlerhaft: Der Header ist länger als 1048576 Zeichen.");
  for (const int length : {kMaxTransportHeaderLength, kMaxTransportHeaderLength + 1}) {
    SCOPED_TRACE(length);
    const QString file = blockOfHeaderLength(path(QStringLiteral("h.trp")), length);
    ASSERT_FALSE(file.isEmpty());
    const bool taken = length <= kMaxTransportHeaderLength;
    TTxtFile rowWise(file, false, true, false, false, false);
    QString header, error;
    EXPECT_EQ(readTransportBlockHeader(rowWise, header, error), taken) << s(error);
    EXPECT_EQ(header.size(), taken ? length : 0);
    EXPECT_EQ(error, taken ? QString() : tooLong);
    TTxtFile bulk(file, false, true, false, false, false);
    TnmqTransImpHeader parsed;
    try {
      EXPECT_EQ(readTransportHeader(bulk, parsed), (QStringList{"ID", "NAME"}));
      EXPECT_TRUE(taken);
      EXPECT_EQ(parsed.LinkValue.size(), length - headerWith(QString()).size());
    } catch (const EnmqException &e) {
      EXPECT_FALSE(taken);
      EXPECT_EQ(e.Message(), tooLong);
    }
    // Refused after its prefix and length: nothing of the header read.
    if (!taken) {
      EXPECT_EQ(rowWise.txtPos(), 30);
      EXPECT_EQ(bulk.txtPos(), 30);
    }
  }
}

// A block whose header claims and holds 16 MB, written a megabyte at a
// time so that only the import's reading can raise the peak memory.
TEST_F(BlockHeaderBound, AHeaderOfMegabytesIsRefusedUnreadWithTheBlockNamed) {
  const QString file = in + QStringLiteral("/big.trp");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("KAVOR TRP 02.00.000#0016777216");
    const QByteArray megabyte(1 << 20, 'x');
    for (int i = 0; i < 16; ++i) ASSERT_EQ(out.write(megabyte), megabyte.size());
  }
  ASSERT_TRUE(writeMd5File(file));
  qint64 cpuMs = 0;
  long grownKb = 0;
  EXPECT_FALSE(importFolder(cpuMs, grownKb));
  EXPECT_LT(cpuMs, 2500 * testSlowdown());
  EXPECT_LT(grownKb, 16 * 1024);  // less than the header
  EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("länger als 1048576 Zeichen.\r\nDatei: big.trp, Block 1")))
      << s(repliProtocolText.left(2000));
  EXPECT_TRUE(QFile::exists(file));
}

}  // namespace
