// The import of an input folder on the embedded engine: archives unpacked
// and filed under "Archiv", files imported in name order and removed, the
// summary texts, information mode, a failing file or archive stopping the
// run with nobody asked (a refused archive stays, with its reason, also one
// that inflates beyond the limits), a file without its sidecar, a cancel
// after the file in hand, what killed runs left removed, a file that
// cannot be taken (a read-only folder) never imported, what a stopped
// run left taken imported once, what another run holds left to it, and a
// taken file that goes during its import.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>

#include <QDir>
#include <QFile>

#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "foundation/internal_warning.h"
#include "foundation/temp_folder.h"
#include "foundation/txt_file.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "platform/own_folder.h"
#include "replication/bookkeeping/import_log.h"
#include "replication/file/archives.h"
#include "replication/file/md5_sidecar.h"
#include "replication/file/transport_file.h"
#include "replication/import/transport_import.h"
#include "replication/runs/repli_def.h"
#include "replication/runs/transport_import_dir.h"
#include "tests/data/data_request_fixture.h"
#include "tests/replication/import_log_table.h"
#include "tests/replication/raw_archive.h"
#include "tests/replication/test_progress_controls.h"
#include "tests/zeros_source.h"

namespace {

// Rows of (id, name) as the row writer reads them.
class NameRows : public TTransportRecordSource {
 public:
  explicit NameRows(const QList<QStringList> &rows) : rows_(rows) {}
  bool Eof() const override { return at_ >= rows_.size(); }
  int FieldCount() const override { return 2; }
  QString FieldName(int i) const override { return i == 0 ? QStringLiteral("ID") : QStringLiteral("NAME"); }
  QByteArray FieldBytes(int i) const override { return rows_.at(at_).at(i).toLatin1(); }
  void Next() { ++at_; }

 private:
  QList<QStringList> rows_;
  int at_ = 0;
};

// Writes a transport file of one block (mode 6 or 4: every row updated,
// whatever changed since, or appended) with its sidecar.
void writeTransportFile(const QString &fileName, const QList<QStringList> &rows, int mode = 6) {
  {
    TTxtFile out(fileName, true, false, false, false, false);
    writeTransportBlockHeader(out, transportHeaderText(int(rows.size()) - 1,
                                                       QStringLiteral("select * from KVD_T02 where 1 = 1"),
                                                       QStringLiteral("ID;NAME"), mode, false, {}, {}, {}));
    NameRows source(rows);
    for (int i = 0; i < rows.size(); ++i, source.Next()) TransportExportRecord(source, 1, out, nullptr);
    EXPECT_TRUE(out.Close());
  }
  ASSERT_TRUE(writeMd5File(fileName));
}

class TransportImportDirTest : public DataRequestTest {
 protected:
  void SetUp() override {
    DataRequestTest::SetUp();
    ASSERT_EQ(s(c->exec_script(QStringLiteral(
                  "create table KVD_T02 (id varchar2(32) primary key, name varchar2(40), deleted number(2));\r\n"))),
              "");
    ASSERT_EQ(s(c->exec_sql(kImportLogTable)), "");
    setGlo(QStringLiteral("GloProtPath"), path(QStringLiteral("prot/")));
    QDir().mkpath(path(QStringLiteral("prot")));
    QDir().mkpath(in);
    setTempFolder(path(QStringLiteral("tmp/")));
    SetUnattendedImport(true);
    repliResultText = QStringLiteral("alter Lauf - Ok");
    repliProtocolText.clear();
    repliFileCount = repliCount = -1;
  }
  void TearDown() override {
    SetUnattendedImport(false);
    setTempFolder(QString());
    DataRequestTest::TearDown();
  }

  bool importDir(bool infoMode = false) {
    return transportImportDir(nullptr, c.get(), in + QLatin1Char('/'), &fileBar, &recordBar, &countLabel,
                              &messageLabel, infoMode, false, TImportParticipant{});
  }
  // A transport file packed with its sidecar, as peers send them.
  void writeArchive(const QString &name, const QList<QStringList> &rows) {
    QString file = in + QLatin1Char('/') + name;
    writeTransportFile(file, rows);
    ASSERT_TRUE(zipFile(file, false, true, false, true));
  }
  QStringList files(const QString &folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
  QString rows() {
    QStringList out;
    TempDatasource q(c.get());
    EXPECT_EQ(data_request(c.get(), q.get(), QStringLiteral("select id, name from KVD_T02 order by id")), 0);
    for (q->first(); !q->eof(); q->next()) out << q->asString("ID") + ':' + q->asString("NAME");
    return out.join(' ');
  }

  const QString in = path(QStringLiteral("in"));
  TestBar fileBar, recordBar;
  TestLabel countLabel, messageLabel;
};

TEST_F(TransportImportDirTest, EmptyFolderIsOkAndMakesTheArchiveFolder) {
  ASSERT_TRUE(importDir());
  EXPECT_EQ(repliResultText, "Import-Dateien: 0, Dauer: 00:00:00 - Ok");
  EXPECT_EQ(repliFileCount, 0);
  EXPECT_EQ(repliCount, 0);
  EXPECT_TRUE(QDir(in + QStringLiteral("/Archiv")).exists());
}

TEST_F(TransportImportDirTest, UnpacksFilesArchivesAndImportsInNameOrder) {
  writeArchive(QStringLiteral("B.trp"), {{"1", "von B"}, {"2", "zwei"}});
  writeTransportFile(in + QStringLiteral("/a.trp"), {{"1", "von a"}, {"3", "drei"}});
  ASSERT_TRUE(importDir()) << s(glo("GloError"));
  EXPECT_EQ(rows(), "1:von B 2:zwei 3:drei");  // a.trp first, so B.trp's row stands
  EXPECT_EQ(files(in), QStringList());
  EXPECT_EQ(files(in + QStringLiteral("/Archiv")), QStringList({"B_trp.zip"}));
  EXPECT_EQ(repliResultText, "Import-Dateien: 2, Dauer: 00:00:00 - Ok");
  EXPECT_EQ(countLabel.caption, "2/2");
  EXPECT_EQ(messageLabel.caption, "B.trp");
  EXPECT_EQ(fileBar.position, 2);
  EXPECT_EQ(fileBar.max, 2);
  // Each file's protocol is appended framed.
  EXPECT_EQ(repliProtocolText.count(QStringLiteral("Transport-Import")), 2);
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(TransportImportDirTest, InformationModeCountsArchivesAndFilesAndChangesNothing) {
  writeArchive(QStringLiteral("x.trp"), {{"1", "x"}});
  writeArchive(QStringLiteral("y.trp"), {{"2", "y"}});
  for (const char *name : {"a.trp", "b.trp", "C.TRP"}) writeTransportFile(in + '/' + name, {{"3", name}});
  QDir().mkpath(in + QStringLiteral("/Import"));
  writeTransportFile(in + QStringLiteral("/Import/d.trp"), {{"4", "von einem gestoppten Lauf genommen"}});
  const QStringList before = files(in);
  ASSERT_TRUE(importDir(true));
  EXPECT_EQ(repliFileCount, 6);
  EXPECT_EQ(files(in), before);
  EXPECT_EQ(repliResultText, "alter Lauf - Ok");
  EXPECT_EQ(rows(), "");
}

// A run that marks the files it takes leaves a file it was stopped in
// under its marked name; the next run imports it, so it is counted.
TEST_F(TransportImportDirTest, InformationModeCountsAFileAStoppedRunLeftMarked) {
  const QString identity = QStringLiteral("00112233aabbccdd");
  QDir().mkpath(in + QStringLiteral("/Import"));
  writeTransportFile(in + QStringLiteral("/Import/d.trp.") + identity, {{"4", "genommen"}});
  writeTransportFile(in + QStringLiteral("/a.trp"), {{"3", "a"}});
  ASSERT_TRUE(transportImportDir(nullptr, c.get(), in + QLatin1Char('/'), &fileBar, &recordBar, &countLabel,
                                 &messageLabel, true, false, TImportParticipant{}, identity));
  EXPECT_EQ(repliFileCount, 2);
}

TEST_F(TransportImportDirTest, AFailedFileStaysWithTheLaterOnes) {
  writeTransportFile(in + QStringLiteral("/1.trp"), {{"1", "eins"}});
  writeTransportFile(in + QStringLiteral("/2.trp"), {{"2", "zwei"}});
  writeTransportFile(in + QStringLiteral("/3.trp"), {{"3", "drei"}});
  QFile side(md5FileName(in + QStringLiteral("/2.trp")));
  ASSERT_TRUE(side.open(QIODevice::WriteOnly | QIODevice::Truncate));
  side.write("00000000000000000000000000000000");
  side.close();
  EXPECT_FALSE(importDir());
  EXPECT_EQ(rows(), "1:eins");
  EXPECT_EQ(files(in), QStringList({"2.trp", "2.trp.md5", "3.trp", "3.trp.md5"}));
  EXPECT_EQ(repliResultText, "Import-Dateien: 3, Dauer: 00:00:00 - Fehler");
  EXPECT_EQ(countLabel.caption, "2/3");
  EXPECT_TRUE(boxes().isEmpty());
}

// A name too long to be marked whole is taken under a shortened one noted
// in the import log. A file that fails at every pass keeps its note beyond
// the days the log keeps entries: each run that takes it renews it.
TEST_F(TransportImportDirTest, AShortenedNameStaysNotedWhileItsFileWaits) {
  const QString identity = QStringLiteral("00112233aabbccdd");
  const QString name = QString(240, QLatin1Char('x')) + QStringLiteral(".trp");
  writeTransportFile(in + QLatin1Char('/') + name, {{"1", "lang"}});
  QFile side(md5FileName(in + QLatin1Char('/') + name));
  ASSERT_TRUE(side.open(QIODevice::WriteOnly | QIODevice::Truncate));
  side.write("00000000000000000000000000000000");
  side.close();
  TImportLog log(c.get());
  TFailureText error;
  QString noted;
  const auto noteOfShortName = [&] {
    TempDatasource q(c.get());
    EXPECT_EQ(data_request(c.get(), q.get(), QStringLiteral("select INFO_1 from KVD_D91 where CODE = 'TRANSIMP_NAME'")),
              0);
    return q->eof() ? QString() : q->asString("INFO_1");
  };
  for (int pass = 0; pass < 2; ++pass) {
    // The note is older than the log keeps entries when the next run comes.
    ASSERT_EQ(s(c->exec_sql(QStringLiteral("update KVD_D91 set INS_DATE = to_date(:D, 'dd.mm.yyyy hh24:mi:ss') "
                                           "where CODE = 'TRANSIMP_NAME'"),
                            QStringList{FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), Now() - 40)})),
              "");
    EXPECT_FALSE(transportImportDir(nullptr, c.get(), in + QLatin1Char('/'), &fileBar, &recordBar, &countLabel,
                                    &messageLabel, false, false, TImportParticipant{}, identity));
    ASSERT_TRUE(pruneImportLog(c.get(), 30, error)) << s(error.text);
    const QString shortened = noteOfShortName();
    ASSERT_FALSE(shortened.isEmpty()) << "pass " << pass;
    ASSERT_TRUE(log.NameOf(shortened, noted, error)) << s(error.text);
    EXPECT_EQ(noted, name) << "pass " << pass;
  }
  EXPECT_EQ(files(in), QStringList({name, name + QStringLiteral(".md5")}));
}

// The import reads through the folder it holds open; what it says names
// the folder as configured.
TEST_F(TransportImportDirTest, AFailedFileIsNamedInItsInputFolder) {
  writeTransportFile(in + QStringLiteral("/1.trp"), {{"1", "eins"}});
  QFile side(md5FileName(in + QStringLiteral("/1.trp")));
  ASSERT_TRUE(side.open(QIODevice::WriteOnly | QIODevice::Truncate));
  side.write("00000000000000000000000000000000");
  side.close();
  EXPECT_FALSE(importDir());
  const QString error = gloParamStr("GloError");
  EXPECT_TRUE(error.contains(in + QStringLiteral("/1.trp"))) << error.toStdString();
  EXPECT_FALSE(error.contains(QStringLiteral("/proc/"))) << error.toStdString();
}

TEST_F(TransportImportDirTest, AnArchiveThatCannotBeUnpackedStopsTheRunWithoutABox) {
  writeArchive(QStringLiteral("a.trp"), {{"1", "eins"}});
  QFile bad(in + QStringLiteral("/b_trp.zip"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("kein Archiv");
  bad.close();
  writeTransportFile(in + QStringLiteral("/c.trp"), {{"3", "drei"}});
  EXPECT_FALSE(importDir());
  // The summary is not an earlier run's with "Fehler" appended.
  EXPECT_EQ(repliResultText, "Fehler");
  EXPECT_EQ(rows(), "");
  EXPECT_EQ(files(in), QStringList({"a.trp", "a.trp.md5", "b_trp.zip", "c.trp", "c.trp.md5"}));
  EXPECT_EQ(files(in + QStringLiteral("/Archiv")), QStringList({"a_trp.zip"}));
  EXPECT_TRUE(boxes().isEmpty());
  EXPECT_TRUE(repliProtocolText.contains("Die Datei " + in + "/b_trp.zip konnte nicht nach " + in +
                                         "/ entpacht werden. Der Import wird abgebrochen."));
}

TEST_F(TransportImportDirTest, AnArchiveThatCannotBeFiledStopsTheRunBeforeAnyImport) {
  writeArchive(QStringLiteral("a.trp"), {{"1", "eins"}});
  ASSERT_TRUE(QDir().mkpath(in + QStringLiteral("/Archiv/a_trp.zip")));  // a folder where the archive belongs
  EXPECT_FALSE(importDir());
  EXPECT_EQ(repliResultText, "Fehler");
  EXPECT_EQ(rows(), "");
  EXPECT_TRUE(QFile::exists(in + QStringLiteral("/a_trp.zip")));
  EXPECT_TRUE(repliProtocolText.contains("Die Datei " + in + "/a_trp.zip konnte nicht nach " + in +
                                         "/Archiv/ verschoben werden. Der Import wird abgebrochen.\r\n"
                                         "(Der Name bezeichnet ein Verzeichnis)"))
      << repliProtocolText.toStdString();
}

// A cancel takes effect after the file in hand: imported, it is removed,
// so that no later run imports it again; the files after it stay.
TEST_F(TransportImportDirTest, ACancelTakesEffectAfterTheFileInHand) {
  writeTransportFile(in + QStringLiteral("/a.trp"), {{"1", "eins"}});
  writeTransportFile(in + QStringLiteral("/b.trp"), {{"2", "zwei"}});
  countLabel.onCaption = [this](const QString &text) {
    if (text == QStringLiteral("1/2")) nmqContext()->SetGloParamBool(QStringLiteral("GloCancel"), true);
  };
  EXPECT_FALSE(importDir());
  EXPECT_EQ(rows(), "1:eins");
  EXPECT_EQ(files(in), QStringList({"b.trp", "b.trp.md5"}));
  EXPECT_EQ(repliResultText, "Import-Dateien: 2, Dauer: 00:00:00 - Abbruch");
}

TEST_F(TransportImportDirTest, AnArchiveFolderThatCannotBeMadeFailsAndTouchesNothing) {
  QFile blocker(in + QStringLiteral("/Archiv"));  // a file where the folder belongs
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(importDir());
  // The summary is this run's, not an earlier one's.
  EXPECT_EQ(repliResultText, "Fehler");
  EXPECT_EQ(repliFileCount, -1);
  EXPECT_TRUE(boxes().isEmpty());
  EXPECT_TRUE(repliProtocolText.contains("Das Verzeichnis " + in + "/Archiv/ konnte nicht angelegt werden."));
}

// A symbolic link in place of the input folder, its archive folder, an
// archive, a transport file or a sidecar refuses the import: nothing is
// unpacked, moved, imported or deleted, and the protocol names it.
TEST_F(TransportImportDirTest, ALinkInPlaceOfAFolderOrAFileRefusesTheImport) {
  const QString victim = path(QStringLiteral("victim"));
  const QString folderLink = QStringLiteral(" ist eine symbolische Verknüpfung und wird nicht verwendet.");
  const QString fileLink =
      QStringLiteral(" ist eine symbolische Verknüpfung und wird nicht gelesen. Der Import wird abgebrochen.");
  const struct {
    const char *what;
    QString link;     // made to point at the victim folder or its file
    QString target;
    QString refusal;  // as the protocol text holds it
  } cases[] = {
      {"archive folder", in + "/Archiv", victim, "Das Verzeichnis " + in + "/Archiv/" + folderLink},
      {"input folder", path("linked_in"), victim, "Das Verzeichnis " + path("linked_in/") + folderLink},
      {"archive", in + "/l_trp.zip", victim + "/x_trp.zip", "Die Datei " + in + "/l_trp.zip" + fileLink},
      {"transport file", in + "/l.trp", victim + "/x.trp", "Die Datei " + in + "/l.trp" + fileLink},
      {"sidecar", in + "/l.trp.md5", victim + "/x.trp.md5", "Die Datei " + in + "/l.trp.md5" + fileLink},
  };
  for (const auto &item : cases) {
    SCOPED_TRACE(item.what);
    QDir(in).removeRecursively();
    QDir(victim).removeRecursively();
    QDir().mkpath(in);
    QDir().mkpath(victim);
    writeArchive(QStringLiteral("a.trp"), {{"1", "eins"}});
    writeTransportFile(victim + QStringLiteral("/x.trp"), {{"2", "zwei"}});
    QString packed = victim + QStringLiteral("/x.trp");
    ASSERT_TRUE(zipFile(packed, false, false, false, true));
    const QStringList victimFiles = files(victim);
    ASSERT_TRUE(QFile::link(item.target, item.link));
    repliProtocolText.clear();
    const bool linkedIn = item.link == path(QStringLiteral("linked_in"));
    EXPECT_FALSE(transportImportDir(nullptr, c.get(), (linkedIn ? item.link : in) + QLatin1Char('/'), &fileBar,
                                    &recordBar, &countLabel, &messageLabel, false, false));
    EXPECT_EQ(repliResultText, "Fehler");
    EXPECT_TRUE(repliProtocolText.contains(item.refusal)) << repliProtocolText.toStdString();
    EXPECT_EQ(files(victim), victimFiles);
    EXPECT_TRUE(files(in).contains(QStringLiteral("a_trp.zip")));
    if (linkedIn) QFile::remove(item.link);
  }
  EXPECT_EQ(rows(), "");
  EXPECT_TRUE(boxes().isEmpty());
}

// The input folder swapped for a link to another folder once the run has
// opened it: the archive is read from and unpacked into the folder the run
// holds, and nothing reaches the other one.
TEST_F(TransportImportDirTest, AnInputFolderSwappedForALinkDuringTheRunIsNotWrittenThrough) {
  const QString victim = path(QStringLiteral("victim")), moved = path(QStringLiteral("moved"));
  ASSERT_TRUE(QDir().mkpath(victim));
  writeArchive(QStringLiteral("a.trp"), {{"1", "eins"}});
  messageLabel.onCaption = [&](const QString &text) {
    if (text != QStringLiteral("Dateien dekomprimieren...") || QFileInfo(in).isSymLink()) return;
    ASSERT_TRUE(QDir().rename(in, moved));
    ASSERT_TRUE(QFile::link(victim, in));
  };
  EXPECT_TRUE(importDir()) << repliProtocolText.toStdString();
  EXPECT_EQ(files(victim), QStringList());
  EXPECT_EQ(files(moved), QStringList());
  EXPECT_EQ(files(moved + QStringLiteral("/Archiv")), QStringList({"a_trp.zip"}));
  EXPECT_EQ(rows(), "1:eins");
  EXPECT_FALSE(repliProtocolText.contains(QStringLiteral("/proc/"))) << repliProtocolText.toStdString();
  QFile::remove(in);
}

// A file whose removal fails after its import: the run says so and stops.
// The import log keeps the next run from importing it again, over a change
// made meanwhile; the file goes then.
TEST_F(TransportImportDirTest, AnImportedFileThatCannotBeRemovedIsNotImportedAgain) {
  struct KeepsTransportFiles : EntryDeleter {
    int remove(int folderFd, const char *name, bool isFolder) const override {
      if (QByteArray(name).contains(".trp")) {
        errno = EACCES;
        return -1;
      }
      return ::unlinkat(folderFd, name, isFolder ? AT_REMOVEDIR : 0);
    }
  } keeps;
  const EntryDeleter *previous = installEntryDeleter(&keeps);
  writeTransportFile(in + QStringLiteral("/a.trp"), {{"1", "eins"}});
  writeTransportFile(in + QStringLiteral("/b.trp"), {{"2", "zwei"}});
  const bool ok = importDir();
  installEntryDeleter(previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(rows(), "1:eins");
  EXPECT_EQ(repliResultText, "Import-Dateien: 2, Dauer: 00:00:00 - Fehler");
  EXPECT_TRUE(repliProtocolText.contains("Die Datei " + in +
                                         "/a.trp konnte nicht gelöscht werden. Der Import wird abgebrochen.\r\n"
                                         "(Keine Berechtigung)"))
      << repliProtocolText.toStdString();
  ASSERT_EQ(s(c->exec_sql(QStringLiteral("update KVD_T02 set name = 'lokal geändert' where id = '1'"))), "");
  ASSERT_TRUE(importDir()) << repliProtocolText.toStdString();
  EXPECT_EQ(rows(), "1:lokal geändert 2:zwei");
  EXPECT_EQ(QDir(in).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"Archiv"}));
  EXPECT_TRUE(boxes().isEmpty());
}

// Takes from this thread the power to override file permissions (root has
// it) while it lives, so that a read-only folder is read-only here too.
class NoPermissionOverride {
 public:
  NoPermissionOverride() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    ::syscall(SYS_capset, &header_, reduced);
  }
  ~NoPermissionOverride() { ::syscall(SYS_capset, &header_, saved_); }
  NoPermissionOverride(const NoPermissionOverride &) = delete;
  NoPermissionOverride &operator=(const NoPermissionOverride &) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
};

// A read-only input folder: its files cannot be removed, so none is
// imported, not even one of mode 4 that would write its old rows over a
// change made since. Each run names the file and changes nothing, whether
// "Import" must be made or is there.
TEST_F(TransportImportDirTest, AFileThatCannotBeTakenIsNotImported) {
  writeTransportFile(in + QStringLiteral("/a.trp"), {{"1", "Name 1"}});
  ASSERT_TRUE(importDir());
  ASSERT_EQ(s(c->exec_sql(QStringLiteral("update KVD_T02 set name = 'lokal geändert' where id = '1'"))), "");
  writeTransportFile(in + QStringLiteral("/b.trp"), {{"1", "Name 1"}, {"2", "Name 2"}}, 4);
  const struct {
    const char *what;
    bool folderThere;
    QString reason;
  } cases[] = {
      {"Import made", false, "Das Verzeichnis " + in + "/Import/ konnte nicht angelegt werden: Keine Berechtigung"},
      {"Import there", true, "Keine Berechtigung"},
  };
  for (const auto &item : cases) {
    SCOPED_TRACE(item.what);
    if (item.folderThere) {
      ASSERT_TRUE(QDir(in).mkdir(QStringLiteral("Import")));
    }
    QFile::setPermissions(in, QFile::ReadOwner | QFile::ExeOwner);
    repliProtocolText.clear();
    bool ok = true;
    {
      NoPermissionOverride readOnly;
      ok = importDir();
    }
    QFile::setPermissions(in, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(ok);
    EXPECT_EQ(rows(), "1:lokal geändert");
    EXPECT_EQ(files(in), QStringList({"b.trp", "b.trp.md5"}));
    EXPECT_EQ(repliResultText, "Import-Dateien: 1, Dauer: 00:00:00 - Fehler");
    EXPECT_TRUE(repliProtocolText.contains(
        "Die Datei " + in + "/b.trp kann nicht aus dem Eingangsverzeichnis genommen werden und wird nicht importiert (" +
        item.reason + "). Der Import wird abgebrochen."))
        << repliProtocolText.toStdString();
    EXPECT_FALSE(repliProtocolText.contains(QStringLiteral("/proc/")));
  }
  EXPECT_TRUE(boxes().isEmpty());
}

QByteArray readAll(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class WarningRecorder : public TInternalWarningSink {
 public:
  void InternalWarning(const QString &line, bool) override { lines << line; }
  QStringList lines;
};

// An archive that cannot be unpacked, holds an entry in a subfolder or
// inflates beyond the limits (the program ini's or the default ratio)
// stays in the folder and out of "Archiv"; nothing of it is left, the
// protocol text and the internal warning name it in the input folder with
// the reason, and nothing is imported.
TEST_F(TransportImportDirTest, ARefusedArchiveStaysAndTheProtocolSaysWhy) {
  const QString file = in + QStringLiteral("/A.trp");
  writeTransportFile(file, {{"1", "eins"}});
  const QByteArray trp = readAll(file), md5 = readAll(md5FileName(file));
  QFile::remove(file);
  QFile::remove(md5FileName(file));
  writeRawArchive(path(QStringLiteral("gut.zip")), {{"A.trp", trp}, {"A.trp.md5", md5}});
  const QByteArray whole = readAll(path(QStringLiteral("gut.zip")));
  ASSERT_TRUE(writeZerosArchive(path(QStringLiteral("bombe.zip")), "A.trp", qint64(64) << 20));
  const QByteArray bomb = readAll(path(QStringLiteral("bombe.zip")));
  setGlo(QStringLiteral("GloInifile"), path(QStringLiteral("syncomat.ini")));
  const struct {
    const char *what;
    QList<RawEntry> entries;  // or, when empty, the bytes
    QByteArray bytes;
    const char *reason;
    QByteArray options = {};  // of the program ini
  } cases[] = {
      {"subfolder", {{"sub/A.trp", trp}, {"sub/A.trp.md5", md5}}, {},
       "Der Eintrag sub/A.trp liegt in einem Unterordner und würde nicht importiert"},
      {"parent step", {{"../A.trp", trp}}, {}, "Der Eintrag ../A.trp führt mit \"..\" aus dem Zielordner hinaus"},
      {"absolute", {{"/tmp/A.trp", trp}}, {}, "Der Eintrag /tmp/A.trp hat einen absoluten Pfad"},
      {"link", {{"A.trp", "/etc/passwd", true}}, {}, "Der Eintrag A.trp ist ein symbolischer Link"},
      {"cut short", {}, whole.left(whole.size() - 30), "Das Archiv ist unvollständig (abgeschnitten)"},
      {"empty", {}, QByteArray("PK\x05\x06") + QByteArray(18, '\0'), "Die Archivdatei ist leer"},
      {"no archive", {}, "kein Archiv", "Die Datei ist kein Zip-Archiv"},
      {"beyond the entry limit", {{"A.trp", QByteArray(3 << 20, 'x')}, {"A.trp.md5", md5}}, {},
       "Der Eintrag A.trp ist entpackt größer als 1 MB", "UnpackMaxEntryMB=1"},
      {"beyond the archive limit", {{"A.trp", QByteArray(600 << 10, 'x')}, {"A.trp.md5", QByteArray(600 << 10, 'y')}},
       {}, "Die Einträge des Archivs sind entpackt zusammen größer als 1 MB", "UnpackMaxArchiveMB=1"},
      {"bomb", {}, bomb, "Der Eintrag A.trp wächst beim Entpacken auf mehr als das 1000-Fache seiner gepackten Größe"},
      {"bomb, a ratio set", {}, bomb,
       "Der Eintrag A.trp wächst beim Entpacken auf mehr als das 500-Fache seiner gepackten Größe", "UnpackMaxRatio=500"},
  };
  const QString archive = in + QStringLiteral("/A_trp.zip");
  WarningRecorder warnings;
  TInternalWarningSink *previousSink = setInternalWarningSink(&warnings);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.entries.isEmpty())
      writeBytes(archive, c.bytes);
    else
      writeRawArchive(archive, c.entries);
    writeBytes(path(QStringLiteral("syncomat.ini")), "[Options]\r\n" + c.options + "\r\n");
    repliProtocolText.clear();
    warnings.lines.clear();
    EXPECT_FALSE(importDir());
    EXPECT_EQ(repliResultText, "Fehler");
    EXPECT_EQ(QDir(in).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"A_trp.zip", "Archiv"}));
    EXPECT_TRUE(files(in + QStringLiteral("/Archiv")).isEmpty());
    EXPECT_TRUE(repliProtocolText.contains("Die Datei " + archive + " konnte nicht nach " + in +
                                           "/ entpacht werden. Der Import wird abgebrochen.\r\n(" +
                                           QString::fromUtf8(c.reason) + ")"))
        << repliProtocolText.toStdString();
    ASSERT_EQ(warnings.lines.size(), 1);
    EXPECT_TRUE(warnings.lines.first().startsWith("Beim Entpacken von " + archive + " traten Fehler auf.\r\n(" +
                                                  QString::fromUtf8(c.reason) + ")"))
        << warnings.lines.first().toStdString();
  }
  setInternalWarningSink(previousSink);
  EXPECT_EQ(rows(), "");
  EXPECT_TRUE(boxes().isEmpty());
}

// A file whose sidecar has not arrived is not read; it stays, and the
// next run takes it with its sidecar.
TEST_F(TransportImportDirTest, AFileWithoutItsSidecarWaits) {
  const QString file = in + QStringLiteral("/a.trp");
  writeTransportFile(file, {{"1", "eins"}});
  const QByteArray md5 = readAll(md5FileName(file));
  QFile::remove(md5FileName(file));
  EXPECT_FALSE(importDir());
  EXPECT_EQ(rows(), "");
  EXPECT_EQ(files(in), QStringList({"a.trp"}));
  EXPECT_EQ(repliResultText, "Import-Dateien: 1, Dauer: 00:00:00 - Fehler");
  EXPECT_TRUE(repliProtocolText.contains("Die Datei " + file + " wird nicht importiert: Die Prüfsummen-Datei " +
                                         file + ".md5 fehlt. Der Import wird abgebrochen."));
  writeBytes(md5FileName(file), md5);
  ASSERT_TRUE(importDir());
  EXPECT_EQ(rows(), "1:eins");
  EXPECT_TRUE(boxes().isEmpty());
}

// What killed runs left goes: temporary files of dead writers in the folder,
// and the sidecar of a file that was imported and removed (its archive in
// "Archiv" holds the same sidecar). A temporary file that its writer still
// holds, one written after the run began and a lone sidecar of unknown
// origin stay. "Archiv", where archives arrive by a rename, is never
// listed: what a copy of an earlier version left there stays.
TEST_F(TransportImportDirTest, WhatKilledRunsLeftIsRemoved) {
  const QString archiveFolder = in + QStringLiteral("/Archiv/");
  QDir().mkpath(archiveFolder);
  const QDateTime now = QDateTime::currentDateTime();
  const auto debris = [&](const QString &name, const QDateTime &written) {
    writeBytes(name, "halb");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
  };
  debris(archiveFolder + QStringLiteral("$a1B2c3.tmp"), now.addSecs(-120));
  debris(in + QStringLiteral("/$d4E5f6.tmp"), now.addSecs(-120));
  debris(in + QStringLiteral("/$neu123.tmp"), now.addSecs(3600));  // written after the run began
  debris(in + QStringLiteral("/$offen1.tmp"), now.addSecs(-120));
  QFile held(in + QStringLiteral("/$offen1.tmp"));
  ASSERT_TRUE(held.open(QIODevice::ReadOnly));
  ASSERT_EQ(::flock(int(held.handle()), LOCK_EX | LOCK_NB), 0);  // a writer still at work

  writeArchive(QStringLiteral("B.trp"), {{"2", "zwei"}});
  ASSERT_TRUE(importDir());
  writeTransportFile(in + QStringLiteral("/B.trp"), {{"2", "zwei"}});  // the sidecar as the archive holds it
  ASSERT_TRUE(QFile::remove(in + QStringLiteral("/B.trp")));
  writeBytes(in + QStringLiteral("/D.trp.md5"), "0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(importDir());
  EXPECT_EQ(files(in), QStringList({"$neu123.tmp", "$offen1.tmp", "D.trp.md5"}));
  EXPECT_EQ(files(archiveFolder), QStringList({"$a1B2c3.tmp", "B_trp.zip"}));
}

// What a stopped run left in "Import" is settled before the import: a file
// the import log lists was imported and goes (a change made since stays),
// any other is imported once, a lone sidecar goes back to its file or, its
// file removed, goes too. "Import" is gone afterwards, and the texts name
// the files in the input folder.
TEST_F(TransportImportDirTest, WhatAStoppedRunLeftTakenIsImportedOnce) {
  const QString staged = path(QStringLiteral("staged/t.trp"));
  QDir().mkpath(path(QStringLiteral("staged")));
  writeTransportFile(staged, {{"1", "neu"}});
  const QByteArray trp = readAll(staged), md5 = readAll(md5FileName(staged));
  const QString taken = in + QStringLiteral("/Import/");
  const struct {
    const char *what;
    const char *inImport;  // "f" the file, "s" its sidecar
    const char *inFolder;
    bool logged;
    const char *rows;
  } cases[] = {
      {"taken and imported", "fs", "", true, "1:lokal"},
      {"taken, not imported", "fs", "", false, "1:neu"},
      {"sidecar taken, file not yet", "s", "f", false, "1:neu"},
      {"file taken, sidecar not yet", "f", "s", false, "1:neu"},
      {"sidecar left after its file went", "s", "", true, "1:lokal"},
  };
  for (const auto &item : cases) {
    SCOPED_TRACE(item.what);
    ASSERT_EQ(s(c->exec_script(QStringLiteral("delete from KVD_T02;\r\ndelete from KVD_D91;\r\n"
                                              "insert into KVD_T02 (id, name, deleted) values ('1', 'lokal', 0);\r\n"))),
              "");
    QDir().mkpath(taken);
    for (const auto &[where, folder] : {std::pair{item.inImport, taken}, std::pair{item.inFolder, in + '/'}}) {
      if (QByteArray(where).contains('f')) writeBytes(folder + QStringLiteral("t.trp"), trp);
      if (QByteArray(where).contains('s')) writeBytes(folder + QStringLiteral("t.trp.md5"), md5);
    }
    TFailureText error;
    if (item.logged) {
      ASSERT_TRUE(TImportLog(c.get()).Record(QStringLiteral("t.trp"), QString::fromLatin1(md5), error)) << s(error.text);
    }
    repliProtocolText.clear();
    ASSERT_TRUE(importDir()) << repliProtocolText.toStdString();
    EXPECT_EQ(rows(), item.rows);
    EXPECT_EQ(QDir(in).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"Archiv"}));
    EXPECT_FALSE(repliProtocolText.contains(QStringLiteral("/proc/")) || repliProtocolText.contains(taken))
        << repliProtocolText.toStdString();
  }
}

// Files another run holds (a lock on the open file, as every run takes
// before it takes a file) are that run's: one in the input folder, one it
// has taken, one whose sidecar it has taken and the file not yet. They are
// passed by without a complaint, and imported once their run lets go.
TEST_F(TransportImportDirTest, FilesAnotherRunHoldsAreLeftToIt) {
  const QString taken = in + QStringLiteral("/Import/");
  QDir().mkpath(taken);
  writeTransportFile(in + QStringLiteral("/a.trp"), {{"1", "eins"}});
  writeTransportFile(in + QStringLiteral("/b.trp"), {{"2", "zwei"}});
  writeTransportFile(taken + QStringLiteral("c.trp"), {{"3", "drei"}});
  writeTransportFile(in + QStringLiteral("/d.trp"), {{"4", "vier"}});
  ASSERT_TRUE(QFile::rename(in + QStringLiteral("/d.trp.md5"), taken + QStringLiteral("d.trp.md5")));
  {
    TOwnFolder input, import;
    ASSERT_TRUE(input.Open(in) && import.OpenSub(input, QStringLiteral("Import"), false));
    const TFileDescriptor a = input.LockFile(QStringLiteral("a.trp")), c = import.LockFile(QStringLiteral("c.trp")),
                          d = input.LockFile(QStringLiteral("d.trp"));
    ASSERT_TRUE(a.valid() && c.valid() && d.valid());
    ASSERT_TRUE(importDir()) << repliProtocolText.toStdString();
    EXPECT_EQ(rows(), "2:zwei");
    EXPECT_EQ(files(in), QStringList({"a.trp", "a.trp.md5", "d.trp"}));
    EXPECT_EQ(files(taken), QStringList({"c.trp", "c.trp.md5", "d.trp.md5"}));
    EXPECT_TRUE(repliProtocolText.contains(
        "Die Datei " + in + "/a.trp ist von einem anderen Lauf genommen und wird hier nicht importiert."));
    EXPECT_FALSE(repliProtocolText.contains(QStringLiteral("Prüfsummen")));
  }
  ASSERT_TRUE(importDir()) << repliProtocolText.toStdString();
  EXPECT_EQ(rows(), "1:eins 2:zwei 3:drei 4:vier");
  EXPECT_EQ(QDir(in).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"Archiv"}));
}

// A taken file that someone else removes while it is imported fails the
// run: the text names it in the input folder, never by the path the run
// reads it through, and nothing takes its absence for its removal.
TEST_F(TransportImportDirTest, ATakenFileThatGoesDuringItsImportFailsTheRun) {
  writeTransportFile(in + QStringLiteral("/a.trp"), {{"1", "eins"}, {"2", "zwei"}});
  const QString taken = in + QStringLiteral("/Import/a.trp");
  recordBar.onPosition = [&](int) {
    if (QFileInfo::exists(taken)) QFile::remove(taken);
  };
  EXPECT_FALSE(importDir());
  EXPECT_TRUE(repliProtocolText.contains("Die Datei " + in + "/a.trp ist während ihres Imports aus dem Verzeichnis " +
                                         in + "/Import/ verschwunden. Der Import wird abgebrochen."))
      << repliProtocolText.toStdString();
  EXPECT_FALSE(repliProtocolText.contains(QStringLiteral("/proc/")));
  EXPECT_EQ(repliResultText, "Import-Dateien: 1, Dauer: 00:00:00 - Fehler");
}

}  // namespace
