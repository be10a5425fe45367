// The archives of a run on their way into the output folder: staging that
// never overwrites nor writes through a link, publishing by name that
// stages a vanished copy again and never replaces a name, and what the
// next run makes of the staged copies a killed run left, beside those of
// another installation.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "manager/archive_outbox.h"
#include "replication/bookkeeping/stamped_runs.h"
#include "replication/file/archives.h"

namespace {

class ArchiveOutbox : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("out")) && QDir(root).mkpath(QStringLiteral("temp/a1")));
  }
  void touch(const QString &name) {
    QFile f(root + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());
  }
  // A real archive, name (a path below root), packing a transport file
  // of the name packed.
  void pack(const QString &name, const QString &packed) {
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("packing")));
    const QString file = root + QStringLiteral("packing/") + packed;
    touch(QStringLiteral("packing/") + packed);
    QString error;
    ASSERT_TRUE(packFileWithSidecar(file, root + name, error)) << error.toStdString();
    ASSERT_TRUE(QFile::remove(file));
  }
  QStringList files(const QString &folder) const { return QDir(root + folder).entryList(QDir::Files, QDir::Name); }
  // An outbox holding the folder out, temp as its Temp and, as the run's
  // own folder, temp/<marker>; its staged copies are marked with marker.
  // alike: the participants whose archive names are alike.
  void open(TArchiveOutbox &outbox, const QString &marker = QStringLiteral("a1"), int alike = 1) {
    TOwnFolder out, temp, own;
    ASSERT_TRUE(out.Open(root + QStringLiteral("out"), TFolderMake::All));
    ASSERT_TRUE(temp.Open(root + QStringLiteral("temp"), TFolderMake::All));
    ASSERT_TRUE(own.OpenSub(temp, marker, true));
    outbox.Hold(std::move(out), std::move(temp), std::move(own), marker, alike);
  }

  QTemporaryDir dir;
  QString root;
};

TEST_F(ArchiveOutbox, StagedCopiesTakeTheirNamesOnlyWhenPublished) {
  TArchiveOutbox outbox;
  open(outbox);
  touch(QStringLiteral("temp/a1/a.zip"));
  touch(QStringLiteral("temp/a1/b.zip"));
  touch(QStringLiteral("out/b.zip"));  // not yet fetched by the peer
  EXPECT_FALSE(outbox.Stage({QStringLiteral("a.zip"), QStringLiteral("b.zip")}));
  EXPECT_EQ(outbox.Error(), QStringLiteral("Die Datei ") + root +
                                QStringLiteral("out/b.zip ist im Ausgangsverzeichnis schon vorhanden."));
  EXPECT_EQ(files(QStringLiteral("out")), QStringList{QStringLiteral("b.zip")});
  ASSERT_TRUE(outbox.Stage({QStringLiteral("a.zip")}));
  EXPECT_EQ(files(QStringLiteral("out")), (QStringList{"a.zip.a1.part", "b.zip"}));
  ASSERT_TRUE(outbox.Publish());
  EXPECT_EQ(files(QStringLiteral("out")), (QStringList{"a.zip", "b.zip"}));
  // A copy another installation (its folder in Temp) or an earlier version
  // staged holds the name too; each is looked up by its name.
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("temp/b2")));
  for (const char *staged : {"c.zip.b2.part", "c.zip.part"}) {
    SCOPED_TRACE(staged);
    touch(QStringLiteral("temp/a1/c.zip"));
    touch(QStringLiteral("out/") + QLatin1String(staged));
    EXPECT_FALSE(outbox.Stage({QStringLiteral("c.zip")}));
    EXPECT_EQ(outbox.Error(), QStringLiteral("Die Datei ") + root +
                                  QStringLiteral("out/c.zip ist im Ausgangsverzeichnis schon vorhanden."));
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("out/") + QLatin1String(staged)));
  }
}

// Whoever may make entries in the output folder cannot have an archive
// written, renamed or removed through a link: a link in place of the
// staged copy or of the final name refuses the archive, a link in place of
// a staged copy is not published, and the output folder stays the one the
// run opened when its name is swapped for a link.
TEST_F(ArchiveOutbox, NothingGoesThroughALinkInTheOutputFolder) {
  TArchiveOutbox outbox;
  open(outbox);
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("victim")));
  touch(QStringLiteral("victim/keep.zip"));
  touch(QStringLiteral("temp/a1/a.zip"));
  const struct {
    const char *link;  // in out, to victim/<target>
    const char *target;
    const char *error;  // after "Die Datei <root>"
  } cases[] = {
      {"a.zip.a1.part", "keep.zip", "temp/a1/a.zip konnte nicht nach %1out/ kopiert werden. (Der Name ist schon vergeben)"},
      {"a.zip.a1.part", "new.zip", "temp/a1/a.zip konnte nicht nach %1out/ kopiert werden. (Der Name ist schon vergeben)"},
      {"a.zip", "new.zip", "out/a.zip ist im Ausgangsverzeichnis schon vorhanden."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.link);
    const QString link = root + QStringLiteral("out/") + QLatin1String(c.link);
    ASSERT_TRUE(QFile::link(root + QStringLiteral("victim/") + QLatin1String(c.target), link));
    EXPECT_FALSE(outbox.Stage({QStringLiteral("a.zip")}));
    EXPECT_EQ(outbox.Error(), QStringLiteral("Die Datei ") + root + QString::fromUtf8(c.error).arg(root));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    ASSERT_TRUE(QFile::remove(link));
  }
  ASSERT_TRUE(outbox.Stage({QStringLiteral("a.zip")}));
  ASSERT_TRUE(QFile::remove(root + QStringLiteral("out/a.zip.a1.part")));
  ASSERT_TRUE(QFile::link(root + QStringLiteral("victim/keep.zip"), root + QStringLiteral("out/a.zip.a1.part")));
  EXPECT_FALSE(outbox.Publish());
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("out/a.zip")));
  outbox.Discard();
  EXPECT_EQ(QDir(root + QStringLiteral("out")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
  EXPECT_EQ(files(QStringLiteral("victim")), QStringList{"keep.zip"});

  ASSERT_TRUE(QDir(root).rename(QStringLiteral("out"), QStringLiteral("held")));
  ASSERT_TRUE(QFile::link(root + QStringLiteral("victim"), root + QStringLiteral("out")));
  ASSERT_TRUE(outbox.Stage({QStringLiteral("a.zip")}));
  ASSERT_TRUE(outbox.Publish());
  EXPECT_EQ(files(QStringLiteral("held")), QStringList{"a.zip"});
  EXPECT_EQ(files(QStringLiteral("victim")), QStringList{"keep.zip"});
}

// What killed runs left staged, found by the archives below Temp: a copy
// of this installation goes out when its run was stamped and goes when
// not, as its rows are exported again; another identity's goes out when
// the database says that identity staged a stamped run of its second (this
// installation's run under an earlier identity, a standby's; an earlier
// version, which kept none, the stamp's), an earlier version's unmarked
// copy always. Copies of another participant, of another identity's other
// runs and of a run in the stamp's second that the database does not know
// (a second database's) stay. Emptying the run's folder afterwards keeps
// another participant's archives only.
TEST_F(ArchiveOutbox, AKilledRunsCopiesAreSettledWhateverIdentityStagedThem) {
  const QString stamped = QStringLiteral("REPLI_240307_140509_K01_Nord_001_001_trp.zip");
  const QString later = QStringLiteral("REPLI_240307_150000_K01_Nord_001_002_trp.zip");
  const QString older = QStringLiteral("REPLI_240307_140000_K01_Nord_001_003_trp.zip");  // an earlier version's
  const QString other = QStringLiteral("REPLI_240307_150000_K01_Nord_2_001_001_trp.zip");  // participant "K01 Nord 2"
  const QString moved = QStringLiteral("REPLI_240307_140509_K01_Nord_001_004_trp.zip");    // staged as b2
  const QString foreign = QStringLiteral("REPLI_240307_130000_K01_Nord_001_005_trp.zip");  // staged as b2
  const TDateTime stamp = EncodeDate(2024, 3, 7) + EncodeTime(14, 5, 9, 0);
  const TDateTime before = EncodeDate(2024, 3, 7) + EncodeTime(13, 0, 0, 0);
  const struct {
    const char *name;
    TDateTime lastRepli;
    QList<TStampedRun> runs;
    QStringList left;
  } cases[] = {
      {"stamped by b2", stamp, {{stamp, "b2"}},
       {stamped, older, moved, foreign + ".b2.part", other + ".a1.part", "x.a1.part"}},
      {"stamped by an earlier version", stamp, {{stamp, ""}, {before, ""}},
       {stamped, older, moved, foreign + ".b2.part", other + ".a1.part", "x.a1.part"}},
      {"stamped by a1", stamp, {{stamp, "a1"}},
       {stamped, older, moved + ".b2.part", foreign + ".b2.part", other + ".a1.part", "x.a1.part"}},
      {"stamped by a1 after an earlier stamp by b2", stamp, {{stamp, "a1"}, {before, "b2"}},
       {stamped, older, moved + ".b2.part", foreign, other + ".a1.part", "x.a1.part"}},
      {"stamped by no kept run", stamp, {},
       {stamped, older, moved + ".b2.part", foreign + ".b2.part", other + ".a1.part", "x.a1.part"}},
      {"never stamped", 0.0, {{before, "b2"}},
       {older, moved + ".b2.part", foreign + ".b2.part", other + ".a1.part", "x.a1.part"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(root + QStringLiteral("out")).removeRecursively();
    QDir(root + QStringLiteral("temp")).removeRecursively();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("temp/a1")) && QDir(root).mkpath(QStringLiteral("temp/b2")));
    TArchiveOutbox outbox;
    open(outbox);
    for (const QString &name : {stamped, later, other, QStringLiteral("x")}) {
      touch("temp/a1/" + name);
      touch("out/" + outbox.StagedName(name));
    }
    touch("temp/a1/$debris.tmp");
    touch("temp/" + older);
    touch("out/" + older + ".part");
    for (const QString &name : {moved, foreign}) {
      touch("temp/b2/" + name);
      touch("out/" + name + ".b2.part");
    }
    QString error;
    EXPECT_TRUE(outbox.Settle(QStringLiteral("K01.Nord"), c.lastRepli, c.runs, error)) << error.toStdString();
    QStringList left = c.left;
    left.sort();
    EXPECT_EQ(files(QStringLiteral("out")).join(u' ').toStdString(), left.join(u' ').toStdString());
    outbox.ClearSource(QStringLiteral("K01.Nord"));
    EXPECT_EQ(files(QStringLiteral("temp/a1")), QStringList{other});
    EXPECT_EQ(files(QStringLiteral("temp/b2")), (QStringList{foreign, moved}));
  }
}

// Codes that differ only by a blank, a dot or "_" give one archive name in
// one second. An archive of another transport file that holds the name, in
// the output folder (published or staged by any installation) or in the
// run's own folder, moves the name to the first later second free
// everywhere; one of the same transport file, or an entry that is no
// archive, refuses it, as that is never overwritten nor sent twice, also
// where it moved on and the seconds before it were fetched (three codes
// alike: two seconds on at most).
TEST_F(ArchiveOutbox, ANameAnotherParticipantsArchiveHoldsTakesTheNextFreeSecond) {
  const QString ours = QStringLiteral("REPLI_240307_235958_K_01_001_002.trp");
  const auto archive = [](const char *time, const char *code) {
    return QStringLiteral("REPLI_%1_%2_001_002_trp.zip").arg(QLatin1String(time), QLatin1String(code));
  };
  const auto packed = [](const char *time, const char *code) {
    return QStringLiteral("REPLI_%1_%2_001_002.trp").arg(QLatin1String(time), QLatin1String(code));
  };
  const struct {
    const char *name;
    QList<QPair<QString, QString>> archives;  // path below root, packed file; empty: no archive
    QString expected;                          // the name, or the file named as there already
  } cases[] = {
      {"free", {}, archive("240307_235958", "K_01")},
      {"another code's, published and staged, across midnight",
       {{"out/" + archive("240307_235958", "K_01"), packed("240307_235958", "K 01")},
        {"out/" + archive("240307_235959", "K_01") + ".b2.part", packed("240307_235958", "K.01")},
        {"out/" + archive("240308_000000", "K_01") + ".a1.part", packed("240307_235959", "K 01")}},
       archive("240308_000001", "K_01")},
      {"another code's in the run's own folder",
       {{"temp/a1/" + archive("240307_235958", "K_01"), packed("240307_235958", "K 01")}},
       archive("240307_235959", "K_01")},
      {"an earlier run's of the same second, not yet fetched",
       {{"out/" + archive("240307_235958", "K_01"), ours}}, "out/" + archive("240307_235958", "K_01")},
      {"the same file, one second on",
       {{"out/" + archive("240307_235958", "K_01"), packed("240307_235958", "K 01")},
        {"out/" + archive("240307_235959", "K_01") + ".part", ours}},
       "out/" + archive("240307_235959", "K_01")},
      {"the same file one second on, the other code's archive before it fetched",
       {{"out/" + archive("240307_235959", "K_01"), ours}}, "out/" + archive("240307_235959", "K_01")},
      {"the same file two seconds on, both archives before it fetched",
       {{"out/" + archive("240308_000000", "K_01"), ours}},
       "out/" + archive("240308_000000", "K_01")},
      {"no archive", {{"out/" + archive("240307_235958", "K_01"), QString()}},
       "out/" + archive("240307_235958", "K_01")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(root + QStringLiteral("out")).removeRecursively();
    QDir(root + QStringLiteral("temp")).removeRecursively();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("out")) && QDir(root).mkpath(QStringLiteral("temp/a1")) &&
                QDir(root).mkpath(QStringLiteral("temp/b2")));
    for (const auto &[name, file] : c.archives) {
      if (file.isEmpty())
        touch(name);
      else
        pack(name, file);
    }
    TArchiveOutbox outbox;
    open(outbox, QStringLiteral("a1"), 3);
    const QString name = outbox.ArchiveName(ours);
    if (c.expected.startsWith(QLatin1String("out/"))) {
      EXPECT_EQ(name, QString());
      EXPECT_EQ(outbox.Error(),
                QStringLiteral("Die Datei ") + root + c.expected + QStringLiteral(" ist im Ausgangsverzeichnis schon vorhanden."));
    } else {
      EXPECT_EQ(name, c.expected);
    }
  }
}

// Two participants whose codes are alike, the other's archives of this
// second and the next (the later one packed first, its run ended sooner)
// unfetched: this file's archive moves two seconds on. Once those two are
// fetched, the same file packed again is refused by the archive that
// still holds it, never sent under a second name.
TEST_F(ArchiveOutbox, AnArchiveMovedPastMoreSecondsThanCodesAlikeIsStillFoundThere) {
  const QString ours = QStringLiteral("REPLI_240307_235958_K_01_001_002.trp");
  const auto archive = [](const char *time) {
    return QStringLiteral("REPLI_%1_K_01_001_002_trp.zip").arg(QLatin1String(time));
  };
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("out")) && QDir(root).mkpath(QStringLiteral("temp/a1")));
  pack("out/" + archive("240307_235958"), QStringLiteral("REPLI_240307_235958_K 01_001_002.trp"));
  pack("out/" + archive("240307_235959"), QStringLiteral("REPLI_240307_235959_K 01_001_002.trp"));
  {
    TArchiveOutbox outbox;
    open(outbox, QStringLiteral("a1"), 2);
    ASSERT_EQ(outbox.ArchiveName(ours).toStdString(), archive("240308_000000").toStdString());
  }
  pack("out/" + archive("240308_000000"), ours);
  for (const char *fetched : {"240307_235958", "240307_235959"})
    ASSERT_TRUE(QFile::remove(root + "out/" + archive(fetched)));
  TArchiveOutbox outbox;
  open(outbox, QStringLiteral("a1"), 2);
  EXPECT_EQ(outbox.ArchiveName(ours).toStdString(), "");
  EXPECT_EQ(outbox.Error().toStdString(), (QStringLiteral("Die Datei ") + root + "out/" + archive("240308_000000") +
                                           QStringLiteral(" ist im Ausgangsverzeichnis schon vorhanden."))
                                              .toStdString());
}

// An archive whose name moved to a later second is settled by the run time
// of the transport file it packs, which the stamp is: its participant's
// next run publishes it and empties it from the run's folder; the
// participant whose code the name shows alike leaves it alone.
TEST_F(ArchiveOutbox, AnArchiveUnderALaterSecondIsSettledByThePackedFile) {
  const QString moved = QStringLiteral("REPLI_240307_140510_K_01_001_001_trp.zip");
  const TDateTime stamp = EncodeDate(2024, 3, 7) + EncodeTime(14, 5, 9, 0);
  for (const char *code : {"K 01", "K_01"}) {
    SCOPED_TRACE(code);
    QDir(root + QStringLiteral("out")).removeRecursively();
    QDir(root + QStringLiteral("temp")).removeRecursively();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("out")) && QDir(root).mkpath(QStringLiteral("temp/a1")));
    TArchiveOutbox outbox;
    open(outbox);
    pack("temp/a1/" + moved, QStringLiteral("REPLI_240307_140509_K_01_001_001.trp"));
    ASSERT_TRUE(QFile::copy(root + "temp/a1/" + moved, root + "out/" + outbox.StagedName(moved)));
    QString error;
    EXPECT_TRUE(outbox.Settle(QLatin1String(code), stamp, {{stamp, QStringLiteral("a1")}}, error))
        << error.toStdString();
    outbox.ClearSource(QLatin1String(code));
    const bool own = QLatin1String(code) == QLatin1String("K_01");
    EXPECT_EQ(files(QStringLiteral("out")), QStringList{own ? moved : outbox.StagedName(moved)});
    EXPECT_EQ(files(QStringLiteral("temp/a1")), own ? QStringList() : QStringList{moved});
  }
}

// A stamped copy that cannot take its name is not lost in silence: the
// settling fails with a text that names it.
TEST_F(ArchiveOutbox, AStampedCopyThatCannotBePublishedIsNamed) {
  const QString stamped = QStringLiteral("REPLI_240307_140509_K01_001_001_trp.zip");
  TArchiveOutbox outbox;
  open(outbox);
  touch("temp/a1/" + stamped);
  touch("out/" + outbox.StagedName(stamped));
  touch("out/" + stamped);
  QString error;
  const TDateTime stamp = EncodeDate(2024, 3, 7) + EncodeTime(14, 5, 9, 0);
  EXPECT_FALSE(outbox.Settle(QStringLiteral("K01"), stamp, {{stamp, QStringLiteral("a1")}}, error));
  EXPECT_EQ(error, QStringLiteral("Die Datei ") + root + "out/" + outbox.StagedName(stamped) +
                       QStringLiteral(" konnte nicht in ") + root + "out/" + stamped +
                       QStringLiteral(" umbenannt werden. (Der Name ist schon vergeben)"));
}

// Publishing stages a copy that went again from the run's folder, before
// any copy takes its name: all of the run's archives go out, or none.
TEST_F(ArchiveOutbox, AVanishedCopyIsStagedAgainOrNothingIsPublished) {
  for (const char *archive : {"temp/a1/a.zip", "temp/a1/b.zip"}) touch(QLatin1String(archive));
  {
    TArchiveOutbox outbox;
    open(outbox);
    ASSERT_TRUE(outbox.Stage({QStringLiteral("a.zip"), QStringLiteral("b.zip")}));
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("out/b.zip.a1.part")));
    EXPECT_TRUE(outbox.Publish()) << outbox.Error().toStdString();
    EXPECT_EQ(files(QStringLiteral("out")), (QStringList{"a.zip", "b.zip"}));
    QFile b(root + QStringLiteral("out/b.zip"));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), QByteArray("temp/a1/b.zip"));
  }
  QDir(root + QStringLiteral("out")).removeRecursively();
  TArchiveOutbox outbox;
  open(outbox);
  ASSERT_TRUE(outbox.Stage({QStringLiteral("a.zip"), QStringLiteral("b.zip")}));
  ASSERT_TRUE(QFile::remove(root + QStringLiteral("out/b.zip.a1.part")));
  ASSERT_TRUE(QFile::remove(root + QStringLiteral("temp/a1/b.zip")));
  EXPECT_FALSE(outbox.Publish());
  EXPECT_EQ(outbox.Error(), QStringLiteral("Die Datei ") + root + QStringLiteral("temp/a1/b.zip konnte nicht nach ") + root +
                                QStringLiteral("out/ kopiert werden. (Die Datei oder das Verzeichnis wurde nicht gefunden)"));
  EXPECT_EQ(files(QStringLiteral("out")), QStringList{"a.zip.a1.part"});
  outbox.Discard();
  EXPECT_EQ(files(QStringLiteral("out")), QStringList());
}

// A name that another installation took meanwhile is never replaced: the
// copy is not published and the other archive stays as it was.
TEST_F(ArchiveOutbox, ANameTakenMeanwhileIsNeverReplaced) {
  touch(QStringLiteral("temp/a1/a.zip"));
  TArchiveOutbox outbox;
  open(outbox);
  ASSERT_TRUE(outbox.Stage({QStringLiteral("a.zip")}));
  touch(QStringLiteral("out/a.zip"));
  EXPECT_FALSE(outbox.Publish());
  EXPECT_EQ(outbox.Error(),
            QStringLiteral("Die Datei ") + root + QStringLiteral("out/a.zip ist im Ausgangsverzeichnis schon vorhanden."));
  QFile kept(root + QStringLiteral("out/a.zip"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("out/a.zip"));
}

// A run holds its staged copies until they have their names: another
// run's settling passes them by while they are held, though the database
// names that run as the stager of the stamp, and settles them once they
// are let go. A copy that another run published all the same (its archive
// under the final name) counts as published; one whose name another
// archive took meanwhile does not.
TEST_F(ArchiveOutbox, AStagedCopyIsItsRunsWhileThatRunHoldsIt) {
  const QString first = QStringLiteral("REPLI_240307_140509_K01_001_001_trp.zip");
  const QString second = QStringLiteral("REPLI_240307_140509_K01_001_002_trp.zip");
  const TDateTime stamp = EncodeDate(2024, 3, 7) + EncodeTime(14, 5, 9, 0);
  const QList<TStampedRun> runs{{stamp, QStringLiteral("a1")}};
  for (const QString &name : {first, second}) touch("temp/a1/" + name);
  QString error;
  {
    TArchiveOutbox live, standby;
    open(live);
    open(standby, QStringLiteral("b2"));
    ASSERT_TRUE(live.Stage({first, second}));
    EXPECT_TRUE(standby.Settle(QStringLiteral("K01"), stamp, runs, error)) << error.toStdString();
    EXPECT_EQ(files(QStringLiteral("out")), (QStringList{first + ".a1.part", second + ".a1.part"}));
    // A run that takes no locks publishes one of them all the same.
    ASSERT_TRUE(QFile::rename(root + "out/" + first + ".a1.part", root + "out/" + first));
    EXPECT_TRUE(live.Publish()) << live.Error().toStdString();
    EXPECT_EQ(files(QStringLiteral("out")), (QStringList{first, second}));
  }
  QDir(root + QStringLiteral("out")).removeRecursively();
  {
    TArchiveOutbox killed, standby;
    open(killed);
    open(standby, QStringLiteral("b2"));
    ASSERT_TRUE(killed.Stage({first, second}));
    killed.Hold();  // let go of, as by a run that ended
    EXPECT_TRUE(standby.Settle(QStringLiteral("K01"), stamp, runs, error)) << error.toStdString();
    EXPECT_EQ(files(QStringLiteral("out")), (QStringList{first, second}));
  }
  QDir(root + QStringLiteral("out")).removeRecursively();
  TArchiveOutbox live;
  open(live);
  ASSERT_TRUE(live.Stage({first}));
  ASSERT_TRUE(QFile::remove(root + "out/" + first + ".a1.part"));
  touch("out/" + first);
  EXPECT_FALSE(live.Publish());
  EXPECT_EQ(live.Error(), QStringLiteral("Die Datei ") + root + "out/" + first +
                              QStringLiteral(" ist im Ausgangsverzeichnis schon vorhanden."));
}

}  // namespace
