// The engine's file utilities: dialogs that remember the last file per
// form and key, loading a file into a blob field, preparing a transport
// export with an unknown definition, and copying files by mask.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QObject>

#include "data/datasource.h"
#include "foundation/context.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/field.h"
#include "replication/file/archives.h"
#include "replication/dialogs/file_utils.h"
#include "replication/dialogs/last_file_dialogs.h"
#include "replication/trees/trans_replica.h"
#include "data/temp_datasource.h"
#include "replication/trees/transport_export_replica.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/replication/written_file.h"

namespace {

class EngineFileUtilsTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    // Points GloIniFile at an app.ini inside this test's folder, so whatever the dialogs remember
    // is read from and written to that file; the user path is given with a trailing slash.
    nmqContext()->SetGloParamStr(QStringLiteral("GloIniFile"), path(QStringLiteral("app.ini")));
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserSID"), QStringLiteral("-1"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserPath"), dir.path() + QStringLiteral("/"));
  }
  // Writes the bytes to a file under the test folder and returns that file's path, which the blob
  // tests hand to the loader.
  QString write(const QString &name, const QByteArray &bytes) { return writtenFile(path(name), bytes); }
  // The folder and preselected name the last file dialog started with.
  QString lastDialog() {
    // Reads the last dialog the fake UI recorded, so each caller must have opened a dialog first;
    // on an empty record list last() has no element to return.
    const auto &r = ui->records().last().file;
    return r.folder + QLatin1Char('|') + r.fileName;
  }
};

// No file is queued for the later calls, so those dialogs are cancelled and only what they were
// started with is checked.
TEST_F(EngineFileUtilsTest, LastFileDialogsRememberPerFormAndKey) {
  QObject form1, form2;
  form1.setObjectName(QStringLiteral("frmA"));
  form2.setObjectName(QStringLiteral("frmB"));
  QString chosen;
  // The queued name is what the next file dialog returns, so the first open dialog picks a.trs and
  // remembers it under form frmA and caption Stapel.
  ui->queueFiles({QStringLiteral("/data/eins/a.trs")});
  openDialogLastfile(&form1, QStringLiteral("Stapel"), QStringLiteral("/start"), chosen, false, nullptr, QString(),
                     QStringLiteral("Transportstapel-Dateien"), QStringLiteral("trs"), QString());
  EXPECT_EQ(chosen, QStringLiteral("/data/eins/a.trs"));
  ui->queueFiles({QStringLiteral("/data/zwei/b.txt")});
  openDialogLastfileSimple(&form1, QStringLiteral("Text"), QString(), chosen, QString(), QStringLiteral("txt"), QString());

  // Each caption remembers its own file; another form remembers nothing.
  openDialogLastfile(&form1, QStringLiteral("Stapel"), QStringLiteral("/start"), chosen, false, nullptr, QString(),
                     QString(), QStringLiteral("trs"), QString());
  // The remembered file is split into its folder, with a trailing slash, and its name; the given
  // start folder /start loses to it.
  EXPECT_EQ(lastDialog(), QStringLiteral("/data/eins/|a.trs"));
  EXPECT_TRUE(chosen.isEmpty());  // cancelled
  openDialogLastfileSimple(&form1, QStringLiteral("Text"), QString(), chosen, QString(), QStringLiteral("txt"), QString());
  // The Text caption on the same form remembers b.txt separately from the Stapel caption's a.trs.
  EXPECT_EQ(lastDialog(), QStringLiteral("/data/zwei/|b.txt"));
  openDialogLastfileSimple(&form2, QStringLiteral("Text"), QStringLiteral("/start"), chosen, QString(), QStringLiteral("txt"),
                           QString());
  // Form frmB has nothing remembered, so the given start folder is used and the name becomes "*."
  // plus the extension.
  EXPECT_EQ(lastDialog(), QStringLiteral("/start|*.txt"));

  // A given name with the flag keeps its name part in the remembered folder;
  // without the flag the given start folder stays.
  openDialogLastfile(&form1, QStringLiteral("Stapel"), QStringLiteral("/start"), chosen, true, nullptr, QString(), QString(),
                     QStringLiteral("trs"), QStringLiteral("/else/c.trs"));
  // With the flag set, only the name part c.trs of "/else/c.trs" is kept and joined to the
  // remembered folder /data/eins/; the folder /else/ is dropped.
  EXPECT_EQ(lastDialog(), QStringLiteral("/data/eins/|c.trs"));
  openDialogLastfile(&form1, QStringLiteral("Stapel"), QStringLiteral("/start"), chosen, false, nullptr, QString(), QString(),
                     QStringLiteral("trs"), QStringLiteral("c.trs"));
  // With the flag cleared, the given start folder /start is kept together with the given name
  // c.trs.
  EXPECT_EQ(lastDialog(), QStringLiteral("/start|c.trs"));

  // The save dialog shares the key.
  saveDialogLastfile(&form1, QStringLiteral("Speichern"), QStringLiteral("/start"), chosen, QStringLiteral("Stapel"), QString(),
                     QStringLiteral("trs"), QString());
  // The save dialog looks its file up under the key Stapel passed to it, not under its own caption
  // Speichern, so it finds the a.trs stored by the open dialog.
  EXPECT_EQ(lastDialog(), QStringLiteral("/data/eins/|a.trs"));
}

// One record with a blob field and two string fields; the loader fills FILENAME and FILETYPE next
// to the blob field it is given.
class BlobLoadTest : public EngineFileUtilsTest {
 protected:
  void SetUp() override {
    EngineFileUtilsTest::SetUp();
    data.FieldDefs().Add(QStringLiteral("INHALT"), ftBlob);
    data.FieldDefs().Add(QStringLiteral("FILENAME"), ftString, 200);
    data.FieldDefs().Add(QStringLiteral("FILETYPE"), ftString, 10);
    data.CreateDataSet();
    // The empty record is appended and posted so the loader has a current record to write into.
    data.Append();
    data.Post();
    source.SetDataSet(&data);
  }
  QString text(const char *name) const { return data.FieldByName(QLatin1String(name))->AsString(); }
  TClientDataSet data;
  TnmqDatasource source;
};

TEST_F(BlobLoadTest, LoadsPacksAndClears) {
  const QString file = write(QStringLiteral("bild.png"), "PNGDATA");
  // An unpacked load stores the file's bytes unchanged, the full path as FILENAME and the
  // extension upper-cased without its dot: bild.png gives PNG.
  ASSERT_TRUE(loadBlobFromFile(&source, QStringLiteral("INHALT"), file, false));
  EXPECT_EQ(data.FieldByName(QStringLiteral("INHALT"))->AsBytes(), QByteArray("PNGDATA"));
  EXPECT_EQ(text("FILENAME"), file);
  EXPECT_EQ(text("FILETYPE"), QStringLiteral("PNG"));

  // A packed load stores a zip archive, whose bytes begin with "PK"; the temporary archive named
  // by zipFileName is removed afterwards and the source file stays.
  ASSERT_TRUE(loadBlobFromFile(&source, QStringLiteral("INHALT"), file, true));
  EXPECT_TRUE(data.FieldByName(QStringLiteral("INHALT"))->AsBytes().startsWith("PK"));
  EXPECT_FALSE(QFile::exists(zipFileName(file)));  // the archive goes again
  EXPECT_TRUE(QFile::exists(file));

  // An empty file name is not an error: it sets all three fields to null and returns true.
  ASSERT_TRUE(loadBlobFromFile(&source, QStringLiteral("INHALT"), QString(), false));
  EXPECT_TRUE(data.FieldByName(QStringLiteral("INHALT"))->IsNull());
  EXPECT_TRUE(data.FieldByName(QStringLiteral("FILENAME"))->IsNull());
  EXPECT_TRUE(data.FieldByName(QStringLiteral("FILETYPE"))->IsNull());

  // A missing file and an unknown field name both make the load fail.
  EXPECT_FALSE(loadBlobFromFile(&source, QStringLiteral("INHALT"), path(QStringLiteral("fehlt.png")), false));
  EXPECT_FALSE(loadBlobFromFile(&source, QStringLiteral("KEINFELD"), file, false));
}

// Without a definition the init fails, leaves both out parameters null and puts the message,
// ending in CRLF, into GloError.
TEST_F(EngineFileUtilsTest, AnUnknownDefinitionSetsGloErrorAndLeavesNothing) {
  std::unique_ptr<TempDatasource> work;
  TTransReplica *replica = nullptr;
  EXPECT_FALSE(transportExportReplicaInit(nullptr, work, replica, QString()));
  EXPECT_EQ(work, nullptr);
  EXPECT_EQ(replica, nullptr);
  EXPECT_EQ(nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()),
            QStringLiteral("Es ist wurde keine gültige Transport-Export-Definition gefunden.\r\n"));
  // Closing fails without a file name; given a name it succeeds and reports that file as created,
  // even though the init produced no replica.
  EXPECT_FALSE(transportExportReplicaClose(work, replica, QString(), true, true));
  EXPECT_TRUE(transportExportReplicaClose(work, replica, QStringLiteral("/x/a.trp"), true, true));
  EXPECT_EQ(ui->records().last().message.text, QStringLiteral("Die Transportdatei /x/a.trp wurde erstellt."));
}

TEST_F(EngineFileUtilsTest, CopyFilesByMaskCopiesMatchingFilesAndKeepsTheSources) {
  // The mask *.trp matches a.TRP as well as b.trp, so the match ignores case; c.txt does not match
  // and is not copied.
  write(QStringLiteral("von/a.TRP"), "a");
  write(QStringLiteral("von/b.trp"), "b");
  write(QStringLiteral("von/c.txt"), "c");
  QDir().mkpath(path(QStringLiteral("nach")));
  // What a killed copy left goes; a copy still at work (its file locked) stays.
  write(QStringLiteral("nach/$k1L2m3.tmp"), "halb");
  write(QStringLiteral("nach/$l4M5n6.tmp"), "halb");
  for (const char *name : {"nach/$k1L2m3.tmp", "nach/$l4M5n6.tmp"}) {
    QFile f(path(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Both leftovers get the same modification time a minute in the past, so the only difference
    // between them is the lock taken below.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
  }
  QFile held(path(QStringLiteral("nach/$l4M5n6.tmp")));
  ASSERT_TRUE(held.open(QIODevice::ReadOnly));
  // An exclusive non-blocking flock on the open handle; 0 means the lock was taken, and it holds
  // as long as held stays open.
  ASSERT_EQ(::flock(int(held.handle()), LOCK_EX | LOCK_NB), 0);
  ASSERT_TRUE(copyFilesByMask(path(QStringLiteral("von")), path(QStringLiteral("nach")), QStringLiteral("*.trp")));
  // Sorted by name, "$" comes before the letters; the unlocked $k1L2m3.tmp is gone, the locked one
  // stays, and the two matching files were copied.
  EXPECT_EQ(QDir(path(QStringLiteral("nach"))).entryList(QDir::Files, QDir::Name),
            QStringList({QStringLiteral("$l4M5n6.tmp"), QStringLiteral("a.TRP"), QStringLiteral("b.trp")}));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("von/a.TRP"))));
}

}  // namespace
