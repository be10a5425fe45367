// An installation set up by an earlier version, run by "syncomat
// terminate" as a scheduler starts it: its first run gives its database
// the import log and the indexes it lacks and says so once, after which an
// archive delivered again is not imported again; a database that cannot be
// brought up to date fails the run and imports nothing.
#include <QDir>
#include <QFile>

#include "replication/file/archives.h"
#include "replication/file/md5_sidecar.h"
#include "tests/manager/program_fixture.h"
#include "tests/replication/block_file.h"

namespace {

class UpgradedInstallation : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    QDir(dir.path()).mkdir(QStringLiteral("in"));
    install(QStringLiteral("server"), 1,
            customerExchange() + QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, start_time, "
                                                "s50_sid) values ('P1', 1001, 'K01', 'Filiale', '%1', '06:00', -1)")
                                     .arg(path(QStringLiteral("in"))));
  }

  // The row A1 "Name 1" in a block of mode 4 (written whatever the dates),
  // packed with its sidecar into an archive kept aside: its path.
  QString peerArchive() {
    QDir().mkpath(path(QStringLiteral("peer")));
    QString file = writeBlocks(path(QStringLiteral("peer/REPLI_240307_140000_S_001_001.trp")),
                               {{QStringLiteral("select * from kvd_d20 where 1 = 1"),
                                 {QStringLiteral("ID"), QStringLiteral("NAME")}, 4,
                                 {{QStringLiteral("A1"), QStringLiteral("Name 1")}}}});
    EXPECT_TRUE(writeMd5File(file));
    EXPECT_TRUE(zipFile(file, false, true, false, true));
    return file;
  }

  void deliver(const QString &archive) {
    ASSERT_TRUE(QFile::copy(archive, path(QStringLiteral("in/")) + QFileInfo(archive).fileName()));
  }

  QString name() { return query(QStringLiteral("server"), QStringLiteral("select name from kvd_d20 where id = 'A1'")); }
  QStringList appRows() {
    return rowTexts(QStringLiteral("server"), QStringLiteral("select bez from kvd_d1722 where code = 'APP' and "
                                                             "bez <> 'Programmstart' and bez <> 'Programmende'"));
  }
};

// The earlier version had neither the import log nor the indexes.
TEST_F(UpgradedInstallation, TheFirstRunGivesItTheImportLogAndAnArchiveDeliveredAgainGoesUnimported) {
  execute(QStringLiteral("server"), QStringLiteral("drop table KVD_D91; drop table kvd_d1723; drop index kvd_d1722_ins_date"));
  const QString archive = peerArchive();
  deliver(archive);
  ASSERT_EQ(runProgram(QStringLiteral("server")), 0) << output.data();
  EXPECT_EQ(appRows(), QStringList{QStringLiteral(
                           "Datenbank ergänzt: Index kvd_d1722_ins_date, Tabelle kvd_d1723, Index kvd_d1723_ins_date, "
                           "Tabelle KVD_D91, Index KVD_D91_INFO, Index KVD_D91_CODE_INS_DATE")});
  EXPECT_EQ(name(), QStringLiteral("Name 1"));

  execute(QStringLiteral("server"), QStringLiteral("update kvd_d20 set name = 'lokal geändert' where id = 'A1'"));
  deliver(archive);
  ASSERT_EQ(runProgram(QStringLiteral("server")), 0) << output.data();
  EXPECT_EQ(name(), QStringLiteral("lokal geändert"));
  EXPECT_EQ(appRows().size(), 1);  // said once
  EXPECT_EQ(QDir(path(QStringLiteral("in"))).entryList(QDir::Files), QStringList());
  EXPECT_EQ(errorRows(QStringLiteral("server")), QStringList());
}

// A log of the program's name without a column the program writes, or a
// name the program's index needs taken by a table: the run fails with a
// row that names what is missing, and the archive waits.
TEST_F(UpgradedInstallation, ADatabaseThatCannotBeBroughtUpToDateImportsNothing) {
  const struct {
    const char *name;
    const char *change;
    const char *missing;
  } cases[] = {
      {"a log without the MD5", "drop index KVD_D91_INFO; alter table KVD_D91 drop column INFO_4",
       "Spalten INFO_4 der Tabelle KVD_D91, Index KVD_D91_INFO."},
      {"an index name taken", "drop table KVD_D91; create table KVD_D91_INFO (x)",
       "Tabelle KVD_D91, Index KVD_D91_INFO, Index KVD_D91_CODE_INS_DATE."},
  };
  const QString archive = peerArchive();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name).replace(u' ', u'_');
    copyInstallation(QStringLiteral("server"), name);
    execute(name, QString::fromLatin1(c.change));
    const QString in = path(name + QStringLiteral("/in"));
    QDir().mkpath(in);
    execute(name, QStringLiteral("update kvd_s1722 set in_path = '%1'").arg(in));
    ASSERT_TRUE(QFile::copy(archive, in + QLatin1Char('/') + QFileInfo(archive).fileName()));
    EXPECT_EQ(runProgram(name), 1) << output.data();
    const QString missing = QString::fromLatin1(c.missing);
    EXPECT_EQ(errorRows(name),
              (QStringList{QStringLiteral("Die Datenbank ist nicht auf dem Stand des Programms, es fehlen: ") + missing,
                           QStringLiteral("Die Teilnehmer werden nicht repliziert, der Datenbank fehlen: ") + missing}));
    EXPECT_EQ(query(name, QStringLiteral("select count(*) from kvd_d20")), QStringLiteral("0"));
    EXPECT_EQ(QDir(in).entryList(QDir::Files), QStringList{QFileInfo(archive).fileName()});
    EXPECT_EQ(participantState(name, QStringLiteral("K01")), QStringLiteral("nie|0"));
  }
}

}  // namespace
