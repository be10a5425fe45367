// Field names of a dataset as ";"-separated texts, and the date test of a
// field.
#pragma once

#include <QString>

class TDataSet;
class TDataSource;
class TField;

// The dataset's field names joined with ";"; empty without a dataset.
QString fieldNamesText(const TDataSet *dataSet);
// Every item of the ";"-list (trimmed) is not blank and names a field of
// the dataset; an empty list is True, a missing dataset False otherwise.
bool fieldsExist(const QString &names, const TDataSet *dataSet);
// fieldsExist on the source's dataset; False without a source.
bool fieldsExistInSource(const QString &names, const TDataSource *dataSource);
// The field's data type is date, time or date-time.
bool isDateTimeField(const TField *field);
