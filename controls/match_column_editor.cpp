// The lookup column editor.
#include "controls/match_column_editor.h"

#include "controls/match_edit.h"

// Creates a lookup edit under parent and copies the definition code and both filter events into
// that edit's own match control.
TnmqMatchEdit *TnmqMatchEditProperties::CreateEdit(QWidget *parent) const {
  auto *edit = new TnmqMatchEdit(parent);
  TMatchControl *mc = edit->MatchControl();
  mc->SetAAMatchDefDDCode(MatchDefCode);
  mc->OnBeforeMatch = OnBeforeMatch;
  mc->OnAfterMatch = OnAfterMatch;
  return edit;
}
