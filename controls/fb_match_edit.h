// TnmqFBMatchEdit, the lookup edit for the departments ("Fachbereiche") a
// record belongs to: its value is the string of the chosen departments'
// one-letter codes, or "%" for all. The multi-select dialog lists the
// departments the user may see with the current ones marked; the edit
// shows their short names.
#pragma once

#include "controls/match_edit.h"

class TnmqFBMatchEdit : public TnmqMatchEdit {
  Q_OBJECT

 public:
  explicit TnmqFBMatchEdit(QWidget *parent = nullptr);

  QString GetDisplayText() override;
  void PrepareMatch() override;
  void AfterMultiSelect() override;
  void SetSearchValues() override;
  // The text := GetDisplayText (the input dialog calls it after setting a
  // value).
  void RefreshText();

 private:
  // Writes the value into the bound field of a TnmqDatasource.
  void writeBound(const QString &value);

  QString ownFilter_;    // the definition's Filter as its owner set it
  QString builtFilter_;  // the Filter of the last run, condition included
};

// The rules of the edit on plain values (tests table them).
// The letters of a value, ";" and blanks skipped, each followed by ";".
QString fbCurrentValue(const QString &value);
// The department condition over the letters: " (CODE = 'X') " and a line
// break per letter, joined with " OR "; "(1=0)" without letters, so that
// nothing is offered.
QString fbCondition(const QString &letters);
// The definition's filter with the condition appended ("(", condition,
// ")", after " AND " and a line break when the filter is not blank).
QString fbFilter(const QString &ownFilter, const QString &letters);
