// Field names of a dataset as texts, and the date test of a field.
#include "foundation/dataset_field_names.h"

#include "foundation/small_text_routines.h"
#include "foundation/token_routines.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/dataset.h"
#include "platform/string_list.h"

QString fieldNamesText(const TDataSet *dataSet) {
  // A null dataset gives an empty text instead of calling FieldNames on it.
  return dataSet ? dataSet->FieldNames().join(QLatin1Char(';')) : QString();
}

bool fieldsExist(const QString &names, const TDataSet *dataSet) {
  TStringList items;
  strToList(&items, names, QStringLiteral(";"), true, true);
  for (int i = 0; i < items.Count(); ++i)
    if (!dataSet || isEmpty(items[i]) || !dataSet->FindField(items[i])) return false;
  return true;
}

bool fieldsExistInSource(const QString &names, const TDataSource *dataSource) {
  // The source is tested first, so DataSet() is never called on a null source.
  return dataSource && fieldsExist(names, dataSource->DataSet());
}

bool isDateTimeField(const TField *field) {
  if (!field) return false;
  const TFieldType type = field->DataType();
  return type == ftDate || type == ftTime || type == ftDateTime;
}
