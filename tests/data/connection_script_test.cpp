// Tests of the Oracle session's parts: the alias rule, the script splitter,
// the script runner and the one-parameter procedure call on the embedded
// engine.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/ora_session.h"
#include "data/ora_stored_proc.h"
#include "data/sql_script_runner.h"
#include "platform/db/procedure_registry.h"
#include "platform/exceptions.h"

namespace {

// Turns a QString into a std::string so that gtest can print both sides of a failed comparison as
// text.
std::string s(const QString &text) { return text.toStdString(); }

// One script with the statements the splitter should return, each given as text and as the
// zero-based offset of its first character.
struct SplitCase {
  const char *script;
  std::vector<std::pair<const char *, int>> statements;  // text, offset
};

class ScriptSession : public ::testing::Test {
 protected:
  void SetUp() override {
    session.Server = QStringLiteral(":memory:");
    session.Username = QStringLiteral("nmq");
    ASSERT_TRUE(session.Connect()) << s(session.ErrorText());
  }
  // Returns -1 when the count cannot be prepared, run or read, so a failure never looks like an
  // empty table.
  qint64 count(const QString &table) {
    auto st = session.Connection().prepare(QStringLiteral("select count(*) from ") + table);
    if (!st || !st->execute() || !st->next()) return -1;
    return st->value(0).toInt();
  }
  TOraSession session;
};

}  // namespace

TEST(OraSessionTest, AliasChoosesTheEngine) {
  // An alias counts as embedded when it is :memory:, contains a slash or ends in .db in any case.
  // Plain names such as ORCL or memory do not.
  const std::pair<const char *, bool> cases[] = {
      {":memory:", true},   {"/data/app.db", true}, {"daten/app", true}, {"APP.DB", true},
      {"ORCL", false},      {"prod_db", false},     {"memory", false},
  };
  for (const auto &[alias, embedded] : cases) EXPECT_EQ(isEmbeddedAlias(alias), embedded) << alias;
}

TEST(OraSessionTest, FailedLoginLeavesTheReasonAndAClosedConnection) {
  QTemporaryDir dir;
  TOraSession session;
  session.Server = dir.filePath(QStringLiteral("missing.db"));
  EXPECT_FALSE(session.Connect());
  EXPECT_FALSE(session.ErrorText().isEmpty());
  EXPECT_FALSE(session.Connected());
  // Queries keep the session's connection object; it answers for the session.
  EXPECT_EQ(session.Connection().prepare(QStringLiteral("select 1 from dual")), nullptr);
  EXPECT_EQ(s(session.Connection().lastError().text), "ORA-03114: not connected to ORACLE");
  // A transaction cannot start on a closed session.
  EXPECT_THROW(session.StartTransaction(), Exception);
}

TEST(SqlScriptSplitTest, StatementsAndTheirOffsets) {
  // Semicolons inside quotes, quoted names and comments do not split a statement. A block keeps
  // its final semicolon and is ended by a line holding only "/". The "-- erst; dann\r\n" prefix is
  // 15 characters, so the select starts at 15. In the block case the block is 22 characters and
  // "\r\n/\r\n" adds 5, which gives 27. Empty pieces are dropped.
  const SplitCase cases[] = {
      {"select 1 from dual; select 2 from dual", {{"select 1 from dual", 0}, {"select 2 from dual", 20}}},
      {"insert into t values ('a;b'); delete from t", {{"insert into t values ('a;b')", 0}, {"delete from t", 30}}},
      {"-- erst; dann\r\nselect 1 from dual /* ; */;", {{"select 1 from dual /* ; */", 15}}},
      {"create table \"A;B\" (x int);", {{"create table \"A;B\" (x int)", 0}}},
      {"begin p(1); p(2); end;\r\n/\r\nselect 1 from dual;",
       {{"begin p(1); p(2); end;", 0}, {"select 1 from dual", 27}}},
      {"DECLARE x number; BEGIN x := 1; END;", {{"DECLARE x number; BEGIN x := 1; END;", 0}}},
      {"create table t (a int)\n/\nselect a / 2 from t", {{"create table t (a int)", 0}, {"select a / 2 from t", 25}}},
      {"begin p('/'); end;\n  /  \n", {{"begin p('/'); end;", 0}}},
      {";;\r\n;  -- nichts\r\n/", {}},
      {"", {}},
  };
  for (const SplitCase &c : cases) {
    SCOPED_TRACE(c.script);
    const QList<TSqlScriptStatement> got = splitSqlScript(QString::fromUtf8(c.script));
    ASSERT_EQ(got.size(), qsizetype(c.statements.size()));
    for (int i = 0; i < got.size(); ++i) {
      EXPECT_EQ(s(got[i].sql), c.statements[size_t(i)].first);
      EXPECT_EQ(got[i].offset, c.statements[size_t(i)].second);
    }
  }
}

TEST(SqlScriptSplitTest, RowAndColumnCountLoneLineFeedsToo) {
  int row = 0, col = 0;
  // Rows and columns both start at 1. Offset 4 in "ab\r\ncd" is c, which is row 2, column 1.
  scriptRowCol(QStringLiteral("ab\r\ncd"), 4, row, col);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 1);
  // A lone line feed also ends a row. Offset 4 is the s of select after two \n, which is row 3,
  // column 1.
  scriptRowCol(QStringLiteral("a;\n\nselect x"), 4, row, col);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 1);
}

TEST_F(ScriptSession, StopsAtTheFirstFailureAndReportsItsStatement) {
  TOraScript script(&session);
  QStringList errors;
  // The handler is called once, for the failing statement only, and gets the script itself as
  // sender.
  script.OnError = [&](TOraScript &sender, const QString &error) {
    EXPECT_EQ(&sender, &script);
    errors << error;
  };
  script.SQL = QStringLiteral(
      "create table t (a number(5));\n"
      "insert into t values (1);\n"
      "\n"
      "  insert into nosuch values (2);\n"
      "insert into t values (3);\n");
  // The failure is raised even though OnError is set.
  EXPECT_THROW(script.Execute(), Exception);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("ORA-00942"))) << s(errors[0]);
  EXPECT_EQ(s(script.CurrentStatement()), "insert into nosuch values (2)");
  int row = 0, col = 0;
  scriptRowCol(script.SQL, script.CurrentOffset(), row, col);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 3);
  EXPECT_EQ(count(QStringLiteral("t")), 1);  // the statements before stay done, the one after never ran
}

TEST_F(ScriptSession, ScriptFileInWindows1252) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("skript.sql"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The two non-ASCII bytes are read as Windows-1252, so the value reads back as the expected
  // text.
  f.write(QByteArray("create table t (a varchar2(10));\r\ninsert into t values ('Gr") + char(0xf6) + char(0xdf) + "e');\r\n");
  f.close();
  TOraScript script(&session);
  script.ExecuteFile(file);
  auto st = session.Connection().prepare(QStringLiteral("select a from t"));
  ASSERT_TRUE(st && st->execute() && st->next());
  EXPECT_EQ(st->value(0).toText(), QStringLiteral("Größe"));
  // A missing script file raises EInOutError, not the general Exception.
  EXPECT_THROW(script.ExecuteFile(dir.filePath(QStringLiteral("fehlt.sql"))), EInOutError);
}

TEST_F(ScriptSession, StoredProcedureGetsItsOneValueBound) {
  std::vector<DbValue> seen;
  ProcedureRegistry::global().add(QStringLiteral("nmq_sys.set_objcode"),
                                  [&](DbConnection &, const std::vector<DbValue> &args, DbError &) {
                                    seen = args;
                                    return true;
                                  });
  TOraStoredProc proc(&session);
  proc.StoredProcName = QStringLiteral("nmq_sys.set_objcode");
  // The call text has a single bind variable, :p, instead of the value spliced into the statement.
  EXPECT_EQ(s(proc.CallText()), "BEGIN nmq_sys.set_objcode(:p); END;");
  // Quotes and semicolons in the value reach the procedure unchanged as one bound text.
  proc.ExecProc(QStringLiteral("A'); drop table t; --"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(s(seen[0].toText()), "A'); drop table t; --");
  // A value made only of blanks is bound as NULL.
  proc.ExecProc(QStringLiteral("  "));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].isNull());
  // The handler captures seen by reference, so it is removed before seen goes out of scope,
  // because the registry is global.
  ProcedureRegistry::global().remove(QStringLiteral("nmq_sys.set_objcode"));

  proc.StoredProcName = QStringLiteral("nosuch_proc");
  EXPECT_THROW(proc.ExecProc(QStringLiteral("1")), Exception);
  // A name that is not a plain procedure name is refused before any call, with the name in the
  // message.
  proc.StoredProcName = QStringLiteral("p; drop table t");
  try {
    proc.ExecProc(QStringLiteral("1"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(s(e.Message()), "Ungültiger Prozedurname: p; drop table t");
  }
}
