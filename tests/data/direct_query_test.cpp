// The direct-mode queries: mode tables, the parameter index check, opening
// then refreshing, and the write-back on the embedded engine; the MS SQL
// query against the recording driver.
#include <gtest/gtest.h>

#include "tests/raised_text.h"
#include "data/direct_queries.h"
#include "foundation/internal_warning.h"
#include "platform/dataset/record_store.h"
#include "platform/db/recording_driver.h"
#include "platform/db/sqlite_driver.h"
#include "platform/exceptions.h"
#include "tests/data/qstring_printer.h"

namespace {

// Line break used inside the texts the queries raise.
const QString kCrLf = QStringLiteral("\r\n");

// In-memory engine with kvd_s17 holding sid 1 'eins' and sid 2 'zwei', plus a query named "q"
// bound to it with its defaults set.
class EmbeddedDirect : public ::testing::Test {
 protected:
  void SetUp() override {
    DbConnectParams params;
    params.database = QStringLiteral(":memory:");
    ASSERT_TRUE(db.open(params)) << db.lastError().text.toStdString();
    exec(QStringLiteral("create table kvd_s17 (sid integer primary key, name varchar(20))"));
    exec(QStringLiteral("insert into kvd_s17 values (1, 'eins')"));
    exec(QStringLiteral("insert into kvd_s17 values (2, 'zwei')"));
    query.setObjectName(QStringLiteral("q"));
    query.SetConnection(&db);
    query.initDefaults();
  }
  void exec(const QString &sql) { ASSERT_TRUE(db.execute(sql)) << db.lastError().text.toStdString(); }
  // Reads the table directly, past the query's buffer, to show what actually reached the database;
  // "(failed)" marks a read that could not run.
  QStringList names() {
    auto statement = db.prepare(QStringLiteral("select name from kvd_s17 order by sid"));
    QStringList result;
    if (!statement || !statement->execute()) return {QStringLiteral("(failed)")};
    while (statement->next()) result.append(statement->value(0).toText());
    return result;
  }
  // The mode is set before the SQL; true makes the statement updatable, which sets the updating
  // table and its key.
  void openUpdatable(quint8 mode) {
    query.setMode(mode);
    query.setSQL(QStringLiteral("select sid, name from kvd_s17 k order by sid"), true);
    query.fetch();
  }

  SqliteConnection db;
  TnmqODACQuery query;
};

}  // namespace

// Mode 1 is forward-only and read-only, mode 2 forward-only with write-back, modes 3 and 4 scroll
// over all rows (4 writes back), and mode 5 keeps changes local. QueryRecCount is on after every
// mode.
TEST(DirectQueryModes, OracleModeTable) {
  struct Row {
    int mode;
    bool fetchAll, uniDirectional, readOnly, localUpdate, writeBack;
  };
  // Fetch-all starts on, so "unchanged" shows as on.
  const Row rows[] = {{1, false, true, true, false, false},
                      {2, false, true, false, false, true},
                      {3, true, false, true, false, false},
                      {4, true, false, false, false, true},
                      {5, true, false, false, true, false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.mode);
    TnmqODACQuery fresh;
    fresh.SetFetchAll(true);
    fresh.setMode(quint8(row.mode));
    EXPECT_TRUE(fresh.QueryRecCount());
    EXPECT_EQ(fresh.FetchAll(), row.fetchAll);
    EXPECT_EQ(fresh.IsUniDirectional(), row.uniDirectional);
    EXPECT_EQ(fresh.ReadOnly(), row.readOnly);
    EXPECT_EQ(fresh.LocalUpdate(), row.localUpdate);
    EXPECT_EQ(fresh.WriteBack(), row.writeBack);
  }
}

// Mode 0 is refused with its own text, then CRLF and the component path built from owner "ds" and
// name "q"; 6 and 255 are reported as unknown, with the number, a space and the path.
TEST(DirectQueryModes, OracleRefusesDefaultAndUnknownModes) {
  QObject owner;
  owner.setObjectName(QStringLiteral("ds"));
  TnmqODACQuery query(&owner);
  query.setObjectName(QStringLiteral("q"));
  const QString path = ComponentPath(&query);
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(raisedText([&] { query.setMode(0); }),
            QStringLiteral("TnmqDatasource.SetDataMode : Modus dm_Default darf nicht gesetzt werden") + kCrLf + path);
  EXPECT_EQ(raisedText([&] { query.setMode(6); }),
            QStringLiteral("TnmqDatasource.SetDataMode : unbekannter Dataset-Modus: 6 ") + path);
  EXPECT_EQ(raisedText([&] { query.setMode(255); }),
            QStringLiteral("TnmqDatasource.SetDataMode : unbekannter Dataset-Modus: 255 ") + path);
}

// Mode 1 raises the time-out from 30 to 3600; modes 1 and 2 give a forward-only client cursor, 3
// and 4 a static client cursor; 0, 5 and 200 keep the server cursor. BCD is off after
// initDefaults.
TEST(DirectQueryModes, MsSqlModeTable) {
  struct Row {
    int mode;
    int timeout;
    TCursorType type;
    TCursorLocation location;
  };
  // Before: time-out 30, static server cursor; 0, 5 and above change nothing.
  const Row rows[] = {{1, 3600, ctOpenForwardOnly, clUseClient}, {2, 30, ctOpenForwardOnly, clUseClient},
                      {3, 30, ctStatic, clUseClient},            {4, 30, ctStatic, clUseClient},
                      {0, 30, ctStatic, clUseServer},            {5, 30, ctStatic, clUseServer},
                      {200, 30, ctStatic, clUseServer}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.mode);
    TnmqMSSQLQuery query;
    query.initDefaults();
    EXPECT_FALSE(query.EnableBCD());
    query.SetQueryTimeout(30);
    query.SetCursorLocation(clUseServer);
    query.setMode(quint8(row.mode));
    EXPECT_EQ(query.QueryTimeout(), row.timeout);
    EXPECT_EQ(query.CursorType(), row.type);
    EXPECT_EQ(query.CursorLocation(), row.location);
    EXPECT_EQ(query.IsUniDirectional(), row.mode == 1 || row.mode == 2);
  }
}

// Parameters count from 0, so with :a and :b index 2 is out of range. The raised text lists the
// index and the quoted value, and setting index 1 leaves index 0 empty.
TEST(DirectQueryParams, IndexBeyondTheParametersRaisesOnBothQueries) {
  TnmqODACQuery oracle;
  TnmqMSSQLQuery msSql;
  InmqDirectDataSet *queries[] = {&oracle, &msSql};
  TDriverQuery *datasets[] = {&oracle, &msSql};
  for (int i = 0; i < 2; ++i) {
    queries[i]->setSQL(QStringLiteral("select * from kvd_s17 where sid = :a and name = :b"), false);
    EXPECT_EQ(raisedText([&] { queries[i]->setParam(2, Variant(QStringLiteral("x y"))); }),
              QStringLiteral("TnmqDatasource.setParam: Parameter-Index nicht gueltig ") + kCrLf +
                  QStringLiteral("index: 2") + kCrLf + QStringLiteral("parameter: \"x y\" ") + kCrLf);
    queries[i]->setParam(1, Variant(QStringLiteral("zwei")));
    EXPECT_EQ(datasets[i]->Params().Items(1).AsString(), QStringLiteral("zwei"));
    EXPECT_TRUE(datasets[i]->Params().Items(0).AsString().isEmpty());
  }
  EXPECT_TRUE(oracle.Prepared());
  EXPECT_TRUE(msSql.Prepared());
}

// The first table after "from" is taken with "sch." dropped; its key comes back upper-case from
// the table's primary key.
TEST_F(EmbeddedDirect, UpdatableSqlTakesTheFirstFromTableWithoutSchemaAndItsKey) {
  query.setSQL(QStringLiteral("select k.* from sch.kvd_s17 k, kvd_s10 b where k.sid = b.sid"), true);
  EXPECT_EQ(query.UpdatingTable(), QStringLiteral("kvd_s17"));
  EXPECT_EQ(query.KeyFieldNames(query.UpdatingTable()), QStringList{QStringLiteral("SID")});
}

// With mode 3 the first fetch opens and returns sid 2 only. A second fetch on the open query
// re-runs the statement and sees the new sid 3, AfterOpen fires both times, and the new value 3
// narrows the result again to one row.
TEST_F(EmbeddedDirect, FetchOpensThenRefreshes) {
  query.setMode(3);
  query.setSQL(QStringLiteral("select sid, name from kvd_s17 where sid >= :von order by sid"), false);
  query.setParam(0, Variant(2));
  int opens = 0;
  query.AfterOpen = [&](TDataSet *) { ++opens; };
  query.fetch();
  EXPECT_EQ(query.RecordCount(), 1);
  exec(QStringLiteral("insert into kvd_s17 values (3, 'drei')"));
  query.Last();
  query.fetch();
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(query.RecordCount(), 2);
  EXPECT_EQ(opens, 2);
  // A new value reaches the database on the next fetch of the re-run statement.
  query.setParam(0, Variant(3));
  query.fetch();
  EXPECT_EQ(query.RecordCount(), 1);
}

// In mode 4 each Post and Delete reaches the table at once, and the apostrophe in "it's" arrives
// unchanged.
TEST_F(EmbeddedDirect, WritingModesSendEachPostedChangeAtOnce) {
  openUpdatable(4);
  query.First();
  query.Edit();
  query.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("one"));
  query.Post();
  EXPECT_EQ(names(), (QStringList{QStringLiteral("one"), QStringLiteral("zwei")}));
  query.Append();
  query.FieldByName(QStringLiteral("SID"))->SetAsInteger(5);
  query.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("it's"));
  query.Post();
  EXPECT_EQ(names(), (QStringList{QStringLiteral("one"), QStringLiteral("zwei"), QStringLiteral("it's")}));
  query.First();
  query.Delete();
  EXPECT_EQ(names(), (QStringList{QStringLiteral("zwei"), QStringLiteral("it's")}));
  // A changed key finds the row by the key it had.
  query.First();
  query.Edit();
  // Row sid 2 becomes 9; the update finds it by its old key 2, so in sid order 5 ('it''s') now
  // comes before 9 ('zwei').
  query.FieldByName(QStringLiteral("SID"))->SetAsInteger(9);
  query.Post();
  EXPECT_EQ(names(), (QStringList{QStringLiteral("it's"), QStringLiteral("zwei")}));
}

// Key 1 already exists, so Post throws. The query stays in dsInsert, keeping the edit for
// correction, and the table is unchanged.
TEST_F(EmbeddedDirect, FailedWriteKeepsTheEdit) {
  openUpdatable(2);
  query.Append();
  query.FieldByName(QStringLiteral("SID"))->SetAsInteger(1);  // taken
  EXPECT_THROW(query.Post(), EDatabaseError);
  EXPECT_EQ(query.State(), dsInsert);
  EXPECT_EQ(names(), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));
}

// Mode 5 changes only the buffer: the field reads "lokal" while the table still holds "eins". In
// mode 3, Edit itself throws.
TEST_F(EmbeddedDirect, LocalAndReadOnlyModesLeaveTheDatabaseAlone) {
  openUpdatable(5);
  query.First();
  query.Edit();
  query.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("lokal"));
  query.Post();
  EXPECT_EQ(query.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("lokal"));
  EXPECT_EQ(names(), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));

  query.Close();
  openUpdatable(3);
  EXPECT_THROW(query.Edit(), EDatabaseError);
}

// Mode 1 brings the 3600 time-out. clearCalls leaves only the two fetches, and each must carry the
// time-out and the bound value 7.
TEST(DirectMsSqlQuery, FetchSendsTheStatementWithItsValueAndTimeOut) {
  RecordingConnection db;
  ASSERT_TRUE(db.open(DbConnectParams()));
  db.addAnswer(QStringLiteral("from kvd_s17"),
               DbScriptAnswer::withRows({QStringLiteral("SID")}, {{DbValue(qint64(7))}}), -1);
  TnmqMSSQLQuery query;
  query.SetConnection(&db);
  query.initDefaults();
  query.setMode(1);
  query.setSQL(QStringLiteral("select sid from kvd_s17 where sid = :sid"), true);
  query.setParam(0, Variant(7));
  db.clearCalls();
  query.fetch();
  query.fetch();
  ASSERT_EQ(db.calls().size(), 2u);
  for (const DbRecordedCall &call : db.calls()) {
    EXPECT_EQ(call.queryTimeout, 3600);
    ASSERT_EQ(call.parameters.size(), 1u);
    EXPECT_EQ(call.parameters[0].toInt(), 7);
  }
  EXPECT_EQ(query.RecordCount(), 1);
}

namespace {

// Installs itself as the warning sink for its lifetime and puts the previous sink back on
// destruction, collecting each line.
struct WarningCapture : TInternalWarningSink {
  WarningCapture() : before(setInternalWarningSink(this)) {}
  ~WarningCapture() override { setInternalWarningSink(before); }
  void InternalWarning(const QString &line, bool) override { lines.append(line); }
  TInternalWarningSink *before;
  QStringList lines;
};

}  // namespace

// Only a 01S02 warning on a server cursor is reported. In the message, CR and LF each become a
// space and the SQL is cut to 100 characters: 41 before the y's plus 59 y's, followed by two
// spaces.
TEST(DirectMsSqlQuery, ChangedServerCursorIsWarnedAbout) {
  const QString sql = QStringLiteral("select sid\r\nfrom kvd_s17 where name = 'x'") + QString(100, u'y');
  struct Case {
    bool driverChangesIt;
    TCursorLocation location;
    bool warned;
  };
  const Case cases[] = {{true, clUseServer, true}, {true, clUseClient, false}, {false, clUseServer, false}};
  for (const Case &c : cases) {
    // The trace shows the case as driverChangesIt times 10 plus the cursor location.
    SCOPED_TRACE(int(c.driverChangesIt) * 10 + int(c.location));
    RecordingConnection db;
    ASSERT_TRUE(db.open(DbConnectParams()));
    DbScriptAnswer answer = DbScriptAnswer::withRows({QStringLiteral("SID")}, {{DbValue(qint64(1))}});
    if (c.driverChangesIt) answer.warnings.push_back({0, QStringLiteral("01S02"), QStringLiteral("Option value changed")});
    db.addAnswer(QStringLiteral("kvd_s17"), answer, -1);
    TnmqMSSQLQuery query;
    query.SetConnection(&db);
    query.initDefaults();
    query.SetCursorLocation(c.location);
    query.setSQL(sql, false);
    WarningCapture capture;
    query.fetch();
    query.fetch();  // refreshing checks nothing
    if (!c.warned) {
      EXPECT_TRUE(capture.lines.isEmpty());
      continue;
    }
    // Exactly one line is expected even though the query was fetched twice.
    EXPECT_EQ(capture.lines,
              QStringList{QStringLiteral("Warnung: Cursortyp wurde implizit angepasst: alt: Static neu: OpenForwardOnly SQL: ") +
                          QStringLiteral("select sid  from kvd_s17 where name = 'x'") + QString(59, u'y') +
                          QStringLiteral("  ")});
  }
  // Cursor type numbers outside the known set are named "unknown".
  EXPECT_EQ(cursorTypeName(2), QStringLiteral("Keyset"));
  EXPECT_EQ(cursorTypeName(3), QStringLiteral("Dynamic"));
  EXPECT_EQ(cursorTypeName(9), QStringLiteral("unknown"));
}

namespace {

// Shows how many rows the query holds in memory.
class HeldRowsProbe : public TnmqODACQuery {
 public:
  // Row count the query's store currently keeps in memory.
  int HeldRows() const { return Store().HeldRowCount(); }
};

// A recursive query that yields 1 to 200000, one row each.
const QString kCountTo200k = QStringLiteral(
    "with n (i) as (select 1 from dual union all select i + 1 from n where i < 200000) select i from n");

}  // namespace

// The sum 200000 × 200001 / 2 = 20000100000 shows each row came exactly once, while no more than
// 300 rows were ever held. From row 1, MoveBy(1000) lands on 1001, and Last lands on 200000 with
// Eof set.
TEST_F(EmbeddedDirect, ForwardOnlyReadHoldsAFewRowsWhateverTheResultsSize) {
  HeldRowsProbe probe;
  probe.SetConnection(&db);
  probe.initDefaults();
  probe.setMode(1);
  probe.setSQL(kCountTo200k, false);
  probe.fetch();
  qint64 rows = 0, sum = 0;
  int mostHeld = 0;
  for (; !probe.Eof(); probe.Next()) {
    ++rows;
    sum += probe.Fields()[0]->AsInteger();
    mostHeld = std::max(mostHeld, probe.HeldRows());
  }
  EXPECT_EQ(rows, 200000);
  EXPECT_EQ(sum, qint64(200000) * 200001 / 2);
  EXPECT_LE(mostHeld, 300);

  // Moves across batches land on the right row; the last row is the last.
  probe.fetch();
  EXPECT_EQ(probe.MoveBy(1000), 1000);
  EXPECT_EQ(probe.Fields()[0]->AsInteger(), 1001);
  probe.Last();
  EXPECT_EQ(probe.Fields()[0]->AsInteger(), 200000);
  EXPECT_TRUE(probe.Eof());
  EXPECT_LE(probe.HeldRows(), 300);

  // Scrolling modes hold every row.
  probe.Close();
  // Mode 3 scrolls, so it keeps all 200000 rows.
  probe.setMode(3);
  probe.fetch();
  EXPECT_EQ(probe.HeldRows(), 200000);
}

TEST_F(EmbeddedDirect, ForwardOnlyWritingModeWritesBackWhileStreaming) {
  // 598 more rows make 600, more than the 300 a forward-only read holds at once.
  for (int sid = 3; sid <= 600; ++sid)
    exec(QStringLiteral("insert into kvd_s17 values (%1, 'n%1')").arg(sid));
  // In mode 2 each row is edited and posted while the query streams, and all 600 must reach the
  // table.
  openUpdatable(2);
  for (; !query.Eof(); query.Next()) {
    query.Edit();
    query.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("neu"));
    query.Post();
  }
  auto statement = db.prepare(QStringLiteral("select count(*) from kvd_s17 where name = 'neu'"));
  ASSERT_TRUE(statement && statement->execute() && statement->next());
  EXPECT_EQ(statement->value(0).toInt(), 600);
}

TEST(DirectMsSqlQuery, WriteBackKeyComesFromTheServersDictionary) {
  RecordingConnection db;
  ASSERT_TRUE(db.open(DbConnectParams()));
  // Asked when the edit starts and when it is posted; later tables have no key.
  db.addAnswer(QStringLiteral("INFORMATION_SCHEMA"),
               DbScriptAnswer::withRows({QStringLiteral("COLUMN_NAME")}, {{DbValue(QStringLiteral("art_nr"))}}), 2);
  db.addAnswer(QStringLiteral("^select art_nr, name from"),
               DbScriptAnswer::withRows({QStringLiteral("ART_NR"), QStringLiteral("NAME")},
                                        {{DbValue(QStringLiteral("A1")), DbValue(QStringLiteral("alt"))}}),
               -1);
  TnmqMSSQLQuery query;
  query.SetConnection(&db);
  query.initDefaults();
  query.setMode(4);
  query.setSQL(QStringLiteral("select art_nr, name from dbo.artikel"), true);
  query.fetch();
  query.Edit();
  const DbRecordedCall &dictionary = db.calls().back();
  // The dictionary query receives the table name first and the schema second.
  EXPECT_EQ(dictionary.parameters[0].toText() + QLatin1Char('.') + dictionary.parameters[1].toText(),
            QStringLiteral("artikel.dbo"));
  query.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("neu"));
  db.clearCalls();
  query.Post();
  ASSERT_FALSE(db.calls().empty());
  const DbRecordedCall &update = db.calls().back();
  // Every column is set, and the row is found by its old key, A1, bound as the third value.
  EXPECT_EQ(update.sql, QStringLiteral("update dbo.artikel set ART_NR = ?, NAME = ? where ART_NR = ?"));
  ASSERT_EQ(update.parameters.size(), 3u);
  EXPECT_EQ(update.parameters[2].toText(), QStringLiteral("A1"));

  // A table whose key the server does not know is refused.
  query.Close();
  query.setSQL(QStringLiteral("select art_nr, name from dbo.ohne_schluessel"), true);
  query.fetch();
  // With no key known, Edit raises before any change.
  EXPECT_EQ(raisedText([&] { query.Edit(); }),
            QStringLiteral("Kein Schlüssel für das Zurückschreiben in die Tabelle dbo.ohne_schluessel"));
}
