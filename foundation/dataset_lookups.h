// Dataset look-ups of the base library: whether a dataset or data source is
// open, locating a record by one field's value or text or by a list of
// fields, and the list of a dataset's field names. All compare texts
// without regard to case, return False for every missing piece and leave
// the cursor where it was when nothing is found.
#pragma once

#include <QString>

#include "platform/variant.h"

class TDataSet;
class TDataSource;

// The dataset exists and is open.
bool isDataSetActive(const TDataSet *dataSet);
// The data source exists, has a dataset, and that dataset is open.
bool isDataSourceActive(const TDataSource *dataSource);

// False without an open dataset, for a blank field name, a Null value or
// one whose text is blank, or a field the dataset lacks; True when the
// current record already holds the value; otherwise a locate on that field
// (controls disabled meanwhile).
bool locateFieldValue(TDataSet *dataSet, const QString &fieldName, const Variant &value);

// False without an open dataset or for a blank field name or text; True when
// the current record's value, trimmed, equals the text. Otherwise a text
// that is no number is replaced for a number field ("-1"): an integer field
// takes an optional sign and digits, a float field also a decimal comma.
// Then a locate on the
// field (controls disabled meanwhile); when it finds nothing, True only when
// the text equals the current record's value trimmed and lower-cased.
bool locateFieldText(TDataSet *dataSet, const QString &fieldName, const QString &text);

// False unless both texts are not blank. The ";"-separated values (trimmed)
// are located in as many of the ";"-separated field names (controls
// disabled meanwhile).
bool locateByFieldList(TDataSet *dataSet, const QString &fieldNames, const QString &values);

// Appends every field name, upper-cased and followed by ";", to text, then
// removes trailing blanks.
void dataSetFieldNames(const TDataSet *dataSet, QString &text);
