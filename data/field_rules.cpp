// Field-name normalising and the field-type tests.
#include "data/field_rules.h"

#include "foundation/file_names.h"

namespace {

constexpr int kMaxFieldNameLength = 30;

// The k-th of several equal names: shortened so that "_k" still fits.
QString numberedName(const QString &name, int k) {
  const QString suffix = QLatin1Char('_') + QString::number(k);
  return name.left(kMaxFieldNameLength - suffix.size()) + suffix;
}

void numberDuplicates(QStringList &names, const QString &name) {
  if (names.count(name) < 2) return;
  int k = 0;
  for (QString &entry : names)
    if (entry == name) entry = numberedName(name, ++k);
}

}  // namespace

void normalizeFieldNames(QStringList &names) {
  for (QString &name : names) {
    QString safe;
    MakeFileNameSafe(name, false, false, false, safe);
    name = safe.left(kMaxFieldNameLength);
  }
  for (qsizetype i = 0; i < names.size(); ++i) numberDuplicates(names, QString(names.at(i)));
}

bool IsBlobType(TFieldType type) {
  return type == ftBlob || type == ftMemo || type == ftOraBlob || type == ftOraClob;
}

bool IsNumericType(TFieldType type) { return IsIntegerFieldType(type) || IsFloatFieldType(type); }

bool IsDateTimeType(TFieldType type) {
  return type == ftDate || type == ftTime || type == ftDateTime;
}
