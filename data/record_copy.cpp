// Record copies between datasets, field names and values by name, deleting
// all records and the field-type tests.
#include "data/record_copy.h"

#include "data/dataset_routines.h"
#include "foundation/message_output.h"
#include "foundation/sql_search.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

namespace {

// names[i] belongs to values[i], so the names can be normalised in place and still be read back
// against their values by the same index.
struct FieldValues {
  QStringList names;
  std::vector<Variant> values;
};

// Collects the whole record before destination is touched, so an Append on destination comes only
// after every value of source has been read.
FieldValues currentValues(const TDataSet *dataset) {
  FieldValues collected;
  for (const TField *field : dataset->Fields()) {
    collected.names.append(field->FieldName());
    collected.values.push_back(field->AsVariant());
  }
  return collected;
}

// Both sides are wrapped in ";" so only whole entries match: with exclude "ID;NAME" the list
// ";ID;NAME;" contains ";name;" (ignoring case) but not ";nam;".
bool isExcluded(const QString &name, const QString &exclusion) {
  return exclusion.contains(QLatin1Char(';') + name + QLatin1Char(';'), Qt::CaseInsensitive);
}

void putValues(TDataSet *destination, const FieldValues &collected, const QString &exclude) {
  const QString exclusion = QLatin1Char(';') + exclude + QLatin1Char(';');
  for (qsizetype i = 0; i < collected.names.size(); ++i) {
    const QString &name = collected.names.at(i);
    if (name.trimmed().isEmpty() || isExcluded(name, exclusion)) continue;
    fieldPutValue(destination, name, collected.values.at(size_t(i)));
  }
}

}  // namespace

bool RecordCopy(TDataSet *source, TDataSet *destination, bool append, const QString &exclude,
                bool normaliseNames, bool post) {
  if (!source || !destination) return false;
  try {
    // A source without fields answers True before Append, so destination gets no empty record.
    if (source->FieldCount() == 0) return true;
    FieldValues collected = currentValues(source);
    if (normaliseNames) normalizeFieldNames(collected.names);
    if (append) destination->Append();
    putValues(destination, collected, exclude);
    if (post) destination->Post();
    return true;
  } catch (const Exception &e) {
    ReportException(e, destination, QStringLiteral("Fehler bei RecordCopy(): ") + e.Message());
    return false;
  }
}

int GetFieldValuesExcept(TDataSet *dataset, QStringList &names, const QString &exclude,
                         std::vector<Variant> &values) {
  // Both arrays are only grown, never shrunk, so index i stays the field's index and an excluded
  // field's slot keeps whatever it held.
  const int count = dataset->FieldCount();
  while (names.size() < count) names.append(QString());
  if (values.size() < size_t(count)) values.resize(size_t(count));
  int stored = 0;
  for (int i = 0; i < count; ++i) {
    const TField *field = dataset->Fields()[i];
    // A positive position means the name is a whole word of exclude: with exclude "SID, CODE" the
    // field CODE is excluded but CODE2 is not.
    if (posWord(field->FieldName(), exclude) > 0) continue;
    names[i] = field->FieldName();
    values[size_t(i)] = field->AsVariant();
    ++stored;
  }
  return stored;
}

void fieldsPutValues(TDataSet *dataset, const QStringList &names, int skipIndex,
                     const std::vector<Variant> &values) {
  // Stops at the shorter of the two arrays; a skipIndex of -1 or one past the end skips nothing.
  for (qsizetype i = 0; i < names.size() && size_t(i) < values.size(); ++i)
    if (i != skipIndex) fieldPutValue(dataset, names.at(i), values.at(size_t(i)));
}

bool deleteAllDatasetRecords(TDataSet *dataset) {
  if (!dataset || !dataset->Active()) return false;
  dataset->DisableControls();
  try {
    dataset->First();
    while (!dataset->Eof()) dataset->Delete();
  } catch (...) {
    // Controls are enabled again before the exception goes on, so a failed delete does not leave
    // the bound controls disabled.
    dataset->EnableControls();
    throw;
  }
  dataset->EnableControls();
  // The answer is taken from RecordCount rather than from the loop ending at Eof.
  return dataset->RecordCount() == 0;
}

bool IsBlobField(const TField *field) { return field && IsBlobType(field->DataType()); }
bool IsNumericField(const TField *field) { return field && IsNumericType(field->DataType()); }
bool IsDateTimeField(const TField *field) { return field && IsDateTimeType(field->DataType()); }
