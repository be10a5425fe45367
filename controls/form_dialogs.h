// The dialogs of the forms that controls open: the text editor of memo
// controls, the options dialogs of grids and tree lists and the lookup
// edits' drop-down list. The forms stand on the controls, so they install
// these at start-up (installControlDialogs); until then a memo's editor
// changes nothing, an options dialog answers 0 and no list drops down.
#pragma once

#include <QString>
#include <functional>

class QWidget;
class TnmqDBGrid;
class TnmqDBTreeList;

struct TControlDialogProcs {
  // Edits a text (see EditMemoText); True with result set on OK.
  std::function<bool(const QString &caption, const QString &text, QString &result, bool editable, bool noWrap,
                     bool toolBar, const QString &formName, const QString &blockName, const QString &fieldName,
                     int saveKind, bool plainOnly, int maxLength)>
      editMemoText;
  // 1 when the user confirmed the options and they were written back.
  std::function<int(QWidget *owner, TnmqDBGrid *grid)> gridOptions;
  std::function<int(QWidget *owner, TnmqDBTreeList *tree)> treeOptions;
  // The selection dialog, prepared by the run, shown as edit's drop-down
  // list at least width pixels wide: its grid, null without a dialog.
  std::function<TnmqDBGrid *(const QString &searchText, int width, QWidget *edit)> matchDropDownGrid;
};
void setControlDialogProcs(TControlDialogProcs procs);
const TControlDialogProcs &controlDialogProcs();

// The installed procedures, or their answer while none is installed.
bool openMemoEditor(const QString &caption, const QString &text, QString &result, bool editable, bool noWrap,
                    bool toolBar, const QString &formName, int saveKind, bool plainOnly, int maxLength);
int openGridOptions(QWidget *owner, TnmqDBGrid *grid);
int openTreeOptions(QWidget *owner, TnmqDBTreeList *tree);
TnmqDBGrid *openMatchDropDown(const QString &searchText, int width, QWidget *edit);
