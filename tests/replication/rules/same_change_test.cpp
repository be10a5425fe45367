// Rows of the same latest change: the greater contents win on every road
// (the bulk road's MERGE on Oracle 11, the row-wise import on a newer
// server, the online copy), so that two sides end with the same row
// whichever imports first; an equal row and the row that loses are neither
// written nor noted to be sent on. The MERGE's SQL condition and the C++
// comparisons decide alike for every kind of value.
#include <gtest/gtest.h>

#include "data/data_request.h"
#include "data/ora_session.h"
#include "data/temp_datasource.h"
#include "foundation/temp_folder.h"
#include "platform/dataset/cell_convert.h"
#include "platform/dataset/driver_query.h"
#include "platform/db/sqlite_driver.h"
#include "replication/import/transport_import.h"
#include "replication/import/transport_import_bulk.h"
#include "replication/rules/latest_change.h"
#include "tests/replication/block_file.h"
#include "tests/replication/repli_fixture.h"

namespace {

class SameChange : public RepliTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    setTempFolder(dir.path() + QStringLiteral("/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QStringLiteral("77"));  // the loader's session
    SqliteConnection::setReportedVersion(GetParam() ? QString() : QStringLiteral("12.1.0.2.0"));
    SetUnattendedImport(true);
  }
  void TearDown() override {
    SetUnattendedImport(false);
    SqliteConnection::setReportedVersion(QString());
    setTempFolder(QString());
    RepliTest::TearDown();
  }

  // Imports one block of rows into the table of db; the import must succeed.
  void importRows(TnmqCustomConnection *db, const QStringList &fields, const QList<QStringList> &rows) {
    TTransportImportArgs args;
    args.connection = db;
    args.fileName = writeBlocks(path(QStringLiteral("n.trp")),
                                {{QStringLiteral("select * from KVD_N01 where 1 = 1"), fields, 8, rows}});
    ASSERT_TRUE(transportImport(args)) << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
  }

  static QString firstValue(TnmqODACConnection *db, const QString &sql) {
    auto st = db->Session()->Connection().prepare(sql);
    return st && st->execute() && st->next() ? st->value(0).toText() : QStringLiteral("<none>");
  }

  // Whether the import noted a row written late, for the export to send on
  // (the table is made with the first entry).
  static bool noted(TnmqODACConnection *db) {
    const QString count = firstValue(db, QStringLiteral("select count(*) from kvd_d1723"));
    return count != QStringLiteral("0") && count != QStringLiteral("<none>");
  }
};

// The target holds "Berg" / "Annalena"; each file row has the same change,
// a day before the fixture's today, so that a row written is noted. The
// columns compare in the order of their names (ID, NAME, UPD_DATE,
// VORNAME): the first that differs decides.
TEST_P(SameChange, TheGreaterContentsWinAnEqualRowIsLeft) {
  const struct {
    QStringList row;  // ID, NAME, VORNAME, UPD_DATE
    const char *expected;
    bool noted;  // to be sent on to the other participants
  } cases[] = {
      {{"X", "Berg", "Annalena", "06.03.2024 11:00:04"}, "Berg|Annalena", false},
      // Text moved from one column into the next.
      {{"X", "lenaBerg", "Anna", "06.03.2024 11:00:04"}, "lenaBerg|Anna", true},
      {{"X", "Berg", "", "06.03.2024 11:00:04"}, "Berg|Annalena", false},
      {{"X", "Berg", "Anne", "06.03.2024 11:00:04"}, "Berg|Anne", true},
      {{"X", "Adler", "Zora", "06.03.2024 11:00:04"}, "Berg|Annalena", false},
  };
  for (const auto &c : cases) {
    auto db = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(db->openConnection(true, false));
    ASSERT_EQ(db->exec_script(QStringLiteral(
                  "create table KVD_N01 (id varchar2(32) primary key, name varchar2(20), vorname varchar2(20), "
                  "upd_date date, del_date date);\r\n"
                  "insert into KVD_N01 values ('X', 'Berg', 'Annalena', to_date('06.03.2024 11:00:04', "
                  "'dd.mm.yyyy hh24:mi:ss'), null)")),
              QString());
    importRows(db.get(), {"ID", "NAME", "VORNAME", "UPD_DATE"}, {c.row});
    EXPECT_EQ(firstValue(db.get(), QStringLiteral("select name || '|' || vorname from KVD_N01")).toStdString(),
              c.expected);
    EXPECT_EQ(noted(db.get()), c.noted) << c.row.join(u' ').toStdString();
  }
}

// The checksum column is each installation's own sum over the row (over
// its columns in its order): at the same change, a row that differs in it
// alone is the same row, left as it is and not noted to be sent on.
TEST_P(SameChange, AChecksumAloneTellsNoRowsApart) {
  const struct {
    QStringList row;  // ID, NAME, UPD_DATE, CHECKSUM
    const char *expected;
    bool noted;
  } cases[] = {
      {{"X", "Berg", "06.03.2024 11:00:04", "BBBB"}, "Berg|AAAA", false},
      {{"X", "Tal", "06.03.2024 11:00:04", "BBBB"}, "Tal|BBBB", true},
  };
  for (const auto &c : cases) {
    auto db = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(db->openConnection(true, false));
    ASSERT_EQ(db->exec_script(QStringLiteral(
                  "create table KVD_N01 (id varchar2(32) primary key, name varchar2(20), upd_date date, "
                  "del_date date, checksum varchar2(32));\r\n"
                  "insert into KVD_N01 values ('X', 'Berg', to_date('06.03.2024 11:00:04', "
                  "'dd.mm.yyyy hh24:mi:ss'), null, 'AAAA')")),
              QString());
    importRows(db.get(), {"ID", "NAME", "UPD_DATE", "CHECKSUM"}, {c.row});
    EXPECT_EQ(firstValue(db.get(), QStringLiteral("select name || '|' || checksum from KVD_N01")).toStdString(),
              c.expected);
    EXPECT_EQ(noted(db.get()), c.noted) << c.row.join(u' ').toStdString();
  }
}

// Long texts (the row-wise road holds one of more than 64 KB in the file's
// bytes, the MERGE takes it through the blob table) compare by their
// characters too, past the first 64 KB and with a prefix the lesser.
TEST_P(SameChange, LongTextsCompareByTheirCharacters) {
  const QString head(70000, u'a');
  const struct {
    QString doc;
    bool written;
  } cases[] = {{head + u'c', true}, {head + u'a', false}, {head, false}, {head + u'b', false}};
  for (const auto &c : cases) {
    auto db = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(db->openConnection(true, false));
    ASSERT_EQ(db->exec_script(QStringLiteral("create table KVD_N01 (id varchar2(32) primary key, doc clob, "
                                             "upd_date date, del_date date)")),
              QString());
    auto st = db->Session()->Connection().prepare(QStringLiteral(
        "insert into KVD_N01 values ('X', :doc, to_date('06.03.2024 11:00:04', 'dd.mm.yyyy hh24:mi:ss'), null)"));
    ASSERT_TRUE(st);
    st->bindValue(0, DbValue(head + u'b'));
    ASSERT_TRUE(st->execute());
    importRows(db.get(), {"ID", "DOC", "UPD_DATE"}, {{"X", c.doc, "06.03.2024 11:00:04"}});
    EXPECT_EQ(firstValue(db.get(), QStringLiteral("select length(doc) || substr(doc, 70001) from KVD_N01")),
              QString::number((c.written ? c.doc : head + u'b').size()) + (c.written ? c.doc : head + u'b').mid(70000))
        << c.doc.size() << " " << c.doc.mid(70000).toStdString();
    EXPECT_EQ(noted(db.get()), c.written) << c.doc.size();
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, SameChange, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Merge" : "RowWise"); });

// Two values of one column of a row, the rest alike; lesser < greater,
// or the two the same.
struct ValuePair {
  const char *what;
  const char *column;
  DbValue lesser, greater;
  bool same = false;
};

class SameChangeOrder : public RepliTest {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    run(QStringLiteral("create table KVD_V01 (id varchar2(32) primary key, t varchar2(40), n number(10,2), "
                       "d date, c clob, b blob, upd_date date)"));
    ASSERT_TRUE(db().execute(bulkCreateTempTableSql(QStringLiteral("WKD_V01"), QStringLiteral("KVD_V01"), columns,
                                                    true)))
        << db().lastError().text.toStdString();
  }

  DbConnection &db() { return connection->Session()->Connection(); }

  void put(const QString &table, const char *column, const DbValue &value) {
    ASSERT_TRUE(db().execute(QStringLiteral("delete from ") + table));
    auto st = db().prepare(QStringLiteral("insert into ") + table + QStringLiteral(" (id, upd_date, ") +
                           QLatin1String(column) + QStringLiteral(") values ('1', to_date('07.03.2024 11:00:04', "
                                                                  "'dd.mm.yyyy hh24:mi:ss'), :v)"));
    ASSERT_TRUE(st);
    st->bindValue(0, value);
    ASSERT_TRUE(st->execute()) << st->lastError().text.toStdString();
  }

  // The row of a table as the row-wise road holds it: a cell a column, in
  // the column's field type.
  std::vector<std::pair<Cell, TFieldType>> cells(const QString &table) {
    auto st = db().prepare(QStringLiteral("select * from ") + table);
    std::vector<std::pair<Cell, TFieldType>> row;
    if (!st || !st->execute() || !st->next()) return row;
    for (int i = 0; i < st->columnCount(); ++i) {
      const TFieldType type = FieldDefFromColumn(st->column(i)).DataType;
      row.emplace_back(DbValueToCell(st->value(i), type), type);
    }
    return row;
  }

  // How each road decides whether the file's row (in WKD_V01) wins over
  // the target's (in KVD_V01): the MERGE as it runs, the note of the rows
  // it will write, the row-wise road's cells, the online copy's fields.
  std::string decisions() {
    const QString condition = bulkNewerCondition(columns, columns, {QStringLiteral("C"), QStringLiteral("B")});
    const QString noted = QStringLiteral(
        "select count(*) from WKD_V01 TEMP where not exists (select null from KVD_V01 DEST where DEST.ID = TEMP.ID "
        "and not ( ") + condition + QStringLiteral(" ))");
    auto st = db().prepare(noted);
    const bool notes = st && st->execute() && st->next() && st->value(0).toText() == QStringLiteral("1");

    const auto file = cells(QStringLiteral("WKD_V01")), target = cells(QStringLiteral("KVD_V01"));
    int order = 0;
    for (size_t i = 0; i < file.size() && i < target.size() && order == 0; ++i)
      order = compareCellValues(file[i].first, target[i].first, target[i].second);

    TempDatasource from(connection.get()), to(connection.get());
    data_request(connection.get(), from.get(), QStringLiteral("select * from WKD_V01"));
    data_request(connection.get(), to.get(), QStringLiteral("select * from KVD_V01"));
    const int fields = compareContents(from->DataSet(), to->DataSet());

    const QString before = rowText();
    const bool merged = db().execute(bulkMergeSql(QStringLiteral("KVD_V01"), QStringLiteral("WKD_V01"), QString(), 8,
                                                  columns, columns, {QStringLiteral("C"), QStringLiteral("B")}));
    const bool written = merged && rowText() != before;
    return std::string(merged ? "" : "merge failed ") + (written ? "W" : "-") + (notes ? "W" : "-") +
           (order > 0 ? "W" : "-") + (fields > 0 ? "W" : "-");
  }

  QString rowText() {
    auto st = db().prepare(QStringLiteral("select t, n, d, c, rawtohex(b) from KVD_V01"));
    QStringList values;
    if (st && st->execute() && st->next())
      for (int i = 0; i < st->columnCount(); ++i) values << st->value(i).toText();
    return values.join(QLatin1Char('|'));
  }

  const QStringList columns{"ID", "T", "N", "D", "C", "B", "UPD_DATE"};
};

// Each pair both ways: the greater value wins on every road, the lesser
// loses on every road, a pair of the same values is never written.
TEST_F(SameChangeOrder, EveryRoadDecidesAlikeForEveryValue) {
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // beyond the BMP
  const auto date = [](const char *text) {
    return DbValue(QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  };
  const ValuePair pairs[] = {
      {"NULL and a text", "t", DbValue(), DbValue(QStringLiteral("a"))},
      {"NULL and an empty text", "t", DbValue(), DbValue(QString()), true},
      {"an empty text and a blank", "t", DbValue(QString()), DbValue(QStringLiteral(" "))},
      {"upper case before lower", "t", DbValue(QStringLiteral("Zeile")), DbValue(QStringLiteral("zeile"))},
      {"umlaut after z", "t", DbValue(QStringLiteral("Zug")), DbValue(QStringLiteral("Zürich"))},
      {"a prefix first", "t", DbValue(QStringLiteral("ab")), DbValue(QStringLiteral("abc"))},
      {"beyond the BMP after U+FFFD", "t", DbValue(QStringLiteral("x\uFFFD")), DbValue(QStringLiteral("x") + smile)},
      {"the same text", "t", DbValue(QStringLiteral("gleich")), DbValue(QStringLiteral("gleich")), true},
      {"2 and 10", "n", DbValue(qint64(2)), DbValue(qint64(10))},
      {"-1 and 0.5", "n", DbValue(qint64(-1)), DbValue(0.5)},
      {"NULL and 0", "n", DbValue(), DbValue(qint64(0))},
      {"a second later", "d", date("2024-03-07 11:00:04"), date("2024-03-07 11:00:05")},
      {"the next year", "d", date("2023-12-31 23:59:59"), date("2024-01-01 00:00:00")},
      {"CLOB texts", "c", DbValue(QString(5000, u'a')), DbValue(QString(5000, u'a') + u'b')},
      {"CLOB, NULL and a text", "c", DbValue(), DbValue(QStringLiteral("x"))},
      {"BLOB bytes unsigned", "b", DbValue(QByteArray("\x7f", 1)), DbValue(QByteArray("\x80", 1))},
      {"BLOB, a prefix first", "b", DbValue(QByteArray("\x00", 1)), DbValue(QByteArray("\x00\x00", 2))},
      {"BLOB, NULL and bytes", "b", DbValue(), DbValue(QByteArray("\x00", 1))},
  };
  for (const ValuePair &p : pairs) {
    for (const bool greaterInFile : {true, false}) {
      put(QStringLiteral("KVD_V01"), p.column, greaterInFile ? p.lesser : p.greater);
      put(QStringLiteral("WKD_V01"), p.column, greaterInFile ? p.greater : p.lesser);
      if (HasFatalFailure()) return;
      EXPECT_EQ(decisions(), greaterInFile && !p.same ? "WWWW" : "----")
          << p.what << (greaterInFile ? ", the greater in the file" : ", the lesser in the file");
    }
  }
}

}  // namespace
