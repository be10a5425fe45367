// Dataset routines: fieldValueDiffers and the fieldPut family.
#include "data/dataset_routines.h"

#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/date_time.h"
#include "platform/date_time_format.h"

namespace {

// Puts the dataset in edit state only when it is neither editing nor inserting, so a pending
// insert stays an insert.
void ensureEditState(TDataSet *dataSet) {
  if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) dataSet->Edit();
}

bool isDateKind(const TField *field) {
  return field->DataType() == ftDate || field->DataType() == ftDateTime;
}

// A date, optionally followed by a blank and a time, in the locale's short
// date and long time forms. Raises EConvertError for anything else.
TDateTime textToDateTime(const QString &text) {
  const QString trimmed = text.trimmed();
  // Only the first blank separates date and time; the rest is trimmed and read as a time.
  const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
  if (blank < 0) return StrToDate(trimmed);
  const TDateTime date = StrToDate(trimmed.left(blank));
  const TDateTime time = StrToTime(trimmed.mid(blank + 1).trimmed());
  // Date and time add up as day number plus day fraction.
  return TDateTime(date.Value() + time.Value());
}

// Stored dates begin at 31.12.1920; earlier ones are typing errors.
TDateTime notBeforeEarliestDate(TDateTime value) {
  // An early date is clamped rather than rejected, so it is stored as the earliest date.
  const TDateTime earliest = EncodeDate(1920, 12, 31);
  return value < earliest ? earliest : value;
}

}  // namespace

bool fieldValueDiffers(const TField *field, const Variant &value) {
  if (!field || field->DataType() == ftAutoInc || field->FieldKind() != fkData ||
      field->ReadOnly())
    return false;
  // The values are compared as text, so an integer 1 and the string "1" count as equal and nothing
  // is written.
  return field->AsVariant().ToString() != value.ToString();
}

int fieldPutValue(TDataSet *dataSet, const QString &name, const Variant &value) {
  TField *field = dataSet->FindField(name);
  // A missing field (null) fails this test, so nothing is written and 1 is still answered.
  if (fieldValueDiffers(field, value)) {
    ensureEditState(dataSet);
    field->SetValue(value);
  }
  return 1;
}

int fieldPutString(TDataSet *dataSet, const QString &name, const QString &text) {
  if (!dataSet->Active()) {
    LogInternalWarning(QStringLiteral("fieldPutString: ds nicht aktiv ") + dataSet->Name());
    return 0;
  }
  TField *field = dataSet->FindField(name);
  if (!field) {
    LogInternalWarning(QStringLiteral("fieldPutString: feldname '") + name +
                       QStringLiteral("' nicht gefunden in ") + dataSet->Name());
    return 0;
  }
  return fieldPutStringByField(field, text);
}

int fieldPutStringByField(TField *field, const QString &text) {
  // An unchanged value answers 1 without entering edit state.
  if (!fieldValueDiffers(field, Variant(text))) return 1;
  ensureEditState(field->DataSet());
  if (field->IsBlob())
    field->SetAsString(text);
  else if (isDateKind(field))
    text.trimmed().isEmpty() ? field->Clear()
                             : field->SetAsDateTime(notBeforeEarliestDate(textToDateTime(text)));
  else
    field->SetText(text);
  return 1;
}
