// Number ranges on the embedded engine: the numbers of new and existing
// ranges with and without a data id, the raise above the table's maximum,
// the errors shown, and two processes drawing from one database file.
#include "data/number_ranges.h"

#include <QProcess>
#include <algorithm>
#include <QSet>

#include "data/client_dataset.h"
#include "data/ora_session.h"
#include "platform/db/sqlite_driver.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/worker_process.h"

namespace {

// Converts to std::string so that failing comparisons print readable text.
std::string s(const QString &text) { return text.toStdString(); }

// kvd_S00 holds the data id, kvd_S99 the range rows, and kvd_s1722 is the table whose numbers are
// drawn.
const char *const kSchema[] = {
    "create table kvd_S00 (dat_id number(3))",
    "create table kvd_S99 (id varchar2(32) primary key, code varchar2(10), bez varchar2(40), next_SID number(10), "
    "min_sid number(10), max_sid number(10), tabellenname varchar2(40), s00_sid varchar2(10), skz varchar2(10), "
    "filter varchar2(40), mandant varchar2(10), S50_03_SID varchar2(10), deleted number(2) default 0, "
    "ins_user varchar2(20), ins_date date, upd_user varchar2(20), upd_date date)",
    "create table kvd_s1722 (sid number(10))",
};

// Creates the database file with the number-range tables and the rows given.
void createDatabase(const QString &file, const QStringList &rows) {
  SqliteConnection db;
  DbConnectParams p;
  p.database = file;
  p.createIfMissing = true;
  // ASSERT in a void function only returns from it, so a failed step skips the rest of the set-up.
  ASSERT_TRUE(db.open(p)) << s(db.lastError().text);
  for (const char *sql : kSchema) ASSERT_TRUE(db.execute(QString::fromUtf8(sql))) << sql;
  for (const QString &sql : rows) ASSERT_TRUE(db.execute(sql)) << s(sql) << s(db.lastError().text);
}

class NumberRanges : public ConnectionTest {
 protected:
  // Creates the database file in the test's directory with the given rows, then connects the
  // client dataset to it.
  void open(const QStringList &rows) {
    file = path(QStringLiteral("s99.db"));
    createDatabase(file, rows);
    connection = newConnection(file);
    ASSERT_EQ(connection->connect(QStringLiteral("nmq"), QString(), file), 0) << s(connection->LastErrorText());
    cds.SetRemoteServer(connection.get());
  }
  QString value(const QString &sql) {
    auto st = connection->Session()->Connection().prepare(sql);
    return st && st->execute() && st->next() ? st->value(0).toText() : QStringLiteral("<none>");
  }
  QStringList boxes() {
    QStringList texts;
    // Collects the texts of every message box the scripted UI recorded.
    for (const auto &r : ui.ui().records()) texts.append(r.message.text);
    return texts;
  }

  QString file;
  std::unique_ptr<TnmqODACConnection> connection;
  TnmqClientDataSet cds;
};

// The table name appears upper-cased in the shared header of each error message for this draw.
const QString kHeader = QStringLiteral(
    "Beim Generieren einer neuen Nummer (Funktion nextS99) trat ein Fehler auf:\r\n"
    "Tabelle 'KVD_S1722', Feld 'sid', SKZ '0', Code '', Mandant '-1', User '-1', Filter ''\r\n"
    "Die Nummer konnte nicht generiert werden.Benachrichtigen Sie bitte Ihren System-Administrator.\r\n\r\n");

TEST_F(NumberRanges, ANewRangeWithDataIdStartsAtItsFirstThousand) {
  open({QStringLiteral("insert into kvd_S00 values (7)")});
  // With data id 7 a draw gives counter × 1000 + 7, so the new range's first counter 1 gives 1007.
  EXPECT_EQ(nextS99(&cds, QStringLiteral("kvd_s1722"), QStringLiteral("sid")), 1007);
  // The new row stores counter 1, min 1, max 0, the data id and the upper-cased table name, with
  // an id of 32 characters.
  EXPECT_EQ(s(value(QStringLiteral("select next_SID || '/' || min_sid || '/' || max_sid || '/' || s00_sid || '/' || "
                                   "tabellenname || '/' || bez || '/' || skz || '/' || mandant || '/' || S50_03_SID || "
                                   "'/' || length(id) from kvd_S99"))),
            "1/1/0/7/KVD_S1722/KVD_S1722/0/-1/-1/32");
  EXPECT_EQ(nextS99(&cds, QStringLiteral("kvd_s1722"), QStringLiteral("sid")), 2007);
  // The second draw reuses the same row, so there is still one row and its counter is now 2.
  EXPECT_EQ(s(value(QStringLiteral("select count(*) || '/' || max(next_SID) from kvd_S99"))), "1/2");
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(NumberRanges, NumbersStayAboveTheTablesMaximum) {
  open({QStringLiteral("insert into kvd_S00 values (7)"), QStringLiteral("insert into kvd_s1722 values (45007)"),
        QStringLiteral("insert into kvd_S99 (id, next_SID, min_sid, max_sid, tabellenname, s00_sid, skz) "
                       "values ('A', 3, 1, 0, 'KVD_S1722', '7', '0')")});
  // The stored counter 3 would give 3007, below the table's 45007. The counter therefore moves
  // past the maximum's counter 45 to 46, and 46 × 1000 + 7 = 46007.
  EXPECT_EQ(nextS99(&cds, QStringLiteral("KVD_S1722"), QStringLiteral("sid")), 46007);
  EXPECT_EQ(s(value(QStringLiteral("select next_SID from kvd_S99"))), "46");
}

TEST_F(NumberRanges, FieldZZZGivesPlainCounters) {
  open({QStringLiteral("insert into kvd_S00 values (7)"), QStringLiteral("insert into kvd_S00 values (8)"),
        QStringLiteral("insert into kvd_s1722 values (45007)")});
  // The field name ZZZ, in any case, gives plain counters 1 and 2. Neither the two data ids nor
  // the table's maximum take part.
  EXPECT_EQ(nextS99(&cds, QStringLiteral("kvd_s1722"), QStringLiteral("ZZZ")), 1);
  EXPECT_EQ(nextS99(&cds, QStringLiteral("kvd_s1722"), QStringLiteral("zzz")), 2);
}

TEST_F(NumberRanges, FailuresAreShownAndWriteNothing) {
  open({QStringLiteral("insert into kvd_S00 values (7)"), QStringLiteral("insert into kvd_S00 values (8)")});
  // Two data-id rows make the draw fail with -1 and show a box; a blank table name fails too.
  // Neither draw writes a range row.
  EXPECT_EQ(nextS99(&cds, QStringLiteral("kvd_s1722"), QStringLiteral("sid")), -1);
  EXPECT_EQ(nextS99(&cds, QStringLiteral(" "), QStringLiteral("sid")), -1);
  ASSERT_EQ(boxes().size(), 2);
  EXPECT_EQ(s(boxes()[0]), s(kHeader + QStringLiteral("Fehler: zu viele Datensaetze in Tabelle S00 gefunden.")));
  EXPECT_TRUE(boxes()[1].endsWith(QStringLiteral("\r\n\r\nFehler: Der Tabellenname ist leer.")));
  EXPECT_EQ(s(value(QStringLiteral("select count(*) from kvd_S99"))), "0");
  ASSERT_TRUE(connection->Session()->Connection().execute(QStringLiteral("delete from kvd_S00")));
  // With no data-id row the draw fails with a third message.
  EXPECT_EQ(nextS99(&cds, QStringLiteral("kvd_s1722"), QStringLiteral("sid")), -1);
  EXPECT_EQ(s(boxes().last()), s(kHeader + QStringLiteral("Fehler: kein Datensatz in Tabelle S00 gefunden.")));
}

TEST_F(NumberRanges, AnExhaustedRangeFailsAfterWritingItsCounter) {
  open({QStringLiteral("insert into kvd_S00 values (7)"),
        QStringLiteral("insert into kvd_S99 (id, next_SID, min_sid, max_sid, tabellenname, s00_sid, skz) "
                       "values ('A', 4, 1, 5000, 'KVD_S1722', '7', '0')")});
  // Counter 5 would give 5007, above the maximum 5000, so the draw fails. The raised counter is
  // still written.
  EXPECT_EQ(nextS99(&cds, QStringLiteral("kvd_s1722"), QStringLiteral("sid")), -1);
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Im Nummernbreich sind keine freien Nummern mehr vorhanden.")});
  EXPECT_EQ(s(value(QStringLiteral("select next_SID from kvd_S99"))), "5");
}

// The worker of the test below: run in a process of its own, it draws the
// numbers into the file that the environment names.
TEST_F(NumberRanges, DrawWorker) {
  // Both paths come from the environment that the parent test sets. Without them the test is
  // skipped.
  const QString out = qEnvironmentVariable("NMQ_S99_OUT");
  if (out.isEmpty()) GTEST_SKIP() << "runs only as the worker of TwoProcessesNeverDrawTheSameNumber";
  const QString db = qEnvironmentVariable("NMQ_S99_DB");
  connection = newConnection(db);
  ASSERT_EQ(connection->connect(QStringLiteral("nmq"), QString(), db), 0) << s(connection->LastErrorText());
  cds.SetRemoteServer(connection.get());
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The embedded engine's lock is not queued: under load one process can
  // wait past the busy time-out (ORA-00054, its draw undone) and tries again.
  for (int i = 0, busy = 0; i < 500 && busy < 100; ++i) {
    try {
      // A busy error undoes the draw, so i is stepped back and the number is retried. At most 100
      // such retries are allowed, and 500 numbers are written otherwise.
      f.write(QByteArray::number(nextS99(&cds, QStringLiteral("kvd_s1722"), QStringLiteral("sid"))) + '\n');
    } catch (const Exception &e) {
      ASSERT_TRUE(e.Message().startsWith(QStringLiteral("ORA-00054"))) << s(e.Message());
      --i;
      ++busy;
    }
  }
}

TEST_F(NumberRanges, TwoProcessesNeverDrawTheSameNumber) {
  file = path(QStringLiteral("shared.db"));
  // Both workers draw from one file that holds a single data id.
  createDatabase(file, {QStringLiteral("insert into kvd_S00 values (7)")});
  std::vector<std::unique_ptr<QProcess>> workers;
  for (int w = 0; w < 2; ++w) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = workerEnvironment();
    env.insert(QStringLiteral("NMQ_S99_DB"), file);
    env.insert(QStringLiteral("NMQ_S99_OUT"), path(QStringLiteral("drawn%1.txt").arg(w)));
    // Each worker runs the DrawWorker test in its own process and writes to its own output file.
    startWorker(*p, env, QStringLiteral("NumberRanges.DrawWorker"), path(QStringLiteral("tmp")));
    workers.push_back(std::move(p));
  }
  QSet<qint64> numbers;
  int drawn = 0;
  for (int w = 0; w < 2; ++w) {
    // Each worker gets up to 120 seconds, in milliseconds, to finish.
    ASSERT_TRUE(workers[size_t(w)]->waitForFinished(120000));
    EXPECT_EQ(workers[size_t(w)]->exitCode(), 0) << workers[size_t(w)]->readAllStandardOutput().toStdString();
    QFile f(path(QStringLiteral("drawn%1.txt").arg(w)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray &line : f.readAll().split('\n'))
      if (!line.isEmpty()) {
        ++drawn;
        numbers.insert(line.toLongLong());
      }
  }
  // Two workers of 500 draws give 1000 lines. All must differ and none may be a failure.
  EXPECT_EQ(drawn, 1000);
  EXPECT_EQ(numbers.size(), 1000);
  EXPECT_FALSE(numbers.contains(-1));
}

}  // namespace

#include "tests/data/sql_server_fixture.h"

namespace {

// On MS SQL the range row is read under an update lock held to the end of
// the draw's transaction; the row then goes back in the same transaction.
TEST_F(SqlServerTest, TheRangeRowIsReadUnderAnUpdateLock) {
  // The columns of the scripted range row, in the order of the values below.
  const QStringList columns{QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("bez"),
                            QStringLiteral("next_SID"), QStringLiteral("min_sid"), QStringLiteral("max_sid"),
                            QStringLiteral("tabellenname"), QStringLiteral("s00_sid"), QStringLiteral("skz"),
                            QStringLiteral("filter"), QStringLiteral("mandant"), QStringLiteral("S50_03_SID"),
                            QStringLiteral("ins_user"), QStringLiteral("ins_date"), QStringLiteral("upd_user"),
                            QStringLiteral("upd_date")};
  // The table's maximum 2007 is counter 2, and the range row also holds counter 2, so the draw
  // yields 3 × 1000 + 7 = 3007.
  db->addAnswer(QStringLiteral("max\\(sid\\)"), DbScriptAnswer::withRows({QStringLiteral("m")}, {{DbValue(qint64(2007))}}));
  db->addAnswer(QStringLiteral("dat_id"), DbScriptAnswer::withRows({QStringLiteral("dat_id")}, {{DbValue(qint64(7))}}));
  db->addAnswer(QStringLiteral("kvd_S99"),
                DbScriptAnswer::withRows(columns, {{DbValue(QStringLiteral("A")), DbValue(QString()), DbValue(QString()),
                                                    DbValue(qint64(2)), DbValue(qint64(1)), DbValue(qint64(0)),
                                                    DbValue(QStringLiteral("KVD_S1722")), DbValue(QStringLiteral("7")),
                                                    DbValue(QStringLiteral("0")), DbValue(QString()), DbValue(QString()),
                                                    DbValue(QString()), DbValue(QString()), DbValue(QString()),
                                                    DbValue(QString()), DbValue(QString())}}));
  db->addAnswer(QStringLiteral("INFORMATION_SCHEMA"), DbScriptAnswer::withRows({QStringLiteral("c")}, {{DbValue(QStringLiteral("ID"))}}));
  // A statement with the always-false condition 1 = 2 receives one empty row with the range
  // table's columns.
  std::vector<DbValue> empty(size_t(columns.size()), DbValue(QString()));
  db->addAnswer(QStringLiteral("1 = 2"), DbScriptAnswer::withRows(columns, {empty}));
  DbScriptAnswer written;
  written.rowsAffected = 1;
  // The update of the range row reports one row written.
  db->addAnswer(QStringLiteral("^UPDATE kvd_S99"), written);
  TnmqClientDataSet cds;
  cds.SetRemoteServer(mssql.get());
  const int number = nextS99(&cds, QStringLiteral("kvd_s1722"), QStringLiteral("sid"));
  EXPECT_EQ(number, 3007);
  QStringList trace;  // B(egin), C(ommit), R(ollback), or the statement's first words
  for (const DbRecordedCall &c : db->calls())
    trace.append(c.kind == DbRecordedCall::Kind::Begin    ? QStringLiteral("B")
                 : c.kind == DbRecordedCall::Kind::Commit ? QStringLiteral("C")
                 : c.kind == DbRecordedCall::Kind::Rollback
                     ? QStringLiteral("R")
                     : c.sql.simplified().section(QLatin1Char(' '), 0, 1));
  // The whole draw runs in one transaction: a begin first, a commit last, and no rollback in
  // between.
  EXPECT_EQ(trace.first(), QStringLiteral("B"));
  EXPECT_EQ(trace.last(), QStringLiteral("C"));
  EXPECT_TRUE(trace.contains(QStringLiteral("UPDATE kvd_S99"))) << s(trace.join(QLatin1Char('|')));
  EXPECT_FALSE(trace.contains(QStringLiteral("R")));
  const QStringList sent = db->statements();
  // The range row must be read with an update lock that is held until the commit.
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QString &sql) {
    return sql.contains(QStringLiteral("from kvd_S99 with (updlock, holdlock) where"));
  }));
}

}  // namespace
