// An archive that inflates without bound in a participant's input folder,
// through the program as a scheduler starts it: "syncomat terminate"
// refuses it within seconds with exit code 1 and an error row naming the
// archive in its input folder and the bound; the archive waits where it
// lies and nothing of it is left beside it. The next run is not held by
// the pass lock: it refuses the archive again with a row of its own.
#include <QDir>
#include <QElapsedTimer>

#include "tests/manager/program_fixture.h"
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

}  // namespace
