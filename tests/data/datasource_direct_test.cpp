// A datasource in the direct data modes on the embedded engine and on the
// recording driver: the order of initialisation, mode changes, the
// statement's preparation and its SQL log entries, statement tags,
// parameters, options and the forward-only read of a large result.
#include "tests/raised_text.h"
#include "data/datasource.h"
#include "data/direct_queries.h"
#include "foundation/internal_warning.h"
#include "foundation/macro_values_only.h"
#include "platform/exceptions.h"
#include "tests/data/connection_test_fixture.h"

namespace {

// Runs a datasource against an in-memory connection to the embedded engine that writes its SQL log
// to a file, over a small kvd_s17 table. SetDataMode needs the connection first and creates a
// query dataset for each mode. setSQL prepares the text once, stripping comments, filling macros
// and numbering the statement tags, and logs the preparation. The tests also cover the values-only
// scope's check of the prepared text, parameters, dataset options, writing, and a forward-only
// read. WarningCapture installs itself as the internal warning sink and restores the previous sink
// when destroyed, so each test can assert its own warnings.
struct WarningCapture : TInternalWarningSink {
  // The setter returns the previous sink, which is kept here so the destructor can put it back.
  WarningCapture() : before(setInternalWarningSink(this)) {}
  ~WarningCapture() override { setInternalWarningSink(before); }
  void InternalWarning(const QString &line, bool) override { lines.append(line); }
  TInternalWarningSink *before;
  QStringList lines;
};

class DirectDatasource : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    connection = newConnection(QStringLiteral(":memory:"), "ProtUse=1\r\nProt2File=1\r\n");
    ASSERT_TRUE(connection->openConnection(true, false));
    // exec_script answers an empty string on success; the three rows with sid 1 to 3 feed the
    // queries below.
    ASSERT_EQ(connection->exec_script(QStringLiteral(
                  "create table kvd_s17 (sid number(10) primary key, name varchar2(20), deleted number(5));\r\n"
                  "insert into kvd_s17 values (1, 'eins', 0);\r\n"
                  "insert into kvd_s17 values (2, 'zwei', 0);\r\n"
                  "insert into kvd_s17 values (3, 'drei', 0)")),
              QString());
    ds.setObjectName(QStringLiteral("dsDirect"));
    // Standard field handling is off, so the prepared SQL gets no standard WHERE conditions added.
    ds.nmqStandardFieldParams()->Enabled = false;
  }

  // The connection has to be set before the mode, otherwise SetDataMode raises, as the first test
  // shows.
  void enterMode(quint8 mode) {
    ds.SetRemoteServer(connection.get());
    ds.SetDataMode(mode);
  }

  std::unique_ptr<TnmqODACConnection> connection;
  TnmqDatasource ds;
};

}  // namespace

// Without a connection SetDataMode raises with the component path in its text and creates no
// dataset, so a later fetch raises too.
TEST_F(DirectDatasource, ModeBeforeConnectionRaisesAndLeavesNoDataset) {
  EXPECT_EQ(raisedText([&] { ds.SetDataMode(1); }),
            QStringLiteral("TnmqDatasource.SetDataMode : falsche Initialisierungsreihenfolge, zuerst muss die "
                           "Connection gesetzt werden ") +
                ComponentPath(&ds));
  EXPECT_EQ(ds.DataSet(), nullptr);
  EXPECT_EQ(raisedText([&] { ds.fetch(); }),
            QStringLiteral("TnmqDatasource.fetch: ungueltige Dataset-Klasse (interface nicht unterstuetzt):  ") +
                ComponentPath(&ds) + QLatin1Char(' '));
}

// Mode 3 yields a read-only query; setting the same mode again keeps the same object, while mode 4
// gives a writable dataset.
TEST_F(DirectDatasource, ModeChoosesTheQueryAndTheSameModeKeepsIt) {
  enterMode(3);
  auto *query = qobject_cast<TnmqODACQuery *>(ds.DataSet());
  ASSERT_NE(query, nullptr);
  EXPECT_FALSE(query->RequiredFields());  // defaults taken
  EXPECT_TRUE(query->ReadOnly());
  ds.SetDataMode(3);
  EXPECT_EQ(ds.DataSet(), query);
  ds.SetDataMode(4);
  EXPECT_NE(ds.DataSet(), nullptr);
  EXPECT_FALSE(ds.DataSet()->ReadOnly());
}

TEST_F(DirectDatasource, SqlIsPreparedAndLoggedOnceWithItsTag) {
  enterMode(3);
  const QString sql = QStringLiteral("select sid,\tname /* Kommentar */ from kvd_s17\r\n-- Zeile weg\r\n"
                                     "where sid < ::GloMandantSID:: order by sid");
  storer.SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("3"));
  // The clock is pinned, so the prepare time logged below reads as zero.
  clock.setTicks(1000);
  ds.setSQL(sql);
  ds.setSQL(sql);
  // Tabs become spaces, the block comment and the whole-line -- comment go, ::GloMandantSID::
  // becomes 3 and the text ends with CRLF; the same SQL set twice is prepared once under tag #1.
  EXPECT_EQ(ds.PreparedSQL(), QStringLiteral("select sid, name  from kvd_s17\r\nwhere sid < 3 order by sid\r\n"));
  EXPECT_EQ(ds.GetStatementTag(), QStringLiteral("#1"));
  ds.open();
  ASSERT_TRUE(ds.DataSet()->Active());
  // The macro value 3 limits the result to sid 1 and 2.
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.GetInternLastSQL(), ds.PreparedSQL());

  ds.setSQL(QStringLiteral("select name from kvd_s17"));
  EXPECT_EQ(ds.GetStatementTag(), QStringLiteral("#2"));
  const QString log = QString::fromUtf8(logFile());
  // Two different statements, two prepares: setting the identical text again wrote no second log
  // entry.
  EXPECT_EQ(log.count(QStringLiteral("prepare(intern)")), 2);
  EXPECT_TRUE(log.contains(QStringLiteral("#1 prepare(intern): 00:00.000"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("SQL: \r\nselect sid, name  from kvd_s17"))) << log.toStdString();

  // A literal's lines are its text: none is taken for a comment or a blank
  // line (comments at line ends stay in this mode).
  ds.setSQL(QStringLiteral("select name from kvd_s17 where name <> 'a\r\n\r\n-- b' -- c\r\n-- weg"));
  EXPECT_EQ(ds.PreparedSQL(), QStringLiteral("select name from kvd_s17 where name <> 'a\r\n\r\n-- b' -- c\r\n"));

  // The GUID function is read as text, as in data requests.
  ds.setSQL(QStringLiteral("select sys_guid() g from dual"));
  EXPECT_EQ(ds.PreparedSQL(), QStringLiteral("select rawtohex(sys_guid()) g from dual\r\n"));
}

// The statement as prepared passes the check of a values-only scope also
// when it was prepared before the scope opened and is only set again; the
// blank statement of a mode change sends nothing and is not checked.
TEST_F(DirectDatasource, StatementPreparedBeforeAValuesOnlyScopeIsCheckedInIt) {
  enterMode(3);
  const QString sql = QStringLiteral("select name from kvd_s17");
  ds.setSQL(sql);
  QStringList checked;
  TMacroValuesOnly scope([&](const QString &prepared) {
    checked << prepared;
    return QStringLiteral("abgelehnt");
  });
  // Setting the same SQL again inside the scope hands the stored prepared text to the checker; its
  // non-empty answer raises EMacroValuesOnly and is kept as the scope's fault.
  EXPECT_THROW(ds.setSQL(sql), EMacroValuesOnly);
  EXPECT_EQ(checked, QStringList{ds.PreparedSQL()});
  EXPECT_EQ(scope.Fault(), QStringLiteral("abgelehnt"));
  checked.clear();
  // The mode change blanks the statement, and setting an empty SQL afterwards reaches no checker.
  ds.SetDataMode(4);
  ds.setSQL(QString());
  EXPECT_EQ(checked, QStringList());
}

TEST_F(DirectDatasource, ParametersReachTheQuery) {
  enterMode(3);
  ds.setSQL(QStringLiteral("select name from kvd_s17 where sid = :sid"));
  // :sid is the only parameter, so index 0 is valid; fetch reruns the query with the new value,
  // and index 1 raises.
  ds.setParam(0, Variant(2));
  ds.open();
  ASSERT_TRUE(ds.DataSet()->Active());
  EXPECT_EQ(ds.asString(QStringLiteral("NAME")), QStringLiteral("zwei"));
  ds.setParam(0, Variant(3));
  ds.fetch();
  EXPECT_EQ(ds.asString(QStringLiteral("NAME")), QStringLiteral("drei"));
  EXPECT_TRUE(raisedText([&] { ds.setParam(1, Variant(1)); }).startsWith(
      QStringLiteral("TnmqDatasource.setParam: Parameter-Index nicht gueltig ")));
}

TEST_F(DirectDatasource, OptionsOnOracle) {
  enterMode(1);
  WarningCapture capture;
  // Option names are trimmed, and cursorlocation takes even an unknown value without a warning,
  // while FetchAll gives exactly one warning in mode 1.
  ds.setDatasetOption(QStringLiteral(" cursorlocation "), QStringLiteral("UseServer"));
  ds.setDatasetOption(QStringLiteral("cursorlocation"), QStringLiteral("irgendwo"));
  EXPECT_TRUE(capture.lines.isEmpty());
  ds.setDatasetOption(QStringLiteral("FetchAll"), QStringLiteral("1"));
  ASSERT_EQ(capture.lines.size(), 1);
  EXPECT_TRUE(capture.lines[0].startsWith(QStringLiteral("ungueltiger Parameter 'FetchAll'")));
}

TEST_F(DirectDatasource, WritingModeWritesThroughTheDatasource) {
  ASSERT_EQ(connection->exec_script(QStringLiteral("create table kunden (knr number(10) primary key, name varchar2(20));\r\n"
                                                   "insert into kunden values (1, 'eins')")),
            QString());
  enterMode(4);
  ds.setSQL(QStringLiteral("select knr, name from kunden k order by knr"));
  ds.open();
  ASSERT_TRUE(ds.DataSet()->Active());
  // asString with a second argument writes the field and answers true; post saves through the
  // datasource, and a fresh reader in mode 3 confirms the row in the table.
  EXPECT_TRUE(ds.asString(QStringLiteral("NAME"), QStringLiteral("one")));
  EXPECT_TRUE(ds.post());
  TnmqDatasource reader;
  reader.nmqStandardFieldParams()->Enabled = false;
  reader.SetRemoteServer(connection.get());
  reader.SetDataMode(3);
  reader.setSQL(QStringLiteral("select name from kunden where knr = 1"));
  reader.open();
  EXPECT_EQ(reader.asString(QStringLiteral("NAME")), QStringLiteral("one"));
}

TEST_F(DirectDatasource, ForwardOnlyReadOfALargeResultHoldsFewRows) {
  enterMode(1);
  ds.setSQL(QStringLiteral(
      "with n (i) as (select 1 from dual union all select i + 1 from n where i < 200000) select i from n"));
  ds.open();
  int rows = 0, mostHeld = 0;
  // The recursive query yields 200000 rows, walked one by one with next; RecordCount is sampled on
  // every step to find the most rows held at once.
  for (; !ds.eof(); ds.next()) {
    ++rows;
    mostHeld = std::max(mostHeld, ds.DataSet()->RecordCount());
  }
  EXPECT_EQ(rows, 200000);
  EXPECT_LE(mostHeld, 300);
}
