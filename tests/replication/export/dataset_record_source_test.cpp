// Rows of a client dataset filled from the embedded engine, written through
// the transport writer's record source, against the expected bytes: texts
// in Windows-1252 with CR LF line breaks, numbers with the decimal comma,
// dates, NULL as the empty value, and BLOB bytes unchanged.
#include <gtest/gtest.h>

#include "tests/data/qstring_printer.h"

#include <QFile>
#include <QTemporaryDir>

#include "data/client_dataset.h"
#include "foundation/txt_file.h"
#include "replication/export/dataset_record_source.h"
#include "tests/data/embedded_p0.h"

namespace {

QByteArray readAll(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(DataSetRecordSourceTest, RowsTravelAsTheGoldenFileHoldsThem) {
  EmbeddedP0 env;
  env.exec(QStringLiteral(
      "create table T (ID varchar2(32), NR number(5), BETRAG number(10,2), DATUM date, "
      "NAME varchar2(40), NOTIZ clob, BILD blob)"));
  auto insert = env.db.prepare(QString::fromUtf8(
      "insert into T values ('A1', -5, 2.5, to_date('01.03.2024 08:30:00', 'dd.mm.yyyy hh24:mi:ss'), "
      "'Größe', 'a\nb', :bild)"));
  ASSERT_TRUE(insert);
  insert->bindValue(0, DbValue(QByteArray("\x00\xFF\x00" "A", 4)));
  ASSERT_TRUE(insert->execute()) << insert->lastError().text.toStdString();
  env.exec(QStringLiteral(
      "insert into T (ID, NR, DATUM) values ('B2', 7, to_date('02.03.2024', 'dd.mm.yyyy'))"));
  TnmqClientDataSet cds;
  env.open(cds, QStringLiteral("select * from T order by ID"));

  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("rows.trp"));
  {
    TTxtFile file(name, true, false, false, false, false);
    TDataSetRecordSource source(cds);
    EXPECT_EQ(source.FieldCount(), 7);
    EXPECT_EQ(source.FieldName(3), QStringLiteral("DATUM"));
    for (; !source.Eof(); cds.Next())
      ASSERT_TRUE(TransportExportRecord(source, source.FieldCount() - 1, file, nullptr));
    EXPECT_FALSE(TransportExportRecord(source, 0, file, nullptr));
    EXPECT_TRUE(file.Close());
  }
  EXPECT_EQ(readAll(name), readAll(QStringLiteral(NMQ_FIXTURES "/transport/dataset_rows.trp")));
}

}  // namespace
