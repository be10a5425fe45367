// Online replication between two embedded databases: the own one and a
// replication database reached through "trans_rep.ini". The write modes on
// both sides, the counters over lines, key values bound, the server's last
// delivery date, the notebook entries and the missing UDL file.
#include <gtest/gtest.h>

#include <QFile>

#include "data/ado_statements.h"
#include "data/data_request.h"
#include "data/ora_session.h"
#include "data/temp_datasource.h"
#include "platform/db/recording_driver.h"
#include "platform/db/sqlite_driver.h"
#include "replication/runs/repli_def.h"
#include "replication/trees/online_replication.h"
#include "replication/trees/trans_replica.h"
#include "tests/replication/repli_fixture.h"
#include "tests/replication/test_progress_controls.h"

namespace {

const char *const table =
    "create table kvd_t06 (id varchar2(40) primary key, name varchar2(40), upd_date date, ins_date date, "
    "deleted number(3) default 0);\r\n";
const char *const protocolTable =
    "create table KVD_D91 (ID varchar2(32) primary key, TV_OWN varchar2(32), TV_POS number(10), "
    "TV_LVL number(10), CODE varchar2(40), BEZ varchar2(255) not null, BEM varchar2(4000), "
    "MLEVEL number(5), REF_CODE varchar2(80), REF_CODE0 varchar2(80), REF_LFDNR number(10), "
    "PROT_STEP number(10), CLASSNAME varchar2(80), NAME varchar2(80), INFO_1 varchar2(255), INFO_2 varchar2(255), "
    "INFO_3 varchar2(255), INFO_4 varchar2(255), COUNT_1 number(10), COUNT_2 number(10), "
    "COUNT_3 number(10), COUNT_4 number(10), INS_DATE date, UPD_DATE date, DELETED number(3) default 0)";

class OnlineTest : public RepliTest {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    replicaDb = path(QStringLiteral("repl.db"));
    DbConnectParams p;
    p.database = replicaDb;
    p.createIfMissing = true;
    ASSERT_TRUE(server.open(p));
    for (const QString &sql : QString::fromLatin1(table).split(QStringLiteral(";\r\n"), Qt::SkipEmptyParts))
      ASSERT_TRUE(server.execute(sql));
    ASSERT_TRUE(server.execute(QString::fromLatin1(protocolTable)));
    run(QString::fromLatin1(table));
    settings(QStringLiteral("OraLogin=1\r\nAlias=") + replicaDb + QStringLiteral("\r\n"));
  }

  void settings(const QString &login) {
    QFile f(path(QStringLiteral("trans_rep.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[login]\r\nUser=nmq\r\n" + login.toUtf8());
  }

  // Rows of kvd_t06 in a database: "id:name" by id.
  static QString rowsOf(DbConnection &db) {
    auto st = db.prepare(QStringLiteral("select id, name from kvd_t06 order by id"));
    if (!st || !st->execute()) return QStringLiteral("<error>");
    QStringList out;
    while (st->next()) out << st->value(0).toText() + QLatin1Char(':') + st->value(1).toText();
    return out.join(QLatin1Char(' '));
  }
  QString own() { return rowsOf(connection->Session()->Connection()); }

  // Every row of a query, its values joined with the separator.
  static QStringList rowsOf(DbConnection &db, const QString &sql, QChar separator) {
    auto st = db.prepare(sql);
    if (!st || !st->execute()) return {QStringLiteral("<error>")};
    QStringList rows;
    while (st->next()) {
      QStringList row;
      for (int i = 0; i < st->columnCount(); ++i) row << st->value(i).toText();
      rows << row.join(separator);
    }
    return rows;
  }

  void fill(DbConnection &db, const QStringList &rows) {
    for (const QString &r : rows) {
      const QStringList v = r.split(QLatin1Char(':'));
      auto st = db.prepare(QStringLiteral("insert into kvd_t06 (id, name, upd_date, ins_date) values (:1, :2, "
                                          "to_date(:3, 'dd.mm.yyyy'), to_date('01.01.2024', 'dd.mm.yyyy'))"));
      ASSERT_TRUE(st);
      st->bindValue(0, DbValue(v[0]));
      st->bindValue(1, DbValue(v[1]));
      st->bindValue(2, DbValue(v[2]));
      ASSERT_TRUE(st->execute()) << st->lastError().text.toStdString();
    }
  }

  bool line(TTransReplica &replica, const QString &sql = QStringLiteral("select * from kvd_t06 t where 1 = 1")) {
    return replica.onlineLineReplication(connection.get(), sql, EncodeDate(2024, 6, 1), true, nullptr, sql);
  }

  void prepare(TTransReplica &replica, bool serverSide) {
    replica.ServerSide = serverSide;
    replica.ProtocolFileName = path(QStringLiteral("online.txt"));
    replica.Title = QStringLiteral("TransRepli Test");
    ASSERT_TRUE(replica.directConnectOpen(connection.get()));
  }

  QString replicaDb;
  SqliteConnection server;
};

struct WriteCase {
  int mode;
  bool compare;
  const char *own;
  int changed;
};

TEST_F(OnlineTest, ServerSideCopiesByWriteMode) {
  const WriteCase cases[] = {
      {0, false, "1:srv 2:srv 3:neu", 3},   // "U": every row
      {1, false, "1:srv 2:own 3:neu", 2},   // "D": missing or older rows
      {2, false, "1:own 2:own 3:neu", 1},   // "A": missing rows only
      {0, true, "1:srv 2:own 3:neu", 2},
      {2, true, "1:srv 2:own 3:neu", 2},
  };
  fill(server, {"1:srv:01.02.2024", "2:srv:01.01.2024", "3:neu:01.01.2024"});
  for (const WriteCase &c : cases) {
    run(QStringLiteral("delete from kvd_t06"));
    fill(connection->Session()->Connection(), {"1:own:01.01.2024", "2:own:01.03.2024"});
    TTransReplica replica;
    prepare(replica, true);
    replica.WriteMode = c.mode;
    replica.CompareUpdDates = c.compare;
    ASSERT_TRUE(line(replica)) << c.mode;
    EXPECT_EQ(own(), QString::fromLatin1(c.own)) << c.mode << c.compare;
    EXPECT_EQ(replica.ProcessedCount, 3);
    EXPECT_EQ(replica.ChangedCount, c.changed) << c.mode << c.compare;
    EXPECT_EQ(replica.FailedCount, 0);
  }
  const QString protocol = QString::fromLatin1(contents(path(QStringLiteral("online.txt"))));
  EXPECT_TRUE(protocol.contains(QStringLiteral("\xdc" "bernahme vom Server <---")));
  EXPECT_TRUE(protocol.contains(QStringLiteral("3 Datens\xe4tze gefunden")));
  EXPECT_TRUE(protocol.contains(QStringLiteral("Abgleich beendet, 3 von 3 Datens\xe4tzen verarbeitet")));
}

TEST_F(OnlineTest, TheDirectConnectionLogsInWithTheAliasOfItsOwnFile) {
  TTransReplica replica;
  prepare(replica, true);
  TnmqCustomConnection *direct = replica.Online()->Direct();
  EXPECT_FALSE(direct->SettingsSwitch());
  EXPECT_EQ(direct->getAlias(), replicaDb);
  // Connected again, it keeps to its own login and hands no alias on.
  direct->SetConnected(true);
  EXPECT_TRUE(direct->GetConnected());
  EXPECT_EQ(direct->getAlias(), replicaDb);
}

TEST_F(OnlineTest, ClientSideDeliversCountersAddUpAndKeysAreBound) {
  fill(connection->Session()->Connection(), {"a'b:quote:01.01.2024", "k:eins:01.01.2024"});
  TTransReplica replica;
  prepare(replica, false);
  replica.WriteMode = 0;
  ASSERT_TRUE(line(replica));
  ASSERT_TRUE(line(replica, QStringLiteral("select * from kvd_t06 t where t.id = 'k'")));
  EXPECT_EQ(rowsOf(server), QStringLiteral("a'b:quote k:eins"));
  EXPECT_EQ(replica.ProcessedCount, 3);  // both lines
  EXPECT_EQ(replica.ChangedCount, 3) << contents(replica.ProtocolFileName).constData();
  EXPECT_EQ(replica.FailedCount, 0);
}

TEST_F(OnlineTest, CompareWithoutUpdDateInTheDestinationNeverOverwrites) {
  run(QStringLiteral("drop table kvd_t06;\r\ncreate table kvd_t06 (id varchar2(40) primary key, name varchar2(40), "
                     "ins_date date);\r\ninsert into kvd_t06 (id, name, ins_date) values ('1', 'own', to_date('01.01.2024', 'dd.mm.yyyy'))"));
  fill(server, {"1:srv:01.02.2030", "2:neu:01.01.2024"});
  TTransReplica replica;
  prepare(replica, true);
  replica.WriteMode = 1;
  ASSERT_TRUE(line(replica));
  EXPECT_EQ(own(), QStringLiteral("1:own 2:neu"));
}

// Write mode "D" compares as the import does: each row's latest change
// (the later of upd_date and del_date), and at the same one the greater
// contents win.
// A soft delete that set only del_date reaches the replication database;
// a row changed in the replication database while the line runs is looked
// at again when it is written, and its newer change stays.
TEST_F(OnlineTest, ModeDComparesLatestChangesAndContents) {
  const QString columns = QStringLiteral("create table kvd_t06 (id varchar2(40) primary key, name varchar2(40), "
                                         "deleted number(3) default 0, upd_date date, del_date date, ins_date date)");
  run(QStringLiteral("drop table kvd_t06;\r\n") + columns);
  ASSERT_TRUE(server.execute(QStringLiteral("drop table kvd_t06")));
  ASSERT_TRUE(server.execute(columns));
  // id, name, deleted, upd_date, del_date (day of 2024)
  const auto insert = [](DbConnection &db, const QStringList &rows) {
    for (const QString &r : rows) {
      const QStringList v = r.split(QLatin1Char(':'));
      ASSERT_TRUE(db.execute(QStringLiteral("insert into kvd_t06 values ('%1', '%2', %3, to_date('%4.2024', "
                                            "'dd.mm.yyyy'), %5, to_date('01.01.2024', 'dd.mm.yyyy'))")
                                 .arg(v[0], v[1], v[2], v[3],
                                      v[4].isEmpty() ? QStringLiteral("null")
                                                     : QStringLiteral("to_date('%1.2024', 'dd.mm.yyyy')").arg(v[4]))))
          << db.lastError().text.toStdString();
    }
  };
  insert(connection->Session()->Connection(), {"geloescht:alt:-2:01.01:01.03", "gleich:gleich:0:01.02:",
                                               "inhalt:neu:0:01.02:", "kleiner:alt:0:01.02:", "aelter:neu:0:01.02:",
                                               "waehrend:quelle:0:01.02:", "neu:neu:0:01.02:"});
  insert(server, {"geloescht:alt:0:01.01:", "gleich:gleich:0:01.02:", "inhalt:alt:0:01.02:", "kleiner:neu:0:01.02:",
                  "aelter:ziel:-2:01.01:01.03", "waehrend:ziel:0:01.01:"});
  TestBar bar;
  bar.onPosition = [&](int given) {
    // After the destination's keys were read, before the first batch.
    if (given != 2) return;
    ASSERT_TRUE(server.execute(QStringLiteral("update kvd_t06 set name = 'im Ziel', upd_date = to_date('01.04.2024', "
                                              "'dd.mm.yyyy') where id = 'waehrend'")));
  };
  TTransReplica replica;
  prepare(replica, false);
  replica.WriteMode = 1;
  ASSERT_TRUE(replica.onlineLineReplication(connection.get(), QStringLiteral("select * from kvd_t06 t where 1 = 1"),
                                            EncodeDate(2024, 6, 1), true, &bar,
                                            QStringLiteral("select * from kvd_t06 t where 1 = 1")));
  EXPECT_EQ(rowsOf(server,
                   QStringLiteral("select id, name, deleted, to_char(del_date, 'dd.mm'), to_char(upd_date, 'dd.mm') "
                                  "from kvd_t06 order by id"),
                   QLatin1Char(':')),
            (QStringList{"aelter:ziel:-2:01.03:01.01", "geloescht:alt:-2:01.03:01.01", "gleich:gleich:0::01.02",
                         "inhalt:neu:0::01.02", "kleiner:neu:0::01.02", "neu:neu:0::01.02",
                         "waehrend:im Ziel:0::01.04"}));
  EXPECT_EQ(replica.ChangedCount, 3);  // the soft delete, the greater contents, the new row
}

// A row whose copy fails midway (its amount is no number here) is neither
// appended nor left half-updated, and the line fails, so that nothing is
// stamped past it.
TEST_F(OnlineTest, ACopyThatFailsIsCancelledAndFailsTheLine) {
  const QString columns = QStringLiteral("(id varchar2(40) primary key, amount %1, name varchar2(40), upd_date date, "
                                         "ins_date date, deleted number(3) default 0)");
  run(QStringLiteral("drop table kvd_t06;\r\ncreate table kvd_t06 ") + columns.arg(QStringLiteral("number(10)")));
  ASSERT_TRUE(server.execute(QStringLiteral("drop table kvd_t06")));
  ASSERT_TRUE(server.execute(QStringLiteral("create table kvd_t06 ") + columns.arg(QStringLiteral("varchar2(10)"))));
  ASSERT_TRUE(server.execute(QStringLiteral("insert into kvd_t06 (id, amount, name, ins_date) values "
                                            "('1', 'x1', 'srv', '2024-01-01 00:00:00')")));
  const struct {
    const char *own;  // the own table before and after
  } cases[] = {{""}, {"1:own"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.own);
    run(QStringLiteral("delete from kvd_t06"));
    if (*c.own) run(QStringLiteral("insert into kvd_t06 (id, amount, name) values ('1', 5, 'own')"));
    TTransReplica replica;
    prepare(replica, true);
    replica.WriteMode = 0;
    EXPECT_FALSE(line(replica));
    EXPECT_EQ(own(), QString::fromLatin1(c.own));
    EXPECT_EQ(replica.FailedCount, 1);
    EXPECT_TRUE(QString::fromLatin1(contents(replica.ProtocolFileName))
                    .contains(*c.own ? QStringLiteral("Fehler beim Update von id=1")
                                     : QStringLiteral("Fehler beim Append von id=1")));
  }
}

// The source's keys can be read but one of its rows cannot: the line fails
// instead of passing over the row.
TEST_F(OnlineTest, ASourceRowThatCannotBeReadFailsTheLine) {
  fill(server, {"1:srv:01.01.2024"});
  ASSERT_TRUE(server.execute(QStringLiteral("alter table kvd_t06 rename to kvd_t06_rows")));
  // Reading the whole row overflows; the key list never touches that column.
  ASSERT_TRUE(server.execute(QStringLiteral("create view kvd_t06 as select id, name, upd_date, ins_date, deleted, "
                                            "abs(-9223372036854775808) as amount from kvd_t06_rows")));
  TTransReplica replica;
  prepare(replica, true);
  replica.WriteMode = 0;
  EXPECT_FALSE(line(replica));
  EXPECT_EQ(own(), QString());
  EXPECT_TRUE(QString::fromLatin1(contents(replica.ProtocolFileName))
                  .contains(QStringLiteral("Beim Laden der Daten trat ein Fehler auf: ")));
}

// Rows "0001".."<count>" named "srv", newer than the own rows.
void fillNumbered(DbConnection &db, int count, const QString &name, int step = 1) {
  ASSERT_TRUE(db.execute(QStringLiteral("with recursive n(i) as (select %1 union all select i + %1 from n where i + %1 <= %2) "
                                        "insert into kvd_t06 (id, name, upd_date, ins_date) select substr('000' || i, -4), "
                                        "'%3', '2024-02-01 00:00:00', '2024-01-01 00:00:00' from n")
                             .arg(step)
                             .arg(count)
                             .arg(name)))
      << db.lastError().text.toStdString();
}

// More rows than one batch holds, the destination holding every third:
// new and existing keys alternate within each batch and across its edges.
TEST_F(OnlineTest, BatchesMatchEveryKeyAcrossTheirEdges) {
  fillNumbered(server, 1100, QStringLiteral("srv"));
  fillNumbered(connection->Session()->Connection(), 1100, QStringLiteral("own"), 3);
  for (const bool serverSide : {true, false}) {
    SCOPED_TRACE(serverSide);
    TTransReplica replica;
    prepare(replica, serverSide);
    replica.WriteMode = 0;
    ASSERT_TRUE(line(replica));
    EXPECT_EQ(own(), rowsOf(server));
    EXPECT_FALSE(own().contains(QStringLiteral("own")));
    EXPECT_EQ(replica.ProcessedCount, 1100);
    EXPECT_EQ(replica.ChangedCount, 1100);
  }
}

// Rows of long values go in batches cut by their sizes and the sizes of
// the destination's rows: every key still meets its own row, a newer one
// in the destination stays and an older one is replaced.
TEST_F(OnlineTest, BatchesCutByTheSizeOfLongValuesMatchEveryKey) {
  const QString table = QStringLiteral("create table kvd_t08 (id varchar2(40) primary key, memo clob, upd_date date, "
                                       "ins_date date, deleted number(3) default 0)");
  run(table);
  ASSERT_TRUE(server.execute(table));
  // id, letters of its memo (twice a repeated pair), upd_date in March.
  const auto insert = [](DbConnection &db, const QString &id, const char *pair, int kb, int day) {
    ASSERT_TRUE(db.execute(QStringLiteral("insert into kvd_t08 (id, memo, upd_date, ins_date) values ('%1', "
                                          "replace(hex(zeroblob(%2)), '00', '%3'), '2024-03-%4 00:00:00', "
                                          "'2024-01-01 00:00:00')")
                               .arg(id)
                               .arg(kb * 512)
                               .arg(QLatin1String(pair))
                               .arg(day, 2, 10, QLatin1Char('0'))))
        << db.lastError().text.toStdString();
  };
  DbConnection &ownDb = connection->Session()->Connection();
  for (int i = 1; i <= 12; ++i) {
    const QString id = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    insert(server, id, "sq", 700 + 300 * (i % 4), 10);
    if (i % 2 == 0) insert(ownDb, id, i % 4 == 2 ? "nn" : "aa", 2500, i % 4 == 2 ? 20 : 1);
  }
  TTransReplica replica;
  prepare(replica, true);
  replica.WriteMode = 1;
  ASSERT_TRUE(line(replica, QStringLiteral("select * from kvd_t08 t where 1 = 1")));
  QStringList expected;
  for (int i = 1; i <= 12; ++i)
    expected << QStringLiteral("%1:%2:%3")
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(i % 4 == 2 ? QStringLiteral("n") : QStringLiteral("s"))
                    .arg(i % 4 == 2 ? 2500 * 1024 : (700 + 300 * (i % 4)) * 1024);
  EXPECT_EQ(rowsOf(ownDb, QStringLiteral("select id, substr(memo, 1, 1), length(memo) from kvd_t08 order by id"),
                   QLatin1Char(':')),
            expected);
  EXPECT_EQ(replica.ProcessedCount, 12);
  EXPECT_EQ(replica.ChangedCount, 9);  // six new rows, three older ones
  EXPECT_EQ(replica.FailedCount, 0);
}

// A line whose select meets a key twice (a join) where the destination
// lacks it and its long values put the two in parts of their own: the
// second finds the copy the first made, as in one part.
TEST_F(OnlineTest, AKeyTwiceInPartsOfItsOwnIsCopiedOnce) {
  for (const QString &sql : {QStringLiteral("create table kvd_t09 (id varchar2(40) primary key, memo clob, "
                                            "upd_date date, ins_date date, deleted number(3) default 0)"),
                             QStringLiteral("create table kvd_t10 (t09_id varchar2(40), nr number(3))")}) {
    run(sql);
    ASSERT_TRUE(server.execute(sql));
  }
  for (const QString &sql :
       {QStringLiteral("insert into kvd_t09 (id, memo, upd_date, ins_date) values ('00', "
                       "replace(hex(zeroblob(524288)), '00', 'sq'), '2024-03-10 00:00:00', '2024-01-01 00:00:00')"),
        QStringLiteral("insert into kvd_t09 (id, memo, upd_date, ins_date) values ('01', "
                       "replace(hex(zeroblob(524288)), '00', 'sq'), '2024-03-10 00:00:00', '2024-01-01 00:00:00')"),
        QStringLiteral("insert into kvd_t10 (t09_id, nr) values ('00', 1)"),
        QStringLiteral("insert into kvd_t10 (t09_id, nr) values ('01', 1)"),
        QStringLiteral("insert into kvd_t10 (t09_id, nr) values ('01', 2)")})
    ASSERT_TRUE(server.execute(sql)) << server.lastError().text.toStdString();
  DbConnection &ownDb = connection->Session()->Connection();
  // The destination holds the first key with a longer value: its part
  // takes the next row, and the key's second row goes in a part of its own.
  ASSERT_TRUE(ownDb.execute(QStringLiteral("insert into kvd_t09 (id, memo, upd_date, ins_date) values ('00', "
                                           "replace(hex(zeroblob(1048576)), '00', 'aa'), '2024-03-01 00:00:00', "
                                           "'2024-01-01 00:00:00')")));
  TTransReplica replica;
  prepare(replica, true);
  replica.WriteMode = 1;
  line(replica, QStringLiteral("select t.* from kvd_t09 t, kvd_t10 x where x.t09_id = t.id order by t.id"));
  EXPECT_EQ(rowsOf(ownDb, QStringLiteral("select id, substr(memo, 1, 1), length(memo) from kvd_t09 order by id"),
                   QLatin1Char(':')),
            (QStringList{QStringLiteral("00:s:1048576"), QStringLiteral("01:s:1048576")}));
  EXPECT_EQ(replica.FailedCount, 0);
}

// A row in the middle of a batch cannot be copied: the rows before it are
// saved, none after it, and the count of processed rows ends one past it.
TEST_F(OnlineTest, ACopyThatFailsInABatchKeepsTheRowsBeforeIt) {
  run(QStringLiteral("drop table kvd_t06;\r\ncreate table kvd_t06 (id varchar2(40) primary key, amount number(10), "
                     "name varchar2(40), upd_date date, ins_date date, deleted number(3) default 0)"));
  ASSERT_TRUE(server.execute(QStringLiteral("alter table kvd_t06 add column amount varchar2(10)")));
  fillNumbered(server, 1100, QStringLiteral("srv"));
  ASSERT_TRUE(server.execute(QStringLiteral("update kvd_t06 set amount = 'x' where id = '0700'")));
  TTransReplica replica;
  prepare(replica, true);
  replica.WriteMode = 0;
  EXPECT_FALSE(line(replica));
  auto st = connection->Session()->Connection().prepare(QStringLiteral("select count(*), max(id) from kvd_t06"));
  ASSERT_TRUE(st && st->execute() && st->next());
  EXPECT_EQ(st->value(0).toText(), QStringLiteral("699"));
  EXPECT_EQ(st->value(1).toText(), QStringLiteral("0699"));
  EXPECT_EQ(replica.ProcessedCount, 701);  // the walk of S has stepped past the failing row
  EXPECT_EQ(replica.ChangedCount, 699);
  EXPECT_EQ(replica.FailedCount, 1);
  EXPECT_TRUE(QString::fromLatin1(contents(replica.ProtocolFileName)).contains(QStringLiteral("Fehler beim Append von id=0700")));
}

// The destination refuses one row of a batch: every refusal is written to
// the protocol and fails the line; the others are saved, or, when the user
// answers No to going on, only those before it.
TEST_F(OnlineTest, ARefusedRowIsReportedAndTheUserMayStopTheSave) {
  run(QStringLiteral("create unique index kvd_t06_name on kvd_t06 (name)"));
  fill(server, {"1:a:01.01.2024", "2:taken:01.01.2024", "3:c:01.01.2024"});
  const struct {
    bool report;
    const char *own;
    int failed;
  } cases[] = {{false, "1:a 3:c 9:taken", 1}, {true, "1:a 9:taken", 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.report);
    run(QStringLiteral("delete from kvd_t06"));
    fill(connection->Session()->Connection(), {"9:taken:01.01.2024"});
    TTransReplica replica;
    prepare(replica, true);
    replica.WriteMode = 0;
    replica.ReportErrors = c.report;
    if (c.report) ui->queueAnswer(mrNo);
    EXPECT_FALSE(line(replica));
    EXPECT_EQ(own(), QString::fromLatin1(c.own));
    EXPECT_EQ(replica.FailedCount, c.failed);
    const QString protocol = QString::fromLatin1(contents(replica.ProtocolFileName));
    EXPECT_TRUE(protocol.contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive)) << protocol.toStdString();
    EXPECT_EQ(protocol.contains(QStringLiteral("Abbruch durch Benutzer")), c.report);
  }
}

TEST_F(OnlineTest, NotebookEntriesAndTheServersLastDeliveryDate) {
  TTransReplica replica;
  prepare(replica, false);
  replica.Online()->LogStart(EncodeDate(2024, 5, 3));
  replica.ProcessedCount = 4;
  replica.ChangedCount = 2;
  replica.FailedCount = 1;
  replica.Online()->LogEnd(true);
  EXPECT_EQ(rowsOf(server,
                   QStringLiteral("select code, bez, mlevel, info_1, info_2, info_3, count_1, count_2, count_3, "
                                  "count_4 from KVD_D91 order by count_4"),
                   QLatin1Char('|')),
            (QStringList{"REPLI_NOTEBOOK_CLIENT|Notebook-Replikation|1|||20240503|0|0|0|-1",
                         "REPLI_NOTEBOOK_CLIENT|Notebook-Replikation|1|4 Datens\u00e4tze verarbeitet|"
                         "2 Datens\u00e4tze ge\u00e4ndert|1 Fehler|4|2|1|1"}));

  // The delivery dates the clients reported after the client date.
  TDateTime date = 0.0;
  const TDateTime client = EncodeDate(2024, 1, 1);
  ASSERT_TRUE(getLastReplidateFromServer(replica.Online()->DatasourceA(), date, client, replica.ProtocolFileName));
  EXPECT_EQ(date, EncodeDate(2024, 5, 3));
  // Changed through the direct connection, whose reads see its own writes.
  TnmqCustomConnection *direct = replica.Online()->Direct();
  ASSERT_EQ(direct->exec_sql(QStringLiteral("update KVD_D91 set info_3 = '20241399'")), QString());
  ASSERT_TRUE(getLastReplidateFromServer(replica.Online()->DatasourceA(), date, client, replica.ProtocolFileName));
  EXPECT_EQ(date, client);
  ASSERT_EQ(direct->exec_sql(QStringLiteral("delete from KVD_D91")), QString());
  ASSERT_TRUE(getLastReplidateFromServer(replica.Online()->DatasourceA(), date, client, replica.ProtocolFileName));
  EXPECT_EQ(date, client);  // no client delivered: the client date stays
  ASSERT_EQ(direct->exec_sql(QStringLiteral("drop table KVD_D91")), QString());
  EXPECT_FALSE(getLastReplidateFromServer(replica.Online()->DatasourceA(), date, client, replica.ProtocolFileName));
  EXPECT_TRUE(QString::fromLatin1(contents(replica.ProtocolFileName))
                  .contains(QStringLiteral("Fehler beim Ermitteln der letzten Serverzeit: ")));

  EXPECT_EQ(lastReplidateSql(EncodeDate(2024, 1, 2)),
            "select \r\n  min(von_Date) as Lastdate \r\nfrom \r\n"
            "  (--kleinstes Von-Lieferdatum je Repli-Computer, der nach Stichtag geliefert hat \r\n"
            "   --INFO_3 = letztes Von-Lieferdatum im Format JJJJMMTT \r\n    select distinct \r\n      info_4 \r\n"
            "     ,min(info_3) as von_Date   \r\n    from \r\n      kvd_D91 d91 \r\n    where \r\n"
            "          d91.ins_date > '02.01.2024' \r\n      and d91.deleted = 0   \r\n"
            "      and d91.code = 'REPLI_NOTEBOOK_CLIENT' \r\n      and (d91.info_4 <> '' OR d91.info_4 is not null) \r\n"
            "      and d91.count_4 = -1 \r\n    group by \r\n      d91.info_4  \r\n   ) b ");
}

TEST_F(OnlineTest, RecordTreesAreCopiedIntoTheReplicationDatabase) {
  const QString child = QStringLiteral("create table kvd_t07 (id varchar2(40) primary key, t06_id varchar2(40), name varchar2(40), "
                                      "deleted number(3) default 0)");
  run(child);
  ASSERT_TRUE(server.execute(child));
  fill(connection->Session()->Connection(), {"r1:wurzel:01.01.2024"});
  run(QStringLiteral("insert into kvd_t07 values ('c1', 'r1', 'neu', 0);\r\ninsert into kvd_t07 values ('c2', 'r1', 'zwei', 0)"));
  ASSERT_TRUE(server.execute(QStringLiteral("insert into kvd_t07 values ('c1', 'r1', 'alt', 0)")));
  TTransReplica replica;
  prepare(replica, false);
  ASSERT_TRUE(replica.Parse(connection.get(), QStringLiteral("kvd_t06"),
                            QStringLiteral("kvd_t06 id;kvd_t07 id t06_id=kvd_t06.id")));
  ASSERT_TRUE(replica.transportExportReplica(nullptr, QString(), QStringLiteral("r1"), QStringLiteral("t"), false, false,
                                             true, false, 3, nullptr))
      << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
  EXPECT_EQ(rowsOf(server), QStringLiteral("r1:wurzel"));
  auto st = server.prepare(QStringLiteral("select id || '=' || name from kvd_t07 order by id"));
  ASSERT_TRUE(st && st->execute());
  QStringList children;
  while (st->next()) children << st->value(0).toText();
  EXPECT_EQ(children, (QStringList{"c1=neu", "c2=zwei"}));
}

// Import mode 4 first marks the root set's rows deleted in the replication
// database, by the WHERE of the root set's statement: its key value bound,
// its literals data that start no program.
TEST_F(OnlineTest, ModeFourMarksTheRootSetDeletedWithoutRunningItsText) {
  const QString own = QStringLiteral("create table kvd_t08 (id varchar2(40) primary key, name varchar2(80), "
                                     "deleted number(3) default 0)");
  run(own + QStringLiteral(";\r\ninsert into kvd_t08 values ('r1', 'eins', 0);\r\n"
                           "insert into kvd_t08 values ('r2', 'zwei', 0)"));
  // Only the replication database keeps who deleted a row, so the copy
  // leaves that mark.
  ASSERT_TRUE(server.execute(QString(own).replace(QStringLiteral("default 0)"),
                                                  QStringLiteral("default 0, del_date date, del_user number(10))"))));
  for (const char *row : {"('r1', 'alt')", "('r2', 'alt')", "('r9', 'alt')"})
    ASSERT_TRUE(server.execute(QStringLiteral("insert into kvd_t08 (id, name) values ") + QLatin1String(row)));
  const auto replicaRows = [this] {
    auto st = server.prepare(QStringLiteral("select id, name, deleted, del_user from kvd_t08 order by id"));
    QStringList out;
    if (!st || !st->execute()) return QStringLiteral("<error>");
    while (st->next())
      out << QStringList{st->value(0).toText(), st->value(1).toText(), st->value(2).toText(), st->value(3).toText()}
                 .join(QLatin1Char(':'));
    return out.join(QLatin1Char(' '));
  };
  nmqContext()->SetGloParamStr(QStringLiteral("GloUserSID"), QStringLiteral("5"));
  TTransReplica replica;
  prepare(replica, false);
  ASSERT_TRUE(replica.Parse(connection.get(), QStringLiteral("kvd_t08"), QStringLiteral("kvd_t08 id")));

  // By the root's key: that row alone is marked, then copied anew.
  ASSERT_TRUE(replica.transportExportReplica(nullptr, QString(), QStringLiteral("r1"), QStringLiteral("t"), false,
                                             false, true, false, 4, nullptr))
      << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
  EXPECT_EQ(replicaRows(), QStringLiteral("r1:eins:0:5 r2:alt:0: r9:alt:0:"));

  // A given set whose statement names a program in a literal.
  const QString ran = path(QStringLiteral("ran"));
  TempDatasource given(connection.get());
  const QString sql = QStringLiteral("select * from kvd_t08 t where t.name <> '::execAndWait(/usr/bin/touch,") +
                      ran + QStringLiteral(")::'");
  ASSERT_EQ(data_request(connection.get(), given.get(), sql), 0);
  ASSERT_TRUE(replica.transportExportReplica(given.get(), QString(), QString(), QStringLiteral("t"), true, false, true,
                                             false, 4, nullptr))
      << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
  EXPECT_FALSE(QFile::exists(ran));
  EXPECT_EQ(replicaRows(), QStringLiteral("r1:eins:0:5 r2:zwei:0:5 r9:alt:-2:5"));
  replica.directConnectClose();
}

TEST_F(OnlineTest, ADefinitionRunWithoutOutputFolderReplicatesOnlineBetweenItsEntries) {
  run(QStringLiteral("insert into kvd_s1711 (sid, id, bez, s17_sid, typ) values (3, 'G3', 'Online', 30, 3);\r\n"
                     "insert into kvd_s1710 (sid, id, s17_sid, lfdnr, inhalt, params, bez, inaktiv, deleted) values "
                     "(1, 'Z1', 30, 1, 'select * from kvd_t06 t where 1 = 1', 'WRITEMODE=U', 'Zeile 1', 0, 0)"));
  fill(connection->Session()->Connection(), {"1:eins:01.01.2024", "2:zwei:01.01.2024"});
  TDateTime lastDate = EncodeDate(2024, 1, 1);
  ASSERT_TRUE(transportExportRepliDef({.remoteServer = connection.get(),
                                       .sid = QStringLiteral("3"),
                                       .filePart = QStringLiteral("x"),
                                       .defNumber = QStringLiteral("001"),
                                       .runTime = EncodeDate(2024, 6, 1)},
                                      lastDate));
  EXPECT_EQ(rowsOf(server), QStringLiteral("1:eins 2:zwei"));
  auto st = server.prepare(QStringLiteral("select info_3, count_1, count_2, count_4 from KVD_D91 order by count_4"));
  ASSERT_TRUE(st && st->execute());
  QStringList entries;
  while (st->next())
    entries << st->value(0).toText() + QLatin1Char('|') + st->value(1).toText() + QLatin1Char('|') +
                   st->value(2).toText() + QLatin1Char('|') + st->value(3).toText();
  EXPECT_EQ(entries, (QStringList{"20240101|0|0|-1", "0 Fehler|2|2|1"}));
}

// The replication database speaks MS SQL: its statements are recorded, and
// the key value read from it reaches the row statement bound.
TEST_F(OnlineTest, MsSqlReplicaGetsItsDialectAndBoundKeys) {
  RecordingConnection *db = nullptr;
  setAdoDriverFactory([&db]() -> std::unique_ptr<DbConnection> {
    auto driver = std::make_unique<RecordingConnection>();
    db = driver.get();
    return driver;
  });
  QFile::copy(QStringLiteral(NMQ_FIXTURES "/udl/ansi.udl"), path(QStringLiteral("repl.udl")));
  settings(QStringLiteral("UDLFile=repl.udl\r\n[Server]\r\nsqlConvertMode=0\r\n"));
  TTransReplica replica;
  prepare(replica, true);
  ASSERT_NE(db, nullptr);
  // Its table has a CLOB, whose size the key query reads as SQL Server counts it.
  DbScriptAnswer probe;
  for (const auto &[name, type] : {std::pair{"id", DbColumnType::Text}, std::pair{"memo", DbColumnType::Clob}}) {
    probe.columns.emplace_back();
    probe.columns.back().name = QString::fromLatin1(name);
    probe.columns.back().type = type;
  }
  db->addAnswer(QStringLiteral("where\\s+1 = 2"), probe);
  db->addAnswer(QStringLiteral("select\\s+id,.* from kvd_t06"),
                DbScriptAnswer::withRows({"id", "NMQ_LONG_BYTES"}, {{DbValue("x'1"), DbValue(qint64(7))}}));
  db->addAnswer(QStringLiteral("where id in "), DbScriptAnswer::withRows({"id", "name"}, {{DbValue("x'1"), DbValue("ms")}}));
  replica.WriteMode = 0;
  const QString mssql = QStringLiteral("select * from kvd_t06 t where 1 = 1");
  ASSERT_TRUE(replica.onlineLineReplication(connection.get(), mssql, EncodeDate(2024, 6, 1) + EncodeTime(12, 0, 0, 0),
                                            true, nullptr, mssql));
  EXPECT_EQ(own(), QStringLiteral("x'1:ms"));
  // The data layer declares the parameter with its value as a quoted literal.
  const QString sent = db->statements().join(QStringLiteral("\n"));
  EXPECT_TRUE(sent.contains(QStringLiteral("set @K1 = N'x''1'"))) << sent.toStdString();
  EXPECT_TRUE(sent.contains(QStringLiteral("id, coalesce(datalength(memo), 0) as NMQ_LONG_BYTES"))) << sent.toStdString();
  EXPECT_TRUE(sent.contains(QStringLiteral("select * from kvd_t06 where id in (@K1) order by id"))) << sent.toStdString();
  EXPECT_TRUE(sent.contains(QStringLiteral("(t.ins_date <= convert( datetime, '01.06.2024 12:00:00', 104))")))
      << sent.toStdString();
  replica.directConnectClose();
  setAdoDriverFactory(nullptr);
}

TEST_F(OnlineTest, MsSqlWithoutUdlFileOpensNothing) {
  settings(QString());
  TTransReplica replica;
  EXPECT_FALSE(replica.directConnectOpen(connection.get()));
  EXPECT_EQ(replica.Online()->Direct(), nullptr);
  bool shown = false;
  for (const auto &r : ui->records())
    shown = shown || r.message.text == QStringLiteral("Die Datei ") + dir.path() + QStringLiteral("/ wurde nicht gefunden.");
  EXPECT_TRUE(shown);
}

}  // namespace
