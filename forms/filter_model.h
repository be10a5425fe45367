// The filter model: the criteria of one run of the filter dialog and the
// three results made from what the user entered, the SQL condition (where
// text), the named parameter lines other SQL texts draw on, and the
// readable description. The model knows no controls; the filter connection
// copies the controls' values into the criteria.
//
// Parameter lines: a value v offered under key K is written as "K=v",
// "P.K=v" and, when v is not empty, "#K=v" and "#P.K=v" (P the criterion's
// Prefix, the definition name). SQL texts refer to them as "::K::"; the
// "#" form is filled only by a non-empty value and a condition line still
// holding "::#" afterwards is dropped.
//
// Typed values never become SQL text of their own: inside a condition they
// stand as quoted literals (see filter_sql_literals.h), and neither the
// macro language nor the line removal acts on them. The parameter lines
// handed to a caller hold the values as entered.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/date_time.h"
#include "platform/tobject.h"

class TFilterModel;
class TSqlLiterals;
class TStringList;

// The part of text after the last separator; the whole text when the
// separator does not occur.
QString strAfterLast(const QString &text, const QString &separator);

class TFilterCriteria : public TObject {
 public:
  TFilterCriteria(const QString &name, const QString &fieldname, const QString &tablename);

  QString Fieldname;
  QString Tablename;
  QString Name;
  QString Description;
  QString Prefix;
  QString Caption;
  bool CaseSensitive = false;
  bool UseLike = true;
  bool Visible = true;

  // The criterion's SQL condition; empty when it contributes none. Typed
  // values in it are already quoted.
  QString GetSqlText();
  // The same with typed values left as marks of literals (for the model,
  // which resolves them after its own replacements).
  virtual QString GetSqlText(TSqlLiterals &literals) = 0;
  // Appends the parameter lines; nothing for a null list.
  virtual void AddParamLines(TStringList *lines) = 0;
  // The parameter lines with typed values as marks of literals.
  virtual void AddSqlParamLines(TStringList *lines, TSqlLiterals &literals);
  // Caption;Description[;value], or empty.
  virtual QString GetDescription() = 0;

 protected:
  // The column, after "Tablename." when a table alias is set.
  QString column() const;
  // The key of the N forms: Name after its last ".".
  QString shortName() const { return strAfterLast(Name, QStringLiteral(".")); }
  // The four lines of value under key (the "#" forms only for a non-empty
  // value; prefix forms only with a prefix).
  static void addLines(TStringList *lines, const QString &key, const QString &value, const QString &prefix);
};

struct TCaseInfoItem : public TObject {
  QString Name, Value, Sql, Description;
};

class TCaseFilterCriteria : public TFilterCriteria {
 public:
  TCaseFilterCriteria(const QString &name, const QString &fieldname, const QString &tablename, bool acceptEmpty,
                      bool oneOf);

  int ItemIndex = -1;
  int InitialState = -1;
  QString NullValue;
  bool OneOf;
  std::vector<std::unique_ptr<TCaseInfoItem>> Items;

  // The new item's index; -1 (nothing added) when empty items are not
  // accepted and value and sql are both empty.
  int AddItem(const QString &name, const QString &value, const QString &sql, const QString &description);
  // Accepts -1 up to the last index; anything else answers false and keeps
  // ItemIndex.
  bool SelectItem(int index);

  using TFilterCriteria::GetSqlText;
  QString GetSqlText(TSqlLiterals &literals) override;
  void AddParamLines(TStringList *lines) override;
  QString GetDescription() override;

 private:
  bool acceptEmpty_;
};

class TDateFilterCriteria : public TFilterCriteria {
 public:
  using TFilterCriteria::TFilterCriteria;

  TDateTime DateFrom = 0;
  TDateTime DateTo = 0;
  QString Sql;
  bool SingleDate = false;

  using TFilterCriteria::GetSqlText;
  QString GetSqlText(TSqlLiterals &literals) override;
  void AddParamLines(TStringList *lines) override;
  QString GetDescription() override;

 private:
  QString fromText() const;  // "31.12.1920" when not valid
  QString toText() const;    // the day after DateTo, or "01.01.9999"
};

class TStringFilterCriteria : public TFilterCriteria {
 public:
  TStringFilterCriteria(const QString &name, const QString &fieldname, const QString &tablename);
  ~TStringFilterCriteria() override;

  std::unique_ptr<TFilterModel> SubFilter;
  std::unique_ptr<TStringList> Values;
  QString Sql;
  QString SqlMatch;
  bool UseMatchSql = false;
  QString Value;
  QString DisplayText;

  // Values := text split at the separator characters outside single quotes
  // and round brackets; an empty text gives no value.
  void SetValues(const QString &text, const QString &separator);
  // The lines of one value: "?" becomes "_", "#" and "*" become "%", upper
  // case unless CaseSensitive. Key: reduced criterion name and "." and line
  // name, or either alone when the other is empty.
  void AddParamLine(const QString &value, TStringList *lines, const QString &criterionName,
                    const QString &lineName, const QString &prefix);

  using TFilterCriteria::GetSqlText;
  QString GetSqlText(TSqlLiterals &literals) override;
  void AddParamLines(TStringList *lines) override;
  void AddSqlParamLines(TStringList *lines, TSqlLiterals &literals) override;
  QString GetDescription() override;

 private:
  void addAllLines(TStringList *lines, TSqlLiterals *literals);
  void addLine(const QString &value, TStringList *lines, const QString &criterionName, const QString &lineName,
               const QString &prefix, TSqlLiterals *literals, bool sql = false);
  QString plainTerms(TSqlLiterals &literals) const;
};

class TCompareFilterCriteria : public TFilterCriteria {
 public:
  using TFilterCriteria::TFilterCriteria;

  QString Value;
  QString Operator;
  QString Sql;

  using TFilterCriteria::GetSqlText;
  QString GetSqlText(TSqlLiterals &literals) override;
  void AddParamLines(TStringList *lines) override;
  void AddSqlParamLines(TStringList *lines, TSqlLiterals &literals) override;
  QString GetDescription() override;

 private:
  void addAll(TStringList *lines, const QString &value, const QString &op);
};

class TFilterModel : public TObject {
 public:
  explicit TFilterModel(const QString &name);
  ~TFilterModel() override;

  std::vector<std::unique_ptr<TFilterCriteria>> Criteria;
  QString Name;
  bool AndJoin = true;

  // Takes ownership; the new index, or -1 for null.
  int Add(TFilterCriteria *criterion);
  int Count() const { return static_cast<int>(Criteria.size()); }
  void Clear();
  // Every criterion's parameter lines, in list order.
  void CollectParams(TStringList *lines);
  // Each contributing criterion's condition as "(" CRLF text CRLF ")",
  // joined by " AND " (AndJoin) or " OR ", the whole framed the same way;
  // empty when no criterion contributes.
  QString GetWhereText();
  // A lookup's filter template with the parameter lines of all criteria
  // put in and the macro language expanded; the values stand in it as
  // quoted literals, as in the where text.
  QString ExpandFilterTemplate(const QString &filterTemplate);
  // Adds the description lines, grouped by caption; false for a null list.
  bool GetDescription(TStringList *lines);
};
