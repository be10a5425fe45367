// Field-name normalising and the field-type tests.
#include "data/field_rules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

#include "foundation/file_names.h"

namespace {

constexpr int kMaxFieldNameLength = 30;

// Names as the databases compare them: without regard to letter case.
QString folded(const QString &name) { return name.toCaseFolded(); }

// Hands out numbered names "stem_k" that no name of the list has, ignoring
// case. The stem is the name cut so that "_k" still fits. There is one
// counter per stem and count of digits, and a number found taken is never
// tried again, so numbering a whole list takes time in proportion to its
// length.
class TNameNumbering {
 public:
  explicit TNameNumbering(const QStringList &names) {
    for (const QString &name : names) taken_.insert(folded(name));
  }

  QString next(const QString &name) {
    for (int digits = 1;; ++digits) {
      const QString stem = name.left(std::max(0, kMaxFieldNameLength - 1 - digits));
      if (size_t(digits) > counters_.size()) counters_.emplace_back();
      qint64 &k = counters_[size_t(digits - 1)][folded(stem)];
      const qint64 first = powerOfTen(digits - 1), limit = first * 10;
      for (k = std::max(k, first); k < limit; ++k) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(k);
        if (!taken_.contains(folded(candidate))) {
          taken_.insert(folded(candidate));
          ++k;
          return candidate;
        }
      }
    }
  }

 private:
  static qint64 powerOfTen(int exponent) {
    qint64 value = 1;
    while (exponent-- > 0) value *= 10;
    return value;
  }

  QSet<QString> taken_;
  std::vector<QHash<QString, qint64>> counters_;  // by digits - 1, then folded stem
};

// Every name that occurs more than once (ignoring case) is numbered, each
// occurrence in list order, with a name that no other entry has.
void numberDuplicates(QStringList &names) {
  QHash<QString, int> occurrences;
  for (const QString &name : names) ++occurrences[folded(name)];
  TNameNumbering numbering(names);
  for (QString &name : names)
    if (occurrences.value(folded(name)) > 1) name = numbering.next(name);
}

}  // namespace

void normalizeFieldNames(QStringList &names) {
  for (QString &name : names) {
    QString safe;
    MakeFileNameSafe(name, false, false, false, safe);
    name = safe.left(kMaxFieldNameLength);
  }
  numberDuplicates(names);
}

bool IsBlobType(TFieldType type) {
  return type == ftBlob || type == ftMemo || type == ftOraBlob || type == ftOraClob;
}

bool IsNumericType(TFieldType type) { return IsIntegerFieldType(type) || IsFloatFieldType(type); }

bool IsDateTimeType(TFieldType type) {
  return type == ftDate || type == ftTime || type == ftDateTime;
}
