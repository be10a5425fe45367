// A checksum sidecar holds 32 characters: the folder import reads no more
// of one than that, whatever size a peer gave it, and refuses its file.
#include <gtest/gtest.h>

#include <QFile>

#include "replication/file/md5_sidecar.h"
#include "tests/replication/folder_import_fixture.h"

namespace {

class SidecarSize : public FolderImportTest {};

// The sidecar begins with the file's very sum and goes on for 256 MB (a
// file with holes: no disk taken). Neither the import log's look-up nor
// the check may read it whole.
TEST_F(SidecarSize, ASidecarOfMegabytesIsRefusedUnread) {
  ASSERT_EQ(s(makeTableAndLog()), "");
  const QString file = softDeleteFile(QStringLiteral("1 = 0"));
  ASSERT_FALSE(file.isEmpty());
  {
    QFile sidecar(md5FileName(file));
    ASSERT_TRUE(sidecar.open(QIODevice::ReadWrite));
    ASSERT_TRUE(sidecar.resize(qint64(256) << 20));
  }
  qint64 ms = 0;
  long grownKb = 0;
  EXPECT_FALSE(importFolder(ms, grownKb));
  EXPECT_LT(grownKb, 16 * 1024);
  EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Die Datei-Überprüfung von"))) << s(repliProtocolText);
  EXPECT_TRUE(QFile::exists(file));
}

}  // namespace
