// The attribute tree: its construction, the rows and attribute columns,
// the cell editors, the description memo, the filter grid above it and the
// keys and mouse of the tree.
#include "controls/attribute_tree.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/attribute_tree_model.h"
#include "controls/bit_btn.h"
#include "controls/match_column_editor.h"
#include "controls/match_edit.h"
#include "controls/panels.h"
#include "controls/splitter.h"
#include "data/custom_connection.h"
#include "data/match_control.h"
#include "foundation/context.h"
#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/string_routines.h"
#include "platform/ui/control_align.h"
#include "platform/date_time_format.h"
#include "platform/image_list.h"
#include "platform/ui/tcolor.h"

namespace {

// Empty and null both count as no value for every getter below.
bool unassigned(const Variant &value) { return value.IsEmpty() || value.IsNull(); }

// A number as typed: the decimal comma or point; false for anything else.
bool readNumber(const QString &text, double &result) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  result = t.toDouble(&ok);
  return ok && !t.isEmpty();
}

}  // namespace

// ---- Cell editor ------------------------------------------------------------

TnmqMerkmalEditor::TnmqMerkmalEditor(TnmqMerkmalItem *item, TnmqMerkmalColumn *column,
                                     TnmqCustomMerkmalsBaum *tree)
    : item_(item), column_(column), tree_(tree) {
  // The editor joins its column's and its item's lists here; the destructor takes it out of both
  // again, so those lists only hold living editors.
  column_->editors_.push_back(this);
  item_->Editors.push_back(this);
}

TnmqMerkmalEditor::~TnmqMerkmalEditor() {
  auto drop = [this](std::vector<TnmqMerkmalEditor *> &list) {
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  };
  drop(column_->editors_);
  drop(item_->Editors);
  // The tree's lookup cell is cleared so that takeLookupRow and AfterLookup no longer reach this
  // editor.
  if (tree_ && tree_->lookupCell_ == this) tree_->lookupCell_ = nullptr;
}

void TnmqMerkmalEditor::SetValue(const Variant &value) {
  // Text cells keep their text in the display value only.
  value_ = (Kind == mekText || Kind == mekCheck || Kind == mekMemo) ? Variant::Null() : value;
  // Without a tree the value is only stored; with one the row is redrawn and an editor open on
  // this cell shows the value (true picks the value side in showInOpenEditor).
  if (!tree_) return;
  tree_->RefreshItem(item_);
  tree_->showInOpenEditor(this, true);
}

void TnmqMerkmalEditor::SetDisplayValue(const Variant &value) {
  displayValue_ = value;
  if (!tree_) return;
  tree_->RefreshItem(item_);
  tree_->showInOpenEditor(this, false);
}

void TnmqMerkmalEditor::SetSumValue(double value) {
  sumValue_ = value;
  // The item adds up every editor's SumContribution, so the new value counts at once.
  item_->RecalcSum();
}

bool TnmqMerkmalEditor::AsBoolean() const {
  if (Kind != mekCheck) throw EnmqException(QStringLiteral("Editor ist kein Checkfeld."));
  // Other kinds throw; an empty or null display value reads as false.
  return !unassigned(displayValue_) && displayValue_.ToBool();
}

TDateTime TnmqMerkmalEditor::AsDateTime() const {
  if (Kind != mekDate && Kind != mekTime)
    throw EnmqException(QStringLiteral("Editor ist kein Datums- oder Zeitfeld."));
  // An empty value gives 0.0 instead of an exception; IsEmptyCell of dates counts 0.0 as empty.
  if (unassigned(value_)) return 0.0;
  return value_.ToDouble();
}

double TnmqMerkmalEditor::AsFloat() const {
  if (Kind != mekInteger && Kind != mekFloat)
    throw EnmqException(QStringLiteral("Editor ist kein Float- oder Integerfeld."));
  if (unassigned(value_)) return 0.0;
  return value_.ToDouble();
}

QString TnmqMerkmalEditor::AsText() const {
  if (unassigned(displayValue_)) return {};
  if (Kind == mekCheck) return displayValue_.ToBool() ? QStringLiteral("1") : QStringLiteral("0");
  return displayValue_.ToString();
}

bool TnmqMerkmalEditor::IsEmptyCell() const {
  if (unassigned(displayValue_)) return true;
  // Integer, float, time and label cells count as filled once they hold any display value. Date
  // cells holding 0.0 or nmqNullDate count as empty.
  switch (Kind) {
    case mekText:
    case mekItemLookup:
    case mekMemo: return AsText().isEmpty();
    case mekCheck: return !AsBoolean();
    case mekDate: {
      const double day = AsDateTime();
      return day == 0.0 || day == nmqNullDate;
    }
    case mekLookup: return unassigned(value_);
    default: return false;
  }
}

double TnmqMerkmalEditor::SumContribution() const {
  // Mode 1 adds sumValue_ as it is. Mode 2 reads the displayed number of integer and float cells,
  // so a display of "2,5" adds 2.5. Mode 3 adds sumValue_ only for a filled cell. Any other mode
  // adds 0.
  switch (SumMode) {
    case 1: return sumValue_;
    case 2: {
      if (IsEmptyCell() || (Kind != mekInteger && Kind != mekFloat)) return 0;
      double number = 0;
      return readNumber(AsText(), number) ? number : 0;
    }
    case 3: return IsEmptyCell() ? 0 : sumValue_;
    default: return 0;
  }
}

void TnmqMerkmalEditor::ClearCell() {
  displayValue_ = Variant();
  value_ = Variant();
  // Mode 3 keeps its sumValue_, which counts again once the cell is filled.
  if (SumMode == 1 || SumMode == 2) sumValue_ = 0;
  if (!tree_) return;
  tree_->RefreshItem(item_);
  // An open editor on the cell is given the empty display data first and then the empty value.
  tree_->showInOpenEditor(this, false);
  tree_->showInOpenEditor(this, true);
}

// ---- Columns --------------------------------------------------------------

void TnmqMerkmalColumn::SetCheckBit(int value) { checkBit_ = std::clamp(value, -1, 32); }

TnmqMerkmalColumn *TnmqMerkmalColumns::Add() {
  // Changed() runs after the push, so the columns' OnUpdate already sees the new column.
  columns_.push_back(std::make_unique<TnmqMerkmalColumn>());
  Changed();
  return columns_.back().get();
}

std::vector<TnmqMerkmalColumn *> TnmqMerkmalColumns::VisibleColumns() const {
  std::vector<TnmqMerkmalColumn *> shown;
  // Kept in the order of columns_; TreeColumnOf, FilterItems and editableCellsInOrder turn this
  // order into tree column positions.
  for (const auto &column : columns_)
    if (column->Visible) shown.push_back(column.get());
  return shown;
}

// ---- Attributes -------------------------------------------------------------

TnmqMerkmalItems::~TnmqMerkmalItems() = default;

TnmqMerkmalItem *TnmqMerkmalItems::Add() {
  // Each new item gets parent_ as its parent item.
  items_.push_back(std::make_unique<TnmqMerkmalItem>(parent_));
  return items_.back().get();
}

void TnmqMerkmalItems::ClearAll() { items_.clear(); }

void TnmqMerkmalItems::ShowAll() {
  for (const auto &item : items_) {
    item->Visible = true;
    item->Items.ShowAll();
  }
}

// Only items that are still visible are tested, and children before their parent: an item stays
// visible when it matches or when any child stayed visible, so a matching descendant keeps its
// ancestors shown. Hidden items stay hidden, which is why ApplyFilterRow calls ShowAll first. The
// answer tells whether anything at this level is still visible.
bool TnmqMerkmalItems::KeepWhere(const std::function<bool(const TnmqMerkmalItem &)> &keep) {
  bool any = false;
  for (const auto &item : items_) {
    if (!item->Visible) continue;
    const bool childKept = item->Items.KeepWhere(keep);
    item->Visible = childKept || keep(*item);
    any = any || item->Visible;
  }
  return any;
}

TnmqMerkmalItem::~TnmqMerkmalItem() = default;

void TnmqMerkmalItem::SetSum(double value) {
  sum_ = value;
  // AddItem sets OnChanged to redraw the item's row.
  if (OnChanged) OnChanged(this);
}

void TnmqMerkmalItem::RecalcSum() {
  double sum = 0;
  // Every editor of the row counts, whatever its column and even when the column is hidden.
  for (const TnmqMerkmalEditor *editor : Editors) sum += editor->SumContribution();
  SetSum(sum);
}

// ---- Editor list -------------------------------------------------------------

TnmqMerkmalEditors::~TnmqMerkmalEditors() = default;

TnmqMerkmalEditor *TnmqMerkmalEditors::Add(TnmqMerkmalItem *item, TnmqMerkmalColumn *column,
                                           TnmqCustomMerkmalsBaum *tree) {
  // One editor per cell: a second Add for the same item and column throws.
  if (Find(item, column)) throw EnmqException(QStringLiteral("Es existiert bereits ein Editor für diese Zelle."));
  editors_.push_back(std::make_unique<TnmqMerkmalEditor>(item, column, tree));
  return editors_.back().get();
}

TnmqMerkmalEditor *TnmqMerkmalEditors::Find(const TnmqMerkmalItem *item, const TnmqMerkmalColumn *column) const {
  for (const auto &editor : editors_)
    if (editor->Item() == item && editor->Column() == column) return editor.get();
  return nullptr;
}

int TnmqMerkmalEditors::IndexOf(const TnmqMerkmalEditor *editor) const {
  for (size_t i = 0; i < editors_.size(); ++i)
    if (editors_[i].get() == editor) return int(i);
  return -1;
}

void TnmqMerkmalEditors::Remove(TnmqMerkmalEditor *editor) {
  const int index = IndexOf(editor);
  // Erasing destroys the editor, whose destructor takes it out of its column's and its item's
  // lists.
  if (index >= 0) editors_.erase(editors_.begin() + index);
}

void TnmqMerkmalEditors::ClearAll() {
  // Label cells are skipped; each cleared cell redraws itself.
  for (const auto &editor : editors_)
    if (editor->Kind != mekLabel) editor->ClearCell();
}

void TnmqMerkmalEditors::ResetToDefaults() {
  for (const auto &editor : editors_) {
    if (editor->Kind == mekLabel) continue;
    editor->ClearCell();
    // The default goes into the display value only; value_ stays empty after ClearCell.
    editor->SetDisplayValue(editor->DefaultValue);
  }
}

// ---- Tool buttons -----------------------------------------------------------------

TnmqToolButton::TnmqToolButton(TnmqToolButtons *collection, QWidget *parent)
    : collection_(collection), button_(new TnmqBitBtn(parent)) {
  button_->setFixedSize(25, 25);
}

// The QPointer reads null when the parent widget already deleted the button, and deleting null
// does nothing.
TnmqToolButton::~TnmqToolButton() { delete button_.data(); }

TnmqBitBtn *TnmqToolButton::Button() const { return static_cast<TnmqBitBtn *>(button_.data()); }

void TnmqToolButton::SetAction(QAction *action) {
  // The old action's link is cut before the new one is made, so a click never triggers two
  // actions.
  if (action_) QObject::disconnect(Button(), &QPushButton::clicked, action_, &QAction::trigger);
  action_ = action;
  if (action_) {
    QObject::connect(Button(), &QPushButton::clicked, action_, &QAction::trigger);
    Button()->setEnabled(action_->isEnabled());
    Button()->setToolTip(action_->toolTip());
  }
  // Changed() runs the collection's OnUpdate, which in the control places the buttons again.
  collection_->Changed();
}

bool TnmqToolButton::Enabled() const { return Button()->isEnabled(); }
void TnmqToolButton::SetEnabled(bool value) {
  Button()->setEnabled(value);
  collection_->Changed();
}
QString TnmqToolButton::Hint() const { return Button()->toolTip(); }
void TnmqToolButton::SetHint(const QString &value) {
  Button()->setToolTip(value);
  collection_->Changed();
}
void TnmqToolButton::SetOnClick(std::function<void()> onClick) {
  // Every clicked connection goes, the action's too; it is made again after onClick, so a click
  // runs onClick first and then the action.
  QObject::disconnect(Button(), &QPushButton::clicked, nullptr, nullptr);
  if (onClick) QObject::connect(Button(), &QPushButton::clicked, Button(), std::move(onClick));
  if (action_) QObject::connect(Button(), &QPushButton::clicked, action_, &QAction::trigger);
  collection_->Changed();
}
void TnmqToolButton::SetImageIndex(int value) {
  imageIndex_ = value;
  collection_->Changed();
}
void TnmqToolButton::SetVisible(bool value) {
  visible_ = value;
  collection_->Changed();
}

TnmqToolButtons::~TnmqToolButtons() = default;

TnmqToolButton *TnmqToolButtons::Add() {
  // Each button is made on buttonParent_, the tool panel in the control.
  buttons_.push_back(std::make_unique<TnmqToolButton>(this, buttonParent_));
  Changed();
  return buttons_.back().get();
}

// ---- The control ----------------------------------------------------------------

TnmqCustomMerkmalsBaum::TnmqCustomMerkmalsBaum(QWidget *parent)
    : QWidget(parent),
      matchItem_(std::make_unique<TnmqEditRepositoryMatchItem>()),
      popupMatchItem_(std::make_unique<TnmqEditRepositoryMatchItem>()) {
  // The order matters: buildTree places the tree in mainPanel_ from buildPanels, connectTree needs
  // the selection model that setModel in buildTree creates, and the filter grid must exist before
  // RebuildColumns fills its columns.
  buildPanels();
  buildTree();
  connectTree();
  buildFilterGrid();
  // Made without parent: the destructor deletes it unless a form has taken it by then.
  toolPanel_ = new TnmqPanel(nullptr);
  toolPanel_->resize(27, toolPanel_->height());
  setAlign(toolPanel_, alLeft);
  ToolButtons = std::make_unique<TnmqToolButtons>(toolPanel_);
  ToolButtons->OnUpdate = [this] { PlaceToolButtons(); };

  // Later column changes rebuild the model and header; the first call sets the initial section
  // widths.
  Columns.OnUpdate = [this] { RebuildColumns(); };
  RebuildColumns();
}

void TnmqCustomMerkmalsBaum::buildPanels() {
  mainPanel_ = new TnmqPanel(this);
  mainPanel_->setFrameShape(QFrame::NoFrame);
  setAlign(mainPanel_, alClient);

  descriptionPanel_ = new TnmqPanel(mainPanel_);
  descriptionPanel_->setObjectName(QStringLiteral("panelBeschreibung"));
  descriptionPanel_->resize(descriptionPanel_->width(), 60);
  setAlign(descriptionPanel_, alBottom);
  description_ = new QPlainTextEdit(descriptionPanel_);
  description_->setObjectName(QStringLiteral("edBeschreibung"));
  description_->setReadOnly(true);
  description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setWidgetColor(description_, clBtnFace);
  setAlign(description_, alClient);

  splitter_ = new TnmqSplitter(mainPanel_);
  splitter_->setObjectName(QStringLiteral("splitterBeschreibung"));
  splitter_->resize(splitter_->width(), 4);
  splitter_->SetAlign(alBottom);
}

void TnmqCustomMerkmalsBaum::buildTree() {
  auto *treeArea = new QWidget(mainPanel_);
  tree_ = new TnmqMerkmalTreeView(treeArea);
  tree_->setObjectName(QStringLiteral("Merkmalsbaum"));
  bandHeader_ = new TnmqMerkmalBandHeader(this, tree_->header());
  auto *treeLayout = new QVBoxLayout(treeArea);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  treeLayout->setSpacing(0);
  treeLayout->addWidget(bandHeader_);
  treeLayout->addWidget(tree_);
  setAlign(treeArea, alClient);

  model_ = new TnmqMerkmalModel(this);
  tree_->setModel(model_);
  tree_->setItemDelegate(new TnmqMerkmalCellDelegate(model_, tree_));
  // No view trigger opens an editor: SetEditMode does, from clicks and keys.
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setSelectionBehavior(QAbstractItemView::SelectItems);
  tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tree_->setAlternatingRowColors(false);
  tree_->header()->setSectionsMovable(false);
  tree_->header()->setStretchLastSection(true);
  tree_->setWordWrap(true);
  // Keys and focus of the tree pass through eventFilter first.
  tree_->installEventFilter(this);
}

void TnmqCustomMerkmalsBaum::connectTree() {
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current, const QModelIndex &) {
            // Moving between columns of one row changes no item and reports nothing; a new row
            // reports both items, and FocusedItemChanged recalculates the sum of the row left.
            TnmqMerkmalItem *focused = model_->itemOf(current);
            if (focused != lastFocused_) {
              TnmqMerkmalItem *previous = lastFocused_;
              lastFocused_ = focused;
              FocusedItemChanged(focused, previous);
            }
          });
  // A click opens the editor on an editable cell and closes an open one elsewhere.
  connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex &index) {
    TnmqMerkmalEditor *editor = model_->editorOf(index);
    SetEditMode(editor && editor->Kind != mekLabel);
  });
  connect(tree_, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
    TnmqMerkmalEditor *editor = model_->editorOf(index);
    if (!editor || editor->Kind == mekLabel) return;
    SetEditMode(true);
    if (editor->Kind == mekLookup || editor->Kind == mekItemLookup) {
      if (TnmqMatchEdit *edit = OpenLookupEdit()) edit->DoMatch(true);
    } else if (editor->Kind == mekDate) {
      // A press on the edit's arrow drops its calendar down.
      if (QWidget *edit = static_cast<TnmqMerkmalTreeView *>(tree_)->openEditor()) {
        // Four pixels inside the right edge and halfway down, where the arrow sits: an edit of 120
        // by 22 is pressed at (116, 11).
        const QPointF arrow(edit->width() - 4, edit->height() / 2.0);
        QMouseEvent dropDown(QEvent::MouseButtonPress, arrow, edit->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
        QApplication::sendEvent(edit, &dropDown);
      }
    }
  });
  connect(tree_->header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    // The filter grid has one more column than the model, so widths are copied only once
    // buildFilterGridColumns has built it.
    if (filterGrid_->columnCount() == model_->columnCount() + 1) filterGrid_->setColumnWidth(column, width);
    bandHeader_->update();
  });
}

void TnmqCustomMerkmalsBaum::buildFilterGrid() {
  // One row and no columns; buildFilterGridColumns adds them.
  filterGrid_ = new QTableWidget(1, 0, nullptr);
  filterGrid_->setObjectName(QStringLiteral("FilterGrid"));
  filterGrid_->setFixedHeight(40);
  setAlign(filterGrid_, alTop);
  filterGrid_->verticalHeader()->hide();
  filterGrid_->horizontalHeader()->hide();
  filterGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  filterGrid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // Each edit of a filter cell applies the whole filter row again.
  connect(filterGrid_, &QTableWidget::cellChanged, this, [this](int, int) { ApplyFilterRow(); });
}

TnmqCustomMerkmalsBaum::~TnmqCustomMerkmalsBaum() {
  // The callbacks go first, so tearing down buttons and columns does not call back into the
  // half-destroyed control.
  Columns.OnUpdate = nullptr;
  ToolButtons->OnUpdate = nullptr;
  ToolButtons.reset();
  // The view lets go of the model, a child of this control, before the children are destroyed.
  tree_->setModel(nullptr);
  // The filter grid and tool panel live without parent until a form shows them.
  if (!filterGrid_->parent()) delete filterGrid_;
  if (!toolPanel_->parent()) delete toolPanel_;
}

TnmqMerkmalColumn *TnmqCustomMerkmalsBaum::AddColumn(const QString &caption, const QString &bandName) {
  // OnUpdate is taken away while the column is added, so the rebuild does not run before caption
  // and band are set; ColumnsChanged rebuilds once afterwards.
  auto previous = std::move(Columns.OnUpdate);
  TnmqMerkmalColumn *column = Columns.Add();
  column->Caption = caption;
  column->BandName = bandName;
  Columns.OnUpdate = std::move(previous);
  ColumnsChanged();
  return column;
}

TnmqMerkmalEditor *TnmqCustomMerkmalsBaum::AddEditor(TnmqMerkmalItem *item, TnmqMerkmalColumn *column,
                                                     TnmqMerkmalEditorKind kind) {
  // Throws when the cell already has an editor; ClearCell then starts the cell empty and redraws
  // it.
  TnmqMerkmalEditor *editor = Editors.Add(item, column, this);
  editor->Kind = kind;
  editor->ClearCell();
  return editor;
}

TnmqMerkmalItem *TnmqCustomMerkmalsBaum::AddItem(TnmqMerkmalItem *parent, const QString &text) {
  // The update pair keeps the model from rebuilding during the add and rebuilds it once at the end
  // of the outermost update.
  BeginUpdate();
  TnmqMerkmalItem *item = parent ? parent->Items.Add() : Items.Add();
  item->Text = text;
  // A change of the item's sum redraws its row.
  item->OnChanged = [this](TnmqMerkmalItem *changed) { RefreshItem(changed); };
  EndUpdate();
  return item;
}

void TnmqCustomMerkmalsBaum::EndUpdate() {
  // Updates nest: only the call that brings the lock to 0 rebuilds. A surplus EndUpdate leaves the
  // lock at 0 and rebuilds again.
  if (updateLock_ > 0) --updateLock_;
  if (updateLock_ > 0) return;
  // Reset, so the next current-row change reports its item as new after the rebuild.
  lastFocused_ = nullptr;
  if (columnsPending_) {
    // RebuildColumns rebuilds the model and expands the tree itself.
    RebuildColumns();
    return;
  }
  model_->rebuild();
  tree_->expandAll();
}

void TnmqCustomMerkmalsBaum::RefreshItem(TnmqMerkmalItem *item) {
  // Inside an update the final rebuild redraws everything, so single rows are skipped.
  if (updateLock_ == 0) model_->refreshItem(item);
}

void TnmqCustomMerkmalsBaum::FocusedItemChanged(TnmqMerkmalItem *focused, TnmqMerkmalItem *previous) {
  // Leaving a row recalculates its sum.
  if (previous) previous->RecalcSum();
  description_->setPlainText(focused ? focused->Description : QString());
}

void TnmqCustomMerkmalsBaum::RefreshDescription() { FocusedItemChanged(FocusedItem(), nullptr); }

void TnmqCustomMerkmalsBaum::EditValueChanged(TnmqMerkmalEditor *editor, bool silent, const Variant &input) {
  // initialising_ is set while the control itself writes into an open editor or sets up a lookup,
  // so the editor's change signals do not come back in here.
  if (!editor || initialising_) return;
  // A silent call takes no input and only recalculates the sum; the exclusive-group pass below
  // uses it for the cells it cleared.
  if (!silent) {
    const QString text = input.ToString();
    switch (editor->Kind) {
      case mekText:
      case mekMemo: editor->SetDisplayValue(text); break;
      case mekCheck: editor->SetDisplayValue(!unassigned(input) && input.ToBool()); break;
      case mekInteger:
      case mekFloat: {
        // A lone minus is a negative number still being typed and leaves the cell as it is.
        if (text == QLatin1String("-")) break;
        double number = 0;
        // Unreadable text empties the whole cell.
        if (!readNumber(text, number)) {
          editor->ClearCell();
          break;
        }
        if (editor->Kind == mekInteger) {
          // Integers are rounded: "2,6" gives value 3 and display "3".
          editor->SetValue(int(qRound64(number)));
          editor->SetDisplayValue(QString::number(qRound64(number)));
        } else {
          editor->SetValue(number);
          editor->SetDisplayValue(FloatToStr(number));
        }
        break;
      }
      case mekDate:
      case mekTime: {
        TDateTime when = 0.0;
        const bool isDate = editor->Kind == mekDate;
        // A date Variant is taken as it is; text is read as date or as time by the cell's kind.
        const bool read = input.VarType() == varDate ? (when = input.ToDouble(), true)
                          : isDate                    ? TryStrToDate(text, when)
                                                      : TryStrToTime(text, when);
        // Empty or unreadable input leaves a date cell null and a time cell at 0.0.
        if (!read || text.trimmed().isEmpty()) {
          editor->SetDisplayValue(QString());
          editor->SetValue(isDate ? Variant::Null() : Variant(0.0));
        } else {
          editor->SetDisplayValue(isDate ? DateToStr(when) : TimeToStr(when));
          editor->SetValue(Variant(when));
        }
        break;
      }
      case mekLookup:
      case mekItemLookup: takeLookupRow(editor, text); break;
      case mekLabel: break;
    }
    writeGlobal(editor, false);
    // Once this cell is filled, every other cell of the same nonzero group is cleared and its
    // row's sum recalculated; the silent call does not run the group pass again, so it cannot
    // recurse.
    if (editor->ExclusiveGroup != 0 && !editor->IsEmptyCell()) {
      for (int i = 0; i < Editors.Count(); ++i) {
        TnmqMerkmalEditor *other = Editors.Items(i);
        if (other == editor || other->ExclusiveGroup != editor->ExclusiveGroup) continue;
        other->ClearCell();
        EditValueChanged(other, true);
        other->Item()->RecalcSum();
      }
    }
  }
  // Runs for silent calls too, so the row's sum always follows the cell.
  editor->Item()->RecalcSum();
}

// The key of the row the cell's lookup edit took: its SID (-1 without) or
// its ID ("-1" without), and with sum mode 1 the sum field's value.
void TnmqCustomMerkmalsBaum::takeLookupRow(TnmqMerkmalEditor *editor, const QString &text) {
  // Only the cell that InitLookupEdit set the edit up for takes its row; for any other cell the
  // value stays unchanged.
  TnmqMatchEdit *edit = lookupCell_ == editor ? lookupEdit_.data() : nullptr;
  if (!edit) return;
  const TMatchControl *mc = edit->MatchControl();
  // ResultFields and ResultValue are parallel lists split at ';', and names match trimmed and
  // ignoring case: fields "SID; NAME" with values "17;Box" give "17" for "SID".
  const QStringList fields = mc->ResultFields.split(QLatin1Char(';'));
  const QStringList values = mc->ResultValue.split(QLatin1Char(';'));
  auto resultOf = [&](const QString &name) {
    for (int i = 0; i < fields.size(); ++i)
      if (fields[i].trimmed().compare(name, Qt::CaseInsensitive) == 0) return values.value(i);
    return QString();
  };
  if (editor->ResultIsSID) {
    bool ok = false;
    const int sid = resultOf(QStringLiteral("SID")).trimmed().toInt(&ok);
    // A missing or non-numeric SID stores -1.
    editor->value_ = ok ? sid : -1;
  } else {
    const QString id = resultOf(QStringLiteral("ID"));
    editor->value_ = id.isEmpty() ? QStringLiteral("-1") : id;
  }
  if (editor->SumMode == 1) {
    // A sum field that is no result field reads as empty text: no number.
    const QString sumField = editor->SumFieldName.trimmed();
    double number = 0;
    // The sum value is 0 without a sum field or when its text is no number.
    editor->sumValue_ = !sumField.isEmpty() && readNumber(resultOf(sumField), number) ? number : 0;
  }
  // Set last: the display write redraws the row and the values above show in it.
  editor->SetDisplayValue(text.trimmed());
}

QWidget *TnmqCustomMerkmalsBaum::openEditorOn(const TnmqMerkmalEditor *editor) const {
  QWidget *open = static_cast<TnmqMerkmalTreeView *>(tree_)->openEditor();
  const int column = TreeColumnOf(editor->Column());
  // Nothing counts as open during an update or for a cell of a hidden column.
  if (!open || updateLock_ > 0 || column < 0) return nullptr;
  // The editor open in the tree belongs to this cell only when the current index is this cell.
  if (tree_->currentIndex() != model_->indexOf(editor->Item(), column)) return nullptr;
  return open;
}

void TnmqCustomMerkmalsBaum::showInOpenEditor(TnmqMerkmalEditor *editor, bool value) {
  QWidget *open = openEditorOn(editor);
  if (!open) return;
  // The editor's own change events would write the cell back.
  const QScopedValueRollback<bool> guard(initialising_, true);
  if (editor->Kind == mekLookup || editor->Kind == mekItemLookup) {
    // Lookup cells react to value writes only, and only on the edit set up for this cell; the key
    // is turned into its text there.
    if (value && open == lookupEdit_ && lookupCell_ == editor) resolveLookupValue(lookupEdit_, editor);
    return;
  }
  const QModelIndex index = model_->indexOf(editor->Item(), TreeColumnOf(editor->Column()));
  auto *cells = static_cast<TnmqMerkmalCellDelegate *>(tree_->itemDelegate());
  TnmqMerkmalKindDelegate *delegate = cells->delegateFor(index);
  if (!delegate) return;
  // The value side shows Value(); the display side reloads the editor from the model.
  if (value) delegate->showValue(open, editor->Value());
  else delegate->setEditorData(open, index);
}

// A key the program wrote into an open lookup cell: the lookup edit finds
// its row and shows its text, which the cell takes. Empty, "-1" and other
// negative keys stand for no row.
void TnmqCustomMerkmalsBaum::resolveLookupValue(TnmqMatchEdit *edit, TnmqMerkmalEditor *editor) {
  const QString key = unassigned(editor->Value()) ? QString() : editor->Value().ToString().trimmed();
  // A key starting with '-' covers "-1" and every other negative key.
  if (key.isEmpty() || key.startsWith(QLatin1Char('-'))) return;
  {
    TMatchControl *mc = edit->MatchControl();
    // Restored on every way out, a failed lookup included.
    QScopedValueRollback<QString> displayFields(mc->DisplayFields);
    QScopedValueRollback<QString> resultFields(mc->ResultFields);
    if (editor->FreeText) {
      // The key is no text here: looked up by the definition's own fields.
      mc->DisplayFields = editor->SavedDisplayFields;
      // InitLookupEdit put the first display field before the result fields; section drops it
      // again, so "NAME;ID" becomes "ID" for this lookup.
      mc->ResultFields = mc->ResultFields.section(QLatin1Char(';'), 1);
    }
    edit->SetValue(key);
  }
  // Taken after the scope has restored both field lists, from the text the edit found.
  editor->SetDisplayValue(edit->text());
}

bool TnmqCustomMerkmalsBaum::lookupEditEvent(TnmqMatchEdit *edit, QEvent *event, bool &consume) {
  // Only the edit of the current lookup cell is handled here; any other edit gets false.
  if (edit != lookupEdit_) return false;
  // Typed text is looked up before the edit is left, as the edit itself
  // would on these keys and on leaving.
  auto settle = [edit](bool leaving) {
    if (!edit->TextTyped() || edit->isReadOnly()) return;
    // When leaving, no lookup runs while the list is dropped down or when the match style is not
    // the dialog.
    if (leaving && (edit->DroppedDown() || edit->MatchStyle() != mtstyl_MatchDialog)) return;
    edit->DoMatch(false);
  };
  if (event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    // F2 and F4 run the edit's own lookup.
    if (key->key() == Qt::Key_F2 || key->key() == Qt::Key_F4) return false;
    switch (key->key()) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Return:
      case Qt::Key_Enter: settle(false); break;
      // Escape drops the typed flag, so leaving afterwards runs no lookup.
      case Qt::Key_Escape: edit->SetTextTyped(false); break;
      default: break;
    }
    // The key then goes to the tree's own handling, which moves, closes or opens cells.
    consume = handleTreeKey(key);
    return consume;
  }
  if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    QWidget *focus = QApplication::focusWidget();
    // A lookup dialog or popup takes the focus for a while only.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !focus || isAncestorOf(focus))
      return false;
    settle(true);
    SetEditMode(false);
    // True tells the caller that the focus loss was dealt with here.
    return true;
  }
  return false;
}

void TnmqCustomMerkmalsBaum::InitLookupEdit(TnmqMatchEdit *edit, TnmqMerkmalEditor *editor) {
  // Guards EditValueChanged while the match control is set up.
  const QScopedValueRollback<bool> guard(initialising_, true);
  TMatchControl *mc = edit->MatchControl();
  // A connection of another class is passed on as null by qobject_cast.
  mc->SetConnection(qobject_cast<TnmqCustomConnection *>(connection_.data()));
  mc->SetAAMatchDefDDCode(editor->LookupCode);
  mc->FilterDialog.clear();
  mc->Filter.clear();
  mc->CheckMatchDef();
  if (editor->Kind == mekItemLookup) {
    // The key is the attribute's SID; any other text is compared quoted, so
    // it cannot change the statement.
    const QString key = editor->Item()->Key.ToString().trimmed();
    bool number = false;
    key.toLongLong(&number);
    mc->Filter = QStringLiteral("A01080201_SID = ") +
                 (number ? key : QLatin1Char('\'') + doubleQuotes(key) + QLatin1Char('\''));
  }
  // ResultIsSID decides whether takeLookupRow stores the SID or the ID as the cell's key.
  editor->ResultIsSID = mc->FirstResultField().trimmed().compare(QLatin1String("SID"), Qt::CaseInsensitive) == 0;
  mc->AcceptNoMatch = editor->FreeText;
  if (editor->FreeText) {
    // The edit's value is the text itself: the first display field leads
    // the result fields.
    editor->SavedDisplayFields = mc->DisplayFields;
    // Display "NAME;CODE" with results "ID" give results "NAME;ID" and no display fields;
    // resolveLookupValue undoes this for a key lookup.
    mc->ResultFields = mc->DisplayFields.section(QLatin1Char(';'), 0, 0) + QLatin1Char(';') + mc->ResultFields;
    mc->DisplayFields.clear();
  }
  edit->UpdateButtonGlyph();
  // Only a lookup that ends with code 0 hands its row to the cell.
  mc->OnAfterMatch = [this, edit](QObject *, TField *, TMatchControl *, int code, bool &) {
    if (code == 0) AfterLookup(edit);
  };
  edit->setReadOnly(editor->IsReadOnly());
  // Kept as a pair: takeLookupRow, resolveLookupValue and AfterLookup check that edit and cell
  // belong together.
  lookupEdit_ = edit;
  lookupCell_ = editor;
}

TnmqMatchEdit *TnmqCustomMerkmalsBaum::OpenLookupEdit() const {
  return qobject_cast<TnmqMatchEdit *>(static_cast<TnmqMerkmalTreeView *>(tree_)->openEditor());
}

void TnmqCustomMerkmalsBaum::AfterLookup(TnmqMatchEdit *edit) {
  // The edit may be closing (leaving the cell runs its lookup): its own
  // cell, not the one focused by then, takes the row.
  TnmqMerkmalEditor *editor = edit == lookupEdit_ ? lookupCell_ : FocusedEditor();
  if (!edit || !editor) return;
  // The edit takes its result before its text is passed on as the cell's input, which reaches
  // takeLookupRow.
  edit->ApplyResult();
  EditValueChanged(editor, false, edit->text());
}

bool TnmqCustomMerkmalsBaum::ValidateSpinText(const QString &text) {
  double number = 0;
  // A number passes; other text empties the focused cell through EditValueChanged and is refused.
  if (readNumber(text, number)) return true;
  EditValueChanged(FocusedEditor(), false, text);
  return false;
}

void TnmqCustomMerkmalsBaum::SetColor(TColor) { tree_->viewport()->update(); }

// The global parameter of an editor: from an edit (after the value was
// taken) or from WriteGlobals, which reads check box and integer from the
// display value.
void TnmqCustomMerkmalsBaum::writeGlobal(TnmqMerkmalEditor *editor, bool fromDisplay) {
  TnmqContext *context = nmqContext();
  if (!context || editor->GloVarName.isEmpty()) return;
  const QString &name = editor->GloVarName;
  switch (editor->Kind) {
    case mekLabel: return;
    // A check box writes 1 or 0.
    case mekCheck: context->SetGloVarInt(name, editor->AsBoolean() ? 1 : 0); return;
    case mekInteger: {
      const Variant &source = fromDisplay ? editor->DisplayValue() : editor->Value();
      double number = 0;
      // Integers are rounded from the display or the value text: "7,4" gives 7, unreadable text 0.
      context->SetGloVarInt(name, readNumber(source.ToString(), number) ? int(qRound64(number)) : 0);
      return;
    }
    case mekLookup:
    case mekItemLookup:
      // Lookup cells write their key; an empty key writes empty text.
      context->SetGloVar(name, unassigned(editor->Value()) ? QString() : editor->Value().ToString());
      return;
    default: context->SetGloVar(name, editor->AsText());
  }
}

void TnmqCustomMerkmalsBaum::WriteGlobals() {
  for (int i = 0; i < Editors.Count(); ++i) {
    TnmqMerkmalEditor *editor = Editors.Items(i);
    // Empty cells are skipped and leave their globals as they were.
    if (!editor->GloVarName.isEmpty() && !editor->IsEmptyCell()) writeGlobal(editor, true);
  }
}

void TnmqCustomMerkmalsBaum::SetImages(TImageList *images) {
  images_ = images;
  // Placing the buttons again gives them their glyphs from the new list.
  PlaceToolButtons();
}

void TnmqCustomMerkmalsBaum::PlaceToolButtons() {
  // Buttons are lined up from the start point, across or down; hidden ones take no room.
  int left = ToolButtons->StartLeft();
  int top = ToolButtons->StartTop();
  for (int i = 0; i < ToolButtons->Count(); ++i) {
    TnmqToolButton *tool = ToolButtons->Items(i);
    TnmqBitBtn *button = tool->Button();
    button->setVisible(tool->Visible());
    if (!tool->Visible()) continue;
    button->move(left, top);
    QPixmap glyph;
    // An index outside the list leaves the glyph empty, and the button shows no icon.
    if (images_ && tool->ImageIndex() >= 0 && tool->ImageIndex() < images_->Count())
      images_->GetBitmap(tool->ImageIndex(), glyph);
    button->setIcon(QIcon(glyph));
    if (ToolButtons->Horizontal()) left += button->width();
    else top += button->height();
  }
}

QMenu *TnmqCustomMerkmalsBaum::ShowEditorPopup() {
  TnmqMerkmalEditor *editor = FocusedEditor();
  // Only a focused lookup cell with HasPopup and a handler gets a popup; the handler fills popup
  // by the cell's Alias, and a null menu shows nothing.
  if (!editor || !editor->HasPopup || !OnGetPopupMenu ||
      (editor->Kind != mekLookup && editor->Kind != mekItemLookup))
    return nullptr;
  QMenu *popup = nullptr;
  OnGetPopupMenu(this, editor->Alias, popup);
  if (!popup) return nullptr;
  QWidget *anchor = static_cast<TnmqMerkmalTreeView *>(tree_)->openEditor();
  if (!anchor) anchor = tree_->viewport();
  // The menu opens just below the cell's left edge: under the open editor, or under the current
  // cell's rectangle in the viewport.
  const QRect cellRect = anchor == tree_->viewport() ? tree_->visualRect(tree_->currentIndex()) : anchor->rect();
  popup->popup(anchor->mapToGlobal(QPoint(cellRect.left(), cellRect.bottom() + 1)));
  return popup;
}

void TnmqCustomMerkmalsBaum::ResetValues(bool useDefaults) {
  if (useDefaults) Editors.ResetToDefaults();
  else Editors.ClearAll();
}

void TnmqCustomMerkmalsBaum::FilterItems(int column, const QString &text) {
  // Column 0 compares Text, the text column Text2, the sum column the formatted sum; attribute
  // columns start at first in visible order. With text and sum shown and no picture, first is 3
  // and column 4 compares the second visible attribute; the picture column and columns past the
  // attributes compare empty text.
  const int first = FirstAttributeColumn();
  const int textColumn = Columns.ShowTextColumn ? 1 : -1;
  const int sumColumn = SumColumn();
  const std::vector<TnmqMerkmalColumn *> shown = Columns.VisibleColumns();
  auto compared = [&](const TnmqMerkmalItem &item) -> QString {
    if (column == 0) return item.Text;
    if (column == textColumn) return item.Text2;
    if (column == sumColumn) return FloatToStr(item.Sum());
    const int attribute = column - first;
    if (attribute < 0 || attribute >= int(shown.size())) return {};
    const TnmqMerkmalEditor *editor = Editors.Find(&item, shown[size_t(attribute)]);
    return editor ? editor->AsText() : QString();
  };
  Items.KeepWhere(
      [&](const TnmqMerkmalItem &item) { return compared(item).startsWith(text, Qt::CaseInsensitive); });
}

void TnmqCustomMerkmalsBaum::ApplyFilterRow() {
  BeginUpdate();
  Items.ShowAll();
  // The filter cells count only while the grid lies in mainPanel_; elsewhere every item is just
  // shown again.
  if (filterGrid_->parent() == mainPanel_) {
    for (int column = 0; column < filterGrid_->columnCount(); ++column) {
      const QTableWidgetItem *cell = filterGrid_->item(0, column);
      if (cell && !cell->text().isEmpty()) FilterItems(column, cell->text());
    }
  }
  EndUpdate();
}

void TnmqCustomMerkmalsBaum::FilterByRequirement(int mode) {
  // The filter row is applied first, then the requirement on top of it.
  ApplyFilterRow();
  BeginUpdate();
  bool any = true;
  if (mode == 1)
    any = Items.KeepWhere([](const TnmqMerkmalItem &item) {
      return std::any_of(item.Editors.begin(), item.Editors.end(),
                         [](const TnmqMerkmalEditor *editor) { return editor->Requirement == 2; });
    });
  else if (mode == 2)
    any = Items.KeepWhere([](const TnmqMerkmalItem &item) { return item.Marked; });
  EndUpdate();
  if (mode != 0 && !any) {
    showInfo(QStringLiteral("Es wurden keine Einträge gefunden."));
    // With no match the message is shown and the filter row alone is applied again, undoing mode 1
    // or 2.
    ApplyFilterRow();
  }
}

void TnmqCustomMerkmalsBaum::ColumnsChanged() { RebuildColumns(); }

void TnmqCustomMerkmalsBaum::RebuildColumns() {
  // Columns added inside an update are built at its end.
  if (updateLock_ > 0) {
    // The pending flag makes EndUpdate rebuild the columns instead of just the model.
    columnsPending_ = true;
    return;
  }
  columnsPending_ = false;
  model_->rebuild();
  tree_->expandAll();
  QHeaderView *header = tree_->header();
  const int first = FirstAttributeColumn();
  // Default widths first; ColumnWidths then overrides them, and the filter grid copies the final
  // sizes.
  header->resizeSection(0, 80 * 2);
  if (Columns.ShowTextColumn) header->resizeSection(1, 30 * 3);
  if (SumColumn() >= 0) header->resizeSection(SumColumn(), 10 * 6);
  if (Columns.ShowPictureColumn) header->resizeSection(first - 1, 80);
  const std::vector<TnmqMerkmalColumn *> shown = Columns.VisibleColumns();
  for (size_t i = 0; i < shown.size(); ++i) header->resizeSection(first + int(i), shown[i]->Width * 2);
  applyColumnWidths();
  buildFilterGridColumns();
  bandHeader_->update();
}

void TnmqCustomMerkmalsBaum::applyColumnWidths() {
  if (ColumnWidths.isEmpty()) return;
  // One width per tree column from column 0, separated by ';': "160;;80" gives 160, 30 and 80,
  // since a token that is no number gives 30.
  const QStringList tokens = ColumnWidths.split(QLatin1Char(';'));
  for (int i = 0; i < tokens.size() && i < model_->columnCount(); ++i) {
    bool ok = false;
    const int width = tokens[i].trimmed().toInt(&ok);
    tree_->header()->resizeSection(i, ok ? width : 30);
  }
}

void TnmqCustomMerkmalsBaum::buildFilterGridColumns() {
  // The grid sends no signals while it is rebuilt, so cellChanged cannot run ApplyFilterRow.
  const QSignalBlocker blocker(filterGrid_);
  const int count = model_->columnCount();
  filterGrid_->setColumnCount(count + 1);
  QStringList captions;
  for (int i = 0; i < count; ++i) {
    captions << model_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    filterGrid_->setColumnWidth(i, tree_->header()->sectionSize(i));
  }
  captions << QString();
  filterGrid_->setHorizontalHeaderLabels(captions);
  filterGrid_->setColumnWidth(count, 18);
}

int TnmqCustomMerkmalsBaum::FirstAttributeColumn() const {
  // Name column plus each shown extra column: with all three shown attributes start at column 4.
  return 1 + int(Columns.ShowTextColumn) + int(Columns.ShowSumColumn) + int(Columns.ShowPictureColumn);
}

int TnmqCustomMerkmalsBaum::SumColumn() const {
  // The sum column follows the text column: 2 with it, 1 without, -1 when not shown.
  return Columns.ShowSumColumn ? (Columns.ShowTextColumn ? 2 : 1) : -1;
}

int TnmqCustomMerkmalsBaum::TreeColumnOf(const TnmqMerkmalColumn *column) const {
  const std::vector<TnmqMerkmalColumn *> shown = Columns.VisibleColumns();
  const auto found = std::find(shown.begin(), shown.end(), column);
  // A hidden or foreign column gives -1; callers leave such cells alone.
  return found == shown.end() ? -1 : FirstAttributeColumn() + int(found - shown.begin());
}

void TnmqCustomMerkmalsBaum::SetReadOnly(bool value) {
  readOnly_ = value;
  SetEditMode(false);
}

void TnmqCustomMerkmalsBaum::SetEditEnabled(bool value) {
  editEnabled_ = value;
  SetEditMode(false);
}

void TnmqCustomMerkmalsBaum::SetEditMode(bool active) {
  const QModelIndex current = tree_->currentIndex();
  if (active) {
    // Edit mode is refused when CanEdit fails; an editable cell gets its editor opened, any other
    // cell only the mode flag.
    if (!CanEdit()) return;
    RefreshDescription();
    TnmqMerkmalEditor *editor = model_->editorOf(current);
    if (editor && editor->Kind != mekLabel && !editor->IsReadOnly()) {
      editMode_ = true;
      tree_->edit(current);
      return;
    }
  } else {
    // Committed first: writing the sum refreshes the row and with it an
    // open editor.
    static_cast<TnmqMerkmalTreeView *>(tree_)->closeCellEditor();
    // The sum of the row is recalculated after the value is committed.
    if (TnmqMerkmalItem *item = model_->itemOf(current)) item->RecalcSum();
  }
  editMode_ = active;
}

TnmqMerkmalItem *TnmqCustomMerkmalsBaum::FocusedItem() const { return model_->itemOf(tree_->currentIndex()); }

TnmqMerkmalEditor *TnmqCustomMerkmalsBaum::FocusedEditor() const {
  return model_->editorOf(tree_->currentIndex());
}

void TnmqCustomMerkmalsBaum::FocusCell(TnmqMerkmalEditor *editor) {
  const int column = editor ? TreeColumnOf(editor->Column()) : -1;
  // Without editor or in a hidden column the focus stays where it is.
  if (column < 0) return;
  tree_->setCurrentIndex(model_->indexOf(editor->Item(), column));
}

std::vector<TnmqMerkmalEditor *> TnmqCustomMerkmalsBaum::editableCellsInOrder() const {
  std::vector<TnmqMerkmalEditor *> cells;
  const std::vector<TnmqMerkmalColumn *> shown = Columns.VisibleColumns();
  // Depth first, a row before its children, columns in visible order, labels left out; hidden rows
  // skip their whole subtree. This is the order of Tab and of Ctrl+Home and Ctrl+End.
  std::function<void(const TnmqMerkmalItems &)> walk = [&](const TnmqMerkmalItems &items) {
    for (int i = 0; i < items.Count(); ++i) {
      const TnmqMerkmalItem *item = items.Items(i);
      if (!item->Visible) continue;
      for (TnmqMerkmalColumn *column : shown)
        if (TnmqMerkmalEditor *editor = Editors.Find(item, column); editor && editor->Kind != mekLabel)
          cells.push_back(editor);
      walk(item->Items);
    }
  };
  walk(Items);
  return cells;
}

TnmqMerkmalEditor *TnmqCustomMerkmalsBaum::nextEditableCell(TnmqMerkmalEditor *from, bool backwards) const {
  const std::vector<TnmqMerkmalEditor *> cells = editableCellsInOrder();
  if (cells.empty()) return nullptr;
  // From a cell without editor the first editable cell of the focused row is chosen, even
  // backwards; if the row has none, forward gives the first cell overall and backwards null.
  if (!from) {
    // From a cell without editor: the first cell of the focused row onwards.
    const TnmqMerkmalItem *focused = FocusedItem();
    for (TnmqMerkmalEditor *cell : cells)
      if (cell->Item() == focused) return cell;
    return backwards ? nullptr : cells.front();
  }
  const auto at = std::find(cells.begin(), cells.end(), from);
  if (at == cells.end()) return nullptr;
  // At either end null: moveTab then moves the focus out of the control.
  if (backwards) return at == cells.begin() ? nullptr : *(at - 1);
  return at + 1 == cells.end() ? nullptr : *(at + 1);
}

bool TnmqCustomMerkmalsBaum::handleTreeKey(QKeyEvent *event) {
  // The keypad flag is dropped, so the keypad's Enter counts as Enter.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();
  TnmqMerkmalEditor *editor = FocusedEditor();
  auto moveTab = [&](bool backwards) {
    SetEditMode(false);
    if (TnmqMerkmalEditor *next = nextEditableCell(editor, backwards)) FocusCell(next);
    else focusNextPrevChild(!backwards);
  };
  // Shift+Tab arrives as Backtab, so Backtab is taken with any modifiers.
  if ((key == Qt::Key_Tab && mods == Qt::NoModifier) || (key == Qt::Key_Backtab)) {
    moveTab(key == Qt::Key_Backtab);
    return true;
  }
  if (key == Qt::Key_Escape && mods == Qt::NoModifier && editMode_) {
    SetEditMode(false);
    return true;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
    // Return opens the cell, or in edit mode commits it and moves to the next cell.
    if (editMode_) moveTab(false);
    else SetEditMode(true);
    return true;
  }
  if (key == Qt::Key_F2 && mods == Qt::NoModifier && editor &&
      (editor->Kind == mekDate || editor->Kind == mekLookup || editor->Kind == mekItemLookup ||
       editor->Kind == mekMemo)) {
    SetEditMode(true);
    return true;
  }
  // Ctrl+Down expands the row; Ctrl+Up collapses it, or its parent when the row has no children.
  if (mods == Qt::ControlModifier && (key == Qt::Key_Down || key == Qt::Key_Up)) {
    QModelIndex current = tree_->currentIndex();
    if (key == Qt::Key_Down) tree_->expand(current.siblingAtColumn(0));
    else if (model_->rowCount(current.siblingAtColumn(0)) > 0) tree_->collapse(current.siblingAtColumn(0));
    else tree_->collapse(current.parent());
    return true;
  }
  if (mods == Qt::ControlModifier && (key == Qt::Key_Home || key == Qt::Key_End)) {
    const std::vector<TnmqMerkmalEditor *> cells = editableCellsInOrder();
    if (!cells.empty()) FocusCell(key == Qt::Key_Home ? cells.front() : cells.back());
    return true;
  }
  const QString text = event->text();
  // Space, codes 48 to 126 and Latin-1 letters 160 to 255 open the editor. The key is then sent
  // again to the editor that took the focus, so typing "5" on an integer cell opens it with "5" in
  // it.
  const ushort code = text.isEmpty() ? 0 : text.at(0).unicode();
  if (!editMode_ && editor && editor->Kind != mekLabel &&
      (key == Qt::Key_Backspace || code == ' ' || (code >= 48 && code <= 126) || (code >= 160 && code <= 255))) {
    SetEditMode(true);
    if (editMode_)
      if (QWidget *focus = QApplication::focusWidget(); focus && focus != tree_) {
        QKeyEvent copy(event->type(), key, event->modifiers(), text);
        QApplication::sendEvent(focus, &copy);
      }
    return true;
  }
  return false;
}

bool TnmqCustomMerkmalsBaum::eventFilter(QObject *watched, QEvent *event) {
  if (watched == tree_) {
    if (event->type() == QEvent::KeyPress && handleTreeKey(static_cast<QKeyEvent *>(event))) return true;
    // Focus that arrives without the left mouse button (by keyboard) on a cell without editor
    // jumps to the first editable cell, or to the last with Shift held, as on Shift+Tab.
    if (event->type() == QEvent::FocusIn && !(QApplication::mouseButtons() & Qt::LeftButton) &&
        !FocusedEditor()) {
      const std::vector<TnmqMerkmalEditor *> cells = editableCellsInOrder();
      const bool last = QApplication::keyboardModifiers() & Qt::ShiftModifier;
      if (!cells.empty()) FocusCell(last ? cells.back() : cells.front());
    }
  }
  return QWidget::eventFilter(watched, event);
}
