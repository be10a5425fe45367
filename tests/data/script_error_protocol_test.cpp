// Script errors of the connection reach its run protocol as error entries.
#include "connection_test_fixture.h"
#include "foundation/run_protocol.h"

namespace {

// Checks that a failing SQL script on an in-memory connection adds error entries to a run protocol
// once one is attached. A logger registered on the protocol appends each entry to a list the test
// owns, so the test can read back the level, code, text and Info fields. Without a protocol, the
// script only returns its failure text. With one, a failed statement and a missing script file
// each add exactly one entry.
class EntryLogger : public TnmqCustomLogger {
 public:
  explicit EntryLogger(QList<TnmqProtEntry> &entries) : entries_(entries) {}
  void Log(const TnmqProtEntry &e) override { entries_ << e; }

 private:
  // A reference to the test's list. The list must outlive the logger, which the protocol holds
  // after AddLogger.
  QList<TnmqProtEntry> &entries_;
};

TEST_F(ConnectionTest, ScriptErrorsBecomeErrorEntriesOfTheRunProtocol) {
  auto c = newConnection(QStringLiteral(":memory:"));
  ASSERT_EQ(c->connect(QStringLiteral("nmq"), QString(), QStringLiteral(":memory:")), 0);
  const QString script = QStringLiteral("create table t (a number(5));\n  insert into nosuch\n values (2);\n");
  EXPECT_FALSE(c->exec_script(script).isEmpty());  // no protocol: nothing but the failure

  QList<TnmqProtEntry> entries;
  TnmqProtokoll prot;
  prot.AddLogger(QStringLiteral("R"), std::make_unique<EntryLogger>(entries));
  prot.Open(QStringLiteral("Lauf"));
  c->SetProtokoll(&prot);
  EXPECT_FALSE(c->exec_script(QStringLiteral("select 1 from dual;\n  insert into nosuch\n values (2);\n")).isEmpty());
  ASSERT_EQ(entries.size(), 1);
  const TnmqProtEntry &e = entries[0];
  EXPECT_EQ(e.Level, 4);
  EXPECT_EQ(e.Code, QStringLiteral("EXEC_SCRIPT"));
  EXPECT_EQ(e.Text, QStringLiteral("Fehler beim Ausfuehren eines SQL-Scriptes"));
  EXPECT_TRUE(e.Info[3].startsWith(QStringLiteral("ORA-00942"))) << e.Info[3].toStdString();
  EXPECT_EQ(e.Info[0], QStringLiteral("Fehler:\r\n") + e.Info[3] + QStringLiteral("\r\n\r\nSQL:\r\ninsert into nosuch\n values (2)"));
  // The failing insert starts on the script's second line after two leading spaces, so its column
  // is 3.
  EXPECT_EQ(e.Info[1], QStringLiteral("Zeile: 2 Spalte 3"));
  EXPECT_EQ(e.Info[2], QStringLiteral("insert into nosuch\n values (2)"));  // no CR LF in it: one line

  EXPECT_EQ(c->exec_script_file(path(QStringLiteral("fehlt.sql"))), -1);
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[1].Code, QStringLiteral("EXEC_SCRIPT_ERR"));
  EXPECT_EQ(entries[1].Text, QStringLiteral("Fehler beim Ausführen eines Script-Files"));
  EXPECT_EQ(entries[1].Info[2], QStringLiteral("File: ") + path(QStringLiteral("fehlt.sql")));
  c->SetProtokoll(nullptr);
}

}  // namespace
