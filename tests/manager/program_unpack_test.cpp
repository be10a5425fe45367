// What a participant's input folder delivers, through the program as a
// scheduler starts it: an archive that inflates without bound is refused
// within seconds with exit code 1 and an error row naming the archive in
// its input folder and the bound; the archive waits where it lies and
// nothing of it is left beside it. The next run is not held by the pass
// lock: it refuses the archive again with a row of its own. Transport
// files with names up to the longest whose sidecar a file system holds are
// imported once, also after a run killed while it held one.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include "replication/file/md5_sidecar.h"
#include "tests/manager/program_fixture.h"
#include "tests/replication/block_file.h"
#include "tests/slowdown.h"
#include "tests/zeros_source.h"

namespace {

class ProgramUnpack : public ProgramTest {};

TEST_F(ProgramUnpack, AnInflatingArchiveFailsTheRunWithinSeconds) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("in")));
  install(QStringLiteral("server"), 1,
          QStringLiteral("insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) "
                         "values ('P1', 1001, 'K01', 'Gegenseite', '%1', '', '06:00', -1)")
              .arg(path(QStringLiteral("in"))));
  const QString name = QStringLiteral("REPLI_240307_140000_S_001_001");
  const QString archive = path(QStringLiteral("in/")) + name + QStringLiteral("_trp.zip");
  ASSERT_TRUE(writeZerosArchive(archive, (name + QStringLiteral(".trp")).toUtf8().constData(), qint64(256) << 20));
  const QString refusal = QStringLiteral("Die Datei ") + archive + QStringLiteral(" konnte nicht nach ") +
                          path(QStringLiteral("in/")) +
                          QStringLiteral(" entpacht werden. Der Import wird abgebrochen.\r\n(Der Eintrag ") + name +
                          QStringLiteral(".trp wächst beim Entpacken auf mehr als das 1000-Fache seiner gepackten Größe)");
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(runProgram(QStringLiteral("server")), 1) << output.data();
    EXPECT_LT(took.elapsed(), 20000 * testSlowdown());
    EXPECT_FALSE(output.contains("Sperrdatei")) << output.data();
    EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_d1722 where code = 'FEHLER'")),
              QString::number(run));
    const QString last = query(QStringLiteral("server"),
                               QStringLiteral("select bez || '|' || prot from kvd_d1722 where code = 'FEHLER' and "
                                              "rowid = (select max(rowid) from kvd_d1722 where code = 'FEHLER')"));
    EXPECT_TRUE(last.startsWith(QStringLiteral("Import für Gegenseite - Fehler|"))) << last.toStdString();
    EXPECT_TRUE(last.contains(refusal)) << last.toStdString();
    EXPECT_FALSE(last.contains(QStringLiteral("/proc/"))) << last.toStdString();
    EXPECT_EQ(QDir(path(QStringLiteral("in"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"Archiv", name + QStringLiteral("_trp.zip")}));
  }
}

// Archives each of a transport file of 232 to 251 bytes a name (the
// longest whose sidecar the file system holds: marked, neither name would
// fit whole from 235 on), one of two-byte characters, and a file
// whose name sorts after them. A first run is killed once it took a file
// of a long name; the next imports every file once, the import log names
// each as it arrived, and the same archives delivered again import
// nothing.
TEST_F(ProgramUnpack, TransportFilesOfLongNamesAreImportedOnce) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("in")));
  install(QStringLiteral("server"), 1,
          customerExchange() + QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, start_time, "
                                              "s50_sid) values ('P1', 1001, 'K01', 'Filiale', '%1', '06:00', -1)")
                                   .arg(path(QStringLiteral("in"))));
  QStringList names;
  for (int bytes = 232; bytes <= 251; ++bytes) names << QStringLiteral("L") + QString(bytes - 5, u'x') + ".trp";
  names << QStringLiteral("LL") + QString(120, u'\u00fc') + ".trp" << QStringLiteral("zz.trp");
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("peer"))));
  QStringList ids, logged;
  for (int i = 0; i < names.size(); ++i) {
    ids << QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
    QString file = writeBlocks(path(QStringLiteral("peer/")) + names.at(i),
                               {{QStringLiteral("select * from kvd_d20 where 1 = 1"),
                                 {QStringLiteral("ID"), QStringLiteral("NAME")}, 4,
                                 {{ids.last(), QStringLiteral("Name")}}}});
    ASSERT_TRUE(writeMd5File(file));
    // Packed by the zip tool under a short archive name: our own packing
    // writes beside the archive under a longer name than it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("zip"), {QStringLiteral("-qjm"), path(QStringLiteral("peer/%1.zip").arg(i)),
                                                         file, md5FileName(file)}),
              0);
    logged << names.at(i).chopped(4);
  }
  logged.sort();
  const auto deliver = [&] {
    for (const QString &archive : QDir(path(QStringLiteral("peer"))).entryList({QStringLiteral("*.zip")}))
      ASSERT_TRUE(QFile::copy(path(QStringLiteral("peer/")) + archive, path(QStringLiteral("in/")) + archive));
  };
  deliver();
  EXPECT_EQ(runProgram(QStringLiteral("server"), faultEnvironment("import-taken", 12, "kill")), -1);
  EXPECT_EQ(runProgram(QStringLiteral("server")), 0) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("server")), QStringList());
  EXPECT_EQ(rowTexts(QStringLiteral("server"), QStringLiteral("select id from kvd_d20 order by id")), ids);
  EXPECT_EQ(rowTexts(QStringLiteral("server"),
                     QStringLiteral("select info_1 from KVD_D91 where code = 'TRANSIMP_OK' order by info_1")),
            logged);
  EXPECT_EQ(QDir(path(QStringLiteral("in"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Archiv")});

  execute(QStringLiteral("server"), QStringLiteral("update kvd_d20 set name = 'lokal'"));
  deliver();
  EXPECT_EQ(runProgram(QStringLiteral("server")), 0) << output.data();
  EXPECT_EQ(rowTexts(QStringLiteral("server"), QStringLiteral("select distinct name from kvd_d20")),
            QStringList{QStringLiteral("lokal")});
  EXPECT_EQ(QDir(path(QStringLiteral("in"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Archiv")});
}

}  // namespace
