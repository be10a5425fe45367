// The transport export on the embedded engine against golden files: an
// empty set, one record with a quote in its key, a header-only block, all
// rows appended with the sidecar recomputed (with and without the
// temporary folder), an open target, the refusal of a join; the failures
// that must leave the target as it was (a row, a cancel, a full disk, a
// sidecar that cannot be written); texts outside the code page; and blocks
// whose rows are written on a thread of their own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/data/embedded_p0.h"
#include "tests/data/qstring_printer.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "foundation/md5_hex.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/progress_controls.h"
#include "foundation/progress_dialog.h"
#include "foundation/prot_file.h"
#include "foundation/temp_folder.h"
#include "foundation/txt_file.h"
#include "foundation/uu_code.h"
#include "platform/ansi_codec.h"
#include "platform/dataset/field.h"
#include "replication/export/dataset_record_source.h"
#include "platform/ui_service.h"
#include "replication/file/md5_sidecar.h"
#include "replication/export/transport_export.h"
#include "tests/file_size_limit.h"

namespace {

QByteArray readAll(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray golden(const char *name) {
  return readAll(QStringLiteral(NMQ_FIXTURES "/transport/export/") + QLatin1String(name));
}

// Requests a cancel as soon as the first row has been stepped.
class CancellingView : public TProgressView {
 public:
  void LevelOpened(const TfrmProgressDlg &) override {}
  void LevelClosed(const TfrmProgressDlg &) override {}
  void Refresh(const TfrmProgressDlg &dialog) override {
    if (dialog.Current().position >= 1 && frmProgressDlg) frmProgressDlg->RequestCancel();
  }
  void MessageChanged(const TfrmProgressDlg &) override {}
  void SetCancelEnabled(bool) override {}
  void ProcessMessages() override {}
  bool ConfirmCancel() override { return true; }
};

// The caller's bar; sets GloCancel at its second step (or cancelAt), as a
// caller's own Cancel does.
class CancellingBar : public TnmqProgressBar {
 public:
  int Min() const override { return 0; }
  int Max() const override { return max; }
  void SetMax(int value) override { max = value; }
  int Position() const override { return position; }
  void SetPosition(int value) override { position = value; }
  void StepIt() override {
    if (++position == cancelAt) nmqContext()->SetGloParamBool(QStringLiteral("GloCancel"), true);
  }
  void SetHint(const QString &text) override { hints << text; }
  int max = 0, position = 0, cancelAt = 2;
  QStringList hints;
};

class TransportExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
    ASSERT_TRUE(dir.isValid());
    nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), dir.path() + QStringLiteral("/"));
    setTempFolder(path(QStringLiteral("tmp/")));
    env.exec(QStringLiteral(
        "create table kvd_s17 (sid varchar2(10), name varchar2(20), betrag number(10,2), datum date)"));
    env.exec(QStringLiteral(
        "insert into kvd_s17 values ('1', 'eins', 1.5, to_date('01.03.2024', 'dd.mm.yyyy'))"));
    env.exec(QStringLiteral("insert into kvd_s17 values ('O''B', 'zwei', null, null)"));
    env.exec(QStringLiteral("create table kvd_s1710 (id number(10), sid varchar2(10))"));
    ds.setObjectName(QStringLiteral("dsExport"));
  }
  void TearDown() override {
    setTempFolder(QString());
    setProgressViewFactory({});
  }

  QString path(const QString &name) const { return dir.filePath(name); }

  void request(const QString &sql) {
    cds.Close();
    env.open(cds, sql);
    cds.SetInternLastSQL(sql);
    ds.SetDataSet(&cds);
  }

  bool exportTo(const QString &file, bool append, int mode = 3, bool single = false,
                bool progress = false) {
    return transportExport({.datasource = &ds,
                            .fileName = file,
                            .append = append,
                            .mode = mode,
                            .keyField = QStringLiteral("sid"),
                            .showProgress = progress,
                            .singleRecord = single});
  }

  QString gloError() const { return nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()); }
  void useTempPath(bool on) { nmqContext()->SetGloParamBool(QStringLiteral("GloFileIOUseTempPath"), on); }

  TnmqContextStorer storer;
  ScriptedUiGuard ui;
  QTemporaryDir dir;
  EmbeddedP0 env;
  TnmqClientDataSet cds;
  TnmqDatasource ds;
};

const QString allRows = QStringLiteral("select * from kvd_s17 order by sid");

TEST_F(TransportExportTest, BlocksAsTheGoldenFilesHoldThem) {
  struct Case {
    const char *golden;
    QString sql;
    int mode;
    bool single;
  };
  const Case cases[] = {
      {"empty.trp", QStringLiteral("select * from kvd_s17 where sid = 'x'"), 3, false},
      {"single_quote_key.trp", allRows, 3, true},
      {"mode5.trp", allRows, 5, false},
      {"all_rows.trp", allRows, 3, false},
  };
  for (const Case &c : cases) {
    request(c.sql);
    if (c.single) {
      ASSERT_TRUE(cds.Locate(QStringLiteral("SID"), Variant(QStringLiteral("O'B")), {}));
    }
    const QString name = path(QString::fromLatin1(c.golden).section(QLatin1Char('.'), 0, 0));
    ASSERT_TRUE(exportTo(name, false, c.mode, c.single)) << gloError().toStdString();
    EXPECT_EQ(gloError(), QString());
    EXPECT_EQ(readAll(name + QStringLiteral(".TRP")), golden(c.golden)) << c.golden;
    EXPECT_EQ(readAll(name + QStringLiteral(".TRP.md5")), Md5FileHex(name + QStringLiteral(".TRP")).toLatin1());
  }
}

class TransportExportAppend : public TransportExportTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TransportExportAppend, AppendedBlockAndRecomputedSidecar) {
  useTempPath(GetParam());
  request(allRows);
  const QString name = path(QStringLiteral("out.trp"));
  ASSERT_TRUE(exportTo(name, false)) << gloError().toStdString();
  ASSERT_TRUE(exportTo(name, true)) << gloError().toStdString();
  EXPECT_EQ(readAll(name), golden("all_rows.trp") + golden("all_rows.trp"));
  EXPECT_EQ(readAll(md5FileName(name)), Md5FileHex(name).toLatin1());
  // The working copy in the temporary folder goes when the export ends.
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("tmp/out.trp"))));
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("tmp/out.trp.md5"))));
}

INSTANTIATE_TEST_SUITE_P(TempPath, TransportExportAppend, ::testing::Bool());

TEST_F(TransportExportTest, OpenTargetIsWrittenAsItIsAndItsProtocolCounts) {
  request(allRows);
  const QString name = path(QStringLiteral("held"));
  {
    TTxtFile file(name, true, false, false, false, false);
    TProtFile protocol(path(QStringLiteral("prot.txt")), true, false);
    ASSERT_TRUE(transportExport({.datasource = &ds,
                                 .fileName = name,
                                 .mode = 3,
                                 .keyField = QStringLiteral("sid"),
                                 .openTarget = &file,
                                 .targetProtocol = &protocol}));
    EXPECT_EQ(protocol.LinesProcessed, 2);
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(protocol.Close());
  }
  EXPECT_EQ(readAll(name), golden("all_rows.trp"));
  EXPECT_FALSE(QFileInfo::exists(md5FileName(name)));
  EXPECT_FALSE(QFileInfo::exists(name + QStringLiteral(".TRP")));
}

TEST_F(TransportExportTest, TwoTablesInFromAreRefusedBeforeWriting) {
  request(QStringLiteral("select a.sid from kvd_s17 a, kvd_s1710 b where a.sid = b.sid"));
  const QString name = path(QStringLiteral("join.TRP"));
  EXPECT_FALSE(exportTo(name, false));
  EXPECT_EQ(gloError(), QStringLiteral("Der Export konnte nicht durchgeführt werden.\r\n"
                                       "(SQL-Abfrage ist zu komplex (mehr als eine Tabelle))"));
  EXPECT_FALSE(QFileInfo::exists(name));
}

TEST_F(TransportExportTest, CancelLeavesTheTargetAsItWas) {
  setProgressViewFactory([](TfrmProgressDlg &) { return std::make_unique<CancellingView>(); }, true);
  request(allRows);
  const QString name = path(QStringLiteral("c.TRP"));
  EXPECT_FALSE(exportTo(name, false, 3, false, true));
  EXPECT_EQ(gloError(), QStringLiteral("Der Export konnte nicht durchgeführt werden.\r\n(Abbruch durch Benutzer)"));
  EXPECT_FALSE(QFileInfo::exists(name));
  EXPECT_FALSE(QFileInfo::exists(md5FileName(name)));

  setProgressViewFactory({});
  ASSERT_TRUE(exportTo(name, false));
  const QByteArray before = readAll(name), sidecar = readAll(md5FileName(name));
  setProgressViewFactory([](TfrmProgressDlg &) { return std::make_unique<CancellingView>(); }, true);
  EXPECT_FALSE(exportTo(name, true, 3, false, true));
  EXPECT_EQ(readAll(name), before);
  EXPECT_EQ(readAll(md5FileName(name)), sidecar);
  EXPECT_EQ(frmProgressDlg, nullptr);
}

TEST_F(TransportExportTest, GloCancelStopsTheExportAsAFailure) {
  env.exec(QStringLiteral("insert into kvd_s17 (sid) values ('3')"));
  request(allRows);
  CancellingBar bar;
  const QString name = path(QStringLiteral("g.TRP"));
  EXPECT_FALSE(transportExport(
      {.datasource = &ds, .fileName = name, .mode = 3, .keyField = QStringLiteral("sid"), .progressBar = &bar}));
  EXPECT_EQ(bar.max, 3);
  EXPECT_EQ(bar.hints, QStringList({QStringLiteral("1/3 Sätze"), QStringLiteral("2/3 Sätze")}));
  EXPECT_EQ(gloError(), QStringLiteral("Der Export konnte nicht durchgeführt werden.\r\n(Abbruch durch Benutzer)"));
  EXPECT_FALSE(QFileInfo::exists(name));
}

// A name that cannot be read for the row "zwei".
class UnreadableField : public TStringField {
 public:
  using TStringField::TStringField;

 protected:
  QString GetAsString() const override {
    const QString value = TStringField::GetAsString();
    if (value == QStringLiteral("zwei")) throw EnmqException(QStringLiteral("Name nicht lesbar"));
    return value;
  }
};

TEST_F(TransportExportTest, ARowThatCannotBeWrittenFailsTheExport) {
  auto *sid = new TStringField(&cds);
  sid->SetFieldName(QStringLiteral("SID"));
  sid->SetDataSet(&cds);
  auto *unreadable = new UnreadableField(&cds);
  unreadable->SetFieldName(QStringLiteral("NAME"));
  unreadable->SetDataSet(&cds);
  request(QStringLiteral("select sid, name from kvd_s17 order by sid"));
  const QString failed =
      QStringLiteral("Der Export konnte nicht durchgeführt werden.\r\n(Name nicht lesbar)");
  // A new file is removed; an appended one is cut back, its sidecar kept.
  const QString name = path(QStringLiteral("u.TRP"));
  EXPECT_FALSE(exportTo(name, false));
  EXPECT_EQ(gloError(), failed);
  EXPECT_FALSE(QFileInfo::exists(name));
  EXPECT_FALSE(QFileInfo::exists(md5FileName(name)));

  QFile old(name);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("alt");
  old.close();
  ASSERT_TRUE(writeMd5File(name));
  const QByteArray sidecar = readAll(md5FileName(name));
  EXPECT_FALSE(exportTo(name, true));
  EXPECT_EQ(gloError(), failed);
  EXPECT_EQ(readAll(name), QByteArray("alt"));
  EXPECT_EQ(readAll(md5FileName(name)), sidecar);
}

TEST_F(TransportExportTest, FailedMoveBackIsAFailure) {
  useTempPath(true);
  request(allRows);
  EXPECT_FALSE(exportTo(path(QStringLiteral("missing/x.TRP")), false));
  EXPECT_FALSE(gloError().isEmpty());
}

TEST_F(TransportExportTest, TemporaryFolderRouting) {
  useTempPath(true);
  const QString name = path(QStringLiteral("r.TRP"));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("abc");
  f.close();
  ASSERT_TRUE(writeMd5File(name));
  QString file = name, requested;
  ASSERT_TRUE(copyToTempPath(file, requested, true));
  EXPECT_EQ(requested, name);
  EXPECT_EQ(file, path(QStringLiteral("tmp/r.TRP")));
  EXPECT_EQ(readAll(file), QByteArray("abc"));
  EXPECT_EQ(readAll(md5FileName(file)), readAll(md5FileName(name)));
  ASSERT_TRUE(copyToTempPath(file = name, requested, false));
  EXPECT_FALSE(QFileInfo::exists(file));
  useTempPath(false);
  file = name;
  ASSERT_TRUE(copyToTempPath(file, requested, true));
  EXPECT_EQ(file, name);
  EXPECT_TRUE(moveFromTempPath(file, requested));
}

// A disk that takes only part of the file: the rows wait in the file's
// buffer and fail in its flush. The export fails, a new file goes, an
// appended one is cut back with its sidecar as it was; with and without
// the temporary folder.
TEST_P(TransportExportAppend, AFileThatDoesNotReachTheDiskFailsTheExport) {
  useTempPath(GetParam());
  request(allRows);
  const QString name = path(QStringLiteral("full.TRP"));
  const qint64 cap = golden("all_rows.trp").size() - 10;
  {
    FileSizeLimit full(cap);
    EXPECT_FALSE(exportTo(name, false));
  }
  EXPECT_EQ(gloError(), QStringLiteral("Der Export konnte nicht durchgeführt werden.\r\n(Datei ") +
                            (GetParam() ? path(QStringLiteral("tmp/full.TRP")) : name) +
                            QStringLiteral(" konnte nicht vollständig geschrieben werden: Die Datei überschreitet "
                                           "die zulässige Größe)"));
  EXPECT_FALSE(QFileInfo::exists(name));
  EXPECT_FALSE(QFileInfo::exists(md5FileName(name)));

  request(QStringLiteral("select * from kvd_s17 where sid = 'x'"));
  ASSERT_TRUE(exportTo(name, false));
  const QByteArray before = readAll(name), sidecar = readAll(md5FileName(name));
  request(allRows);
  {
    FileSizeLimit full(cap);
    EXPECT_FALSE(exportTo(name, true));
  }
  EXPECT_EQ(readAll(name), before);
  EXPECT_EQ(readAll(md5FileName(name)), sidecar);
  EXPECT_TRUE(QDir(path(QStringLiteral("tmp"))).isEmpty());
}

// A sidecar that cannot be written fails the export, saying why, and the
// file without it goes.
TEST_P(TransportExportAppend, ASidecarThatCannotBeWrittenFailsTheExport) {
  useTempPath(GetParam());
  request(allRows);
  const QString name = path(QStringLiteral("s.TRP"));
  ASSERT_TRUE(QDir().mkpath(md5FileName(name)));  // a folder where the sidecar belongs
  EXPECT_FALSE(exportTo(name, false));
  EXPECT_EQ(gloError(), QStringLiteral("Der Export konnte nicht durchgeführt werden.\r\n(Prüfsummen-Datei ") +
                            md5FileName(name) +
                            QStringLiteral(" konnte nicht geschrieben werden: Der Name bezeichnet ein Verzeichnis)"));
  EXPECT_FALSE(QFileInfo::exists(name));
}

// A text outside Windows-1252 travels with "?" for each character the code
// page lacks, as peers read it; the export names table, key and column of
// the value for the caller and in its protocol.
TEST_F(TransportExportTest, TextsOutsideTheCodePageAreNamed) {
  env.exec(QStringLiteral("insert into kvd_s17 (sid, name) values ('3', 'Łódź 😀 Ωmega')"));
  request(allRows);
  transportExportReplacedChars.clear();
  const QString name = path(QStringLiteral("w.TRP"));
  ASSERT_TRUE(transportExport(
      {.datasource = &ds, .fileName = name, .withProtocol = true, .mode = 3, .keyField = QStringLiteral("sid")}));
  EXPECT_TRUE(readAll(name).contains(UUEncodeText(QByteArray("?\xF3" "d? ?? ?mega"))));
  const QString line = QStringLiteral("Tabelle kvd_s17, Schlüssel 3, Spalte NAME: Zeichen außerhalb von "
                                      "Windows-1252 wurden durch \"?\" ersetzt");
  EXPECT_EQ(transportExportReplacedChars, QStringList(line));
  QString protocolName;
  BuildProtocolFileName(name, dir.path(), protocolName);
  EXPECT_TRUE(readAll(protocolName).contains(toAnsi(line)));
}

// Blocks large enough that their rows are encoded and written on a thread
// of their own, against the same rows written one by one with
// TransportExportRecord: the bytes, the protocol's count, and the end of a
// block that fails (a value that cannot be read, a disk that fills) or is
// cancelled after thousands of rows; texts outside the code page are named
// only for rows up to the one that failed, though the rows after it were
// read.

constexpr int kRows = 6000;  // about 1 MB of values: several batches
const QString rowsSql = QStringLiteral("select * from kvd_rows order by nr");

// A date that cannot be read in the row whose NR is failRow; the row's
// other fields are read before it.
class UnreadableDate : public TStringField {
 public:
  using TStringField::TStringField;
  static inline int failRow = -1;

 protected:
  QString GetAsString() const override {
    if (DataSet()->FieldByName(QStringLiteral("NR"))->AsInteger() == failRow)
      throw EnmqException(QStringLiteral("Datum nicht lesbar"));
    return TStringField::GetAsString();
  }
};

class TransportRowsTest : public TransportExportTest {
 protected:
  void SetUp() override {
    TransportExportTest::SetUp();
    env.exec(QStringLiteral("create table kvd_rows (nr number(10), name varchar2(200), datum date)"));
    ASSERT_TRUE(env.db.beginTransaction());
    auto insert = env.db.prepare(QStringLiteral(
        "insert into kvd_rows values (:nr, :name, to_date('01.03.2024 08:30:00', 'dd.mm.yyyy hh24:mi:ss'))"));
    ASSERT_TRUE(insert);
    for (int i = 0; i < kRows; ++i) {
      insert->bindValue(0, DbValue(qint64(i)));
      // Every hundredth row holds a character outside Windows-1252.
      const QString mark = i % 100 == 10 ? QStringLiteral("Ω") : QString();
      insert->bindValue(1, DbValue(QStringLiteral("Name %1 ").arg(i) + mark + QString(150, QLatin1Char('x'))));
      ASSERT_TRUE(insert->execute()) << insert->lastError().text.toStdString();
    }
    ASSERT_TRUE(env.db.commit());
    transportExportReplacedChars.clear();
  }

  void addFieldsWithUnreadableDate() {
    for (const char *name : {"NR", "NAME", "DATUM"}) {
      TField *field = QLatin1String(name) == QLatin1String("DATUM") ? new UnreadableDate(&cds) : new TStringField(&cds);
      field->SetFieldName(QLatin1String(name));
      field->SetDataSet(&cds);
    }
  }

  // The export into an open file; its protocol counts the rows.
  bool exportTo(const QString &name, TProtFile &protocol, TnmqProgressBar *bar = nullptr) {
    TTxtFile file(name, true, false, false, false, false);
    const bool ok = transportExport({.datasource = &ds,
                                     .fileName = name,
                                     .mode = 3,
                                     .keyField = QStringLiteral("nr"),
                                     .progressBar = bar,
                                     .openTarget = &file,
                                     .targetProtocol = &protocol});
    EXPECT_TRUE(file.Close() || !ok);
    return ok;
  }

  // The first rows rows written one by one after the block's header as the
  // export wrote it; the rows TransportExportRecord took before it failed.
  int expectedFile(const QString &exported, const QString &name, int rows) {
    const QByteArray block = readAll(exported);
    const int headerEnd = 30 + block.mid(20, 10).toInt();
    TTxtFile file(name, true, false, false, false, false);
    file.WriteBytes(block.left(headerEnd));
    TDataSetRecordSource source(cds);
    int written = 0;
    for (cds.First(); written < rows && TransportExportRecord(source, 2, file, nullptr); cds.Next()) ++written;
    (void)file.Close();  // fails with the disk that fills
    return written;
  }

  const QString name = path(QStringLiteral("rows.trp"));
  const QString expected = path(QStringLiteral("expected.trp"));
  const QString protocolName = path(QStringLiteral("prot.txt"));

  // The notes of the rows up to lastRow.
  static QStringList notesUpTo(int lastRow) {
    QStringList notes;
    for (int row = 10; row <= lastRow; row += 100)
      notes << QStringLiteral("Tabelle kvd_rows, Schlüssel %1, Spalte NAME: Zeichen außerhalb von "
                              "Windows-1252 wurden durch \"?\" ersetzt").arg(row);
    return notes;
  }
};

TEST_F(TransportRowsTest, ManyRowsAreWrittenAsRowByRow) {
  request(rowsSql);
  TProtFile protocol(protocolName, true, false);
  ASSERT_TRUE(exportTo(name, protocol));
  EXPECT_EQ(protocol.LinesProcessed, kRows);
  EXPECT_EQ(expectedFile(name, expected, kRows), kRows);
  EXPECT_EQ(readAll(name), readAll(expected));
  EXPECT_EQ(transportExportReplacedChars, notesUpTo(kRows));
}

// The rows before the failing one are in the file, counted, and only their
// texts (and the failing row's) are named.
TEST_F(TransportRowsTest, AValueThatCannotBeReadEndsTheBlockAfterTheRowsBefore) {
  addFieldsWithUnreadableDate();
  for (const int row : {kRows - 100, kRows - 90}) {
    SCOPED_TRACE(row);
    transportExportReplacedChars.clear();
    UnreadableDate::failRow = row;
    request(rowsSql);
    TProtFile protocol(protocolName, true, false);
    EXPECT_FALSE(exportTo(name, protocol));
    EXPECT_EQ(gloError(), QStringLiteral("Der Export konnte nicht durchgeführt werden.\r\n(Datum nicht lesbar)"));
    EXPECT_EQ(protocol.LinesProcessed, row);
    EXPECT_EQ(expectedFile(name, expected, kRows), row);
    EXPECT_EQ(readAll(name), readAll(expected));
    EXPECT_EQ(transportExportReplacedChars, notesUpTo(row));
  }
  UnreadableDate::failRow = -1;
}

// A disk that fills halfway: the block stops at the same row as row by
// row, with the file's error, and the rows after it name nothing.
TEST_F(TransportRowsTest, AFullDiskStopsTheBlockWhereRowByRowStops) {
  request(rowsSql);
  FileSizeLimit full(500 * 1024);
  TProtFile protocol(protocolName, true, false);
  EXPECT_FALSE(exportTo(name, protocol));
  const int expectedRows = expectedFile(name, expected, kRows);
  EXPECT_LT(expectedRows, kRows / 2);
  EXPECT_EQ(protocol.LinesProcessed, expectedRows);
  EXPECT_EQ(readAll(name), readAll(expected));
  EXPECT_TRUE(gloError().startsWith(QStringLiteral("Der Export konnte nicht durchgeführt werden.\r\n(")));
  // The failing row's own note, none after it.
  EXPECT_EQ(transportExportReplacedChars, notesUpTo(expectedRows));
}

TEST_F(TransportRowsTest, ACancelWritesTheRowsSteppedBeforeIt) {
  request(rowsSql);
  CancellingBar bar;
  bar.cancelAt = kRows / 2;
  TProtFile protocol(protocolName, true, false);
  EXPECT_FALSE(exportTo(name, protocol, &bar));
  EXPECT_EQ(gloError(), QStringLiteral("Der Export konnte nicht durchgeführt werden.\r\n(Abbruch durch Benutzer)"));
  EXPECT_EQ(protocol.LinesProcessed, kRows / 2);
  EXPECT_EQ(expectedFile(name, expected, kRows / 2), kRows / 2);
  EXPECT_EQ(readAll(name), readAll(expected));
}

}  // namespace
