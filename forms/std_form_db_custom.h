// TfrmnmqStdFormDBCustom, the design layer between the standard form and
// the standard data form: the title panel, the status bar, the form's own
// connection, the standard action list with its popup menus and the style
// menu. It supplies its connection when the caller gives none, hands the
// caller's image list to its menus and actions, switches the flat look,
// forwards cut, copy and paste to the active control, and opens the text
// editor for memo cells.
#pragma once

#include <QMenu>
#include <functional>

#include "controls/actions.h"
#include "controls/panels.h"
#include "controls/small_controls.h"
#include "forms/std_form.h"

class TnmqConnection;
class TnmqDBGrid;
class TnmqEditRepositoryDateItem;
class TnmqEditRepositoryItem;
class TnmqEditRepositoryMemoItem;

class TfrmnmqStdFormDBCustom : public TfrmnmqStdForm {
  Q_OBJECT

 public:
  explicit TfrmnmqStdFormDBCustom(QWidget *owner = nullptr);
  TfrmnmqStdFormDBCustom(TnmqContainerCreation, QWidget *owner);

  int InitFromCallRecord(TnmqCallParams &record) override;
  bool KeyDown(int key, Qt::KeyboardModifiers shift) override;
  // Flat or normal look of grids, tree lists, bit buttons and page
  // controls, then message 38 ("1" or "0") to the caller.
  void SetFlatMode(bool flat);
  void ShowTitleActive();
  void ShowTitleInactive();
  // The action of that name, else null.
  TnmqAction *Action(const QString &name) const { return Actionlist1->FindAction(name); }
  // The action of that name with the caption given: the standard one, or
  // a new one in the form's action list when there is none.
  TnmqAction *OwnAction(const QString &name, const QString &caption);
  // Triggers the enabled action whose shortcut matches; True when one ran.
  bool RunShortcut(int key, Qt::KeyboardModifiers shift);

  void actFlatmodeExecute();
  void actCutExecute();
  void actCopyExecute();
  void actPasteExecute();

  TnmqPanel *panelTitle;
  TnmqLabel *labelTitle;
  TnmqStatusBar *statusbar1;
  TnmqConnection *connForm;
  TnmqActionList *Actionlist1;
  TnmqImageList *imgTree;
  TnmqImageList *ImgList1;
  QTimer *timerScroll;
  QMenu *popViewToggle, *popFind, *popFilter, *popNewDoc, *popReport, *popImportExport, *popLayout, *popLinks,
      *popHelp, *popStyle;
  // The edit repository: the cell editors the forms' grid columns use.
  QObject *nmqEditRepository;
  TnmqEditRepositoryDateItem *nmqEditRepositoryDateItem;         // date without time
  TnmqEditRepositoryItem *nmqEditRepositoryCheckBoxItem;         // "Ja"/"Nein", stores 1/0
  TnmqEditRepositoryItem *nmqEditRepositoryDateTimeItem;
  TnmqEditRepositoryMemoItem *nmqEditRepositoryMemoItem_OhneButton;
  TnmqEditRepositoryItem *nmqEditRepositoryCurrencyItem;
  TnmqEditRepositoryItem *nmqEditRepositoryMemoItem;             // text with an ellipsis: the text editor

 protected:
  QList<QMenu *> popupMenus() const;

 private:
  void buildTitleAndStatus();
  void buildActions();
  void buildMenus();
  void buildStyleMenu();
  void buildEditRepository();
};

// Opens the text editor on a memo text; True when the text was changed.
// Until the text editor installs itself, memo cells open nothing.
using TEditMemoTextProc = std::function<bool(const QString &caption, QString &text, const QString &fieldName,
                                             const QString &formName, bool canEdit)>;
void setEditMemoTextProc(TEditMemoTextProc proc);
const TEditMemoTextProc &editMemoTextProc();
// The memo cell's ellipsis button: opens the editor ("Texteingabe") on the
// field of the datasource's current row, editable only in an edit grid,
// and writes an edited text back into the field.
bool EditMemoCell(class TnmqDatasource *datasource, const QString &fieldName, const QString &formName, bool editGrid);
// EditMemoCell on the grid's focused column, with the name of the form
// that holds the grid, editable when the grid is an edit grid.
bool EditMemoCellOfGrid(TnmqDBGrid *grid);
