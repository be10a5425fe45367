// TnmqCustomMerkmalsBaum: a tree of attributes with typed value cells, like
// a property sheet with a hierarchy. Each attribute is a row; fixed columns
// show its name, a second text, a sum and a picture; the attribute columns
// hold one cell editor per attribute where the program created one. Under
// the tree a read-only memo shows the focused attribute's description, above
// it a one-row filter grid can filter the attributes.
//
// The attributes, columns and cell editors below are plain objects; the
// tree shows them through its own item model, with one delegate per editor
// kind, and the bands as a caption row above the attribute columns.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/tcolor.h"
#include "platform/variant.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QTableWidget;
class QTreeView;
class TnmqCustomMerkmalsBaum;
class TnmqEditRepositoryMatchItem;
class TnmqMatchEdit;
class TnmqMerkmalBandHeader;
class TnmqMerkmalColumn;
class TnmqMerkmalItem;
class TnmqMerkmalModel;
class TnmqPanel;
class TnmqSplitter;

enum TnmqMerkmalEditorKind : quint8 {
  mekText = 0, mekCheck = 1, mekInteger = 2, mekLabel = 3, mekFloat = 4,
  mekDate = 5, mekTime = 6, mekLookup = 7, mekItemLookup = 8, mekMemo = 9
};
inline constexpr int mekKindCount = 10;

// The platform's null date, shown by an empty date cell.
inline constexpr double nmqNullDate = -700000.0;

// A cell editor: the value of one (attribute, column) cell.
class TnmqMerkmalEditor {
 public:
  TnmqMerkmalEditor(TnmqMerkmalItem *item, TnmqMerkmalColumn *column, TnmqCustomMerkmalsBaum *tree);
  ~TnmqMerkmalEditor();
  TnmqMerkmalEditor(const TnmqMerkmalEditor &) = delete;
  TnmqMerkmalEditor &operator=(const TnmqMerkmalEditor &) = delete;

  TnmqMerkmalItem *Item() const { return item_; }
  TnmqMerkmalColumn *Column() const { return column_; }

  TnmqMerkmalEditorKind Kind = mekText;
  Variant DefaultValue;
  QString CellMask;
  double MinValue = 0;
  double MaxValue = 0;
  bool CellReadOnly = false;
  quint8 Requirement = 0;  // 0 none, 1 recommended, 2 mandatory
  int Highlight = 0;
  int ExclusiveGroup = 0;
  QString GloVarName;
  quint8 SumMode = 0;  // 0 none, 1 SumValue, 2 own number, 3 SumValue when not empty
  QString SumFieldName;
  QString LookupCode;
  bool FreeText = false;
  QString SavedDisplayFields;
  bool ResultIsSID = false;
  bool HasPopup = false;
  QString Alias;
  QFont Font;

  const Variant &Value() const { return value_; }
  const Variant &DisplayValue() const { return displayValue_; }
  double SumValue() const { return sumValue_; }
  // Each writes the cell text into the attribute's row and shows the value
  // in the in-place editor when one is open on this cell.
  void SetValue(const Variant &value);
  void SetDisplayValue(const Variant &value);
  // Also recalculates the attribute's sum.
  void SetSumValue(double value);

  bool IsReadOnly() const { return CellReadOnly || Kind == mekLabel; }
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  double AsFloat() const;
  QString AsText() const;
  bool IsEmptyCell() const;
  double SumContribution() const;
  void ClearCell();

 private:
  friend class TnmqCustomMerkmalsBaum;
  TnmqMerkmalItem *item_;
  TnmqMerkmalColumn *column_;
  TnmqCustomMerkmalsBaum *tree_;
  Variant value_;
  Variant displayValue_;
  double sumValue_ = 0;
};

class TnmqMerkmalColumn {
 public:
  QString BandName;
  QString Caption;
  QString FieldName;
  bool Visible = true;
  int Width = 50;

  int CheckBit() const { return checkBit_; }
  void SetCheckBit(int value);  // clamped to -1 ... 32
  const std::vector<TnmqMerkmalEditor *> &Editors() const { return editors_; }

 private:
  friend class TnmqMerkmalEditor;
  int checkBit_ = -1;
  std::vector<TnmqMerkmalEditor *> editors_;
};

class TnmqMerkmalColumns {
 public:
  QString BandCaption, NameCaption, PictureCaption, TextCaption, SumCaption;
  bool ShowPictureColumn = false;
  bool ShowTextColumn = false;
  bool ShowSumColumn = false;
  std::function<void()> OnUpdate;  // every change of the collection

  TnmqMerkmalColumn *Add();
  int Count() const { return int(columns_.size()); }
  TnmqMerkmalColumn *Items(int index) const { return columns_.at(size_t(index)).get(); }
  // The attribute columns shown, in collection order.
  std::vector<TnmqMerkmalColumn *> VisibleColumns() const;
  void Changed() const {
    if (OnUpdate) OnUpdate();
  }

 private:
  std::vector<std::unique_ptr<TnmqMerkmalColumn>> columns_;
};

class TnmqMerkmalItems {
 public:
  explicit TnmqMerkmalItems(TnmqMerkmalItem *parent = nullptr) : parent_(parent) {}
  ~TnmqMerkmalItems();
  TnmqMerkmalItem *Add();
  int Count() const { return int(items_.size()); }
  TnmqMerkmalItem *Items(int index) const { return items_.at(size_t(index)).get(); }
  void ClearAll();
  void ShowAll();
  // Hides every visible attribute for which keep answers False and none of
  // whose children is kept; hidden ones stay hidden. Answers whether any
  // attribute was kept.
  bool KeepWhere(const std::function<bool(const TnmqMerkmalItem &)> &keep);

 private:
  TnmqMerkmalItem *parent_;
  std::vector<std::unique_ptr<TnmqMerkmalItem>> items_;
};

// An attribute.
class TnmqMerkmalItem {
 public:
  explicit TnmqMerkmalItem(TnmqMerkmalItem *parent) : parent_(parent), Items(this) {}
  ~TnmqMerkmalItem();

  TnmqMerkmalItem *Parent() const { return parent_; }

 private:
  TnmqMerkmalItem *parent_;

 public:
  QString Text;
  QString Description;
  QString Text2;
  QFont Font;
  QPixmap Picture;
  TnmqMerkmalItems Items;
  std::vector<TnmqMerkmalEditor *> Editors;
  Variant Key;
  bool Marked = false;
  int CheckMask = 0;
  bool Visible = true;

  double Sum() const { return sum_; }
  void SetSum(double value);
  void RecalcSum();
  // Writes the sum into the tree (set by the tree that owns the attribute).
  std::function<void(TnmqMerkmalItem *)> OnChanged;

 private:
  double sum_ = 0;
};

class TnmqMerkmalEditors {
 public:
  ~TnmqMerkmalEditors();
  // Raises EnmqException "Es existiert bereits ein Editor für diese Zelle."
  TnmqMerkmalEditor *Add(TnmqMerkmalItem *item, TnmqMerkmalColumn *column, TnmqCustomMerkmalsBaum *tree);
  TnmqMerkmalEditor *Find(const TnmqMerkmalItem *item, const TnmqMerkmalColumn *column) const;
  int IndexOf(const TnmqMerkmalEditor *editor) const;
  int Count() const { return int(editors_.size()); }
  TnmqMerkmalEditor *Items(int index) const { return editors_.at(size_t(index)).get(); }
  void Remove(TnmqMerkmalEditor *editor);
  void ClearAll();
  void ResetToDefaults();

 private:
  std::vector<std::unique_ptr<TnmqMerkmalEditor>> editors_;
};

class TnmqBitBtn;
class TImageList;
class TnmqToolButtons;

// A tool button of the control: a 25 x 25 button on the tool panel. Every
// change marks the collection changed, which places the buttons anew.
class TnmqToolButton {
 public:
  TnmqToolButton(TnmqToolButtons *collection, QWidget *parent);
  ~TnmqToolButton();
  TnmqBitBtn *Button() const;

  QAction *Action() const { return action_; }
  void SetAction(QAction *action);
  bool Enabled() const;
  void SetEnabled(bool value);
  QString Hint() const;
  void SetHint(const QString &value);
  void SetOnClick(std::function<void()> onClick);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);

 private:
  TnmqToolButtons *collection_;
  QPointer<QWidget> button_;  // the tool panel's form may free it first
  QAction *action_ = nullptr;
  int imageIndex_ = -1;
  bool visible_ = true;
};

class TnmqToolButtons {
 public:
  explicit TnmqToolButtons(QWidget *buttonParent) : buttonParent_(buttonParent) {}
  ~TnmqToolButtons();
  std::function<void()> OnUpdate;

  TnmqToolButton *Add();
  int Count() const { return int(buttons_.size()); }
  TnmqToolButton *Items(int index) const { return buttons_.at(size_t(index)).get(); }
  int StartLeft() const { return startLeft_; }
  int StartTop() const { return startTop_; }
  bool Horizontal() const { return horizontal_; }
  void SetStartLeft(int value) { startLeft_ = value; Changed(); }
  void SetStartTop(int value) { startTop_ = value; Changed(); }
  void SetHorizontal(bool value) { horizontal_ = value; Changed(); }
  void Changed() const {
    if (OnUpdate) OnUpdate();
  }

 private:
  QWidget *buttonParent_;
  std::vector<std::unique_ptr<TnmqToolButton>> buttons_;
  int startLeft_ = 1;
  int startTop_ = 1;
  bool horizontal_ = false;
};

using TnmqMerkmalsBaumGetPopup = std::function<void(QObject *sender, const QString &alias, QMenu *&popup)>;

class TnmqCustomMerkmalsBaum : public QWidget {
  Q_OBJECT

 public:
  explicit TnmqCustomMerkmalsBaum(QWidget *parent = nullptr);
  ~TnmqCustomMerkmalsBaum() override;

  TnmqMerkmalColumns Columns;
  TnmqMerkmalItems Items;
  TnmqMerkmalEditors Editors;
  QString ColumnWidths;  // ";"-separated widths of the tree's columns
  // The lookups' connection; cleared when it is freed.
  QObject *Connection() const { return connection_.data(); }
  virtual void SetLookupConnection(QObject *connection) { connection_ = connection; }
  TnmqMerkmalsBaumGetPopup OnGetPopupMenu;
  std::unique_ptr<TnmqToolButtons> ToolButtons;

  QTreeView *TreeList() const { return tree_; }
  QTableWidget *FilterGrid() const { return filterGrid_; }
  TnmqPanel *MainPanel() const { return mainPanel_; }
  TnmqPanel *ToolPanel() const { return toolPanel_; }
  QPlainTextEdit *DescriptionMemo() const { return description_; }
  TnmqMerkmalModel *Model() const { return model_; }

  virtual TnmqMerkmalColumn *AddColumn(const QString &caption, const QString &bandName);
  virtual TnmqMerkmalEditor *AddEditor(TnmqMerkmalItem *item, TnmqMerkmalColumn *column,
                                       TnmqMerkmalEditorKind kind);
  virtual TnmqMerkmalItem *AddItem(TnmqMerkmalItem *parent, const QString &text);
  virtual bool CanEdit() const { return !readOnly_ && editEnabled_; }
  virtual void FocusedItemChanged(TnmqMerkmalItem *focused, TnmqMerkmalItem *previous);
  // The in-place editor's input for the editor's cell (text, Boolean,
  // number or date as the kind takes it); Silent only applies follow-ups.
  virtual void EditValueChanged(TnmqMerkmalEditor *editor, bool silent, const Variant &input = {});
  virtual void ResetValues(bool useDefaults);
  virtual void FilterItems(int column, const QString &text);
  virtual void FilterByRequirement(int mode);
  virtual void ColumnsChanged();
  virtual void RefreshDescription();
  virtual void WriteGlobals();
  // The focused lookup cell's popup menu (OnGetPopupMenu), shown below its
  // in-place editor; answers the menu shown, null for none.
  virtual QMenu *ShowEditorPopup();
  // The lookup edit of the focused cell found a row (or was cleared): the
  // edit takes it over and the cell its text and key.
  virtual void AfterLookup(TnmqMatchEdit *edit);
  // The spin editor's text when it is checked: no valid number counts as
  // a change of the focused cell (which clears it). Answers whether the
  // text was a number.
  bool ValidateSpinText(const QString &text);

  // The edit repository's lookup items: "Match", and "PopupMatch" whose own
  // button shows the form's popup menu.
  TnmqEditRepositoryMatchItem *MatchItem() const { return matchItem_.get(); }
  TnmqEditRepositoryMatchItem *PopupMatchItem() const { return popupMatchItem_.get(); }
  // Sets up the in-place lookup edit of a lookup cell: the connection, the
  // stored definition, the item filter, free text and the after-lookup hook.
  void InitLookupEdit(TnmqMatchEdit *edit, TnmqMerkmalEditor *editor);
  // The open in-place editor, when it is a lookup edit.
  TnmqMatchEdit *OpenLookupEdit() const;

  // The colour of the name column's style. Writing it sets the button-face
  // colour whatever the value, so the fixed columns keep their look.
  TColor Color() const { return clBtnFace; }
  void SetColor(TColor value);

  TImageList *Images() const { return images_; }
  void SetImages(TImageList *images);
  void PlaceToolButtons();

  void BeginUpdate() { ++updateLock_; }
  void EndUpdate();
  int UpdateLock() const { return updateLock_; }
  void RebuildColumns();
  void ApplyFilterRow();

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool EditEnabled() const { return editEnabled_; }
  void SetEditEnabled(bool value);
  bool EditMode() const { return editMode_; }
  void SetEditMode(bool active);

  TnmqMerkmalItem *FocusedItem() const;
  TnmqMerkmalEditor *FocusedEditor() const;
  void FocusCell(TnmqMerkmalEditor *editor);

  // The column index of the tree for an attribute column, -1 while hidden;
  // the first attribute column's index.
  int TreeColumnOf(const TnmqMerkmalColumn *column) const;
  int FirstAttributeColumn() const;
  int SumColumn() const;  // -1 without sum column

  // Writes an attribute's row anew (texts, sum, cells).
  void RefreshItem(TnmqMerkmalItem *item);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  friend class TnmqMerkmalModel;
  friend class TnmqMerkmalEditor;
  friend class TnmqMerkmalCellDelegate;
  // The construction: the panels with the description memo and splitter,
  // the tree view with its band header and model, the tree's reactions, and
  // the one-row filter grid.
  void buildPanels();
  void buildTree();
  void connectTree();
  void buildFilterGrid();
  // The in-place editor open on the cell, null when none is.
  QWidget *openEditorOn(const TnmqMerkmalEditor *editor) const;
  // Shows the cell's display value (or its value) in its open editor.
  void showInOpenEditor(TnmqMerkmalEditor *editor, bool value);
  void resolveLookupValue(TnmqMatchEdit *edit, TnmqMerkmalEditor *editor);
  // An event of the open lookup edit: its keys go to the control's key
  // handling, its leaving the control ends edit mode. Answers whether the
  // control took it; consume: swallow it.
  bool lookupEditEvent(TnmqMatchEdit *edit, QEvent *event, bool &consume);
  void applyColumnWidths();
  void buildFilterGridColumns();
  bool handleTreeKey(QKeyEvent *event);
  TnmqMerkmalEditor *nextEditableCell(TnmqMerkmalEditor *from, bool backwards) const;
  std::vector<TnmqMerkmalEditor *> editableCellsInOrder() const;
  void writeGlobal(TnmqMerkmalEditor *editor, bool fromDisplay);
  void takeLookupRow(TnmqMerkmalEditor *editor, const QString &text);

  TnmqPanel *mainPanel_;
  TnmqMerkmalBandHeader *bandHeader_;
  QTreeView *tree_;
  QTableWidget *filterGrid_;
  TnmqPanel *descriptionPanel_;
  TnmqSplitter *splitter_;
  QPlainTextEdit *description_;
  TnmqPanel *toolPanel_;
  TnmqMerkmalModel *model_;
  std::unique_ptr<TnmqEditRepositoryMatchItem> matchItem_;
  std::unique_ptr<TnmqEditRepositoryMatchItem> popupMatchItem_;
  bool initialising_ = false;  // an in-place editor is being set up
  QPointer<TnmqMatchEdit> lookupEdit_;  // the last lookup edit set up, and its cell
  TnmqMerkmalEditor *lookupCell_ = nullptr;
  TnmqMerkmalItem *lastFocused_ = nullptr;
  TImageList *images_ = nullptr;
  QPointer<QObject> connection_;
  int updateLock_ = 0;
  bool columnsPending_ = false;
  bool readOnly_ = false;
  bool editEnabled_ = true;
  bool editMode_ = false;
};
