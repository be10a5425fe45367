// Packing, unpacking, splitting and joining: archive names, sidecars going
// along, split boundaries and join order, and archives whose entries would
// leave the target folder, which are refused whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/message_output.h"
#include "foundation/temp_folder.h"
#include "replication/archives.h"
#include "replication/md5_sidecar.h"
#include "tests/data/connection_test_fixture.h"

namespace {

// Answers an empty array when the file cannot be opened, so a missing output never equals the
// non-empty bytes a test expects.
QByteArray readAll(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &name, const QByteArray &bytes) {
  // Makes the parent folders first, so a test can write straight into a subfolder such as "out"
  // that does not exist yet.
  QDir().mkpath(QFileInfo(name).path());
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Every file below folder, relative, sorted.
QStringList filesBelow(const QString &folder) {
  QStringList found;
  const QDir base(folder);
  // Hidden and System entries are listed too, so nothing below the folder escapes the listing; on
  // Unix, System also brings in links whose target is gone.
  QList<QFileInfo> pending = base.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (!pending.isEmpty()) {
    const QFileInfo info = pending.takeFirst();
    // Real folders get a trailing slash and are walked into. A link to a folder does not, so the
    // linked "sub" of the hostile test shows as "sub" and its target is checked on its own.
    found << base.relativeFilePath(info.filePath()) + (info.isDir() && !info.isSymLink() ? "/" : "");
    if (info.isDir() && !info.isSymLink())
      pending << QDir(info.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  }
  // The pending list gives breadth-first order; sorting at the end makes comparisons independent
  // of the order the file system lists entries in.
  found.sort();
  return found;
}

// An archive built entry by entry, as a hostile peer might write it.
struct RawEntry {
  QByteArray name;
  QByteArray content;
  bool link = false;
};

void writeRawArchive(const QString &archiveName, const QList<RawEntry> &entries) {
  // ZIP_TRUNCATE lets every case of a loop write a fresh archive under the same name.
  zip_t *zip = zip_open(QFile::encodeName(archiveName).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  ASSERT_NE(zip, nullptr);
  for (const RawEntry &e : entries) {
    // With freep 0 libzip does not own the buffer. The bytes must stay alive until zip_close,
    // which reads the sources then; entries, held by the caller, lasts that long.
    zip_source_t *source = zip_source_buffer(zip, e.content.constData(), zip_uint64_t(e.content.size()), 0);
    // ZIP_FL_ENC_RAW keeps the name bytes as given, so backslashes, drive prefixes and parent
    // steps reach the reader unchanged.
    const zip_int64_t index = zip_file_add(zip, e.name.constData(), source, ZIP_FL_ENC_RAW);
    ASSERT_GE(index, 0) << e.name.constData();
    // Stored entries keep their bytes verbatim in the archive, which the damaged-entry test needs
    // to find "BBBBBBBB" by indexOf.
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);  // contents stay findable
    // A Unix mode in the upper 16 bits of the external attributes marks the entry as a symbolic
    // link; its content is then the link's target path.
    if (e.link)
      zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t(S_IFLNK | 0777) << 16);
  }
  ASSERT_EQ(zip_close(zip), 0);
}

// Answers an empty list for an archive that cannot be opened; zip_discard closes it without
// writing anything back.
QStringList entryNames(const QString &archiveName) {
  QStringList names;
  zip_t *zip = zip_open(QFile::encodeName(archiveName).constData(), ZIP_RDONLY, nullptr);
  if (!zip) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    names << QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
  zip_discard(zip);
  names.sort();
  return names;
}

class WarningRecorder : public TInternalWarningSink {
 public:
  // The bool argument is ignored; every line is kept in arrival order for the tests to count.
  void InternalWarning(const QString &line, bool) override { lines << line; }
  QStringList lines;
};

class ArchivesTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    CreateWinIO();
    setTempFolder(path(QStringLiteral("tmp/")));
    // The previous sink is kept so TearDown can restore it, in the reverse order of SetUp.
    previousSink = setInternalWarningSink(&warnings);
  }
  void TearDown() override {
    setInternalWarningSink(previousSink);
    setTempFolder(QString());
    FreeWinIO();
  }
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
  for (const auto &c : cases) EXPECT_EQ(zipFileName(c.file), c.archive) << c.file;
}

TEST_F(ArchivesTest, PacksWithAndWithoutSidecarAndUnpacksTheSameBytes) {
  // Nine bytes with CR LF, a NUL and 0xff, repeated 500 times to make 4500 bytes. The explicit
  // length keeps the NUL, where a plain char pointer would end the text.
  const QByteArray bytes = QByteArray("Zeile\r\n\0\xff", 9).repeated(500);
  for (const bool withSidecar : {true, false}) {
    QString file = path(QStringLiteral("my file.trp"));
    writeFile(file, bytes);
    ASSERT_TRUE(writeMd5File(file));
    // On success zipFile sets file to the archive's name, which the next line checks.
    ASSERT_TRUE(zipFile(file, false, true, false, withSidecar));
    EXPECT_EQ(file, path(QStringLiteral("my_file_trp.zip")));
    EXPECT_EQ(entryNames(file), withSidecar ? QStringList({"my file.trp", "my file.trp.md5"})
                                            : QStringList({"my file.trp"}));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("my file.trp"))));
    // Without the sidecar going along, the sidecar stays beside the packed file.
    EXPECT_EQ(QFile::exists(path(QStringLiteral("my file.trp.md5"))), !withSidecar);
    ASSERT_TRUE(unzipToFolder(path(QStringLiteral("out")), file, false, true));
    EXPECT_EQ(readAll(path(QStringLiteral("out/my file.trp"))), bytes);
    EXPECT_EQ(md5CheckFailure(path(QStringLiteral("out/my file.trp"))), QString());
    // Removing the archive, the sidecar and "out" lets the next round reuse the same names.
    QFile::remove(file);
    QFile::remove(path(QStringLiteral("my file.trp.md5")));
    QDir(path(QStringLiteral("out"))).removeRecursively();
  }
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ArchivesTest, InteractivePackingCountsTheFilesAndAMissingFileIsNamed) {
  QString missing = path(QStringLiteral("fehlt.trp"));
  EXPECT_FALSE(zipFile(missing, true, false, false, true));
  QString file = path(QStringLiteral("x.trp"));
  writeFile(file, "x");
  ASSERT_TRUE(writeMd5File(file));
  ASSERT_TRUE(zipFile(file, true, false, false, true));
  EXPECT_EQ(boxes(), QStringList({"Es wurde keine Datei gefunden: " + missing,
                                  "Es wurden 2/2 Dateien an das Archive " + path("x_trp.zip") + " angehängt."}));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("x.trp"))));  // kept without deleteSource
  // A mask that matches one file takes its sidecar along too.
  ASSERT_TRUE(zipFiles(path(QStringLiteral("X*.TRP")), path(QStringLiteral("maske.zip")), false, false, true));
  EXPECT_EQ(entryNames(path(QStringLiteral("maske.zip"))), QStringList({"x.trp", "x.trp.md5"}));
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
    // For size 1000 the first part holds the values 0..6 and the second 7..13, so parts joined in
    // the wrong order give different bytes.
    for (qint64 i = 0; i < c.length; ++i) bytes += char(i * 7 / size);  // each part tells its number
    const QString file = path(QStringLiteral("gross.trp"));
    writeFile(file, bytes);
    QString partsFolder;
    // Answers true only when the file was split; partsFolder is set even when the file fits.
    EXPECT_EQ(splitAndZipFile(partsFolder, file, size), c.parts > 1);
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
    // Part archives take the dotless name with a five-digit number starting at 00001.
    EXPECT_EQ(archives.first(), "gross_trp_00001.zip");
    EXPECT_EQ(entryNames(partsFolder + archives.last()),
              QStringList({QStringLiteral("gross.trp.%1").arg(c.parts, 5, 10, QLatin1Char('0'))}));
    const QString joined = path(QStringLiteral("gross.trp"));
    // Even with an empty second argument, the join finds its parts in gross/, as the compared
    // bytes show.
    ASSERT_TRUE(unzipAndJoinFiles(joined, QString()));
    EXPECT_EQ(readAll(joined), bytes);
    // No unpacked part (*.0*) is left behind after a successful join.
    EXPECT_TRUE(QDir(partsFolder).entryList({"*.0*"}, QDir::Files).isEmpty());
    QDir(partsFolder).removeRecursively();
    QFile::remove(joined);
  }
}

TEST_F(ArchivesTest, AJoinThatCannotWriteItsTargetKeepsThePartsAndFails) {
  // 25 bytes at a part size of 10 give parts of 10, 10 and 5 bytes, the three counted below.
  writeFile(path(QStringLiteral("g.trp")), QByteArray(25, 'g'));
  QString partsFolder;
  ASSERT_TRUE(splitAndZipFile(partsFolder, path(QStringLiteral("g.trp")), 10));
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("g.trp"))));
  // A folder at the target's path makes writing the joined file fail.
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("g.trp"))));  // a folder where the target belongs
  EXPECT_FALSE(unzipAndJoinFiles(path(QStringLiteral("g.trp")), partsFolder));
  EXPECT_EQ(QDir(partsFolder).entryList({"*.0*"}, QDir::Files).size(), 3);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().first().startsWith("joinfiles(): "));
}

TEST_F(ArchivesTest, SplitFileWritesNothingForAFileThatFits) {
  writeFile(path(QStringLiteral("k.trp")), QByteArray(10, 'k'));
  QStringList parts{"alt"};
  // A 10-byte file at part size 10 fits, so splitFile answers 1 and clears the list, dropping its
  // stale "alt" entry.
  EXPECT_EQ(splitFile(path(QStringLiteral("k.trp")), 10, parts, QString()), 1);
  EXPECT_TRUE(parts.isEmpty());
  // Nothing else, not even the temp folder, appears below the test folder.
  EXPECT_EQ(filesBelow(dir.path()), QStringList({"k.trp"}));
}

TEST_F(ArchivesTest, HostileArchivesAreRefusedWholeAndNothingIsWritten) {
  // "sub" in the target folder is a link to a folder outside it.
  const QString outside = path(QStringLiteral("outside"));
  QDir().mkpath(outside);
  const QString target = path(QStringLiteral("in"));
  QDir().mkpath(target);
  ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/sub")));
  // The good entry comes first, so an entry-by-entry writer would already have written a.trp; the
  // listing below shows it never lands.
  const RawEntry good{"a.trp", "gut"};
  const struct {
    const char *what;
    RawEntry entry;
  } cases[] = {
      {"absolute", {"/tmp/evil.trp", "x"}},
      {"parent step", {"../evil.trp", "x"}},
      {"parent step inside", {"a/../../evil.trp", "x"}},
      {"parent step with backslash", {"..\\evil.trp", "x"}},
      {"drive", {"C:\\evil.trp", "x"}},
      {"link entry", {"z.lnk", outside.toUtf8(), true}},
      {"through a linked folder", {"sub/evil.trp", "x"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const QString archive = path(QStringLiteral("in/böse.zip"));
    writeRawArchive(archive, {good, c.entry});
    warnings.lines.clear();
    EXPECT_FALSE(unzipToFolder(target, archive, false, false));
    // Only the archive and the link stay in the target; the outside folder stays empty.
    EXPECT_EQ(filesBelow(target), QStringList({"böse.zip", "sub"}));
    EXPECT_TRUE(filesBelow(outside).isEmpty());
    ASSERT_EQ(warnings.lines.size(), 1);
    EXPECT_TRUE(warnings.lines.first().startsWith("Beim Entpacken von " + archive + " traten Fehler auf.\r\n("));
  }
  // Refused archives leave nothing in the temp folder either.
  EXPECT_EQ(filesBelow(path(QStringLiteral("tmp"))), QStringList());
}

TEST_F(ArchivesTest, StoredBackslashesAreFoldersAndEntriesAreWrittenWhole) {
  const QString archive = path(QStringLiteral("a.zip"));
  writeRawArchive(archive, {{"unter\\b.trp", "BBBBBBBB"}, {"a.trp", "a"}});
  ASSERT_TRUE(unzipToFolder(path(QStringLiteral("out")), archive, false, false));
  EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), QStringList({"a.trp", "unter/", "unter/b.trp"}));

  // A damaged entry fails the archive; no entry and no temporary file stays.
  QByteArray bytes = readAll(archive);
  // With the entry stored, changing one of its bytes keeps the archive readable while the entry's
  // CRC no longer matches.
  bytes[bytes.indexOf("BBBBBBBB") + 3] = 'b';  // the CRC no longer fits
  writeFile(path(QStringLiteral("kaputt.zip")), bytes);
  EXPECT_FALSE(unzipToFolder(path(QStringLiteral("out2")), path(QStringLiteral("kaputt.zip")), false, false));
  // Only the folder made for the damaged entry stays, empty; neither a.trp nor a temporary file
  // remains.
  EXPECT_EQ(filesBelow(path(QStringLiteral("out2"))), QStringList({"unter/"}));
}

TEST_F(ArchivesTest, EmptyArchiveIsAWarningAndANonArchiveIsMovedToTheTarget) {
  const QString empty = path(QStringLiteral("leer.zip"));
  // A 22-byte end record declaring zero entries: 4 bytes of signature plus 18 zero bytes.
  writeFile(empty, QByteArray("PK\x05\x06") + QByteArray(18, '\0'));  // no entries
  EXPECT_FALSE(unzipToFolder(path(QStringLiteral("out")), empty, false, false));
  ASSERT_EQ(warnings.lines.size(), 1);
  EXPECT_TRUE(warnings.lines.first().startsWith("Beim Entpacken von " + empty +
                                                " traten Fehler auf.\r\n(Die Archivdatei ist leer)"));

  writeFile(path(QStringLiteral("text.zip")), "kein Archiv");
  // A file that is no archive makes unzipFile answer false, yet it is moved to the target
  // unchanged.
  EXPECT_FALSE(unzipFile(path(QStringLiteral("ziel.txt")), path(QStringLiteral("text.zip")), false));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("text.zip"))));
  EXPECT_EQ(readAll(path(QStringLiteral("ziel.txt"))), "kein Archiv");

  QString file = path(QStringLiteral("eins.trp"));
  writeFile(file, "eins");
  // Packed without a sidecar, file now names eins_trp.zip, whose one entry unzipFile writes to
  // ziel.trp.
  ASSERT_TRUE(zipFile(file, false, true, false, false));
  EXPECT_TRUE(unzipFile(path(QStringLiteral("ziel.trp")), file, false));
  EXPECT_EQ(readAll(path(QStringLiteral("ziel.trp"))), "eins");
}

}  // namespace
