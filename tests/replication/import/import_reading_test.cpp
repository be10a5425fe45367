// What an import of an input folder costs of its transport file: how often
// it reads the file (its checksum, the scan of its blocks and its load) and
// how many copies of one large value it holds at once on the bulk road.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <malloc.h>

#include "foundation/progress_dialog.h"
#include "foundation/progress_headless_view.h"
#include "replication/file/transport_file_chunks.h"
#include "tests/replication/folder_import_fixture.h"

namespace {

const QString kTable = QStringLiteral(
    "create table KVD_T02 (ID varchar2(32) primary key, NAME varchar2(40), DOC clob, BILD blob, "
    "UPD_DATE date, DEL_DATE date)");
const QString kSelect = QStringLiteral("select * from KVD_T02 where 1 = 1");

// The process's resident memory and its peak, in KB.
long statusKb(const char *key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
  return -1;
}

// Sets the peak to what the process holds now; false where the system
// cannot.
bool resetPeak() {
  malloc_trim(0);  // what earlier steps freed goes back, so the import's own growth shows
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

class ImportReading : public FolderImportTest {
 protected:
  // A fresh connection answering as Oracle 11 (the bulk road) or as a
  // newer server (the row-wise road), with the table.
  void connect(bool bulk) {
    SqliteConnection::setReportedVersion(bulk ? QString() : QStringLiteral("12.1.0.2.0"));
    c = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(c->openConnection(true, false));
    ASSERT_EQ(s(c->exec_sql(kTable)), "");
  }

  // The file in the input folder with its sidecar; its name.
  QString inputFile(const QList<BlockSpec> &blocks, const QString &name = QStringLiteral("lesen.trp")) {
    const QString file = writeBlocks(in + QLatin1Char('/') + name, blocks);
    EXPECT_FALSE(file.isEmpty());
    EXPECT_TRUE(writeMd5File(file));
    return file;
  }

  QString count(const QString &where = QStringLiteral("1 = 1")) {
    auto st = c->Session()->Connection().prepare(QStringLiteral("select count(*) from KVD_T02 where ") + where);
    return st && st->execute() && st->next() ? st->value(0).toText() : QStringLiteral("<error>");
  }
};

QList<QStringList> rowsFrom(int first, int count) {
  QList<QStringList> rows;
  for (int i = first; i < first + count; ++i)
    rows << QStringList{QString::number(i), QStringLiteral("Zeile %1").arg(i), QString(i % 7, QLatin1Char('d')),
                        QString(), QStringLiteral("01.03.2024 12:00:00"), QString()};
  return rows;
}

const QStringList kFields{"ID", "NAME", "DOC", "BILD", "UPD_DATE", "DEL_DATE"};

// The checksum, the scan of the blocks and the load: two readings of the
// file on either road, and a file whose sum does not match is read once
// and leaves nothing written.
TEST_F(ImportReading, AFileIsReadAtMostTwice) {
  for (const bool bulk : {true, false}) {
    SCOPED_TRACE(bulk ? "bulk" : "row-wise");
    connect(bulk);
    // Named by the road: the protocol of a file's name goes on all day.
    const QString name = bulk ? QStringLiteral("bulk.trp") : QStringLiteral("zeilen.trp");
    const QString file =
        inputFile({{kSelect, kFields, 8, rowsFrom(1, 1500)}, {kSelect, kFields, 9, rowsFrom(1501, 1500)}}, name);
    const qint64 size = QFileInfo(file).size();
    const qint64 before = TTxtFile::FileBytesRead();
    qint64 ms = 0;
    long grownKb = 0;
    ASSERT_TRUE(importFolder(ms, grownKb)) << s(repliProtocolText);
    EXPECT_EQ(count(), "3000");
    EXPECT_EQ(repliProtocolText.contains(QStringLiteral("Beginne Rohdatenimport")), bulk) << s(repliProtocolText);
    EXPECT_LE(TTxtFile::FileBytesRead() - before, 2 * size);

    const QString damaged = inputFile({{kSelect, kFields, 8, rowsFrom(5001, 1500)}}, name);
    QFile sidecar(md5FileName(damaged));
    ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
    sidecar.write("00000000000000000000000000000000");
    sidecar.close();
    const qint64 again = TTxtFile::FileBytesRead();
    EXPECT_FALSE(importFolder(ms, grownKb));
    EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Die Datei-Überprüfung von"))) << s(repliProtocolText);
    EXPECT_LE(TTxtFile::FileBytesRead() - again, QFileInfo(damaged).size());
    EXPECT_EQ(count(), "3000");
    QFile::remove(damaged);
    QFile::remove(md5FileName(damaged));
  }
}

// The bytes of a file of the blocks, written beside the input folder.
QByteArray blockBytes(const QString &file, const QList<BlockSpec> &blocks) {
  QFile written(writeBlocks(file, blocks));
  return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

// A progress view that lets window messages run, as the dialog does where
// a person watches: the bulk road's chance for other work as it begins
// its blocks.
class MessagesView : public TProgressHeadlessView {
 public:
  MessagesView() : TProgressHeadlessView([](const QString &) {}) {}
  void ProcessMessages() override { QCoreApplication::processEvents(); }
};

// A file that a writer changes in place after its checksum was checked
// and before its rows are read: the target takes no row that the sidecar
// does not vouch for, and the file fails and waits in the input folder,
// on either road, whether the writer changes a row, cuts the file after
// a block or adds one.
TEST_F(ImportReading, AFileChangedAfterItsCheckGivesNoRowItsSidecarDoesNotVouchFor) {
  setProgressViewFactory([](TfrmProgressDlg &) { return std::make_unique<MessagesView>(); }, true);
  const auto restore = qScopeGuard([] { setProgressViewFactory({}); });
  const QList<BlockSpec> blocks{{kSelect, kFields, 8, rowsFrom(1, 1500)}, {kSelect, kFields, 8, rowsFrom(1501, 1500)}};
  // The same file with one name of its last rows other, as long.
  QList<QStringList> other = rowsFrom(1501, 1500);
  other[1498][1] = QStringLiteral("Zeile XXXX");
  QList<QStringList> added = rowsFrom(3001, 1);
  added[0][1] = QStringLiteral("Zeile XXXX");
  const struct {
    const char *change;
    QList<BlockSpec> blocks;
  } cases[] = {
      {"one row rewritten", {blocks[0], {kSelect, kFields, 8, other}}},
      {"cut after its first block", {blocks[0]}},
      {"a block added", {blocks[0], blocks[1], {kSelect, kFields, 8, added}}},
  };
  for (const bool bulk : {false, true}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(bulk ? "bulk, " : "row-wise, ") + c.change);
      connect(bulk);
      const QString file = inputFile(blocks);
      const qint64 size = QFileInfo(file).size();
      const QByteArray changedBytes = blockBytes(path(QStringLiteral("anders.trp")), c.blocks);
      // The first chance the run gives to other work is its unpacking, before
      // the file is checked; the second is while it reads the first rows
      // (row-wise) or as it begins its blocks (bulk).
      bool changed = false;
      QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
          for (QDirIterator it(in, {QStringLiteral("*.trp")}, QDir::Files, QDirIterator::Subdirectories);
               it.hasNext();) {
            QFile taken(it.next());
            if (taken.size() == size && taken.open(QIODevice::ReadWrite))
              changed = taken.write(changedBytes) == changedBytes.size() && taken.resize(changedBytes.size());
          }
        });
      });
      qint64 ms = 0;
      long grownKb = 0;
      const bool imported = importFolder(ms, grownKb);
      ASSERT_TRUE(changed);
      EXPECT_EQ(count(QStringLiteral("name = 'Zeile XXXX'")), "0") << (imported ? "the run said Ok" : "the run failed");
      if (imported) {
        EXPECT_EQ(count(QStringLiteral("name like 'Zeile %'")), "3000");
      }
      EXPECT_FALSE(imported);
      EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Die Datei ") + file +
                                             QStringLiteral(" wurde während ihres Imports verändert.")))
          << s(repliProtocolText);
      EXPECT_TRUE(QFileInfo::exists(file));
      QFile::remove(file);
      QFile::remove(md5FileName(file));
    }
  }
}

// A tree's root row whose file changes under its import after the root was
// marked deleted (to be written again from the file): the file fails and
// waits, and the root stays as it was, not marked deleted by a file that
// wrote nothing of it; the next pass over the file as it was writes it.
TEST_F(ImportReading, ARootRowChangedUnderItsImportStaysAsItWas) {
  setProgressViewFactory([](TfrmProgressDlg &) { return std::make_unique<MessagesView>(); }, true);
  const auto restore = qScopeGuard([] { setProgressViewFactory({}); });
  c = newConnection(QStringLiteral(":memory:"));
  ASSERT_TRUE(c->openConnection(true, false));
  ASSERT_EQ(s(c->exec_sql(QStringLiteral("create table KVD_T03 (ID varchar2(32) primary key, NAME varchar2(40), "
                                         "DOC clob, UPD_DATE date, DELETED number(2), DEL_USER number(10), "
                                         "DEL_DATE date)"))),
            "");
  ASSERT_EQ(s(c->exec_sql(QStringLiteral("insert into KVD_T03 (ID, NAME, DOC, UPD_DATE, DELETED) values ('R1', "
                                         "'Wurzel alt', 'alt', to_date('01.03.2024 12:00:00', "
                                         "'dd.mm.yyyy hh24:mi:ss'), 0)"))),
            "");
  // The root's value reaches into the file's third chunk, where the writer
  // changes a byte.
  const QStringList fields{"ID", "NAME", "DOC", "UPD_DATE", "DELETED", "DEL_DATE"};
  const QString doc(200000, QLatin1Char('w'));
  const QList<BlockSpec> blocks{{QStringLiteral("select * from KVD_T03 where ID = 'R1'"), fields, 4,
                                 {{QStringLiteral("R1"), QStringLiteral("Wurzel neu"), doc,
                                   QStringLiteral("02.03.2024 12:00:00"), QStringLiteral("0"), QString()}},
                                 QStringLiteral("ID"), QString(), QStringLiteral("R1")}};
  const QString file = inputFile(blocks);
  QByteArray original;
  {
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    original = read.readAll();
  }
  ASSERT_GT(original.size(), 3 * TTransportFileChunks::kChunkSize);
  bool changed = false;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      for (QDirIterator it(in, {QStringLiteral("*.trp")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile taken(it.next());
        if (taken.size() != original.size() || !taken.open(QIODevice::ReadWrite)) continue;
        changed = taken.seek(150000) && taken.write("X", 1) == 1;
      }
    });
  });
  qint64 ms = 0;
  long grownKb = 0;
  EXPECT_FALSE(importFolder(ms, grownKb));
  ASSERT_TRUE(changed);
  EXPECT_TRUE(repliProtocolText.contains(QStringLiteral(" wurde während ihres Imports verändert.")))
      << s(repliProtocolText);
  const auto root = [&] {
    auto st = c->Session()->Connection().prepare(
        QStringLiteral("select name || ' ' || coalesce(deleted, 0) || ' ' || length(doc) from KVD_T03 where id = 'R1'"));
    return st && st->execute() && st->next() ? st->value(0).toText() : QStringLiteral("<none>");
  };
  EXPECT_EQ(root(), "Wurzel alt 0 3");
  // The writer puts the file back as its sidecar vouches for it.
  ASSERT_TRUE(QFileInfo::exists(file));
  {
    QFile back(file);
    ASSERT_TRUE(back.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(back.write(original), original.size());
  }
  EXPECT_TRUE(importFolder(ms, grownKb)) << s(repliProtocolText);
  EXPECT_EQ(root(), "Wurzel neu 0 200000");
}

// One value of 32 MB, as a CLOB (through the blob table) and as a BLOB, in
// a row the target holds with the same change date, so that the MERGE
// compares the values: read, written and compared with at most four copies
// of it at once.
TEST_F(ImportReading, ALargeValueIsHeldAtMostFourTimes) {
  if (testSlowdown() > 1) GTEST_SKIP() << "the sanitizers' allocator holds freed memory back";
  constexpr int size = 32 << 20;
  for (const int column : {2, 3}) {
    SCOPED_TRACE(column == 2 ? "clob" : "blob");
    connect(true);
    ASSERT_EQ(s(c->exec_sql(QStringLiteral("insert into KVD_T02 (ID, NAME, DOC, UPD_DATE) values ('1', 'alt', 'alt', "
                                           "to_date('01.03.2024 12:00:00', 'dd.mm.yyyy hh24:mi:ss'))"))),
              "");
    QStringList row = rowsFrom(1, 1).first();
    row[column] = QString(size, QLatin1Char('x'));
    inputFile({{kSelect, kFields, 8, {row, rowsFrom(2, 1).first()}}});
    row.clear();
    if (!resetPeak()) GTEST_SKIP() << "the peak memory cannot be reset here";
    const long before = statusKb("VmRSS:");
    qint64 cpuMs = 0;
    long grownKb = 0;
    ASSERT_TRUE(importFolder(cpuMs, grownKb)) << s(repliProtocolText);
    const double copies = double(statusKb("VmHWM:") - before) * 1024 / size;
    EXPECT_EQ(count(QStringLiteral("length(") + kFields[column] + QStringLiteral(") = ") + QString::number(size)), "1");
    EXPECT_LE(copies, 4.0);
  }
}

}  // namespace
