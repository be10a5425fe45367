// The folders "syncomat terminate" works in: a symbolic link in place of
// the output folder's "Temp" or the input folder's "Archiv" refuses the
// run and nothing is deleted, moved or written through it; with every name
// of the temporary working folder taken the program ends before any pass;
// the folder of the SQL log file is made when missing, never written
// through a link, and no statement fails for it.
#include <QDir>
#include <QFile>

#include <unistd.h>

#include "replication/file/archives.h"
#include "replication/file/md5_sidecar.h"
#include "tests/manager/program_fixture.h"

namespace {

const auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                     QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

class ProgramFolders : public ProgramTest {
 protected:
  // An installation with one participant that imports from "in" and
  // exports to "out", and a folder "victim" that a link may point at.
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"in", "out", "victim"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
    write(path(QStringLiteral("victim/keep.txt")), "bleibt");
    install(QStringLiteral("server"), 1,
            QStringLiteral("insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) "
                           "values ('P1', 1001, 'K01', 'Gegenseite', '%1', '%2', '06:00', -1)")
                .arg(path(QStringLiteral("in")), path(QStringLiteral("out"))));
  }

  QString rows(const QString &code) {
    return query(QStringLiteral("server"), QStringLiteral("select bez || '|' || nvl(prot, '') from kvd_d1722 "
                                                         "where code = '%1' order by rowid")
                                               .arg(code));
  }
  QStringList entries(const QString &folder) const {
    return QDir(path(folder)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
};

struct LinkedFolder {
  const char *name;
  const char *link;  // the folder that is a link to "victim"
};
void PrintTo(const LinkedFolder &linked, std::ostream *out) { *out << linked.name; }

class LinkedFolderRun : public ProgramFolders, public ::testing::WithParamInterface<LinkedFolder> {};

// The run fails with its error row naming the folder; the archive waiting
// in the input folder stays there, and the link's target keeps what it
// held and gets nothing.
TEST_P(LinkedFolderRun, IsRefusedAndNothingGoesThroughTheLink) {
  const QString link = QLatin1String(GetParam().link);
  QString file = path(QStringLiteral("in/REPLI_240307_140000_S_001_001.trp"));
  write(file, "von der Gegenseite");
  ASSERT_TRUE(writeMd5File(file));
  ASSERT_TRUE(zipFile(file, false, true, false, true));
  ASSERT_TRUE(QFile::link(path(QStringLiteral("victim")), path(link)));
  EXPECT_EQ(runProgram(QStringLiteral("server")), 1) << output.data();
  const QString errors = rows(QStringLiteral("FEHLER"));
  EXPECT_TRUE(errors.contains(QStringLiteral("Das Verzeichnis ") + path(link) +
                              QStringLiteral("/ ist eine symbolische Verknüpfung und wird nicht verwendet.")))
      << errors.toStdString();
  EXPECT_EQ(entries(QStringLiteral("victim")), QStringList{"keep.txt"});
  EXPECT_TRUE(entries(QStringLiteral("in")).contains(QStringLiteral("REPLI_240307_140000_S_001_001_trp.zip")));
  EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
}

INSTANTIATE_TEST_SUITE_P(ProgramFolders, LinkedFolderRun,
                         ::testing::Values(LinkedFolder{"Temp", "out/Temp"}, LinkedFolder{"Archiv", "in/Archiv"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProgramFolders, WithEveryTemporaryNameTakenTheProgramEndsBeforeAnyPass) {
  const QString user = path(QStringLiteral("tmp/nmq-")) + QString::number(::geteuid());
  ASSERT_TRUE(QDir().mkdir(user));
  ASSERT_TRUE(QFile::setPermissions(user, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  for (int n = 0; n < 1000; ++n)
    write(user + QStringLiteral("/syncomat.") + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), QByteArray());
  EXPECT_EQ(runProgram(QStringLiteral("server")), 2) << output.data();
  EXPECT_TRUE(output.contains("Es konnte kein temporärer Ordner angelegt werden")) << output.data();
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_d1722")), "0");
  EXPECT_EQ(entries(QStringLiteral("out")), QStringList());
}

// A scheduler's environment names no runtime folder: the program takes the
// user's own temporary folder for it, so nothing is said about it and no
// other folder is made in the temporary path.
TEST_F(ProgramFolders, WithoutARuntimeFolderTheRunSaysNothingAboutIt) {
  QProcessEnvironment env = programEnvironment();
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  EXPECT_EQ(runProgram(QStringLiteral("server"), env), 0) << output.data();
  EXPECT_FALSE(output.contains("XDG_RUNTIME_DIR")) << output.data();
  EXPECT_EQ(entries(QStringLiteral("tmp")), QStringList{QStringLiteral("nmq-") + QString::number(::geteuid())});
}

// With the SQL log written to a file: a missing folder is made for the
// user alone; a link in its place is not written through. Either way the
// run goes on as without the file.
TEST_F(ProgramFolders, TheSqlLogFolderIsMadeOrLeftAndTheRunGoesOn) {
  const QString folder = path(QStringLiteral("sqllog/deeper"));
  const QString connection = path(QStringLiteral("server/connection.ini"));
  write(connection, "[Login]\nuser=demo\nalias=" + database(QStringLiteral("server")).toUtf8() +
                        "\n[Debug]\nProtUse=1\nProt2File=1\nProtPath=" + folder.toUtf8() + "\n");
  QFile ini(path(QStringLiteral("server/syncomat.ini")));
  ASSERT_TRUE(ini.open(QIODevice::Append));
  ini.write("[Options]\nProtUse=1\n");
  ini.close();

  EXPECT_EQ(runProgram(QStringLiteral("server")), 0) << output.data();
  EXPECT_EQ(QFile::permissions(folder) & kOthers, 0);
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("Pondo *.txt")}, QDir::Files).size(), 1);

  ASSERT_TRUE(QDir(path(QStringLiteral("sqllog"))).removeRecursively());
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sqllog"))));
  ASSERT_TRUE(QFile::link(path(QStringLiteral("victim")), folder));
  EXPECT_EQ(runProgram(QStringLiteral("server")), 0) << output.data();
  EXPECT_EQ(entries(QStringLiteral("victim")), QStringList{"keep.txt"});
  EXPECT_EQ(rows(QStringLiteral("FEHLER")), QString());
}

}  // namespace
