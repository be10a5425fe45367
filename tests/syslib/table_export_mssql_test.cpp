// The export of a dataset into a table on MS SQL Server: the statements
// sent through the recording driver declare MS SQL Server types.
#include <gtest/gtest.h>

#include "data/client_dataset.h"
#include "data/datasource.h"
#include "syslib/table_export.h"
#include "tests/data/sql_server_fixture.h"

namespace {

// The SqlServerTest fixture provides the mssql server, the recording driver db and the scripted ui
// used below.
TEST_F(SqlServerTest, TableExportDeclaresSqlServerTypes) {
  TnmqDatasource ds;
  auto *cds = new TnmqClientDataSet(&ds);
  ds.SetDataSet(cds);
  AddFieldDef(cds, ftInteger, QStringLiteral("ID"), 0);
  // A name with a blank and parentheses, which the statement must turn into the identifier
  // Name_alt_.
  AddFieldDef(cds, ftString, QStringLiteral("Name (alt)"), 40);
  AddFieldDef(cds, ftDateTime, QStringLiteral("GEB"), 0);
  AddFieldDef(cds, ftMemo, QStringLiteral("NOTIZ"), 0);
  CreateMemDataSet(cds);
  // With the datasource on the SQL Server connection, the statement must use int, varchar,
  // datetime and text.
  ds.SetRemoteServer(mssql.get());

  // With an owner-qualified table the key constraint is named after the part behind the dot,
  // kvd_export_pk, and a drop of the table is expected as well as the create.
  EXPECT_TRUE(CreateTableFromDatasource(QStringLiteral("dbo.kvd_export"), QStringLiteral("ID"), &ds, false, false));
  QStringList statements;
  // Trimming makes the comparison independent of whitespace around each recorded statement.
  for (const QString &statement : db->statements()) statements << statement.trimmed();
  EXPECT_TRUE(statements.contains(QStringLiteral("drop table dbo.kvd_export"))) << statements.join('\n').toStdString();
  EXPECT_TRUE(statements.contains(QStringLiteral(
      "create table dbo.kvd_export ( \r\n  ID int,\r\n  Name_alt_ varchar(40),\r\n  GEB datetime,\r\n  NOTIZ text,\r\n"
      "  constraint kvd_export_pk primary key (ID) )")))
      << statements.join('\n').toStdString();
  // No Oracle-style number type may appear in any statement sent.
  for (const QString &statement : statements) EXPECT_FALSE(statement.contains(QLatin1String("number"))) << statement.toStdString();
}

TEST_F(SqlServerTest, TableExportFailsWhenTheTableCannotBeCreated) {
  TnmqDatasource ds;
  auto *cds = new TnmqClientDataSet(&ds);
  ds.SetDataSet(cds);
  AddFieldDef(cds, ftInteger, QStringLiteral("ID"), 0);
  CreateMemDataSet(cds);
  ds.SetRemoteServer(mssql.get());
  // The old table stays: its drop and the new create both fail.
  db->addAnswer(QStringLiteral("^drop table"), DbScriptAnswer::withError(3729, QStringLiteral("referenced")));
  // Both the drop and the create are answered with server errors, so no table can be made.
  db->addAnswer(QStringLiteral("^create table"),
                DbScriptAnswer::withError(2714, QStringLiteral("There is already an object named 'kvd_export'")));
  // The failed create makes the export return false, and the server's own error text reaches a
  // message box.
  EXPECT_FALSE(CreateTableFromDatasource(QStringLiteral("kvd_export"), QString(), &ds, false, false));
  QStringList texts;
  for (const auto &record : ui->records()) texts << record.message.text;
  EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("There is already an object named")))
      << texts.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
