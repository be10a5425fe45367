// Parameters of a statement and the finding of their ":name" markers.
#include "platform/dataset/params.h"

#include <QHash>

#include "platform/dataset/cell_convert.h"
#include "platform/db/db_value.h"
#include "platform/db/sql_parameter_markers.h"

namespace {

// Gives SetValue the type for an untyped parameter: texts become ftString, 64-bit ordinals
// ftLargeint, other ordinals ftInteger; kinds not listed stay ftUnknown.
TFieldType typeOfValue(const Variant &value) {
  if (value.IsText()) return ftString;
  if (value.IsOrdinal()) return value.VarType() == varInt64 ? ftLargeint : ftInteger;
  switch (value.VarType()) {
    case varBoolean: return ftBoolean;
    case varDate: return ftDateTime;
    case varSingle: case varDouble: return ftFloat;
    case varCurrency: return ftCurrency;
    default: return ftUnknown;
  }
}

}  // namespace

void TParam::SetValue(const Variant &value) {
  value_ = value;
  // Only an untyped parameter takes its type from the value; once typed, later values of another
  // kind leave the type as it is.
  if (dataType_ == ftUnknown) dataType_ = typeOfValue(value);
}

void TParam::SetAsString(const QString &value) {
  value_ = Variant(value);
  dataType_ = ftString;
}

void TParam::SetAsInteger(int value) {
  value_ = Variant(value);
  dataType_ = ftInteger;
}

void TParam::SetAsLargeInt(qint64 value) {
  value_ = Variant(value);
  dataType_ = ftLargeint;
}

void TParam::SetAsFloat(double value) {
  value_ = Variant(value);
  dataType_ = ftFloat;
}

void TParam::SetAsDateTime(TDateTime value) {
  value_ = Variant(value);
  dataType_ = ftDateTime;
}

void TParam::SetAsMemo(const QString &value) {
  value_ = Variant(value);
  dataType_ = ftMemo;
}

DbValue TParam::ToDbValue() const { return VariantToDbValue(value_); }

TParam *TParams::FindParam(const QString &name) const {
  for (const auto &param : items_)
    if (param->Name().compare(name, Qt::CaseInsensitive) == 0) return param.get();
  return nullptr;
}

TParam &TParams::ParamByName(const QString &name) const {
  TParam *param = FindParam(name);
  if (!param) throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
  return *param;
}

TParam &TParams::CreateParam(TFieldType type, const QString &name, TParamType paramType) {
  items_.push_back(std::make_unique<TParam>(name, type, paramType));
  return *items_.back();
}

void TParams::Assign(const TParams &other) {
  // The copy is built in full before the swap, so an exception while copying leaves this list
  // unchanged; the old parameters are freed when copy goes out of scope.
  std::vector<std::unique_ptr<TParam>> copy;
  copy.reserve(other.items_.size());
  for (const auto &param : other.items_) copy.push_back(std::make_unique<TParam>(*param));
  items_.swap(copy);
}

void TParams::AssignValues(const TParams &other) {
  for (size_t i = 0; i < other.items_.size(); ++i) {
    const auto &param = other.items_[i];
    // Both lists mostly come from one statement (names unique): the same
    // place first, so that many parameters cost no quadratic search.
    TParam *mine = i < items_.size() && items_[i]->Name().compare(param->Name(), Qt::CaseInsensitive) == 0
                       ? items_[i].get()
                       : FindParam(param->Name());
    if (mine) {
      // The type is copied first, so SetValue derives a type of its own only when other's
      // parameter had none.
      mine->SetDataType(param->DataType());
      mine->SetValue(param->Value());
    }
  }
}

bool TParams::IsEqual(const TParams &other) const {
  // Equality is by position and names compare with case here, so the same parameters in another
  // order, or named "Id" and "ID", are unequal.
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    const TParam &a = Items(i);
    const TParam &b = other.Items(i);
    if (a.Name() != b.Name() || a.DataType() != b.DataType() || !(a.Value() == b.Value())) return false;
  }
  return true;
}

QStringList TParams::ParameterNames(const QString &sql) {
  QStringList names;
  // Empty names from the scanner are dropped.
  for (const QString &name : scanParameterMarkers(sql).names)
    if (!name.isEmpty()) names.append(name);
  return names;
}

QString TParams::ParseSQL(const QString &sql, bool doCreate) {
  if (!doCreate) return sql;
  const QStringList names = ParameterNames(sql);
  // The same statement again, or one of the same parameters: the list
  // stays as it is (its names are then unique, as the new ones are).
  const auto same = [&](qsizetype i) {
    return items_[size_t(i)] && items_[size_t(i)]->Name().compare(names[i], Qt::CaseInsensitive) == 0;
  };
  // When count and every name match in order, the list, values and types stay as they are:
  // parameters A and B and SQL using ":a" then ":b" return at once.
  if (qsizetype(items_.size()) == names.size()) {
    qsizetype i = 0;
    while (i < names.size() && same(i)) ++i;
    if (i == names.size()) return sql;
  }
  std::vector<std::unique_ptr<TParam>> rebuilt;
  // An old parameter of the same name keeps its value; the last of equal names wins.
  QHash<QString, size_t> old;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]) old.insert(items_[i]->Name().toCaseFolded(), i);
  for (const QString &name : names) {
    std::unique_ptr<TParam> param;
    const auto found = old.constFind(name.toCaseFolded());
    // Moving out leaves a null in items_, so a second name folding to the same key finds null and
    // gets a fresh parameter below.
    if (found != old.constEnd()) param = std::move(items_[found.value()]);
    if (!param) param = std::make_unique<TParam>(name, ftUnknown, ptInput);
    rebuilt.push_back(std::move(param));
  }
  // Old parameters that the SQL no longer names are destroyed with rebuilt, and pointers to them
  // become invalid.
  items_.swap(rebuilt);
  return sql;
}
