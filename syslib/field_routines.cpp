// Column type of a field, key texts of field values, the create-table
// statement for a datasource and RTF to text.
#include "syslib/field_routines.h"

#include <exception>
#include <vector>

#include "data/datasource.h"
#include "foundation/message_output.h"
#include "foundation/string_routines.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "syslib/column_types.h"
#include "platform/rtf_reader.h"
#include "syslib/table_statement.h"

void SqlColumnType(const TField *field, int dialect, QString &type) {
  // For text kinds the field's Size() is its length, which becomes n in "varchar(n)".
  type = field ? sqlColumnType(field->DataType(), field->Size(), dialect) : QString();
}

void FieldValuesKey(TnmqDatasource *datasource, const QString &fieldList, const QString &tail,
                    QString &key, const QString &separator) {
  // The key is cleared first, so nothing from an earlier call remains in it.
  key.clear();
  const QString fields = trimTrailingStr(fieldList, tail, 0);
  // split keeps empty parts, so "A;B;" gives three names, the last one empty, and key ends with
  // three separators. datasource is dereferenced without a check.
  for (const QString &name : fields.split(QLatin1Char(';')))
    key += datasource->asString(name) + separator;
}

void CreateTableStrucFromDatasource(const QString &table, QString &keyFields,
                                    TnmqDatasource *datasource, QString &statement,
                                    bool firstFieldAsKey, int dialect) {
  // Without a datasource or dataset, the builder receives an empty field list.
  std::vector<TTableColumnSource> fields;
  if (datasource && datasource->DataSet())
    for (const TField *field : datasource->DataSet()->Fields())
      fields.push_back({field->FieldName(), field->DataType(), field->Size()});
  QString message;
  // keyFields is passed by reference, so any change the builder makes to it reaches the caller.
  statement = buildCreateTableStatement(table, keyFields, fields, firstFieldAsKey, dialect, message);
  // The message is shown only when it is non-empty; statement is assigned in either case.
  if (!message.isEmpty()) showInfo(message);
}

void RtfToText(QWidget *, const QString &rtf, QString &text) {
  // Only std::exception is caught here; any other exception leaves the function.
  try {
    text = rtfPlainText(rtf);
  } catch (const std::exception &e) {
    text.clear();
    // e.what() is read as local 8-bit text before it is appended to the message.
    showError(QStringLiteral("Konvertierung Rtf -> Text fehlgeschlagen: ") + QString::fromLocal8Bit(e.what()));
  }
}
