// The seams through which controls open the forms' dialogs.
#include "controls/form_dialogs.h"

namespace {

// A function-local static holds the installed procedures; it is built empty on first use, so every
// open function below gives its fallback answer until setControlDialogProcs has run.
TControlDialogProcs &procs() {
  static TControlDialogProcs installed;
  return installed;
}

}  // namespace

// Replaces the whole set in one assignment: a member left empty in newProcs empties the old one,
// and its open function then falls back to 0, false or null.
void setControlDialogProcs(TControlDialogProcs newProcs) { procs() = std::move(newProcs); }

const TControlDialogProcs &controlDialogProcs() { return procs(); }

bool openMemoEditor(const QString &caption, const QString &text, QString &result, bool editable, bool noWrap,
                    bool toolBar, const QString &formName, int saveKind, bool plainOnly, int maxLength) {
  // Block and field name are not used by the editor.
  return procs().editMemoText && procs().editMemoText(caption, text, result, editable, noWrap, toolBar, formName,
                                                      QString(), QString(), saveKind, plainOnly, maxLength);
}

// An installed gridOptions answers 1 when the user confirmed; without one this answers 0, which
// ShowConfig treats as cancelled.
int openGridOptions(QWidget *owner, TnmqDBGrid *grid) {
  return procs().gridOptions ? procs().gridOptions(owner, grid) : 0;
}

int openTreeOptions(QWidget *owner, TnmqDBTreeList *tree) {
  return procs().treeOptions ? procs().treeOptions(owner, tree) : 0;
}

TnmqDBGrid *openMatchDropDown(const QString &searchText, int width, QWidget *edit) {
  return procs().matchDropDownGrid ? procs().matchDropDownGrid(searchText, width, edit) : nullptr;
}
