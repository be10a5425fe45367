// TParam and TParams: the named parameters of a statement, with their
// types and values, and the finding of the ":name" markers in SQL text.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/dataset/dataset_types.h"
#include "platform/date_time.h"
#include "platform/variant.h"

class DbValue;

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
 public:
  explicit TParam(const QString &name = QString(), TFieldType type = ftUnknown,
                  TParamType paramType = ptInput)
      : name_(name), dataType_(type), paramType_(paramType) {}

  QString Name() const { return name_; }
  void SetName(const QString &name) { name_ = name; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType type) { dataType_ = type; }
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType type) { paramType_ = type; }

  // The value; a new parameter holds none (unassigned).
  Variant Value() const { return value_; }
  // Sets the value; the data type follows the value's kind while it is
  // ftUnknown.
  void SetValue(const Variant &value);
  bool IsNull() const { return value_.IsNull() || value_.IsEmpty(); }
  void Clear() { value_ = Variant::Null(); }

  QString AsString() const { return value_.ToString(); }
  void SetAsString(const QString &value);   // type ftString
  int AsInteger() const { return value_.ToInt(); }
  void SetAsInteger(int value);             // type ftInteger
  qint64 AsLargeInt() const { return value_.ToInt64(); }
  void SetAsLargeInt(qint64 value);         // type ftLargeint
  double AsFloat() const { return value_.ToDouble(); }
  void SetAsFloat(double value);            // type ftFloat
  TDateTime AsDateTime() const { return TDateTime(value_.ToDouble()); }
  void SetAsDateTime(TDateTime value);      // type ftDateTime
  void SetAsMemo(const QString &value);     // type ftMemo

  // The value in the drivers' form: texts as texts, numbers as numbers,
  // dates as wall-clock date-times, NULL for empty and Null.
  DbValue ToDbValue() const;

 private:
  QString name_;
  TFieldType dataType_;
  TParamType paramType_;
  Variant value_;
};

// An ordered list of parameters. Names compare without regard to case.
// The list owns its parameters; pointers stay valid until the parameter is
// removed or the list cleared.
class TParams {
 public:
  TParams() = default;
  TParams(const TParams &other) { Assign(other); }
  TParams &operator=(const TParams &other) {
    if (this != &other) Assign(other);
    return *this;
  }

  int Count() const { return int(items_.size()); }
  TParam &Items(int index) const { return *items_.at(size_t(index)); }
  TParam &operator[](int index) const { return Items(index); }
  // nullptr when there is none.
  TParam *FindParam(const QString &name) const;
  // Raises EDatabaseError "Parameter 'X' not found".
  TParam &ParamByName(const QString &name) const;
  TParam &CreateParam(TFieldType type, const QString &name, TParamType paramType = ptInput);
  void Clear() { items_.clear(); }
  void Assign(const TParams &other);
  // Values by name from other; parameters of other that this list lacks
  // are left out.
  void AssignValues(const TParams &other);
  bool IsEqual(const TParams &other) const;

  // The names of the ":name" parameters of sql, one per distinct name
  // (without regard to case) in the order of first appearance. Markers in
  // quoted literals, quoted identifiers and comments do not count, nor
  // does "::" or a colon without a name. With doCreate the list is
  // rebuilt: a parameter whose name was there before keeps its value and
  // type. Answers sql unchanged.
  QString ParseSQL(const QString &sql, bool doCreate);
  static QStringList ParameterNames(const QString &sql);

 private:
  std::vector<std::unique_ptr<TParam>> items_;
};
