// Every row of a table as one text, for comparing two databases column by
// column: "COLUMN=value" joined by "|", ordered by id; NULL as "<null>",
// the column PIC (a BLOB) in hex, long values by length and MD5.
#pragma once

#include <QCryptographicHash>
#include <QStringList>

#include "data/data_request.h"
#include "data/datasource.h"
#include "data/temp_datasource.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

// A long value by its length and MD5, so a failure stays readable.
inline QString shownValue(const QString &value) {
  if (value.size() <= 200) return value;
  return QString::number(value.size()) + QLatin1Char(':') +
         QString::fromLatin1(QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Md5).toHex());
}

inline QStringList tableRows(TnmqCustomConnection *connection, const QString &table) {
  QStringList rows;
  TempDatasource q(connection);
  q->nmqStandardFieldParams()->Enabled = false;
  if (data_request(connection, q.get(), QStringLiteral("select * from ") + table + QStringLiteral(" order by id")) != 0)
    rows << QStringLiteral("<request failed>");
  TDataSet *data = q->DataSet();
  for (data->First(); !data->Eof(); data->Next()) {
    QStringList columns;
    for (int i = 0; i < data->FieldCount(); ++i) {
      const TField *field = data->Fields()[i];
      const QString value = field->IsNull() ? QStringLiteral("<null>")
                            : field->FieldName() == QLatin1String("PIC")
                                ? QString::fromLatin1(field->AsBytes().toHex())
                                : shownValue(field->AsString());
      columns << field->FieldName() + QLatin1Char('=') + value;
    }
    rows << columns.join(QLatin1Char('|'));
  }
  return rows;
}
