// Dataset look-ups: active tests, locating by value, text or field list,
// and the field-name list.
#include "foundation/dataset_lookups.h"

#include <QRegularExpression>
#include <vector>

#include "foundation/small_text_routines.h"
#include "foundation/token_routines.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/dataset.h"
#include "platform/string_list.h"

namespace {

// The caller must pass a non-null dataset. The guard keeps controls disabled until the function
// returns, and the search ignores case.
bool locateQuietly(TDataSet *dataSet, const QString &fields, const TKeyValues &values) {
  // Data-aware controls stay still while a look-up moves the cursor.
  TControlsDisabled quiet(dataSet);
  return dataSet->Locate(fields, values, {loCaseInsensitive});
}

bool isIntegerField(const TField *field) { return IsIntegerFieldType(field->DataType()); }
bool isFloatField(const TField *field) { return IsFloatFieldType(field->DataType()); }

// The value a number field is searched with: the number the text holds, or
// -1 (no record has it) for a text that is no number of the field's kind.
Variant numberKey(const TField *field, const QString &text) {
  // The integer form takes an optional sign and digits only; the float form also allows one
  // decimal comma, so "12,5" passes and "12.5" does not.
  static const QRegularExpression integerText(QStringLiteral("^[+-]?[0-9]+$"));
  static const QRegularExpression floatText(QStringLiteral("^[+-]?[0-9]+(,[0-9]+)?$"));
  if (isIntegerField(field)) {
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // Both tests are needed: the pattern rejects blanks and other characters, and ok rejects digit
    // strings too long for qint64. A failure searches for -1.
    return integerText.match(text).hasMatch() && ok ? Variant(number) : Variant(-1);
  }
  if (!floatText.match(text).hasMatch()) return Variant(-1);
  return Variant(QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
}

}  // namespace

bool isDataSetActive(const TDataSet *dataSet) { return dataSet && dataSet->Active(); }

bool isDataSourceActive(const TDataSource *dataSource) {
  return dataSource && isDataSetActive(dataSource->DataSet());
}

bool locateFieldValue(TDataSet *dataSet, const QString &fieldName, const Variant &value) {
  if (!isDataSetActive(dataSet) || isEmpty(fieldName) || value.IsNull() ||
      isEmpty(value.ToString()))
    return false;
  const TField *field = dataSet->FindField(fieldName);
  if (!field) return false;
  // A current record that already holds the value (ignoring case) answers True without moving the
  // cursor.
  if (field->AsVariant().ToString().compare(value.ToString(), Qt::CaseInsensitive) == 0)
    return true;
  return locateQuietly(dataSet, fieldName, value);
}

bool locateFieldText(TDataSet *dataSet, const QString &fieldName, const QString &text) {
  if (!isDataSetActive(dataSet) || isEmpty(fieldName) || isEmpty(text)) return false;
  const TField *field = dataSet->FindField(fieldName);
  if (!field) return false;
  const QString current = field->AsString().trimmed();
  // Unlike locateFieldValue, this first test is case-sensitive against the trimmed current value.
  if (current == text) return true;
  const bool number = isIntegerField(field) || isFloatField(field);
  if (locateQuietly(dataSet, fieldName, number ? numberKey(field, text) : Variant(text)))
    return true;
  // The fallback accepts a lower-case text of the current value: with "Abc" current, "abc" fails
  // the first test but passes here when the locate finds nothing.
  return text == current.toLower();
}

bool locateByFieldList(TDataSet *dataSet, const QString &fieldNames, const QString &values) {
  // Only a null dataset is rejected here; whether it is open is not tested.
  if (!dataSet || isEmpty(fieldNames) || isEmpty(values)) return false;
  TStringList parts;
  strToList(&parts, values, QStringLiteral(";"), true, true);
  std::vector<Variant> keyValues;
  for (int i = 0; i < parts.Count(); ++i) keyValues.emplace_back(parts[i]);
  // As many field names as there are values are taken, so two values are located in the first two
  // names.
  const QString fields = getToken(fieldNames, QStringLiteral(";"), 1, parts.Count());
  return locateQuietly(dataSet, fields, TKeyValues(std::move(keyValues)));
}

void dataSetFieldNames(const TDataSet *dataSet, QString &text) {
  if (dataSet)
    for (const TField *field : dataSet->Fields()) text += field->FieldName().toUpper() + QLatin1Char(';');
  while (text.endsWith(QLatin1Char(' '))) text.chop(1);
}
