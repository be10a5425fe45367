// The client-side filter of a dataset: parsing and evaluating the filter
// expressions that the system writes.
//
// Syntax (keywords in any case):
//   expr    := term { OR term }
//   term    := factor { AND factor }
//   factor  := NOT factor | "(" expr ")" | compare
//   compare := operand ( op operand | [NOT] IN "(" operand { "," operand } ")"
//                        | [NOT] LIKE operand | IS [NOT] NULL )
//   op      := "=" | "<>" | "<" | "<=" | ">" | ">="
//   operand := field name (letters, digits, "_", "$", "#", or any text in
//              "[ ]") | 'text' ('' for a quote) | number (optional sign,
//              decimal point)
// A text compared with a date field is read as a date ("dd.mm.yyyy" with an
// optional time), with a number field as a number. LIKE takes "%" for any
// run of characters and "_" for one. A comparison with NULL is false; only
// IS [NOT] NULL tests it. Anything else raises EDatabaseError "Illegal
// filter expression".
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A value as the filter compares it.
struct FilterValue {
  enum Kind { Null, Number, Text, Date };
  Kind kind = Null;
  double number = 0.0;  // Number, and Date as a day count
  QString text;

  static FilterValue OfNumber(double v) { return FilterValue{Number, v, QString()}; }
  static FilterValue OfDate(double v) { return FilterValue{Date, v, QString()}; }
  static FilterValue OfText(QString v) { return FilterValue{Text, 0.0, std::move(v)}; }
};

class FilterExpression {
 public:
  // Parses text; raises EDatabaseError "Illegal filter expression".
  static std::shared_ptr<const FilterExpression> Parse(const QString &text);
  ~FilterExpression();

  // The field names the expression reads, each once, as first written.
  const QStringList &FieldNames() const { return names_; }
  // fieldValue(i) answers the value of FieldNames()[i] for the row at hand.
  bool Evaluate(const std::function<FilterValue(int)> &fieldValue, bool caseInsensitive) const;

  struct Node;

 private:
  FilterExpression() = default;
  QStringList names_;
  std::unique_ptr<Node> root_;
  friend class FilterParser;
};
