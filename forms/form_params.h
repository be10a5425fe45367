// The two parameter objects of a standard form: TnmqStdFormParamsObj (the
// general parameters) and TnmqStdFormDBGridParamsObj (those of a form with
// a list). A new object holds the design defaults; a form's call record is
// applied to them when the form is opened.
#pragma once

#include <QString>

#include "forms/form_modes.h"
#include "platform/string_list.h"
#include "platform/tobject.h"

class QObject;

class TnmqStdFormParamsObj : public TObject {
 public:
  TnmqStdFormParamsObj() = default;
  TnmqStdFormParamsObj(const TnmqStdFormParamsObj &) = delete;
  TnmqStdFormParamsObj &operator=(const TnmqStdFormParamsObj &) = delete;

  // Copies every member, lines of lists and image lists by reference, when
  // the source is a TnmqStdFormParamsObj (or a descendant); any other
  // source, or none, changes nothing.
  virtual void Assign(const TObject *source);

  QString Title;
  QString Winname;         // the form's component name when empty
  QString Formname;        // the form's base name when empty
  QString Formname_Label;  // placement key: Formname + "_" + the record's Label
  TStdFormModus Modus = stdfmod_Edit;
  TStdFormFormstyle Formstyle = stdffs_Container;
  QString Inifile;
  bool Localmessage = false;  // status texts in the form's own status bar

  bool InsertPending = false;
  bool Deleting = false;
  bool ReadOnly = false;
  QString ResultText;
  int ResultCode = 0;
  QString MenuSID;
  QString MenuFB;
  QString ObjectSID;
  QString ObjectCode;
  QString S17Sid;
  QObject *IconsLarge = nullptr;  // image lists, not owned
  QObject *IconsSmall = nullptr;

  // The lists: read through the getters; the setters copy the lines of the
  // given list and never take it over.
  TStringList &Params() { return params_; }  // name=value option lines
  const TStringList &Params() const { return params_; }
  void SetParams(const TStringList &lines);
  TStringList &SqlFilter() { return sqlFilter_; }
  const TStringList &SqlFilter() const { return sqlFilter_; }
  void SetSqlFilter(const TStringList &lines);
  TStringList &SqlFilterBasic() { return sqlFilterBasic_; }
  const TStringList &SqlFilterBasic() const { return sqlFilterBasic_; }
  void SetSqlFilterBasic(const TStringList &lines);
  TStringList &SqlFilterAll() { return sqlFilterAll_; }
  const TStringList &SqlFilterAll() const { return sqlFilterAll_; }
  void SetSqlFilterAll(const TStringList &lines);
  TStringList &SqlFilterDefault() { return sqlFilterDefault_; }
  const TStringList &SqlFilterDefault() const { return sqlFilterDefault_; }
  void SetSqlFilterDefault(const TStringList &lines);
  TStringList &SqlFilterNew() { return sqlFilterNew_; }
  const TStringList &SqlFilterNew() const { return sqlFilterNew_; }
  void SetSqlFilterNew(const TStringList &lines);
  TStringList &SqlFilterEdit() { return sqlFilterEdit_; }
  const TStringList &SqlFilterEdit() const { return sqlFilterEdit_; }
  void SetSqlFilterEdit(const TStringList &lines);

 private:
  TStringList params_;
  TStringList sqlFilter_;
  TStringList sqlFilterBasic_;
  TStringList sqlFilterAll_;
  TStringList sqlFilterDefault_;
  TStringList sqlFilterNew_;
  TStringList sqlFilterEdit_;
};

class TnmqStdFormDBGridParamsObj : public TObject {
 public:
  TnmqStdFormDBGridParamsObj() = default;
  TnmqStdFormDBGridParamsObj(const TnmqStdFormDBGridParamsObj &) = delete;
  TnmqStdFormDBGridParamsObj &operator=(const TnmqStdFormDBGridParamsObj &) = delete;

  // As TnmqStdFormParamsObj::Assign, for sources of this class.
  virtual void Assign(const TObject *source);

  TStdFormViewmode StartViewMode = stdfvm_Both;
  TStdFormViewmodes EnabledViewModes{stdfvm_List, stdfvm_Both, stdfvm_Form};
  bool ShowLeftDetail = false;
  bool ShowGridLeft = false;
  bool LoadAllEditRecords = false;
  QString BezField = QStringLiteral("BEZ");
  bool UseEditDataset = true;
  bool UseTreelist = false;
  QString ExternalLinks;

  TStringList &SqlGrid() { return sqlGrid_; }  // SQL text of the list
  const TStringList &SqlGrid() const { return sqlGrid_; }
  void SetSqlGrid(const TStringList &lines);

 private:
  TStringList sqlGrid_;
};

// Replaces the lines of target by those of source (objects are not copied).
void copyLines(TStringList &target, const TStringList &source);
