// Driver conformance: one set of tests run against every configured database
// driver (the embedded engine always; ODBC through the SQLite ODBC driver,
// skipped when it is not installed, failed on CI). Only behaviour that every
// driver must share.
#include "db_conformance_fixture.h"

namespace {

using conformance::DbConformance;
using conformance::drivers;

// While open, each driver must report a nonempty server version and a nonzero session id. After
// close, isOpen is false and the version is empty again, so a caller can tell a closed connection
// by its version.
TEST_P(DbConformance, ConnectionReportsVersionAndSession) {
  EXPECT_FALSE(db_->serverVersion().isEmpty());
  EXPECT_NE(db_->sessionId(), 0);
  db_->close();
  EXPECT_FALSE(db_->isOpen());
  EXPECT_TRUE(db_->serverVersion().isEmpty());
  db_->close();  // a second close is harmless
}

TEST_P(DbConformance, BindsByNameAndPositionAndFetchesWithMetadata) {
  // Placeholder names are matched without regard to case: "ID" binds :id and "name" binds :Name.
  auto ins = prepare(QStringLiteral("INSERT INTO person (id, name, amount, born) VALUES (:id, :Name, :amount, :born)"));
  ASSERT_TRUE(ins);
  ASSERT_EQ(ins->parameterCount(), 4);
  // Parameter indices start at zero, so index 1 is :Name. Lower-casing lets a driver report the
  // name in any case.
  EXPECT_EQ(ins->parameterName(1).toLower(), QStringLiteral("name"));
  const QDateTime born(QDate(1970, 3, 14), QTime(7, 8, 9));
  EXPECT_TRUE(ins->bindValue(QStringLiteral("ID"), DbValue(1)));
  EXPECT_TRUE(ins->bindValue(QStringLiteral("name"), DbValue(QStringLiteral("Müller"))));
  // Indices 2 and 3 bind :amount and :born by position. Named and positional binding share one
  // zero-based numbering.
  EXPECT_TRUE(ins->bindValue(2, DbValue(12.5)));
  EXPECT_TRUE(ins->bindValue(3, DbValue(born)));
  ASSERT_TRUE(ins->execute()) << ins->lastError().text.toStdString();
  EXPECT_EQ(ins->rowsAffected(), 1);
  // Bindings persist: only the key changes for the second row.
  EXPECT_TRUE(ins->bindValue(QStringLiteral("id"), DbValue(2)));
  // An empty DbValue binds SQL NULL, which the select below reads back as null for row 2.
  EXPECT_TRUE(ins->bindValue(QStringLiteral("born"), DbValue()));
  ASSERT_TRUE(ins->execute()) << ins->lastError().text.toStdString();
  // An unknown name fails and sets the statement's error. Index 9 lies past the four parameters
  // and must fail too.
  EXPECT_FALSE(ins->bindValue(QStringLiteral("nosuch"), DbValue(1)));
  EXPECT_TRUE(ins->lastError().isError());
  EXPECT_FALSE(ins->bindValue(9, DbValue(1)));

  // A lone "?" placeholder is parameter 0.
  auto sel = prepare(QStringLiteral("SELECT id, name, amount, born FROM person WHERE id >= ? ORDER BY id"));
  ASSERT_TRUE(sel);
  ASSERT_TRUE(sel->bindValue(0, DbValue(1)));
  ASSERT_TRUE(sel->execute());
  ASSERT_EQ(sel->columnCount(), 4);
  // Names are compared upper-cased because drivers may report either case. Types follow the
  // declarations: INTEGER gives Integer, VARCHAR(40) gives Text with size 40, DOUBLE PRECISION
  // gives Double, TIMESTAMP gives DateTime.
  EXPECT_EQ(sel->column(0).name.toUpper(), QStringLiteral("ID"));
  EXPECT_EQ(sel->column(0).type, DbColumnType::Integer);
  // The name column has no NOT NULL, so any answer but No is accepted, including an unknown one.
  EXPECT_NE(sel->column(1).nullable, DbNullable::No);
  EXPECT_EQ(sel->column(1).type, DbColumnType::Text);
  EXPECT_EQ(sel->column(1).size, 40);
  EXPECT_EQ(sel->column(2).type, DbColumnType::Double);
  EXPECT_EQ(sel->column(3).type, DbColumnType::DateTime);
  ASSERT_TRUE(sel->next());
  EXPECT_EQ(sel->value(0).toInt(), 1);
  EXPECT_EQ(sel->value(1).toText(), QStringLiteral("Müller"));
  EXPECT_DOUBLE_EQ(sel->value(2).toDouble(), 12.5);
  // The timestamp must come back to the second: 1970-03-14 07:08:09.
  EXPECT_EQ(sel->value(3).toDateTime(), born);
  ASSERT_TRUE(sel->next());
  EXPECT_TRUE(sel->value(3).isNull());
  // Calling next after the last row keeps returning false and raises no error, even when called
  // twice.
  EXPECT_FALSE(sel->next());
  EXPECT_FALSE(sel->next());
  EXPECT_FALSE(sel->lastError().isError());
  // A second execution starts from the first row again.
  ASSERT_TRUE(sel->bindValue(0, DbValue(2)));
  ASSERT_TRUE(sel->execute());
  ASSERT_TRUE(sel->next());
  EXPECT_EQ(sel->value(0).toInt(), 2);
  EXPECT_FALSE(sel->next());
}

// The table is empty, so the query finds no row. The column metadata must still exist after
// execute, even though next returns false at once.
TEST_P(DbConformance, EmptyResultHasColumnsButNoRows) {
  auto sel = prepare(QStringLiteral("SELECT id, name FROM person WHERE id = 42"));
  ASSERT_TRUE(sel);
  ASSERT_TRUE(sel->execute());
  EXPECT_EQ(sel->columnCount(), 2);
  EXPECT_FALSE(sel->next());
  EXPECT_FALSE(sel->lastError().isError());
}

// The shapes that ask for a table's fields: names and types, and no row.
TEST_P(DbConformance, FieldListQueriesGiveColumnsWithoutRows) {
  // One row exists, so an empty answer proves the WHERE clause filtered it out rather than the
  // table being empty.
  exec("INSERT INTO person (id, name, born) VALUES (1, 'Anna', '2024-01-02 03:04:05')");
  // The first form compares the integer key with a string and starts with a block comment. The
  // second is a plain always-false condition. Both must run as queries.
  for (const char *sql : {"/* getMainFields - Feldliste ermitteln */ select * from person where id = '-9999'",
                          "select * from person where 1 = 2 "}) {
    auto st = prepare(QString::fromUtf8(sql));
    ASSERT_TRUE(st);
    ASSERT_TRUE(st->execute()) << sql << ": " << st->lastError().text.toStdString();
    ASSERT_EQ(st->columnCount(), 6) << sql;
    const char *names[] = {"ID", "NAME", "AMOUNT", "BORN", "NOTES", "DATA"};
    // TEXT maps differently between drivers, so Unknown marks notes as unchecked and only its name
    // is compared.
    const DbColumnType types[] = {DbColumnType::Integer, DbColumnType::Text,     DbColumnType::Double,
                                  DbColumnType::DateTime, DbColumnType::Unknown, DbColumnType::Blob};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(st->column(i).name.toUpper(), QString::fromLatin1(names[i])) << sql;
      if (types[i] != DbColumnType::Unknown) {
        EXPECT_EQ(st->column(i).type, types[i]) << sql << " " << names[i];
      }
    }
    EXPECT_FALSE(st->next()) << sql;
    EXPECT_FALSE(st->lastError().isError()) << sql;
  }
}

// The provider's statements with bound values tell how many rows changed;
// an UPDATE or DELETE that finds no row says 0.
TEST_P(DbConformance, ChangesReportTheRowsTheyChanged) {
  // Named placeholders are bound below by position, 0 to 2 in order of appearance.
  auto ins = prepare(QStringLiteral("INSERT INTO person (id, name, amount) VALUES (:id, :name, :amount)"));
  ASSERT_TRUE(ins);
  // This inserts three rows with amounts 1.5, 3.0 and 4.5.
  for (int id = 1; id <= 3; ++id) {
    ins->bindValue(0, DbValue(id));
    ins->bindValue(1, DbValue(QStringLiteral("Name %1").arg(id)));
    ins->bindValue(2, DbValue(id * 1.5));
    ASSERT_TRUE(ins->execute()) << ins->lastError().text.toStdString();
    EXPECT_EQ(ins->rowsAffected(), 1);
  }
  auto upd = prepare(QStringLiteral("UPDATE person SET name = :name WHERE amount > :amount"));
  ASSERT_TRUE(upd);
  upd->bindValue(0, DbValue(QStringLiteral("neu")));
  // amount > 2.0 matches ids 2 and 3 (3.0 and 4.5), so 2 rows change.
  upd->bindValue(1, DbValue(2.0));
  ASSERT_TRUE(upd->execute()) << upd->lastError().text.toStdString();
  EXPECT_EQ(upd->rowsAffected(), 2);
  // Only the threshold is rebound. At 99.0 nothing matches, yet execute still succeeds and reports
  // 0.
  upd->bindValue(1, DbValue(99.0));
  ASSERT_TRUE(upd->execute());
  EXPECT_EQ(upd->rowsAffected(), 0);
  auto del = prepare(QStringLiteral("DELETE FROM person WHERE id = ? AND name = ?"));
  ASSERT_TRUE(del);
  del->bindValue(0, DbValue(1));
  del->bindValue(1, DbValue(QStringLiteral("Name 1")));
  ASSERT_TRUE(del->execute());
  EXPECT_EQ(del->rowsAffected(), 1);
  // The second run finds id 1 already gone. It reports 0 and leaves ids 2 and 3.
  ASSERT_TRUE(del->execute());
  EXPECT_EQ(del->rowsAffected(), 0);
  EXPECT_EQ(count("person"), 2);
}

TEST_P(DbConformance, LobsOfAnySizeKeepEveryByte) {
  // This builds one MiB of zeros with every seventh byte set to i % 251. The blob holds long NUL
  // runs between varied bytes.
  QByteArray bytes(1 << 20, '\0');
  for (int i = 0; i < bytes.size(); i += 7) bytes[i] = char(i % 251);
  QString text;
  while (text.size() < 70000) text += QStringLiteral("Größe ÄÖÜ ß € 0123456789 ");
  auto ins = prepare(QStringLiteral("INSERT INTO person (id, notes, data) VALUES (:id, :notes, :data)"));
  ASSERT_TRUE(ins);
  ins->bindValue(QStringLiteral("id"), DbValue(1));
  ins->bindValue(QStringLiteral("notes"), DbValue(text));
  ins->bindValue(QStringLiteral("data"), DbValue(bytes));
  ASSERT_TRUE(ins->execute()) << ins->lastError().text.toStdString();
  ins->bindValue(QStringLiteral("id"), DbValue(2));
  // All three names are rebound for row 2. The three-NUL blob must come back at full length, not
  // cut at its first zero.
  ins->bindValue(QStringLiteral("notes"), DbValue(QString(4001, QLatin1Char('x'))));
  ins->bindValue(QStringLiteral("data"), DbValue(QByteArray("\0\0\0", 3)));
  ASSERT_TRUE(ins->execute()) << ins->lastError().text.toStdString();

  const auto r = rows(QStringLiteral("SELECT notes, data FROM person ORDER BY id"));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0][0].toText(), text);
  // Binary data must come back as Bytes, not converted to text.
  EXPECT_EQ(r[0][1].kind(), DbValue::Kind::Bytes);
  EXPECT_EQ(r[0][1].toBytes(), bytes);
  EXPECT_EQ(r[1][0].toText().size(), 4001);
  EXPECT_EQ(r[1][1].toBytes(), QByteArray("\0\0\0", 3));
}

TEST_P(DbConformance, RollbackLosesNothingCommittedBefore) {
  // A fresh connection from the fixture starts outside any transaction.
  EXPECT_FALSE(db_->inTransaction());
  // This row is written before the transaction, so the rollback below must keep it.
  exec("INSERT INTO person (id, name) VALUES (1, 'vorher')");
  ASSERT_TRUE(db_->beginTransaction()) << db_->lastError().text.toStdString();
  EXPECT_TRUE(db_->inTransaction());
  exec("INSERT INTO person (id, name) VALUES (2, 'offen')");
  exec("UPDATE person SET name = 'geaendert' WHERE id = 1");
  // The rollback undoes both the insert of id 2 and the update of id 1, leaving one row still
  // named 'vorher'.
  ASSERT_TRUE(db_->rollback());
  EXPECT_FALSE(db_->inTransaction());
  const auto r = rows(QStringLiteral("SELECT id, name FROM person"));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][1].toText(), QStringLiteral("vorher"));

  ASSERT_TRUE(db_->beginTransaction());
  exec("INSERT INTO person (id, name) VALUES (3, 'bleibt')");
  // After the commit id 3 stays, giving ids 1 and 3.
  ASSERT_TRUE(db_->commit());
  EXPECT_EQ(count("person"), 2);
  // Without an open transaction, commit and rollback succeed and do nothing.
  EXPECT_TRUE(db_->commit());
  EXPECT_TRUE(db_->rollback());
  EXPECT_EQ(count("person"), 2);
}

TEST_P(DbConformance, BatchInsertRunsEveryRowAndStopsAtTheFirstFailure) {
  // The batch lists its values row by row, three per row, matching the three positional
  // placeholders and columnCount.
  auto ins = prepare(QStringLiteral("INSERT INTO person (id, name, amount) VALUES (?, ?, ?)"));
  ASSERT_TRUE(ins);
  DbBatch batch;
  batch.columnCount = 3;
  for (int i = 1; i <= 1000; ++i) {
    batch.append(DbValue(i));
    // Every tenth id (10, 20, …) gets a null name, so id 10 reads back null while id 11 has "Name
    // 11".
    batch.append(i % 10 ? DbValue(QStringLiteral("Name %1").arg(i)) : DbValue());
    // With amount = i / 4.0, id 11 gives 2.75.
    batch.append(DbValue(i / 4.0));
  }
  ASSERT_TRUE(db_->beginTransaction());
  ASSERT_TRUE(ins->executeBatch(batch)) << ins->lastError().text.toStdString();
  // rowsAffected after a batch is the total over all its rows.
  EXPECT_EQ(ins->rowsAffected(), 1000);
  ASSERT_TRUE(db_->commit());
  EXPECT_EQ(count("person"), 1000);
  const auto r = rows(QStringLiteral("SELECT name, amount FROM person WHERE id = 10 OR id = 11 ORDER BY id"));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[0][0].isNull());
  EXPECT_EQ(r[1][0].toText(), QStringLiteral("Name 11"));
  EXPECT_DOUBLE_EQ(r[1][1].toDouble(), 2.75);

  // A duplicate key in the batch: false with the database's error, and no
  // row of the batch stays, with or without the caller's transaction.
  DbBatch bad;
  bad.columnCount = 3;
  // Id 5 already exists, so the third row breaks the primary key after 2001 and 2002. Neither of
  // those may remain.
  for (int id : {2001, 2002, 5, 2003}) {
    bad.append(DbValue(id));
    bad.append(DbValue(QStringLiteral("x")));
    bad.append(DbValue(1.0));
  }
  EXPECT_FALSE(ins->executeBatch(bad));
  EXPECT_TRUE(ins->lastError().isError());
  // Without a caller's transaction, the count stays at 1000.
  EXPECT_EQ(count("person"), 1000);
  // Inside the caller's transaction, the failed batch must neither keep its rows nor undo the
  // caller's insert of 3000. After the commit the count is 1001.
  ASSERT_TRUE(db_->beginTransaction());
  exec("INSERT INTO person (id) VALUES (3000)");
  EXPECT_FALSE(ins->executeBatch(bad));
  ASSERT_TRUE(db_->commit());
  EXPECT_EQ(count("person"), 1001);
}

TEST_P(DbConformance, FailuresComeBackAsErrorsNotCrashes) {
  // Querying a missing table fails on the connection with a nonempty error text.
  EXPECT_FALSE(db_->execute(QStringLiteral("SELECT * FROM no_such_table")));
  EXPECT_TRUE(db_->lastError().isError());
  EXPECT_FALSE(db_->lastError().text.isEmpty());
  // Some ODBC drivers defer the syntax check to the execution.
  auto bad = db_->prepare(QStringLiteral("SELEKT 1"));
  // Either prepare returns null with the error on the connection, or it returns a statement whose
  // execute fails with its own error.
  EXPECT_TRUE(bad ? !bad->execute() && bad->lastError().isError() : db_->lastError().isError());
  exec("INSERT INTO person (id) VALUES (1)");
  // Inserting id 1 a second time breaks the primary key.
  EXPECT_FALSE(db_->execute(QStringLiteral("INSERT INTO person (id) VALUES (1)")));
  EXPECT_TRUE(db_->lastError().isError());
  // A success clears the last error.
  exec("INSERT INTO person (id) VALUES (2)");
  EXPECT_FALSE(db_->lastError().isError());
}

// Every test runs once per driver from drivers(). The lambda names each instance after the driver,
// e.g. …/embedded.
INSTANTIATE_TEST_SUITE_P(Drivers, DbConformance, ::testing::ValuesIn(drivers()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
