// Runs of a participant on the embedded engine: the rows of a real run,
// its archives and the temporary folder, folders swapped for links while
// it runs, the direction of definition lines, the information run, a text
// outside the code page, and a failure at each step by a real fault that
// leaves the participant to deliver its rows the next time.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>

#include "platform/zip_extract.h"
#include "replication/file/md5_sidecar.h"
#include "tests/manager/manager_fixture.h"
#include "tests/replication/block_file.h"

namespace {

const QString kArchive = QStringLiteral("REPLI_240307_140509_A_001_001_trp.zip");

class ManagerRun : public ManagerTest {
 public:
  // Participant A, last run yesterday; one row of kvd_a01 changed since.
  void SetUp() override {
    ManagerTest::SetUp();
    createDatabase(settings(QStringLiteral("time_int=60\r\nignore_starttime=1")) +
                   line(1, QStringLiteral("select * from kvd_a01"), QStringLiteral("ADD_LAST_TRANS_REPLI_DATE=1")) +
                   participant(QStringLiteral("A"), QStringLiteral("in"), QStringLiteral("out"), QStringLiteral("08:00"),
                               QStringLiteral("to_date('06.03.2024 10:00', 'dd.mm.yyyy hh24:mi')")) +
                   QStringLiteral("insert into kvd_a01 (id, name, mandant, ins_date, upd_date, deleted) values ('alt', 'Alt', -1,"
                                  " to_date('01.03.2024', 'dd.mm.yyyy'), to_date('01.03.2024', 'dd.mm.yyyy'), 0);\r\n"
                                  "insert into kvd_a01 (id, name, mandant, ins_date, upd_date, deleted) values ('neu', 'Neu', -1,"
                                  " to_date('01.03.2024', 'dd.mm.yyyy'), to_date('07.03.2024 12:00', 'dd.mm.yyyy hh24:mi'), 0);\r\n"));
    QDir().mkpath(root + QStringLiteral("out/Temp"));
    QDir().mkpath(root + QStringLiteral("in"));
  }

  QString participantA() {
    return rows(QStringLiteral("select last_repli, last_state, last_count, last_files from kvd_s1722")).value(0);
  }
};

TEST_F(ManagerRun, ARealRunRecordsImportAndExportAndDeliversItsArchive) {
  QDir().mkpath(root + runFolder(QStringLiteral("out")));
  writeFile(runFolder(QStringLiteral("out")) + QStringLiteral("/alt.zip"), QStringLiteral("aus dem letzten Lauf"));
  // Files that an earlier version left in Temp itself may be another
  // installation's: they stay.
  writeFile(QStringLiteral("out/Temp/fremd.zip"), QStringLiteral("nicht von diesem Lauf"));
  ASSERT_EQ(start(), 0);
  core->RunDueReplications();
  EXPECT_TRUE(core->LastPassSucceeded()) << rows("select prot from kvd_d1722").join("\n").toStdString() << boxes().join("\n").toStdString();
  EXPECT_EQ(protocol(), (QStringList{
                            "APP|0|Programmstart",
                            "OK|0|Import für Teilnehmer A - Import-Dateien: 0, Dauer: 00:00:00 - Ok",
                            "OK|0|Export für Teilnehmer A - Export-Abfragen: 1, Sätze: 1, Dauer: 00:00:00 - Ok",
                        }));
  EXPECT_EQ(participantA(), QStringLiteral("2024-03-07 14:05:09|0|0|0"));
  EXPECT_EQ(files(QStringLiteral("out")), QStringList{kArchive});
  // The archives stay in the run's folder until the next real run empties it.
  EXPECT_EQ(files(runFolder(QStringLiteral("out"))), QStringList{kArchive});
  EXPECT_EQ(files(QStringLiteral("out/Temp")), QStringList{QStringLiteral("fremd.zip")});
  EXPECT_TRUE(QDir(root + QStringLiteral("in/Archiv")).exists());
  EXPECT_EQ(core->ExitCode(), 0);
}

// What lies beside this run's own files, also in its own folder and named
// like them, is neither packed nor shipped: packing takes the files the
// export named.
TEST_F(ManagerRun, OnlyTheRunsOwnFilesAreShipped) {
  ASSERT_EQ(start(), 0);
  const QString own = runFolder(QStringLiteral("out")) + QStringLiteral("/REPLI_240307_140509_A_001_");
  view.onStatus = [&](const QString &text) {
    if (text != QLatin1String("Dateien komprimieren...")) return;
    for (const QString &name : {QStringLiteral("out/Temp/REPLI_240307_140509_A_001_002.trp"), own + QStringLiteral("002.trp")}) {
      writeFile(name, QStringLiteral("Inhalt"));
      writeFile(name + QStringLiteral(".md5"), QStringLiteral("00000000000000000000000000000000"));
    }
  };
  core->RunDueReplications();
  EXPECT_TRUE(core->LastPassSucceeded());
  EXPECT_EQ(files(QStringLiteral("out")), QStringList{kArchive});
  EXPECT_TRUE(QFileInfo::exists(root + own + QStringLiteral("002.trp")));
  EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("out/Temp/REPLI_240307_140509_A_001_002.trp")));
}

// A staged copy that goes before it is published (a carrier that moves
// such files, say) is staged again from the run's folder: the archive
// goes out and the participant is stamped.
TEST_F(ManagerRun, AStagedCopyThatWentIsStagedAgain) {
  ASSERT_EQ(start(), 0);
  view.onStatus = [this](const QString &text) {
    if (text.startsWith(QLatin1String("Es wird keine Replikation")))
      QFile::remove(root + QStringLiteral("out/") + staged(kArchive));
  };
  core->RunDueReplications();
  EXPECT_TRUE(core->LastPassSucceeded()) << protocol().join(u'\n').toStdString();
  EXPECT_EQ(participantA(), QStringLiteral("2024-03-07 14:05:09|0|0|0"));
  EXPECT_EQ(files(QStringLiteral("out")), QStringList{kArchive});
}

// Someone who may make entries in the output folder swaps a folder for a
// link to a folder of theirs while the run goes on, or puts a link where
// the run's archive is to be staged.
struct Swap {
  const char *name;
  const char *status;  // the status text at whose start it happens
  const char *folder;  // renamed to "held", a link to "victim" in its place
  bool linkStaged;     // a link to victim/keep.zip in place of the staged archive
  bool viaWorkFolder = false;  // files written in the working folder first
};

void PrintTo(const Swap &swap, std::ostream *out) { *out << swap.name; }

class ManagerRunSwap : public ManagerRun, public ::testing::WithParamInterface<Swap> {
 public:
  void swap(const Swap &s) {
    if (*s.folder) {
      ASSERT_TRUE(QDir(root).rename(QLatin1String(s.folder), QStringLiteral("held")));
      ASSERT_TRUE(QFile::link(root + QStringLiteral("victim"), root + QLatin1String(s.folder)));
    }
    if (s.linkStaged) {
      ASSERT_TRUE(QFile::link(root + QStringLiteral("victim/keep.zip"), root + QStringLiteral("out/") + staged(kArchive)));
    }
  }

  QByteArray entry(const QString &archive, const QString &name) {
    QByteArray bytes;
    EXPECT_TRUE(TZipExtract(archive).ReadEntry(name, bytes, 1 << 20)) << name.toStdString();
    return bytes;
  }

  // Every text the run stored or wrote into a protocol file.
  QString shownTexts() {
    QString texts = rows(QStringLiteral("select bez || nvl(prot, '') from kvd_d1722")).join(u'\n');
    for (QDirIterator it(root, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly)) texts += QString::fromLatin1(file.readAll());
    }
    return texts;
  }
};

// Swapped for a link, Temp or the output folder stays the folder the run
// opened: the run completes into it with the archive of a run that nothing
// disturbed, byte for byte, and the link's target gets nothing. A link
// where the archive is to be staged fails the run with its error row and
// is not written through. Nothing the run shows or stores names a folder
// by the way the run reaches the one it holds.
TEST_P(ManagerRunSwap, TheRunStaysInItsFoldersAndNothingGoesThroughTheLink) {
  const Swap &s = GetParam();
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("victim")));
  writeFile(QStringLiteral("victim/keep.zip"), QStringLiteral("bleibt"));
  if (s.viaWorkFolder)
    writeIni(QStringLiteral("[App]\r\nConnection=") + root + QStringLiteral("conn.ini\r\n[Options]\r\nFileIOUseTempPath=1\r\n"));
  ASSERT_EQ(start(), 0);
  bool swapped = false;
  view.onStatus = [&](const QString &text) {
    if (swapped || !text.startsWith(QString::fromUtf8(s.status))) return;
    swapped = true;
    swap(s);
  };
  core->RunDueReplications();
  ASSERT_TRUE(swapped);
  EXPECT_EQ(QDir(root + QStringLiteral("victim")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("keep.zip")});
  EXPECT_EQ(QFile(root + QStringLiteral("victim/keep.zip")).size(), 6);
  EXPECT_FALSE(shownTexts().contains(QStringLiteral("/proc/"))) << shownTexts().toStdString();
  if (s.linkStaged) {
    EXPECT_FALSE(core->LastPassSucceeded());
    EXPECT_EQ(participantA(), QStringLiteral("2024-03-06 10:00:00|2|0|0"));
    EXPECT_EQ(protocol().last(),
              QStringLiteral("FEHLER|2|Export für Teilnehmer A - Export-Abfragen: 1, Sätze: 1, Dauer: 00:00:00 - Fehler"));
    EXPECT_TRUE(rows(QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER'"))
                    .join(u'\n')
                    .contains(QStringLiteral("Die Datei ") + root + runFolder(QStringLiteral("out")) + QLatin1Char('/') +
                              kArchive + QStringLiteral(" konnte nicht nach ") + root +
                              QStringLiteral("out/ kopiert werden.")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("out/") + staged(kArchive)).isSymLink());
    return;
  }
  EXPECT_TRUE(core->LastPassSucceeded()) << protocol().join(u'\n').toStdString();
  EXPECT_EQ(participantA(), QStringLiteral("2024-03-07 14:05:09|0|0|0"));
  const bool outputSwapped = QLatin1String(s.folder) == QLatin1String("out");
  const QString delivered = root + (outputSwapped ? "held/" : "out/") + kArchive;
  // The archives stay in the run's folder in the held Temp until the next
  // run empties it.
  if (*s.folder && !outputSwapped) {
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("held/") + identity() + QLatin1Char('/') + kArchive));
  }
  const QString trp = QStringLiteral("REPLI_240307_140509_A_001_001.trp");
  QFile golden(QStringLiteral(NMQ_FIXTURES "/transport/run/") + trp);
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  const QByteArray file = entry(delivered, trp);
  EXPECT_EQ(file, golden.readAll());
  EXPECT_EQ(entry(delivered, trp + QStringLiteral(".md5")), QCryptographicHash::hash(file, QCryptographicHash::Md5).toHex());
}

INSTANTIATE_TEST_SUITE_P(ManagerRun, ManagerRunSwap,
                         ::testing::Values(Swap{"Undisturbed", "Export für", "", false},
                                           Swap{"TempBeforeTheExport", "Export für", "out/Temp", false},
                                           Swap{"TempBeforeTheExportViaTheWorkFolder", "Export für", "out/Temp", false, true},
                                           Swap{"TempBeforePacking", "Dateien komprimieren...", "out/Temp", false},
                                           Swap{"OutputFolderBeforeStaging", "Dateien komprimieren...1/1", "out", false},
                                           Swap{"LinkInPlaceOfTheStagedArchive", "Dateien komprimieren...1/1", "", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ManagerRun, AnInformationRunOnlyCounts) {
  exec(QStringLiteral("update kvd_s172201 set params = 'time_int=60' || char(13) || char(10) || 'record_info=1'"));
  writeFile(QStringLiteral("in/wartet.trp"), QStringLiteral("x"));
  writeFile(QStringLiteral("out/Temp/alt.zip"), QStringLiteral("aus dem letzten Lauf"));
  ASSERT_EQ(start(), 0);
  core->RunDueReplications();
  EXPECT_TRUE(core->LastPassSucceeded());
  EXPECT_EQ(protocol(), QStringList{QStringLiteral("APP|0|Programmstart")});
  EXPECT_EQ(participantA(), QStringLiteral("2024-03-06 10:00:00|0|1|1"));
  EXPECT_EQ(files(QStringLiteral("out/Temp")), QStringList{QStringLiteral("alt.zip")});
  EXPECT_EQ(files(QStringLiteral("out")), QStringList());
  EXPECT_EQ(files(QStringLiteral("in")), QStringList{QStringLiteral("wartet.trp")});
}

TEST_F(ManagerRun, LinesGoInTheirDirection) {
  exec(QStringLiteral("delete from kvd_s1710"));
  exec(line(1, QStringLiteral("select * from kvd_a01"), QStringLiteral("DIRECTION=TOCLIENT")) +
       line(2, QStringLiteral("select * from kvd_a01"), QStringLiteral("DIRECTION=TOSERVER")) +
       line(3, QStringLiteral("select * from kvd_a01")) +
       participant(QStringLiteral("S"), {}, QStringLiteral("server")));
  ASSERT_EQ(start(), 0);
  core->RunDueReplications();
  EXPECT_EQ(files(QStringLiteral("out")),
            (QStringList{"REPLI_240307_140509_A_001_001_trp.zip", "REPLI_240307_140509_A_001_003_trp.zip"}));
  EXPECT_EQ(files(QStringLiteral("server")),
            (QStringList{"REPLI_240307_140509_S_001_001_trp.zip", "REPLI_240307_140509_S_001_002_trp.zip",
                         "REPLI_240307_140509_S_001_003_trp.zip"}));
}

// A value outside Windows-1252 travels with "?" and the run says so: a
// warning row naming table, key and column, counted in the summary.
TEST_F(ManagerRun, ATextOutsideTheCodePageIsNamedInAWarningRow) {
  exec(QStringLiteral("update kvd_a01 set name = 'Łódź 😀 Ωmega' where id = 'neu'"));
  ASSERT_EQ(start(), 0);
  core->RunDueReplications();
  EXPECT_TRUE(core->LastPassSucceeded());
  const QString counted = QStringLiteral("Werte mit Zeichen außerhalb von Windows-1252: 1");
  EXPECT_EQ(protocol().mid(2), (QStringList{
                                   "WARNUNG|0|Export für Teilnehmer A - " + counted,
                                   "OK|0|Export für Teilnehmer A - Export-Abfragen: 1, Sätze: 1, Dauer: 00:00:00, " +
                                       counted + " - Ok",
                               }));
  EXPECT_EQ(rows(QStringLiteral("select prot from kvd_d1722 where code = 'WARNUNG'")),
            QStringList(QStringLiteral("Tabelle kvd_a01, Schlüssel neu, Spalte NAME: Zeichen außerhalb von "
                                       "Windows-1252 wurden durch \"?\" ersetzt")));
}

// A file that fails at every pass: each pass's error row names that
// pass's failure and no earlier one, so its size stays flat; the day's
// protocol file keeps every pass.
TEST_F(ManagerRun, TheErrorRowOfAFileFailingAtEveryPassStaysFlat) {
  exec(QStringLiteral("create trigger nein before insert on kvd_a01 when new.name = 'Kaputt' "
                      "begin select raise(abort, 'Zeile abgelehnt'); end"));
  const QString file = writeBlocks(root + QStringLiteral("in/REPLI_240307_140000_S_001_001.trp"),
                                   {{QStringLiteral("select * from kvd_a01 where 1 = 1"), {"ID", "NAME", "MANDANT"}, 4,
                                     {{"k1", "Gut", "-1"}, {"k2", "Kaputt", "-1"}}}});
  ASSERT_TRUE(writeMd5File(file));
  ASSERT_EQ(start(), 0);
  for (int pass = 1; pass <= 10; ++pass) {
    core->RunDueReplications();
    ASSERT_FALSE(core->LastPassSucceeded()) << pass;
  }
  const QStringList errors = rows(QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER' order by rowid"));
  ASSERT_EQ(errors.size(), 10) << protocol().join(u'\n').toStdString();
  const qsizetype named = errors.first().count(QStringLiteral("Zeile abgelehnt"));
  EXPECT_GT(named, 0) << errors.first().toStdString();
  for (int pass = 2; pass <= 10; ++pass) {
    EXPECT_EQ(errors.at(pass - 1).count(QStringLiteral("Zeile abgelehnt")), named) << pass;
    EXPECT_NEAR(errors.at(pass - 1).size(), errors.at(1).size(), 8) << pass;
  }
  QStringList kept;
  for (QDirIterator it(root, {QStringLiteral("REPLI_240307_140000_S_001_001 Protokoll *.txt")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    kept << it.next();
  ASSERT_EQ(kept.size(), 1);
  QFile day(kept.first());
  ASSERT_TRUE(day.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(day.readAll()).count(QStringLiteral("Zeile abgelehnt")), 10 * named);
}

struct Fault {
  const char *step;
  std::function<void(ManagerRun &)> make, mend;
  const char *row;  // the error row's bez, from its start
};

void PrintTo(const Fault &fault, std::ostream *out) { *out << fault.step; }

class ManagerRunFault : public ManagerRun, public ::testing::WithParamInterface<Fault> {};

TEST_P(ManagerRunFault, FailsTheRunAndTheNextRunDelivers) {
  const Fault &f = GetParam();
  f.make(*this);
  ASSERT_EQ(start(), 0);
  core->RunDueReplications();
  EXPECT_FALSE(core->LastPassSucceeded());
  EXPECT_EQ(participantA(), QStringLiteral("2024-03-06 10:00:00|2|0|0"));
  // The run is kept with its stamp only.
  EXPECT_EQ(rows(QStringLiteral("select count(*) from kvd_d1724")), QStringList{QStringLiteral("0")});
  const QStringList rowsAfterFault = protocol();
  EXPECT_TRUE(rowsAfterFault.last().startsWith(QStringLiteral("FEHLER|2|") + QString::fromUtf8(f.row)))
      << rowsAfterFault.join(u'\n').toStdString();
  EXPECT_EQ(files(QStringLiteral("out")), QStringList());
  EXPECT_TRUE(core->ErrorState());
  f.mend(*this);
  view.throwOn.clear();
  core->RunDueReplications();
  EXPECT_TRUE(core->LastPassSucceeded());
  EXPECT_EQ(participantA(), QStringLiteral("2024-03-07 14:05:09|0|0|0"));
  // The stamped run: who staged its copies, and its export's lower bound.
  EXPECT_EQ(rows(QStringLiteral("select code || '|' || run_time || '|' || staged_by || '|' || export_from from kvd_d1724")),
            QStringList{QStringLiteral("A|2024-03-07 14:05:09|") + identity() + QStringLiteral("|2024-03-06 00:00:00")});
  EXPECT_EQ(protocol().last(),
            QStringLiteral("OK|0|Export für Teilnehmer A - Export-Abfragen: 1, Sätze: 1, Dauer: 00:00:00 - Ok"));
  EXPECT_TRUE(files(QStringLiteral("out")).contains(kArchive));
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, ManagerRunFault,
    ::testing::Values(
        Fault{"import",
              [](ManagerRun &t) {
                t.writeFile(QStringLiteral("in/x.trp"), QStringLiteral("Inhalt"));
                t.writeFile(QStringLiteral("in/x.trp.md5"), QStringLiteral("00000000000000000000000000000000"));
              },
              [](ManagerRun &t) {
                QFile::remove(t.root + QStringLiteral("in/x.trp"));
                QFile::remove(t.root + QStringLiteral("in/x.trp.md5"));
              },
              "Import für Teilnehmer A - Import-Dateien: 1, Dauer: 00:00:00 - Fehler"},
        Fault{"export",
              [](ManagerRun &t) { t.exec(ManagerTest::line(2, QStringLiteral("select * from kvd_fehlt"))); },
              [](ManagerRun &t) { t.exec(QStringLiteral("delete from kvd_s1710 where lfdnr = 2")); },
              "Export für Teilnehmer A - Export-Abfragen: 2, Sätze: 1, Dauer: 00:00:00 - Fehler"},
        Fault{"pack",
              [](ManagerRun &t) { QDir().mkpath(t.root + t.runFolder(QStringLiteral("out/")) + QLatin1Char('/') + kArchive); },
              [](ManagerRun &t) {
                QDir(t.root + t.runFolder(QStringLiteral("out/")) + QLatin1Char('/') + kArchive).removeRecursively();
              },
              "Export für Teilnehmer A - Export-Abfragen: 1, Sätze: 1, Dauer: 00:00:00 - Fehler"},
        Fault{"copy", [](ManagerRun &t) { QDir().mkpath(t.root + QStringLiteral("out/") + kArchive); },
              [](ManagerRun &t) { QDir(t.root + QStringLiteral("out/") + kArchive).removeRecursively(); },
              "Export für Teilnehmer A - Export-Abfragen: 1, Sätze: 1, Dauer: 00:00:00 - Fehler"},
        Fault{"exception", [](ManagerRun &t) { t.view.throwOn = QStringLiteral("Export für"); },
              [](ManagerRun &) {}, "Fehler in doRepli()"},
        // The database refuses the stamp: the staged archive is dropped.
        Fault{"stamp",
              [](ManagerRun &t) {
                t.exec(QStringLiteral("create trigger stempel before update on kvd_s1722 when new.last_repli is not "
                                      "old.last_repli begin select raise(abort, 'gesperrt'); end"));
              },
              [](ManagerRun &t) { t.exec(QStringLiteral("drop trigger stempel")); },
              "Der Lauf des Teilnehmers A konnte nicht gespeichert werden, seine Dateien wurden verworfen."},
        // When the run is over, a folder takes its archive's name: the
        // staged copy cannot be published, so the stamp is taken back.
        Fault{"publish",
              [](ManagerRun &t) {
                t.view.onStatus = [&t](const QString &text) {
                  if (text.startsWith(QLatin1String("Es wird keine Replikation")) &&
                      QFileInfo::exists(t.root + QStringLiteral("out/") + t.staged(kArchive)))
                    QDir(t.root).mkpath(QStringLiteral("out/") + kArchive);
                };
              },
              [](ManagerRun &t) {
                t.view.onStatus = nullptr;
                QDir(t.root + QStringLiteral("out/") + kArchive).removeRecursively();
              },
              "Die Dateien des Teilnehmers A konnten nicht bereitgestellt werden."},
        // The staged copy goes, and the archive it was made from too, so it
        // cannot be staged again: the stamp is taken back.
        Fault{"restage",
              [](ManagerRun &t) {
                t.view.onStatus = [&t](const QString &text) {
                  if (!text.startsWith(QLatin1String("Es wird keine Replikation"))) return;
                  QFile::remove(t.root + QStringLiteral("out/") + t.staged(kArchive));
                  QFile::remove(t.root + t.runFolder(QStringLiteral("out")) + QLatin1Char('/') + kArchive);
                };
              },
              [](ManagerRun &t) { t.view.onStatus = nullptr; },
              "Die Dateien des Teilnehmers A konnten nicht bereitgestellt werden."}),
    [](const ::testing::TestParamInfo<Fault> &info) { return std::string(info.param.step); });

}  // namespace
