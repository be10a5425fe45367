// Copying records between plain datasets by field name, normalising field
// names, collecting and putting field values by name, deleting all records,
// and the field-type tests.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "data/field_rules.h"
#include "platform/dataset/dataset_types.h"
#include "platform/variant.h"

class TDataSet;
class TField;

// Copies the current record of source into destination, field by field by
// name: destination appends a record first when append is set, every field
// of source whose name is not an entry of the ";"-list exclude (whole
// entries, ignoring case) is put into destination's field of the same name
// through fieldPutValue (a missing field and an unchanged value are
// skipped), and destination posts when post is set. With normaliseNames the
// names are first made as normalizeFieldNames makes them. A source without
// fields copies nothing. True on success; an exception is reported with
// destination as the control and the place "Fehler bei RecordCopy(): " +
// its message, and gives False (a record appended so far stays appended).
bool RecordCopy(TDataSet *source, TDataSet *destination, bool append, const QString &exclude,
                bool normaliseNames, bool post);

// For every field of dataset whose name is not a whole word of exclude
// (delimited by blank ; ( ) , . | CR LF, ignoring case), stores the name and
// the current value at the field's index. Both arrays are grown to the field
// count when shorter; entries of excluded fields keep what they held.
// Answers the number of fields stored.
int GetFieldValuesExcept(TDataSet *dataset, QStringList &names, const QString &exclude,
                         std::vector<Variant> &values);
// Puts values[i] into the field names[i] (fieldPutValue: only an existing
// field whose value differs) for every index except skipIndex.
void fieldsPutValues(TDataSet *dataset, const QStringList &names, int skipIndex,
                     const std::vector<Variant> &values);

// Deletes every record of an open dataset, with its controls disabled.
// False without a dataset or when it is closed; otherwise whether no record
// is left.
bool deleteAllDatasetRecords(TDataSet *dataset);

// The field-type tests of field_rules.h on a field; False for nullptr.
bool IsBlobField(const TField *field);
bool IsNumericField(const TField *field);
bool IsDateTimeField(const TField *field);
