// Seams to the controls subsystem: the action-list switch and the memo
// dialogs.
#include "foundation/controls_services.h"

#include "foundation/message_output.h"

namespace {

// Function-local statics are created on first use, so the switch and both procs exist regardless
// of the order in which other files run their initialisers. The switch starts off.
bool &actionListSwitch() {
  static bool on = false;
  return on;
}

ShowMemoDlgProc &memoProc() {
  static ShowMemoDlgProc proc;
  return proc;
}

ShowMemoDlgSQLErrorProc &sqlErrorProc() {
  static ShowMemoDlgSQLErrorProc proc;
  return proc;
}

}  // namespace

bool UseActionListUpdateAction() { return actionListSwitch(); }
void setUseActionListUpdateAction(bool on) { actionListSwitch() = on; }

void setMemoDialogs(ShowMemoDlgProc memo, ShowMemoDlgSQLErrorProc sqlError) {
  // Passing empty functions uninstalls both dialogs, and the fallbacks then apply again.
  memoProc() = std::move(memo);
  sqlErrorProc() = std::move(sqlError);
}

bool memoDialogsInstalled() { return memoProc() && sqlErrorProc(); }

void ShowMemoDlg(const QString &caption, const QString &text, bool wordWrap) {
  // The fallback info box ignores wordWrap.
  if (memoProc()) return memoProc()(caption, text, wordWrap);
  showInfo(caption, text);
}

bool ShowMemoDlgSQLError(const QString &caption, QString &statement, bool retry, const QString &position) {
  // With nothing installed, statement is left unchanged and no retry is requested.
  if (sqlErrorProc()) return sqlErrorProc()(caption, statement, retry, position);
  return false;
}
