// Copying the parameter objects of a standard form and their list setters.
#include "forms/form_params.h"

void copyLines(TStringList &target, const TStringList &source) {
  // A self-copy returns at once, because clearing target would also empty source. Otherwise target
  // ends up with exactly source's lines in order; an empty source leaves target empty.
  if (&target == &source) return;
  target.Clear();
  target.AddStrings(source.toQStringList());
}

// Every list setter goes through copyLines, so this object never shares a list with its caller.
void TnmqStdFormParamsObj::SetParams(const TStringList &lines) { copyLines(params_, lines); }
void TnmqStdFormParamsObj::SetSqlFilter(const TStringList &lines) { copyLines(sqlFilter_, lines); }
void TnmqStdFormParamsObj::SetSqlFilterBasic(const TStringList &lines) { copyLines(sqlFilterBasic_, lines); }
void TnmqStdFormParamsObj::SetSqlFilterAll(const TStringList &lines) { copyLines(sqlFilterAll_, lines); }
void TnmqStdFormParamsObj::SetSqlFilterDefault(const TStringList &lines) { copyLines(sqlFilterDefault_, lines); }
void TnmqStdFormParamsObj::SetSqlFilterNew(const TStringList &lines) { copyLines(sqlFilterNew_, lines); }
void TnmqStdFormParamsObj::SetSqlFilterEdit(const TStringList &lines) { copyLines(sqlFilterEdit_, lines); }

// The dynamic cast rejects any source that is not of this class, and self-assignment is skipped.
// For example, a TnmqStdFormDBGridParamsObj source changes nothing, since it does not derive from
// this class. Scalars and the image-list pointers are copied as values.
void TnmqStdFormParamsObj::Assign(const TObject *source) {
  const auto *src = dynamic_cast<const TnmqStdFormParamsObj *>(source);
  if (!src || src == this) return;
  Title = src->Title;
  Winname = src->Winname;
  Formname = src->Formname;
  Formname_Label = src->Formname_Label;
  Modus = src->Modus;
  Formstyle = src->Formstyle;
  Inifile = src->Inifile;
  Localmessage = src->Localmessage;
  InsertPending = src->InsertPending;
  Deleting = src->Deleting;
  ReadOnly = src->ReadOnly;
  ResultText = src->ResultText;
  ResultCode = src->ResultCode;
  MenuSID = src->MenuSID;
  MenuFB = src->MenuFB;
  ObjectSID = src->ObjectSID;
  ObjectCode = src->ObjectCode;
  S17Sid = src->S17Sid;
  IconsLarge = src->IconsLarge;
  IconsSmall = src->IconsSmall;
  // The lists come last and replace rather than append, so lines this object held before are gone.
  SetParams(src->params_);
  SetSqlFilter(src->sqlFilter_);
  SetSqlFilterBasic(src->sqlFilterBasic_);
  SetSqlFilterAll(src->sqlFilterAll_);
  SetSqlFilterDefault(src->sqlFilterDefault_);
  SetSqlFilterNew(src->sqlFilterNew_);
  SetSqlFilterEdit(src->sqlFilterEdit_);
}

void TnmqStdFormDBGridParamsObj::SetSqlGrid(const TStringList &lines) { copyLines(sqlGrid_, lines); }

// Follows the same pattern for grid parameters: only this class's own fields and the SQL grid
// lines are copied.
void TnmqStdFormDBGridParamsObj::Assign(const TObject *source) {
  const auto *src = dynamic_cast<const TnmqStdFormDBGridParamsObj *>(source);
  if (!src || src == this) return;
  StartViewMode = src->StartViewMode;
  EnabledViewModes = src->EnabledViewModes;
  ShowLeftDetail = src->ShowLeftDetail;
  ShowGridLeft = src->ShowGridLeft;
  LoadAllEditRecords = src->LoadAllEditRecords;
  BezField = src->BezField;
  UseEditDataset = src->UseEditDataset;
  UseTreelist = src->UseTreelist;
  ExternalLinks = src->ExternalLinks;
  SetSqlGrid(src->sqlGrid_);
}
