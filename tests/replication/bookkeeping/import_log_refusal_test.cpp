// A transport file whose rows are saved but whose entry the import log
// refuses: the run fails, and the file must not be imported again by a
// later run over the changes made since.
#include <gtest/gtest.h>

#include <QFile>

#include "replication/file/md5_sidecar.h"
#include "tests/replication/folder_import_fixture.h"

namespace {

class ImportLogRefusal : public FolderImportTest {};

// The log refuses its entry (a trigger stands for a database that fails
// the insert: full, locked past the wait) after the file's one block (mode
// 4: every row written) is saved. The run fails, the file goes all the
// same; the row changed here afterwards keeps its change at the next run.
TEST_F(ImportLogRefusal, AFileWhoseRowsAreSavedIsNotImportedAgainWhenItsEntryWasRefused) {
  ASSERT_EQ(s(makeTableAndLog()), "");
  ASSERT_EQ(s(c->exec_sql(QStringLiteral("create trigger voll before insert on KVD_D91 begin "
                                         "select raise(abort, 'voll'); end"))),
            "");
  const QString file = writeBlocks(in + QStringLiteral("/a.trp"), {{QStringLiteral("select * from KVD_T01"),
                                                                     {QStringLiteral("ID"), QStringLiteral("NAME")},
                                                                     4,
                                                                     {{QStringLiteral("1"), QStringLiteral("alt")}}}});
  ASSERT_FALSE(file.isEmpty());
  ASSERT_TRUE(writeMd5File(file));
  qint64 ms = 0;
  long grownKb = 0;
  EXPECT_FALSE(importFolder(ms, grownKb));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(s(repliProtocolText).find("konnte nicht im Import-Protokoll vermerkt werden") != std::string::npos);
  ASSERT_EQ(s(c->exec_sql(QStringLiteral("drop trigger voll"))), "");
  ASSERT_EQ(s(c->exec_sql(QStringLiteral("update KVD_T01 set NAME = 'lokal geändert' where ID = '1'"))), "");
  importFolder(ms, grownKb);
  auto st = c->Session()->Connection().prepare(QStringLiteral("select NAME from KVD_T01"));
  ASSERT_TRUE(st && st->execute() && st->next());
  EXPECT_EQ(st->value(0).toText(), QStringLiteral("lokal geändert"));
}

}  // namespace
