// Packing, unpacking, splitting and joining: archive names, sidecars going
// along, split boundaries and join order, parts that cannot be written,
// archives whose entries would leave the target folder, which are refused
// whole, and the reasons given for archives that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/message_output.h"
#include "foundation/temp_folder.h"
#include "replication/file/archives.h"
#include "replication/file/md5_sidecar.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/file_size_limit.h"
#include "tests/replication/raw_archive.h"

namespace {

// A file that cannot be opened reads as an empty array, so comparing a missing output against
// expected bytes fails instead of crashing.
QByteArray readAll(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parent folder is created first so that names under folders not yet made can be written.
// Truncate lets a loop rewrite the same name with shorter content. A failed open ends only this
// helper, not the calling test.
void writeFile(const QString &name, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(name).path());
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Every file below folder, relative, sorted.
QStringList filesBelow(const QString &folder) {
  // Breadth-first walk from folder; the final sort makes the result independent of that order.
  QStringList found;
  const QDir base(folder);
  // Hidden and System are included so dot files and dangling links show up too.
  QList<QFileInfo> pending = base.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (!pending.isEmpty()) {
    const QFileInfo info = pending.takeFirst();
    // Real folders get a trailing "/", but a link to a folder does not. That is why the
    // hostile-archive test expects "sub" bare.
    found << base.relativeFilePath(info.filePath()) + (info.isDir() && !info.isSymLink() ? "/" : "");
    // Links are not followed, so a linked folder's target contents never appear under the linking
    // folder.
    if (info.isDir() && !info.isSymLink())
      pending << QDir(info.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  }
  found.sort();
  return found;
}

QStringList entryNames(const QString &archiveName) {
  QStringList names;
  // A file libzip cannot open yields an empty list, which fails any comparison with expected
  // entries.
  zip_t *zip = zip_open(QFile::encodeName(archiveName).constData(), ZIP_RDONLY, nullptr);
  if (!zip) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    names << QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
  // The archive was opened read-only, so it is discarded rather than closed.
  zip_discard(zip);
  // Sorted so expectations do not depend on the order entries were stored in.
  names.sort();
  return names;
}

class WarningRecorder : public TInternalWarningSink {
 public:
  // Keeps only the warning text; the flag is ignored.
  void InternalWarning(const QString &line, bool) override { lines << line; }
  QStringList lines;
};

class ArchivesTest : public ConnectionTest {
 protected:
  // Each test gets a temp folder under its own directory, and warnings go to the recorder. The
  // previous sink is saved so TearDown can put it back.
  void SetUp() override {
    ConnectionTest::SetUp();
    CreateWinIO();
    setTempFolder(path(QStringLiteral("tmp/")));
    previousSink = setInternalWarningSink(&warnings);
  }
  // Undoes SetUp in reverse order: sink first, then temp folder, then the I/O created last.
  void TearDown() override {
    setInternalWarningSink(previousSink);
    setTempFolder(QString());
    FreeWinIO();
  }
  // The texts of every message the ui recorded, in order; empty means no box was shown.
  QStringList boxes() {
    QStringList texts;
    for (const auto &r : ui->records()) texts << r.message.text;
    return texts;
  }

  WarningRecorder warnings;
  TInternalWarningSink *previousSink = nullptr;
};

TEST(ArchiveNames, DotsAndBlanksBecomeUnderscores) {
  const struct {
    const char *file;
    const char *archive;
  } cases[] = {
      {"/in/my file.trp", "/in/my_file_trp.zip"},
      {"/in/x.trp", "/in/x_trp.zip"},
      {"/in/a.b c.trp", "/in/a_b_c_trp.zip"},
      {"/in/ohne", "/in/ohne.zip"},
  };
  // Dots and blanks in the file part become underscores and ".zip" is appended, while the folder
  // is kept; for example "a.b c.trp" gives "a_b_c_trp.zip". A name without a dot just gains
  // ".zip".
  for (const auto &c : cases) EXPECT_EQ(zipFileName(c.file), c.archive) << c.file;
}

TEST_F(ArchivesTest, PacksWithAndWithoutSidecarAndUnpacksTheSameBytes) {
  // 9 bytes holding CR LF, NUL and 0xff, repeated 500 times to 4500 bytes, so binary content must
  // survive unchanged.
  const QByteArray bytes = QByteArray("Zeile\r\n\0\xff", 9).repeated(500);
  for (const bool withSidecar : {true, false}) {
    QString file = path(QStringLiteral("my file.trp"));
    writeFile(file, bytes);
    ASSERT_TRUE(writeMd5File(file));
    // zipFile replaces the name in file with the archive's name, which the next line checks.
    ASSERT_TRUE(zipFile(file, false, true, false, withSidecar));
    EXPECT_EQ(file, path(QStringLiteral("my_file_trp.zip")));
    EXPECT_EQ(entryNames(file), withSidecar ? QStringList({"my file.trp", "my file.trp.md5"})
                                            : QStringList({"my file.trp"}));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("my file.trp"))));
    // The sidecar is removed from beside the file only when it went into the archive.
    EXPECT_EQ(QFile::exists(path(QStringLiteral("my file.trp.md5"))), !withSidecar);
    ASSERT_TRUE(unzipToFolder(path(QStringLiteral("out")), file, false, true));
    EXPECT_EQ(readAll(path(QStringLiteral("out/my file.trp"))), bytes);
    // An empty failure text means the check passed. This holds both when the sidecar was unpacked
    // along and when there was none to check.
    EXPECT_EQ(md5CheckFailure(path(QStringLiteral("out/my file.trp"))), QString());
    // Everything is removed so the second pass starts from the same empty folder.
    QFile::remove(file);
    QFile::remove(path(QStringLiteral("my file.trp.md5")));
    QDir(path(QStringLiteral("out"))).removeRecursively();
  }
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ArchivesTest, InteractivePackingCountsTheFilesAndAMissingFileIsNamed) {
  QString missing = path(QStringLiteral("fehlt.trp"));
  // With the interactive flag a missing file fails and shows a box naming it, as the expectation
  // below shows.
  EXPECT_FALSE(zipFile(missing, true, false, false, true));
  QString file = path(QStringLiteral("x.trp"));
  writeFile(file, "x");
  ASSERT_TRUE(writeMd5File(file));
  // "2/2" counts the file and its sidecar.
  ASSERT_TRUE(zipFile(file, true, false, false, true));
  EXPECT_EQ(boxes(), QStringList({"Es wurde keine Datei gefunden: " + missing,
                                  "Es wurden 2/2 Dateien an das Archive " + path("x_trp.zip") + " angehängt."}));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("x.trp"))));  // kept without deleteSource
  // A mask that matches one file takes its sidecar along too.
  ASSERT_TRUE(zipFiles(path(QStringLiteral("X*.TRP")), path(QStringLiteral("maske.zip")), false, false, true));
  EXPECT_EQ(entryNames(path(QStringLiteral("maske.zip"))), QStringList({"x.trp", "x.trp.md5"}));
}

// A file whose name holds the characters of masks (a participant's code
// in it, say) is packed as itself, with its own sidecar and nothing else.
TEST_F(ArchivesTest, AFileIsPackedByItsNameWhateverItHolds) {
  // The name holds *, [, ], ?, { and }, which mean something in a mask.
  const QString name = QStringLiteral("REPLI_K*[1]?{a}_001.trp");
  // Decoy files beside it; they must not end up in the archive, whatever the name's characters
  // would match as a pattern.
  for (const char *decoy : {"REPLI_Ka[1]b{a}_001.trp", "REPLI_K1?{a}_001.trp"}) writeFile(path(QLatin1String(decoy)), "x");
  writeFile(path(name), "Zeilen");
  ASSERT_TRUE(writeMd5File(path(name)));
  QString error;
  ASSERT_TRUE(packFileWithSidecar(path(name), error)) << error.toStdString();
  EXPECT_EQ(entryNames(zipFileName(path(name))), QStringList({name, name + ".md5"}));
  QFile::remove(zipFileName(path(name)));
  QString file = path(name);
  // zipFile packs the same file by its exact name too, and deletes the source.
  ASSERT_TRUE(zipFile(file, false, true, false, true));
  EXPECT_EQ(entryNames(file), QStringList({name, name + ".md5"}));
  EXPECT_FALSE(QFile::exists(path(name)));
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ArchivesTest, SplitsAtThePartSizeAndJoinsInPartOrder) {
  const qint64 size = 1000;
  const struct {
    qint64 length;
    int parts;
  } cases[] = {{size - 1, 1}, {size, 1}, {2 * size, 2}, {2 * size + 1, 3}, {11 * size, 11}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.length);
    QByteArray bytes;
    // The value i*7/1000 changes along the file, for example 6 at byte 999 and 7 at byte 1000, so
    // joining parts out of order changes the result.
    for (qint64 i = 0; i < c.length; ++i) bytes += char(i * 7 / size);  // each part tells its number
    const QString file = path(QStringLiteral("gross.trp"));
    writeFile(file, bytes);
    QString partsFolder;
    // The return is true only when the file was split into more than one part.
    EXPECT_EQ(splitAndZipFile(partsFolder, file, size), c.parts > 1);
    // The parts folder is the file's name without its extension plus "/", even when nothing goes
    // into it.
    EXPECT_EQ(partsFolder, path(QStringLiteral("gross/")));
    QStringList archives = QDir(partsFolder).entryList(QDir::Files);
    if (c.parts == 1) {
      // A file that fits is packed whole beside itself; the parts folder stays empty.
      EXPECT_TRUE(archives.isEmpty());
      EXPECT_EQ(entryNames(path(QStringLiteral("gross_trp.zip"))), QStringList({"gross.trp"}));
      EXPECT_FALSE(QFile::exists(file));
      QFile::remove(path(QStringLiteral("gross_trp.zip")));
      continue;
    }
    ASSERT_EQ(archives.size(), c.parts);
    EXPECT_EQ(archives.first(), "gross_trp_00001.zip");
    // The last archive holds exactly one entry, named after the file with the part number in five
    // digits.
    EXPECT_EQ(entryNames(partsFolder + archives.last()),
              QStringList({QStringLiteral("gross.trp.%1").arg(c.parts, 5, 10, QLatin1Char('0'))}));
    const QString joined = path(QStringLiteral("gross.trp"));
    // With no parts folder given, the join still finds the parts in "gross/" from the target's
    // name.
    ASSERT_TRUE(unzipAndJoinFiles(joined, QString()));
    EXPECT_EQ(readAll(joined), bytes);
    // The unpacked parts are removed once the join has succeeded.
    EXPECT_TRUE(QDir(partsFolder).entryList({"*.0*"}, QDir::Files).isEmpty());
    QDir(partsFolder).removeRecursively();
    QFile::remove(joined);
  }
}

TEST_F(ArchivesTest, AJoinThatCannotWriteItsTargetKeepsThePartsAndFails) {
  // 25 bytes split at 10 give three parts of 10, 10 and 5 bytes.
  writeFile(path(QStringLiteral("g.trp")), QByteArray(25, 'g'));
  QString partsFolder;
  ASSERT_TRUE(splitAndZipFile(partsFolder, path(QStringLiteral("g.trp")), 10));
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("g.trp"))));
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("g.trp"))));  // a folder where the target belongs
  EXPECT_FALSE(unzipAndJoinFiles(path(QStringLiteral("g.trp")), partsFolder));
  // All three unpacked parts are kept after the failed join.
  EXPECT_EQ(QDir(partsFolder).entryList({"*.0*"}, QDir::Files).size(), 3);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().first().startsWith("joinfiles(): "));
}

TEST_F(ArchivesTest, SplitFileWritesNothingForAFileThatFits) {
  writeFile(path(QStringLiteral("k.trp")), QByteArray(10, 'k'));
  QStringList parts{"alt"};
  // A file exactly the part size counts as one part. The list is cleared of its old entry and
  // nothing is written, not even a temp folder.
  EXPECT_EQ(splitFile(path(QStringLiteral("k.trp")), 10, parts, QString()), 1);
  EXPECT_TRUE(parts.isEmpty());
  EXPECT_EQ(filesBelow(dir.path()), QStringList({"k.trp"}));
}

TEST_F(ArchivesTest, HostileArchivesAreRefusedWholeAndNothingIsWritten) {
  // "sub" in the target folder is a link to a folder outside it.
  const QString outside = path(QStringLiteral("outside"));
  QDir().mkpath(outside);
  const QString target = path(QStringLiteral("in"));
  QDir().mkpath(target);
  ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/sub")));
  // The harmless entry comes first in each archive, so refusing the archive whole means even a.trp
  // must not appear.
  const RawEntry good{"a.trp", "gut"};
  const struct {
    const char *what;
    RawEntry entry;
    const char *reason;
  } cases[] = {
      {"absolute", {"/tmp/evil.trp", "x"}, "Der Eintrag /tmp/evil.trp hat einen absoluten Pfad"},
      {"parent step", {"../evil.trp", "x"}, "Der Eintrag ../evil.trp führt mit \"..\" aus dem Zielordner hinaus"},
      {"parent step inside", {"a/../../evil.trp", "x"},
       "Der Eintrag a/../../evil.trp führt mit \"..\" aus dem Zielordner hinaus"},
      {"parent step with backslash", {"..\\evil.trp", "x"},
       "Der Eintrag ../evil.trp führt mit \"..\" aus dem Zielordner hinaus"},
      {"drive", {"C:\\evil.trp", "x"}, "Der Eintrag C:/evil.trp hat einen absoluten Pfad"},
      {"link entry", {"z.lnk", outside.toUtf8(), true}, "Der Eintrag z.lnk ist ein symbolischer Link"},
      {"through a linked folder", {"sub/evil.trp", "x"},
       "Der Eintrag sub/evil.trp führt über einen Link aus dem Zielordner hinaus"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The archive sits inside the target folder, so the expected listing includes it.
    const QString archive = path(QStringLiteral("in/böse.zip"));
    writeRawArchive(archive, {good, c.entry});
    warnings.lines.clear();
    QString reason;
    // In the reasons, backslashes are shown as slashes, as the drive and backslash cases expect.
    EXPECT_FALSE(unzipToFolder(target, archive, false, false, &reason));
    EXPECT_EQ(reason, QString::fromUtf8(c.reason));
    // Only the archive and the link stay; the link is listed without a slash because it is not
    // followed.
    EXPECT_EQ(filesBelow(target), QStringList({"böse.zip", "sub"}));
    EXPECT_TRUE(filesBelow(outside).isEmpty());
    ASSERT_EQ(warnings.lines.size(), 1);
    // The single warning begins with the archive's name and then the same reason in parentheses.
    EXPECT_TRUE(warnings.lines.first().startsWith("Beim Entpacken von " + archive + " traten Fehler auf.\r\n(" +
                                                  reason + ")"));
  }
  // No temporary files of the refused unpacking are left.
  EXPECT_EQ(filesBelow(path(QStringLiteral("tmp"))), QStringList());
}

TEST_F(ArchivesTest, StoredBackslashesAreFoldersAndEntriesAreWrittenWhole) {
  const QString archive = path(QStringLiteral("a.zip"));
  writeRawArchive(archive, {{"unter\\b.trp", "BBBBBBBB"}, {"a.trp", "a"}});
  ASSERT_TRUE(unzipToFolder(path(QStringLiteral("out")), archive, false, false));
  // A stored backslash is taken as a folder separator, so the entry lands in "unter/".
  EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), QStringList({"a.trp", "unter/", "unter/b.trp"}));

  // A damaged entry fails the archive; no entry and no temporary file stays.
  QByteArray bytes = readAll(archive);
  // The first occurrence of the eight Bs is the entry's data, since no name holds them.
  bytes[bytes.indexOf("BBBBBBBB") + 3] = 'b';  // the CRC no longer fits
  writeFile(path(QStringLiteral("kaputt.zip")), bytes);
  EXPECT_FALSE(unzipToFolder(path(QStringLiteral("out2")), path(QStringLiteral("kaputt.zip")), false, false));
  // The folder made for the damaged entry stays, but neither its file nor a.trp is written.
  EXPECT_EQ(filesBelow(path(QStringLiteral("out2"))), QStringList({"unter/"}));
}

TEST_F(ArchivesTest, EmptyArchiveIsAWarningAndANonArchiveIsMovedToTheTarget) {
  const QString empty = path(QStringLiteral("leer.zip"));
  // A bare end record of 4 signature bytes and 18 zero bytes describes an archive with no entries.
  writeFile(empty, QByteArray("PK\x05\x06") + QByteArray(18, '\0'));  // no entries
  EXPECT_FALSE(unzipToFolder(path(QStringLiteral("out")), empty, false, false));
  ASSERT_EQ(warnings.lines.size(), 1);
  EXPECT_TRUE(warnings.lines.first().startsWith("Beim Entpacken von " + empty +
                                                " traten Fehler auf.\r\n(Die Archivdatei ist leer)"));

  writeFile(path(QStringLiteral("text.zip")), "kein Archiv");
  // A file that is not an archive fails the call but is moved to the target name.
  EXPECT_FALSE(unzipFile(path(QStringLiteral("ziel.txt")), path(QStringLiteral("text.zip")), false));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("text.zip"))));
  EXPECT_EQ(readAll(path(QStringLiteral("ziel.txt"))), "kein Archiv");

  QString file = path(QStringLiteral("eins.trp"));
  writeFile(file, "eins");
  ASSERT_TRUE(zipFile(file, false, true, false, false));
  // An archive without a sidecar is unpacked to the given target name.
  EXPECT_TRUE(unzipFile(path(QStringLiteral("ziel.trp")), file, false));
  EXPECT_EQ(readAll(path(QStringLiteral("ziel.trp"))), "eins");
}

// Archives that cannot be read say why, in German: empty ones, cut short
// ones, damaged ones and files that are no archive.
TEST_F(ArchivesTest, AnArchiveThatCannotBeReadSaysWhy) {
  writeRawArchive(path(QStringLiteral("gut.zip")), {{"w.trp", "WWWWWWWW"}});
  const QByteArray archive = readAll(path(QStringLiteral("gut.zip")));
  QByteArray damaged = archive;
  damaged[damaged.indexOf("WWWWWWWW") + 3] = 'w';  // the CRC no longer fits
  // An empty archive and a 0-byte file get different reasons. The cut-short case drops the last 30
  // bytes, so the archive's end is missing.
  const struct {
    const char *name;
    QByteArray bytes;
    const char *reason;
  } cases[] = {
      {"leer.zip", QByteArray("PK\x05\x06") + QByteArray(18, '\0'), "Die Archivdatei ist leer"},
      {"null.zip", QByteArray(), "Die Archivdatei ist leer (0 Byte)"},
      {"kurz.zip", archive.left(archive.size() - 30), "Das Archiv ist unvollständig (abgeschnitten)"},
      {"text.zip", "kein Archiv", "Die Datei ist kein Zip-Archiv"},
      {"kaputt.zip", damaged, "Ein Eintrag des Archivs ist beschädigt (Prüfsummenfehler)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path(QString::fromLatin1(c.name)), c.bytes);
    QString reason;
    EXPECT_FALSE(unzipToFolder(path(QStringLiteral("out")), path(QString::fromLatin1(c.name)), false, false, &reason));
    EXPECT_EQ(reason, QString::fromUtf8(c.reason));
  }
  // None of the unreadable archives leaves anything in "out".
  EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), QStringList());
}

// A part that cannot be written whole fails the split and no part stays:
// one whose name a folder holds, and one cut short by a full disk.
TEST_F(ArchivesTest, APartThatCannotBeWrittenFailsTheSplit) {
  const QString file = path(QStringLiteral("v.trp"));
  // 5000 bytes at 2000 per part give three parts, the third of 1000 bytes.
  writeFile(file, QByteArray(5000, 'v'));
  // A folder takes the third part's name, so that part cannot be written.
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("v/v.trp.00003"))));
  QString partsFolder;
  EXPECT_FALSE(splitAndZipFile(partsFolder, file, 2000));
  // The two parts already written are removed; only the blocking folder stays.
  EXPECT_EQ(filesBelow(path(QStringLiteral("v"))), QStringList({"v.trp.00003/"}));
  ASSERT_TRUE(QDir(path(QStringLiteral("v/v.trp.00003"))).removeRecursively());
  QStringList parts;
  {
    // The 1500-byte limit lies below the 2000-byte first part, so that part is cut short.
    FileSizeLimit full(1500);
    // A failed split reports 0 parts.
    EXPECT_EQ(splitFile(file, 2000, parts, path(QStringLiteral("v"))), 0);
  }
  EXPECT_TRUE(parts.isEmpty());
  EXPECT_EQ(filesBelow(path(QStringLiteral("v"))), QStringList());
}

}  // namespace
