// What an export holds of long values, and what the online copy keeps of
// its rows: a definition line exporting a value of 32 MB holds it at most
// four times at once, rows of long values one after the other hold no
// more than one of them does, and the online copy holds nothing of the
// rows it copied once it returned, nor more at its peak for more rows. Memory is read from the process (its
// peak resident memory, reset before each step, and the heap in use), so
// the sanitizers' allocator, which keeps what is freed, skips them.
#include <malloc.h>

#include <QDir>
#include <QFile>

#include "platform/db/sqlite_driver.h"
#include "replication/runs/repli_def.h"
#include "replication/trees/trans_replica.h"
#include "tests/replication/repli_fixture.h"
#include "tests/slowdown.h"

namespace {

long statusKb(const char *key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLong();
  return 0;
}

// The peak of resident memory starts anew from what the process holds.
void resetPeak() {
  malloc_trim(0);
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// The bytes of the heap in use.
qint64 heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return qint64(info.uordblks + info.hblkhd);
}

class ExportMemory : public RepliTest {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    if (testSlowdown() > 1) GTEST_SKIP() << "the sanitizers' allocator keeps what is freed";
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    run(QStringLiteral(
        "insert into kvd_s1711 (sid, id, bez, s17_sid, typ, tv_lvl, tv_pos) values (3, 'G3', 'Texte', 30, 3, 1, 1);\r\n"
        "insert into kvd_s1710 (sid, id, s17_sid, lfdnr, inhalt, params, bez, inaktiv, deleted) values "
        "(1, 'Z1', 30, 1, 'select * from kvd_t30 t', null, 'Texte', 0, 0);\r\n"
        "create table kvd_t30 (id varchar2(20) primary key, memo clob, deleted number(3) default 0)"));
  }

  // The table holds count rows whose memo is size letters (each row its
  // own letter).
  void fill(int count, qsizetype size) {
    run(QStringLiteral("delete from kvd_t30"));
    auto insert = connection->Session()->Connection().prepare(
        QStringLiteral("insert into kvd_t30 (id, memo) values (:1, :2)"));
    ASSERT_TRUE(insert);
    for (int r = 0; r < count; ++r)
      ASSERT_TRUE(insert->bindValue(0, DbValue(QString::number(r))) &&
                  insert->bindValue(1, DbValue(QString(size, QChar(u'a' + r % 26)))) && insert->execute());
  }

  // How far exporting count values of size bytes raises the resident
  // memory beyond exporting as many bytes in values of 1 KB: what an
  // export holds whatever its values (threads, the deflate of the file as
  // it is written) is the same in both.
  long longValuesKb(int count, qsizetype size) {
    fill(int(count * size / 1024), 1024);
    const long shortValues = exportPeakKb();
    fill(count, size);
    const long longValues = exportPeakKb();
    return longValues - shortValues;
  }

  // How far the export of the table raised the resident memory, in KB.
  long exportPeakKb() {
    QDir(path(QStringLiteral("out"))).removeRecursively();
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    resetPeak();
    const long before = statusKb("VmRSS:");
    TDateTime last = 0.0;
    EXPECT_TRUE(transportExportRepliDef({.remoteServer = connection.get(),
                                         .sid = QStringLiteral("3"),
                                         .outputFolder = path(QStringLiteral("out")),
                                         .filePart = QStringLiteral("081124_103000_S"),
                                         .defNumber = QStringLiteral("001")},
                                        last))
        << repliProtocolText.toStdString();
    return statusKb("VmHWM:") - before;
  }
};

// Beside the values, the deflate of the file as it is written may hold up
// to two chunks of 1 MiB, in and out, for each of its at most four
// workers: a file written fast (long values) fills them, one of short rows
// seldom does.
constexpr long kDeflateKb = 4 * 2 * 2 * 1024;

TEST_F(ExportMemory, ALongValueIsHeldAtMostFourTimes) {
  EXPECT_LE(longValuesKb(1, 32 << 20), 4 * 32 * 1024 + kDeflateKb);
  // Rows of long values: one at a time, never the rows read so far.
  EXPECT_LE(longValuesKb(12, 8 << 20), 4 * 8 * 1024 + kDeflateKb);
}

// The same rows as the roots of record trees: each tree is written in
// turn, so the root rows' long values are not all held at once either.
TEST_F(ExportMemory, RootRowsOfLongValuesAreHeldOneAtATime) {
  run(QStringLiteral("create table kvd_t31 (id varchar2(20) primary key, t30_id varchar2(20), "
                     "deleted number(3) default 0)"));
  QFile ini(path(QStringLiteral("trans_rep.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[kvd_t30]\r\n1=kvd_t30 id\r\n2=kvd_t31 id t30_id=kvd_t30.id\r\n");
  ini.close();
  EXPECT_LE(longValuesKb(12, 8 << 20), 4 * 8 * 1024 + kDeflateKb);
}

class OnlineMemory : public ExportMemory {
 protected:
  void SetUp() override {
    ExportMemory::SetUp();
    if (IsSkipped()) return;
    QFile(path(QStringLiteral("own.db"))).open(QIODevice::WriteOnly);
    own = newConnection(path(QStringLiteral("own.db")));
    ASSERT_TRUE(own->openConnection(true, false));
    ASSERT_EQ(own->exec_script(QString::fromLatin1(kTable)), QString());
  }

  static constexpr const char *kTable =
      "create table kvd_t06 (id varchar2(40) primary key, name varchar2(40), upd_date date, ins_date date, "
      "deleted number(3) default 0)";

  // A replication database of the table, its rows made by insert, named
  // in the settings the online copy reads.
  void replica(const QString &name, const char *table, const QString &insert) {
    const QString file = path(name);
    {
      SqliteConnection server;
      DbConnectParams p;
      p.database = file;
      p.createIfMissing = true;
      ASSERT_TRUE(server.open(p) && server.execute(QString::fromLatin1(table)));
      ASSERT_TRUE(server.execute(insert));
    }
    QFile settings(path(QStringLiteral("trans_rep.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[login]\r\nUser=nmq\r\nOraLogin=1\r\nAlias=" + file.toUtf8() + "\r\n");
  }

  // The online copy of every row of the table into the own database.
  void copyOnline(const QString &table) {
    TTransReplica online;
    online.ServerSide = true;
    online.ProtocolFileName = path(QStringLiteral("online.txt"));
    ASSERT_TRUE(online.directConnectOpen(own.get()));
    const QString sql = QStringLiteral("select * from %1 t where 1 = 1").arg(table);
    const bool copied = online.onlineLineReplication(own.get(), sql, EncodeDate(2024, 6, 1), true, nullptr, sql);
    online.directConnectClose();
    QFile protocol(online.ProtocolFileName);
    protocol.open(QIODevice::ReadOnly);
    ASSERT_TRUE(copied) << protocol.readAll().toStdString();
  }

  // The online copy of count rows from a replication database into the
  // own one, which holds none of them: the heap it holds once it returned,
  // in bytes, how far it raised the resident memory at its peak, and what
  // of that it still held after it returned, in KB.
  void copy(int count, qint64 &held, long &peakKb, long &keptKb) {
    ASSERT_NO_FATAL_FAILURE(replica(
        QStringLiteral("repl%1.db").arg(++copies), kTable,
        QStringLiteral("insert into kvd_t06 (id, name, upd_date, ins_date) with recursive n (x) as (select 1 "
                       "union all select x + 1 from n where x < %1) select 'K' || x, 'Name ' || x, "
                       "'2024-03-01 00:00:00', '2024-01-01 00:00:00' from n")
            .arg(count)));
    ASSERT_EQ(own->exec_sql(QStringLiteral("delete from kvd_t06")), QString());
    resetPeak();
    const long resident = statusKb("VmRSS:");
    const qint64 before = heapInUse();
    ASSERT_NO_FATAL_FAILURE(copyOnline(QStringLiteral("kvd_t06")));
    held = heapInUse() - before;
    peakKb = statusKb("VmHWM:") - resident;
    keptKb = statusKb("VmRSS:") - resident;
  }

  static constexpr const char *kLongTable =
      "create table kvd_t07 (id varchar2(40) primary key, memo clob, upd_date date, ins_date date, "
      "deleted number(3) default 0)";

  static constexpr int kRows = 24;
  static constexpr qsizetype kSize = 8 << 20;

  // A value of kSize letters, the pair repeated.
  static QString longValue(const char *pair) {
    return QStringLiteral("replace(hex(zeroblob(%1)), '00', '%2')").arg(kSize / 2).arg(QLatin1String(pair));
  }

  // kRows rows of kvd_t07 whose memo is the value and upd_date the day.
  static QString longRows(const QString &value, const char *day) {
    return QStringLiteral("insert into kvd_t07 (id, memo, upd_date, ins_date) with recursive n (x) as (select 1 "
                          "union all select x + 1 from n where x < %1) select 'K' || x, %2, '%3 00:00:00', "
                          "'2024-01-01 00:00:00' from n")
        .arg(kRows)
        .arg(value, QLatin1String(day));
  }

  // The own database's rows of kvd_t07 that the condition takes.
  QString ownRows(const QString &condition) {
    auto count = own->Session()->Connection().prepare(QStringLiteral("select count(*) from kvd_t07 where ") + condition);
    return count && count->execute() && count->next() ? count->value(0).toText() : QStringLiteral("<error>");
  }

  std::unique_ptr<TnmqODACConnection> own;
  int copies = 0;
};

TEST_F(OnlineMemory, TheOnlineCopyKeepsNothingOfItsRows) {
  // The own database's page cache fills with the rows copied: a first
  // copy of the most rows takes it as far as they take it.
  qint64 warm = 0, few = 0, many = 0;
  long warmPeak = 0, fewPeak = 0, manyPeak = 0, warmKept = 0, fewKept = 0, manyKept = 0;
  ASSERT_NO_FATAL_FAILURE(copy(40000, warm, warmPeak, warmKept));
  ASSERT_NO_FATAL_FAILURE(copy(5000, few, fewPeak, fewKept));
  ASSERT_NO_FATAL_FAILURE(copy(40000, many, manyPeak, manyKept));
  EXPECT_LT(many - few, qint64(256) << 10) << "5,000 rows: " << few << " bytes, 40,000 rows: " << many << " bytes";
  // Nor does it hold more at its peak, or leave more memory taken, for
  // more rows (about 140 bytes a row when it held its source's keys).
  EXPECT_LT(manyPeak - fewPeak, 3 * 1024) << "5,000 rows: " << fewPeak << " KB, 40,000 rows: " << manyPeak << " KB";
  EXPECT_LT(manyKept - fewKept, 3 * 1024) << "5,000 rows: " << fewKept << " KB, 40,000 rows: " << manyKept << " KB";
}

// Rows of long values copied online: a batch holds the source's rows and
// the destination's copies of them, so it must not hold many such rows
// at once. 24 values of 8 MB, the destination holding none of them.
TEST_F(OnlineMemory, RowsOfLongValuesAreNotHeldByTheBatch) {
  ASSERT_NO_FATAL_FAILURE(replica(QStringLiteral("long.db"), kLongTable, longRows(longValue("ab"), "2024-03-01")));
  ASSERT_EQ(own->exec_script(QString::fromLatin1(kLongTable)), QString());
  resetPeak();
  const long resident = statusKb("VmRSS:");
  ASSERT_NO_FATAL_FAILURE(copyOnline(QStringLiteral("kvd_t07")));
  const long peakKb = statusKb("VmHWM:") - resident;
  EXPECT_EQ(ownRows(QStringLiteral("length(memo) = %1").arg(kSize)), QString::number(kRows));
  // A few values at once, as the export holds them, not the rows of a batch.
  EXPECT_LE(peakKb, 8 * kSize / 1024) << "values of " << kSize / 1024 << " KB";
}

// The same rows where the destination holds them with long values and the
// source, newer, with short ones: the destination's rows of a batch are
// not all read at once either.
TEST_F(OnlineMemory, TheDestinationsLongValuesAreNotHeldByTheBatch) {
  ASSERT_NO_FATAL_FAILURE(
      replica(QStringLiteral("short.db"), kLongTable, longRows(QStringLiteral("'kurz'"), "2024-03-01")));
  ASSERT_EQ(own->exec_script(QString::fromLatin1(kLongTable)), QString());
  ASSERT_EQ(own->exec_sql(longRows(longValue("cd"), "2024-02-01")), QString());
  resetPeak();
  const long resident = statusKb("VmRSS:");
  ASSERT_NO_FATAL_FAILURE(copyOnline(QStringLiteral("kvd_t07")));
  const long peakKb = statusKb("VmHWM:") - resident;
  EXPECT_EQ(ownRows(QStringLiteral("memo = 'kurz'")), QString::number(kRows));
  EXPECT_LE(peakKb, 8 * kSize / 1024) << "values of " << kSize / 1024 << " KB";
}

}  // namespace
