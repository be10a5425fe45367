// Statement execution and the script runner on the embedded engine and,
// for the MS SQL forms, on the recording driver: the statement log, the
// split of scripts, the missing object of a drop, the final commit, the
// correction of a failed statement and the stored-procedure call.
#include "data/statements.h"

#include "data/ora_session.h"
#include "foundation/controls_services.h"
#include "foundation/failure_text.h"
#include "tests/data/sql_server_fixture.h"

namespace {

// Converts to std::string so that failures print as readable text.
std::string s(const QString &text) { return text.toStdString(); }

// Each test gets a fresh in-memory engine reached through one connection.
class Statements : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    oracle = newConnection(QStringLiteral(":memory:"));
    ASSERT_EQ(oracle->connect(QStringLiteral("nmq"), QString(), QStringLiteral(":memory:")), 0);
  }
  // Removes the dialog hooks, so that a lambda capturing a finished test's locals is never called
  // later.
  void TearDown() override { setMemoDialogs(nullptr, nullptr); }

  // Reads a global parameter, with empty text when it is unset.
  QString glo(const char *name) { return nmqContext()->GetGloParam(QString::fromLatin1(name), QString()); }
  // Returns -1 when prepare, execute or fetch fails, so a missing table can be told apart from an
  // empty one.
  qint64 count(const QString &table) {
    auto st = oracle->Session()->Connection().prepare(QStringLiteral("select count(*) from ") + table);
    return st && st->execute() && st->next() ? st->value(0).toInt() : -1;
  }

  std::unique_ptr<TnmqODACConnection> oracle;
};

TEST_F(Statements, ScriptLogsEachStatementAndCommitsAtTheEnd) {
  // The Ex form adds a final commit, which is logged like any other statement.
  EXPECT_EQ(ExecSqlScriptEx(oracle.get(), QStringLiteral("create table a (x int);insert into a values (1);")), 0);
  EXPECT_EQ(s(glo("GloError")),
            "create table a (x int);\r\n-- OK\r\n\r\n"
            "insert into a values (1);\r\n-- OK\r\n\r\n"
            "commit;\r\n-- OK\r\n\r\n");
  // A ";" in a literal does not split, comments and blank rests are skipped,
  // and a missing object of a drop is no error.
  EXPECT_EQ(ExecSqlScript(oracle.get(), QStringLiteral("-- only a comment\r\ninsert into a values (';');\r\n"
                                                       "drop table nosuch;\r\ndrop view nosuch")),
            0);
  // GloError holds only this run's log, so each run starts it afresh. The comment-only piece
  // produces no entry.
  EXPECT_EQ(s(glo("GloError")),
            "insert into a values (';');\r\n-- OK\r\n\r\n"
            "drop table nosuch;\r\n-- OK\r\n\r\n"
            "drop view nosuch;\r\n-- OK\r\n\r\n");
  // One row comes from each script, including the one whose literal holds ";".
  EXPECT_EQ(count(QStringLiteral("a")), 2);
}

TEST_F(Statements, ABeginLineSplitsOnlyAtBackslash) {
  ASSERT_TRUE(execSql(oracle.get(), QStringLiteral("create table t (x int)")));
  const QString script = QStringLiteral(
      "begin\r\n  insert into t values (1);\r\n  insert into t values (2);\r\nend;\r\n\\\r\n"
      "begin\r\n  insert into t values (3);\r\nend;");
  EXPECT_EQ(ExecSqlScript(oracle.get(), script), 0);
  EXPECT_EQ(count(QStringLiteral("t")), 3);
  // Only two "-- OK" entries appear, so the plain ExecSqlScript adds no final commit.
  EXPECT_EQ(glo("GloError").count(QStringLiteral("-- OK")), 2);
}

// ex chooses ExecSqlScriptEx over ExecSqlScript. commits says whether a final commit is expected
// in addition to those written in the script.
struct CommitCase {
  const char *script;
  bool ex;
  bool commits;
};

TEST_F(Statements, FinalCommitOnlyAfterASuccessfulExRunWithoutCommitOrMarker) {
  ASSERT_TRUE(execSql(oracle.get(), QStringLiteral("create table c (x int)")));
  // The script's own commit, the "::no_commit::" marker and a failed statement each suppress the
  // final commit.
  const CommitCase cases[] = {
      {"insert into c values (1)", true, true},
      {"insert into c values (1)", false, false},
      {"insert into c values (1);\r\ncommit", true, false},
      {"insert into c values (1) ::no_commit::;\r\ninsert into c values (2)", true, false},
      {"insert into nosuch values (1);\r\ninsert into c values (2)", true, false},
  };
  for (const CommitCase &c : cases) {
    const QString script = QString::fromUtf8(c.script);
    const int errors = c.ex ? ExecSqlScriptEx(oracle.get(), script) : ExecSqlScript(oracle.get(), script);
    // Counts only the commit entries that succeeded.
    const qsizetype commits = glo("GloError").count(QStringLiteral("commit;\r\n-- OK"));
    // For the third case, one "\r\ncommit" in the script plus 0 gives 1 expected entry.
    EXPECT_EQ(commits, script.count(QStringLiteral("\r\ncommit")) + (c.commits ? 1 : 0)) << c.script;
    // The runner's error count is also stored in GloReconcileCode. The default of -1 would show
    // that it was never set.
    EXPECT_EQ(nmqContext()->GetGloParamInt(QStringLiteral("GloReconcileCode"), -1), errors) << c.script;
  }
}

TEST_F(Statements, FailedStatementIsLoggedAndOfferedForCorrection) {
  ASSERT_TRUE(execSql(oracle.get(), QStringLiteral("create table k (x int)")));
  QStringList captions;
  // Records the caption, corrects the table name in the statement it is given, and returns retry,
  // so the corrected text is run again.
  setMemoDialogs(nullptr, [&](const QString &caption, QString &statement, bool retry, const QString &) {
    captions.append(caption);
    statement.replace(QStringLiteral("kk"), QStringLiteral("k"));
    return retry;
  });
  // The correction succeeded, so no error is counted.
  EXPECT_EQ(ExecSqlScript(oracle.get(), QStringLiteral("insert into kk values (1);insert into k values (2)")), 0);
  ASSERT_EQ(captions.size(), 1);
  EXPECT_EQ(s(captions[0]), "SQL-Fehler: ORA-00942: table or view does not exist");
  // The corrected first insert and the second insert give 2 rows.
  EXPECT_EQ(count(QStringLiteral("k")), 2);
  // The log keeps the original failing text, not the corrected one.
  EXPECT_TRUE(glo("GloError").startsWith(QStringLiteral("insert into kk values (1);\r\n-- Fehler: exec_sql: ")));

  // Nobody to answer: the error is counted, no dialog is shown.
  captions.clear();
  // With reconciliation off, no dialog is offered. The error is counted and the script still runs
  // the next statement.
  nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);
  EXPECT_EQ(ExecSqlScript(oracle.get(), QStringLiteral("insert into kk values (1);insert into k values (3)")), 1);
  EXPECT_TRUE(captions.isEmpty());
  EXPECT_EQ(count(QStringLiteral("k")), 3);
  EXPECT_TRUE(glo("GloReconcileText").contains(QStringLiteral("ORA-00942")));
  // A single failing execSql returns false and leaves the engine's message in
  // GloReconcileTextLast.
  EXPECT_FALSE(execSql(oracle.get(), QStringLiteral("insert into kk values (1)")));
  EXPECT_EQ(s(glo("GloReconcileTextLast")), "ORA-00942: table or view does not exist");
  // The next successful statement clears it.
  EXPECT_TRUE(execSql(oracle.get(), QStringLiteral("insert into k values (4)")));
  EXPECT_EQ(s(glo("GloReconcileTextLast")), "");
}

// A failed statement keeps the engine's words apart from the timing and
// the statement the protocol shows with them. A text set otherwise, a
// statement's text too, is said whole.
TEST_F(Statements, AFailureKeepsTheEnginesWordsApartFromItsStatement) {
  const QString statement = QStringLiteral("insert into kk values (1)");
  ASSERT_FALSE(execSql(oracle.get(), statement));
  // gloFailure keeps the full stored text and extracts the engine's words into "said", apart from
  // the prefix and the trailing statement.
  const TFailureText failure = gloFailure(QStringLiteral("GloReconcileText"));
  EXPECT_EQ(failure.text, glo("GloReconcileText"));
  EXPECT_TRUE(failure.text.startsWith(QStringLiteral("exec_sql: "))) << s(failure.text);
  EXPECT_TRUE(failure.text.endsWith(QStringLiteral("\r\n") + statement)) << s(failure.text);
  EXPECT_EQ(s(failure.said), "ORA-00942: table or view does not exist");

  // For text stored by other means, "said" is the whole text.
  nmqContext()->SetGloParamStr(QStringLiteral("GloReconcileText"), statement);
  EXPECT_EQ(s(gloFailure(QStringLiteral("GloReconcileText")).said), s(statement));
}

TEST_F(Statements, CacheClearAllReachesNoDatabase) {
  int cleared = 0;
  // The handler stands in for the cache manager, and counts how often the script's clear-all
  // reaches it.
  setCacheClearAllHandler([&] { ++cleared; });
  EXPECT_EQ(ExecSqlScript(oracle.get(), QStringLiteral("GloCacheManagerClearAll")), 0);
  // Reset before the checks, so that the lambda capturing the local counter never outlives the
  // test.
  setCacheClearAllHandler(nullptr);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(s(glo("GloError")), "GloCacheManagerClearAll;\r\n-- OK\r\n\r\n");
}

TEST_F(SqlServerTest, ExecProcQuotesAnythingButPlainWordsAndNumbers) {
  // The nmq_sys schema, in either case, is sent as dbo. Plain words and numbers go unquoted.
  // Anything else is quoted with doubled quotes. The "exec_proc" prefix is optional.
  const std::pair<const char *, const char *> cases[] = {
      {"exec_proc nmq_sys.p1( 'A' )", "EXEC dbo.p1 A"},
      {"exec_proc NMQ_SYS.p1( 'A', 12 , -3.5 )", "EXEC dbo.p1 A,12,-3.5"},
      {"exec_proc nmq_sys.p1( 'O''Neil' )", "EXEC dbo.p1 'O''Neil'"},
      {"exec_proc nmq_sys.p1( x'y )", "EXEC dbo.p1 'x''y'"},
      {"nmq_sys.p1( 'x; drop table t' )", "EXEC dbo.p1 'x; drop table t'"},
      // Expanded with its script already: a function in a value is data.
      {"nmq_sys.p1( '::#filedelete($F)::' )", "EXEC dbo.p1 '::#filedelete($F)::'"},
  };
  // A real file named in the last value. It must still exist afterwards, which shows that the
  // "::#filedelete" text was passed as data.
  const QString victim = path(QStringLiteral("victim"));
  ASSERT_TRUE(QFile(victim).open(QIODevice::WriteOnly));
  for (const auto &[statement, sent] : cases) {
    // Clears the recorder so that statements() holds only this call.
    db->clearCalls();
    EXPECT_TRUE(exec_proc(mssql.get(), QString::fromUtf8(statement).replace(QStringLiteral("$F"), victim)))
        << statement;
    ASSERT_EQ(db->statements().size(), 1) << statement;
    EXPECT_EQ(db->statements()[0].trimmed(), QString::fromUtf8(sent).replace(QStringLiteral("$F"), victim));
  }
  EXPECT_TRUE(QFile::exists(victim));
}

TEST_F(SqlServerTest, NoFinalCommitAndDropOfMissingObjectIsNoError) {
  // Makes every "drop table" fail with the server's missing-object error.
  db->addAnswer(QStringLiteral("drop table"),
                DbScriptAnswer::withError(3701, QStringLiteral("Die Tabelle 'x' kann nicht gelöscht werden, da sie "
                                                               "nicht vorhanden ist. Verwenden Sie DROP ...")));
  // Against MS SQL, the Ex runner counts that error as none.
  EXPECT_EQ(ExecSqlScriptEx(mssql.get(), QStringLiteral("update t set a = 1;drop table x")), 0);
  // Exactly two statements reach the server: no commit is sent.
  EXPECT_EQ(db->statements().size(), 2);
  EXPECT_FALSE(nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).contains(QStringLiteral("commit")));
}

}  // namespace
