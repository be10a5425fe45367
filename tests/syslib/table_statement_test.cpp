// Column types per field kind and dialect, the create-table statement byte
// for byte, and the table-name check.
#include <gtest/gtest.h>

#include <QStringList>

#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "platform/ui_service.h"
#include "syslib/column_types.h"
#include "syslib/field_routines.h"
#include "syslib/table_statement.h"

namespace {

// Dialects 0 and 4 have no types at all; the size 40 shows only for string kinds, while boolean
// and memo in dialect 1 use fixed sizes.
TEST(ColumnTypeTest, EveryKindInDialectsZeroToFour) {
  const struct {
    std::vector<TFieldType> kinds;
    QStringList types;  // dialects 0 to 4
  } rows[] = {
      {{ftSmallint, ftInteger, ftWord}, {"", "number", "integer", "int", ""}},
      {{ftFloat}, {"", "number", "double", "float", ""}},
      {{ftString, ftFixedChar, ftWideString}, {"", "varchar(40)", "text(40)", "varchar(40)", ""}},
      {{ftDate, ftTime, ftDateTime}, {"", "date", "datetime", "datetime", ""}},
      {{ftMemo, ftBlob, ftOraBlob, ftOraClob}, {"", "varchar(2000)", "memo", "text", ""}},
      {{ftBoolean}, {"", "varchar(1)", "text(1)", "varchar(1)", ""}},
      {{ftUnknown, ftCurrency, ftBCD, ftBytes, ftVarBytes, ftAutoInc, ftLargeint, ftGuid, ftWideMemo},
       {"", "", "", "", ""}},
  };
  // Every kind is checked in every dialect, with the kind's name in the failure message.
  for (const auto &row : rows)
    for (TFieldType kind : row.kinds)
      for (int dialect = 0; dialect <= 4; ++dialect)
        EXPECT_EQ(sqlColumnType(kind, 40, dialect), row.types.at(dialect))
            << FieldTypeName(kind).toStdString() << " dialect " << dialect;
}

// Three fields shared by the statement cases.
const std::vector<TTableColumnSource> kFields = {
    {QStringLiteral("ID"), ftInteger, 0},
    {QStringLiteral("NAME"), ftString, 40},
    {QStringLiteral("GEB"), ftDateTime, 0},
};

// keyFields is passed in and may be rewritten, so keyFieldsAfter holds its expected value; message
// is empty when the statement is built.
struct StatementCase {
  const char *what;
  QString table;
  QString keyFields;
  std::vector<TTableColumnSource> fields;
  bool firstFieldAsKey;
  int dialect;
  QString statement;
  QString keyFieldsAfter;
  QString message;
};

// With no key fields, firstFieldAsKey makes the first field the key and writes ID back; given key
// fields keep their order and firstFieldAsKey changes nothing. Names are cut to 30 characters, ß
// becomes ss, and two names that clash become _1 and _2, the key name alt following them to
// Name_alt_1. In x) ; drop the ; separates two keys, the parenthesis becomes _ and the blanks go,
// giving x_ and drop. A failure gives no statement, takes no first field as key and names the
// first field without a type.
TEST(CreateTableStatementTest, ByteForByte) {
  const StatementCase cases[] = {
      {"owner-qualified name with a key: the constraint takes the part behind the dot",
       "nmq.kvd_export", "ID", kFields, false, 1,
       "create table nmq.kvd_export ( \r\n  ID number,\r\n  NAME varchar(40),\r\n  GEB date,\r\n"
       "  constraint kvd_export_pk primary key (ID) )",
       "ID", ""},
      {"no key: the last comma goes", "t", "", kFields, false, 3,
       "create table t ( \r\n  ID int,\r\n  NAME varchar(40),\r\n  GEB datetime )", "", ""},
      {"key fields given, in their order", "t", "NAME;ID;", kFields, true, 2,
       "create table t ( \r\n  ID integer,\r\n  NAME text(40),\r\n  GEB datetime,\r\n"
       "  constraint t_pk primary key (NAME, ID) )",
       "NAME;ID;", ""},
      {"the first field as key", "t", "", kFields, true, 1,
       "create table t ( \r\n  ID number,\r\n  NAME varchar(40),\r\n  GEB date,\r\n"
       "  constraint t_pk primary key (ID) )",
       "ID", ""},
      {"long and duplicate names become plain identifiers; the key follows them", "t", "name alt",
       {{"Name alt", ftString, 10}, {"Name,alt", ftString, 10},
        {"Straße und Hausnummer des Wohnortes", ftString, 60}, {"Wert (alt)", ftFloat, 0}},
       false, 1,
       "create table t ( \r\n  Name_alt_1 varchar(10),\r\n  Name_alt_2 varchar(10),\r\n"
       "  Strasse_und_Hausnummer_des_Woh varchar(60),\r\n  Wert_alt_ number,\r\n"
       "  constraint t_pk primary key (Name_alt_1) )",
       "name alt", ""},
      {"a key field that is no field is made safe", "t", "x) ; drop", {kFields[0]}, false, 1,
       "create table t ( \r\n  ID number,\r\n  constraint t_pk primary key (x_, drop) )", "x) ; drop", ""},
      {"a kind without a type: no statement", "t", "", {kFields[0], {"BETRAG", ftCurrency, 0}}, true, 1,
       "", "", "falscher Datentyp BETRAG"},
      {"a dialect without types", "t", "", kFields, false, 0, "", "", "falscher Datentyp ID"},
      {"a table name that is not an identifier", "t (x number); drop table y", "", kFields, false, 1, "", "",
       tableNameRefusal("t (x number); drop table y")},
  };
  for (const StatementCase &c : cases) {
    // The preset message alt shows that the routine clears it when the statement is built.
    QString keyFields = c.keyFields, message = "alt";
    const QString statement =
        buildCreateTableStatement(c.table, keyFields, c.fields, c.firstFieldAsKey, c.dialect, message);
    EXPECT_EQ(statement, c.statement) << c.what << "\n" << statement.toStdString();
    EXPECT_EQ(keyFields, c.keyFieldsAfter) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
  }
}

TEST(CreateTableStatementTest, TableNameCheck) {
  // Non-ASCII letters, $ and # count, and one owner prefix before a dot is allowed.
  for (const char *name : {"kvd_export", "_t1", "nmq.kvd_export", "a$b#c", "T_ÄLT"})
    EXPECT_TRUE(isPlainTableName(QString::fromUtf8(name))) << name;
  // Refused: a leading digit, a blank, two dots, an empty part, statement and comment characters,
  // quotes, a part after the dot that starts with a digit, and the superscript two, which is no
  // letter.
  for (const char *name : {"", "1abc", "a b", "a.b.c", ".a", "a.", "t;drop table x", "t--", "t/*", "\"t\"",
                           "t'", "a.1b", "t\u00b2"})
    EXPECT_FALSE(isPlainTableName(QString::fromUtf8(name))) << name;
  EXPECT_EQ(tableNameRefusal("a b"), QString::fromUtf8("Ungültiger Tabellenname \"a b\": erlaubt sind Buchstaben, "
                                                       "Ziffern, \"_\", \"$\" und \"#\", am Anfang ein Buchstabe "
                                                       "oder \"_\", davor optional ein Besitzer mit \".\"."));
}

// The routine on a datasource reads the dataset's fields and shows what
// stops it.
TEST(CreateTableStatementTest, FromADatasourceShowsAWrongType) {
  // The routine reports through the global context and the UI, so both are set up first, and
  // ScriptedUiGuard records the boxes.
  TnmqContextStorer storer;
  CreateNmqContext(&storer);
  initGloVars();
  ScriptedUiGuard ui;
  TnmqDatasource ds;
  auto *cds = new TnmqClientDataSet(&ds);
  ds.SetDataSet(cds);
  AddFieldDef(cds, ftInteger, QStringLiteral("ID"), 0);
  AddFieldDef(cds, ftString, QStringLiteral("NAME"), 20);
  CreateMemDataSet(cds);

  QString keyFields, statement;
  // Dialect 3 with firstFieldAsKey derives ID as the key and shows no box.
  CreateTableStrucFromDatasource(QStringLiteral("t"), keyFields, &ds, statement, true, 3);
  EXPECT_EQ(statement, "create table t ( \r\n  ID int,\r\n  NAME varchar(20),\r\n  constraint t_pk primary key (ID) )");
  EXPECT_EQ(keyFields, "ID");
  EXPECT_TRUE(ui->records().isEmpty());

  // keyFields still holds ID from the call before; dialect 4 has no types, so the old statement is
  // cleared and one box names the first field, ID.
  CreateTableStrucFromDatasource(QStringLiteral("t"), keyFields, &ds, statement, false, 4);
  EXPECT_EQ(statement, QString());
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records().at(0).message.text, "falscher Datentyp ID");
}

}  // namespace
