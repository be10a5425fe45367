// The entries of changes imports wrote late, on the embedded engine: both
// import roads note the rows they write with a date before today and no
// other, a record tree notes only the details it changes, an entry that
// cannot be written keeps its row out, the table is made as the
// manager's schema declares it, pruning keeps what a participant has not
// run past, and the next export's bound reads the entries by its date
// column.
#include <gtest/gtest.h>

#include "data/ora_session.h"
#include "platform/db/sqlite_driver.h"
#include "replication/bookkeeping/imported_changes.h"
#include "replication/bookkeeping/next_export_bound.h"
#include "replication/import/transport_import.h"
#include "tests/manager/installation_schema.h"
#include "tests/replication/block_file.h"
#include "tests/replication/repli_fixture.h"

namespace {

// Today is 07.03.2024 (the fixture's clock).
class ImportedChanges : public RepliTest {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QStringLiteral("77"));
    nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);
    SetUnattendedImport(true);
  }
  void TearDown() override {
    SetUnattendedImport(false);
    SqliteConnection::setReportedVersion(QString());
    RepliTest::TearDown();
  }

  // A database on the bulk road (the engine answers as Oracle 11) or the
  // row-wise one, with the script run.
  std::unique_ptr<TnmqODACConnection> database(bool bulk, const QString &script) {
    SqliteConnection::setReportedVersion(bulk ? QString() : QStringLiteral("12.1.0.2.0"));
    auto db = newConnection(QStringLiteral(":memory:"));
    EXPECT_TRUE(db->openConnection(true, false));
    EXPECT_EQ(db->exec_script(script), QString());
    return db;
  }

  bool import(TnmqODACConnection *db, const QList<BlockSpec> &blocks) {
    TTransportImportArgs args;
    args.connection = db;
    args.fileName = writeBlocks(path(QStringLiteral("c.trp")), blocks);
    return transportImport(args);
  }

  static QString rows(TnmqODACConnection *db, const QString &sql) {
    auto st = db->Session()->Connection().prepare(sql);
    if (!st || !st->execute()) return QStringLiteral("<error>");
    QStringList out;
    while (st->next()) {
      QStringList row;
      for (int i = 0; i < st->columnCount(); ++i) row << (st->value(i).isNull() ? QStringLiteral("-") : st->value(i).toText());
      out << row.join(QLatin1Char(' '));
    }
    return out.join(QLatin1Char('|'));
  }

  // The earliest change and insert the entries hold, and their count.
  static QString entries(TnmqODACConnection *db) {
    return rows(db, QStringLiteral("select to_char(min(change_from), 'dd.mm.yyyy hh24:mi'), "
                                   "to_char(min(insert_from), 'dd.mm.yyyy hh24:mi'), count(*) from kvd_d1723"));
  }

  const QString table = QStringLiteral(
      "create table KVD_C01 (id varchar2(32) primary key, name varchar2(20), ins_date date, upd_date date, "
      "del_date date, deleted number(3) default 0);\r\n"
      "insert into KVD_C01 (id, name, upd_date) values ('x', 'ziel', to_date('06.03.2024 20:00', 'dd.mm.yyyy hh24:mi'))");
  const QString sql = QStringLiteral("select * from KVD_C01 where 1 = 1");
  const QStringList fields{"ID", "NAME", "INS_DATE", "UPD_DATE", "DEL_DATE"};
};

// Rows written with a change (the later of upd_date and del_date) or an
// insert (the later of ins_date and del_date) before today are noted by
// the hour; a row the target keeps because its own is newer, a row of
// today and a file imported again are not.
TEST_F(ImportedChanges, BothRoadsNoteTheLateRowsTheyWrite) {
  const QList<QStringList> fileRows{
      {"a", "spät", "06.03.2024 23:30:00", "06.03.2024 23:30:00", ""},
      {"b", "neu", "04.03.2024 09:10:00", "07.03.2024 10:00:00", ""},
      {"c", "gelöscht", "", "01.03.2024 12:00:00", "05.03.2024 08:15:00"},
      {"d", "heute", "07.03.2024 11:00:00", "07.03.2024 11:00:00", ""},
      {"x", "älter", "", "01.02.2024 10:00:00", ""},
  };
  for (const bool bulk : {true, false}) {
    SCOPED_TRACE(bulk ? "bulk" : "row-wise");
    auto db = database(bulk, table);
    ASSERT_TRUE(import(db.get(), {{sql, fields, 8, fileRows}}));
    EXPECT_EQ(rows(db.get(), QStringLiteral("select name from KVD_C01 where id = 'x'")), QStringLiteral("ziel"));
    const QString noted = entries(db.get());
    EXPECT_TRUE(noted.startsWith(QLatin1String("05.03.2024 08:00 04.03.2024 09:00 "))) << noted.toStdString();
    ASSERT_TRUE(import(db.get(), {{sql, fields, 8, fileRows}}));
    EXPECT_EQ(entries(db.get()), noted);
  }
}

// A tree's details are marked deleted and written again from the file:
// only those the file changes or adds are noted, not the unchanged ones
// that travel with their root.
TEST_F(ImportedChanges, ATreeNotesOnlyTheDetailsItChanges) {
  auto db = database(false, QStringLiteral(
      "create table KVD_C10 (id varchar2(32) primary key, name varchar2(20), upd_date date, del_date date, "
      "del_user number(10), deleted number(3) default 0);\r\n"
      "create table KVD_C11 (id varchar2(32) primary key, c10_id varchar2(32), name varchar2(20), upd_date date, "
      "del_date date, del_user number(10), deleted number(3) default 0);\r\n"
      "insert into KVD_C10 (id, name, upd_date) values ('r1', 'alt', to_date('01.03.2024', 'dd.mm.yyyy'));\r\n"
      "insert into KVD_C11 (id, c10_id, name, upd_date) values ('d1', 'r1', 'gleich', to_date('01.02.2024', 'dd.mm.yyyy'));\r\n"
      "insert into KVD_C11 (id, c10_id, name, upd_date) values ('d2', 'r1', 'alt', to_date('01.02.2024', 'dd.mm.yyyy'))"));
  const QStringList root{"ID", "NAME", "UPD_DATE", "DEL_DATE", "DELETED"};
  const QStringList detail{"ID", "C10_ID", "NAME", "UPD_DATE", "DEL_DATE", "DELETED"};
  ASSERT_TRUE(import(db.get(),
                     {{QStringLiteral("select * from KVD_C10 where id = 'r1'"), root, 4,
                       {{"r1", "neu", "06.03.2024 23:30:00", "", "0"}}, "ID", "", "r1"},
                      {QStringLiteral("select * from KVD_C11 where c10_id = 'r1'"), detail, 4,
                       {{"d1", "r1", "gleich", "01.02.2024 00:00:00", "", "0"},
                        {"d2", "r1", "neu", "05.03.2024 10:00:00", "", "0"},
                        {"d3", "r1", "dazu", "02.03.2024 08:30:00", "", "0"}},
                       "ID", "C10_ID", "r1"}}))
      << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
  EXPECT_EQ(rows(db.get(), QStringLiteral("select id, name, deleted from KVD_C11 order by id")),
            QStringLiteral("d1 gleich 0|d2 neu 0|d3 dazu 0"));
  EXPECT_TRUE(entries(db.get()).startsWith(QLatin1String("02.03.2024 08:00 "))) << entries(db.get()).toStdString();
}

// An entry that cannot be written (here a view stands in the table's
// place) fails the import before its row is written.
TEST_F(ImportedChanges, ARowNeverLandsWithoutItsEntry) {
  for (const bool bulk : {true, false}) {
    SCOPED_TRACE(bulk ? "bulk" : "row-wise");
    auto db = database(bulk, table + QStringLiteral(
                                         ";\r\ncreate view kvd_d1723 as select id, upd_date change_from, "
                                         "upd_date insert_from, upd_date ins_date from KVD_C01"));
    EXPECT_FALSE(import(db.get(), {{sql, fields, 8, {{"a", "spät", "", "06.03.2024 23:30:00", ""}}}}));
    EXPECT_EQ(rows(db.get(), QStringLiteral("select id from KVD_C01")), QStringLiteral("x"));
  }
}

// Made at first use, the table has the columns and the index of the
// manager's schema.
TEST_F(ImportedChanges, TheTableIsMadeAsTheSchemaDeclaresIt) {
  TDateTime earliest = 1.0;
  QString error;
  ASSERT_TRUE(importedChangesSince(connection.get(), 0.0, false, earliest, error)) << error.toStdString();
  EXPECT_EQ(earliest, 0.0);
  auto installation = database(true, QString());
  ASSERT_EQ(createManagerSchema(*installation, 1), QString());
  const QString columns = QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info('kvd_d1723')");
  EXPECT_NE(rows(connection.get(), columns), QString());
  EXPECT_EQ(rows(connection.get(), columns), rows(installation.get(), columns));
  const QString indexes = QStringLiteral("select i.name, c.name from pragma_index_list('kvd_d1723') i, "
                                         "pragma_index_info(i.name) c where i.origin = 'c'");
  EXPECT_EQ(rows(connection.get(), indexes), QStringLiteral("kvd_d1723_ins_date ins_date"));
  EXPECT_EQ(rows(connection.get(), indexes), rows(installation.get(), indexes));
}

// An entry goes once every participant that ran has run past it, less
// the margin; a participant that never ran takes everything anyway, and
// one removed (deleted -2) holds nothing, while an inactive one (-1) may
// run again and holds its entries.
TEST_F(ImportedChanges, PruningKeepsWhatAParticipantHasNotRunPast) {
  run(QStringLiteral("create table kvd_s1722 (code varchar2(10), last_repli date, deleted number(3) default 0)"));
  const struct {
    const char *server, *client;  // their last replication, or empty
    int clientDeleted;
    const char *left;  // the entries' ins_date afterwards
  } cases[] = {
      {"", "", 0, "06.03 10:00|06.03 12:30|07.03 09:00"},
      {"06.03.2024 13:20", "", 0, "06.03 12:30|07.03 09:00"},
      {"06.03.2024 13:20", "07.03.2024 14:00", 0, "06.03 12:30|07.03 09:00"},
      {"07.03.2024 10:00", "07.03.2024 14:00", 0, "07.03 09:00"},
      {"07.03.2024 10:00", "06.03.2024 12:00", -1, "06.03 12:30|07.03 09:00"},
      {"07.03.2024 10:00", "06.03.2024 12:00", -2, "07.03 09:00"},
      {"", "06.03.2024 12:00", -2, "06.03 10:00|06.03 12:30|07.03 09:00"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.server) + " " + c.client + " " + std::to_string(c.clientDeleted));
    QString error;
    TDateTime earliest;
    ASSERT_TRUE(importedChangesSince(connection.get(), 0.0, false, earliest, error)) << error.toStdString();
    run(QStringLiteral("delete from kvd_d1723;\r\ndelete from kvd_s1722;\r\n"
                       "insert into kvd_d1723 (id, ins_date) values ('1', to_date('06.03.2024 10:00', 'dd.mm.yyyy hh24:mi'));\r\n"
                       "insert into kvd_d1723 (id, ins_date) values ('2', to_date('06.03.2024 12:30', 'dd.mm.yyyy hh24:mi'));\r\n"
                       "insert into kvd_d1723 (id, ins_date) values ('3', to_date('07.03.2024 09:00', 'dd.mm.yyyy hh24:mi'));\r\n"
                       "insert into kvd_s1722 values ('S', to_date('%1', 'dd.mm.yyyy hh24:mi'), 0);\r\n"
                       "insert into kvd_s1722 values ('K', to_date('%2', 'dd.mm.yyyy hh24:mi'), %3)")
            .arg(QString::fromLatin1(c.server), QString::fromLatin1(c.client))
            .arg(c.clientDeleted));
    TFailureText pruneError;
    ASSERT_TRUE(pruneImportedChanges(connection.get(), pruneError)) << pruneError.text.toStdString();
    EXPECT_EQ(rows(connection.get(), QStringLiteral("select to_char(ins_date, 'dd.mm hh24:mi') from kvd_d1723 order by 1")),
              QString::fromLatin1(c.left));
  }
}

// The bound of what a participant may lack is the one its next export
// uses: by the entries' earliest insert when the export selects by
// ins_date, else by their earliest change.
TEST_F(ImportedChanges, TheNextExportsBoundFollowsItsDateColumn) {
  run(QStringLiteral(
      "create table kvd_s1722 (code varchar2(10), last_repli date, deleted number(3) default 0);\r\n"
      "insert into kvd_s1722 values ('K', to_date('06.03.2024 14:00', 'dd.mm.yyyy hh24:mi'), 0)"));
  QString error;
  TDateTime earliest;
  ASSERT_TRUE(importedChangesSince(connection.get(), 0.0, false, earliest, error)) << error.toStdString();
  run(QStringLiteral("insert into kvd_d1723 (id, change_from, insert_from, ins_date) values ('1', "
                     "to_date('05.03.2024 10:00', 'dd.mm.yyyy hh24:mi'), to_date('03.03.2024 08:00', 'dd.mm.yyyy hh24:mi'), "
                     "to_date('07.03.2024 09:00', 'dd.mm.yyyy hh24:mi'))"));
  for (const bool insertDates : {false, true}) {
    SCOPED_TRACE(insertDates ? "ins_date" : "upd_date");
    TDateTime bound = 0.0;
    ASSERT_TRUE(nextExportBound(connection.get(), QStringLiteral("K"), insertDates, bound, error)) << error.toStdString();
    EXPECT_EQ(double(bound), double(insertDates ? EncodeDate(2024, 3, 3) : EncodeDate(2024, 3, 5)));
  }
}

}  // namespace
