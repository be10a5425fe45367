// The attribute tree's item model over its rows and attribute cells, the
// caption row of its bands and the cell delegates of each editor kind.
#include "controls/attribute_tree_model.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyleOptionHeader>
#include <QTimeEdit>
#include <limits>
#include <type_traits>

#include "controls/mask_edit.h"
#include "controls/match_column_editor.h"
#include "controls/match_edit.h"
#include "foundation/context_values.h"
#include "platform/date_time_format.h"
#include "platform/ui/tcolor.h"

namespace {

// The sum column shows text only when at least one of the attribute's cell editors has a SumMode
// other than 0. Otherwise it stays empty, so attributes that take no part in summing never show a
// sum of 0.
bool hasSumMode(const TnmqMerkmalItem &item) {
  for (const TnmqMerkmalEditor *editor : item.Editors)
    if (editor->SumMode != 0) return true;
  return false;
}

// The text column turns red when a checked box's column bit meets the
// attribute's check mask.
bool checkMaskHit(const TnmqMerkmalItem &item) {
  // Only checked check cells whose column has a bit of 0 or more count. The bit number itself is
  // ANDed with the mask, not shifted. Examples: bit 3 with mask 2 gives 3 & 2 = 2, a hit. Bit 0
  // with mask 0 gives an AND of 0, but the equality holds, a hit. Bit 4 with mask 2 gives no hit.
  for (const TnmqMerkmalEditor *editor : item.Editors) {
    const int bit = editor->Column()->CheckBit();
    if (editor->Kind != mekCheck || bit < 0 || !editor->AsBoolean()) continue;
    if ((bit & item.CheckMask) != 0 || bit == item.CheckMask) return true;
  }
  return false;
}

}  // namespace

// ---- Tree view ----------------------------------------------------------------

QWidget *TnmqMerkmalTreeView::openEditor() const {
  // In-place editors are created on the viewport, so while the view is editing, the first visible
  // direct child of the viewport counts as the open editor. Outside the editing state the answer
  // is always null.
  if (state() != QAbstractItemView::EditingState) return nullptr;
  for (QWidget *child : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (child->isVisible()) return child;
  return nullptr;
}

// Commits before closing, so what was typed reaches setData and the tree's EditValueChanged.
// NoHint leaves any focus move to the caller.
void TnmqMerkmalTreeView::closeCellEditor() {
  if (QWidget *editor = openEditor()) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

// ---- Model --------------------------------------------------------------------------

TnmqMerkmalModel::TnmqMerkmalModel(TnmqCustomMerkmalsBaum *tree) : QAbstractItemModel(tree), tree_(tree) {}

// A null attribute stands for the root, whose children are the tree's own Items.
const TnmqMerkmalItems &TnmqMerkmalModel::childrenOf(const TnmqMerkmalItem *item) const {
  return item ? item->Items : tree_->Items;
}

// Rows count only visible attributes. If the second of three siblings is hidden, row 1 is the
// third one. The list is built anew on every call.
std::vector<TnmqMerkmalItem *> TnmqMerkmalModel::visibleChildren(const TnmqMerkmalItems &items) const {
  std::vector<TnmqMerkmalItem *> shown;
  for (int i = 0; i < items.Count(); ++i)
    if (items.Items(i)->Visible) shown.push_back(items.Items(i));
  return shown;
}

// The visible columns are snapshotted between the reset calls, so views ask for columnCount and
// headers again. Later changes to Columns show only after the next rebuild.
void TnmqMerkmalModel::rebuild() {
  beginResetModel();
  columns_ = tree_->Columns.VisibleColumns();
  endResetModel();
}

// An invalid first index means the attribute or one of its ancestors is hidden; then there is no
// row to repaint.
void TnmqMerkmalModel::refreshItem(const TnmqMerkmalItem *item) {
  const QModelIndex first = indexOf(item, 0);
  if (!first.isValid()) return;
  const int last = columnCount() - 1;
  // An open in-place editor follows what the program writes into its own
  // cell, not every repaint of its row (a sum would throw away what was
  // typed, a lookup would run again): its cell is left out.
  const auto *view = static_cast<const TnmqMerkmalTreeView *>(tree_->TreeList());
  // The open editor's cell is the view's current index; with no editor open, the whole row is
  // repainted.
  const QModelIndex open = view->openEditor() ? view->currentIndex() : QModelIndex();
  if (!open.isValid() || open.siblingAtColumn(0) != first) {
    emit dataChanged(first, first.siblingAtColumn(last));
    return;
  }
  // Example with 6 columns (last = 5) and the editor open in column 3: this emits 0..2 and the
  // next line emits 4..5. Open in column 0, only 1..5 is emitted.
  if (open.column() > 0) emit dataChanged(first, first.siblingAtColumn(open.column() - 1));
  if (open.column() < last) emit dataChanged(first.siblingAtColumn(open.column() + 1), first.siblingAtColumn(last));
}

// Every index carries its attribute as internal pointer; an invalid index is the root and answers
// null.
TnmqMerkmalItem *TnmqMerkmalModel::itemOf(const QModelIndex &index) const {
  return index.isValid() ? static_cast<TnmqMerkmalItem *>(index.internalPointer()) : nullptr;
}

// The row is the attribute's position among its visible siblings.
QModelIndex TnmqMerkmalModel::indexOf(const TnmqMerkmalItem *item, int column) const {
  if (!item || !item->Visible) return {};
  const std::vector<TnmqMerkmalItem *> siblings = visibleChildren(childrenOf(item->Parent()));
  const auto found = std::find(siblings.begin(), siblings.end(), item);
  if (found == siblings.end()) return {};
  // The recursive check on the parent makes an attribute under a hidden ancestor invalid, even
  // when it is visible itself.
  if (item->Parent() && !indexOf(item->Parent(), 0).isValid()) return {};
  return createIndex(int(found - siblings.begin()), column, const_cast<TnmqMerkmalItem *>(item));
}

// Tree column minus the number of fixed columns. With FirstAttributeColumn 3, column 4 maps to
// columns_[1], and columns 0 to 2 answer null.
TnmqMerkmalColumn *TnmqMerkmalModel::attributeColumn(int column) const {
  const int attribute = column - tree_->FirstAttributeColumn();
  return attribute >= 0 && attribute < int(columns_.size()) ? columns_[size_t(attribute)] : nullptr;
}

// Null for fixed columns and for attribute cells the program gave no editor.
TnmqMerkmalEditor *TnmqMerkmalModel::editorOf(const QModelIndex &index) const {
  TnmqMerkmalColumn *column = attributeColumn(index.column());
  return column ? tree_->Editors.Find(itemOf(index), column) : nullptr;
}

// Out-of-range columns or rows answer an invalid index; the parent's attribute selects which
// visible children are counted.
QModelIndex TnmqMerkmalModel::index(int row, int column, const QModelIndex &parent) const {
  if (column < 0 || column >= columnCount()) return {};
  const std::vector<TnmqMerkmalItem *> shown = visibleChildren(childrenOf(itemOf(parent)));
  if (row < 0 || row >= int(shown.size())) return {};
  return createIndex(row, column, shown[size_t(row)]);
}

// Top-level attributes have a null parent, and indexOf(null) answers the invalid root index.
QModelIndex TnmqMerkmalModel::parent(const QModelIndex &child) const {
  const TnmqMerkmalItem *item = itemOf(child);
  return item ? indexOf(item->Parent(), 0) : QModelIndex();
}

// While an update lock is held, the model reports no rows at all, so views do not walk attributes
// that are being changed.
int TnmqMerkmalModel::rowCount(const QModelIndex &parent) const {
  if (tree_->UpdateLock() > 0) return 0;
  // Only column 0 has children, as tree views expect.
  if (parent.isValid() && parent.column() != 0) return 0;
  return int(visibleChildren(childrenOf(itemOf(parent))).size());
}

// Fixed columns plus the snapshotted visible attribute columns; FirstAttributeColumn 3 with four
// shown columns gives 7.
int TnmqMerkmalModel::columnCount(const QModelIndex &) const {
  return tree_->FirstAttributeColumn() + int(columns_.size());
}

// The checks run in order: name at 0, text at 1 when shown, the sum column, then the picture
// column just before the first attribute column, then the attribute captions.
QVariant TnmqMerkmalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const TnmqMerkmalColumns &columns = tree_->Columns;
  if (section == 0) return columns.NameCaption;
  if (columns.ShowTextColumn && section == 1) return columns.TextCaption;
  if (section == tree_->SumColumn()) return columns.SumCaption;
  if (columns.ShowPictureColumn && section == tree_->FirstAttributeColumn() - 1) return columns.PictureCaption;
  if (TnmqMerkmalColumn *column = attributeColumn(section)) return column->Caption;
  return {};
}

// Only attribute cells with an editor that is not read-only (label cells count as read-only)
// become editable, and only while the tree CanEdit. Fixed columns never do.
Qt::ItemFlags TnmqMerkmalModel::flags(const QModelIndex &index) const {
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const TnmqMerkmalEditor *editor = editorOf(index);
  if (editor && !editor->IsReadOnly() && tree_->CanEdit()) result |= Qt::ItemIsEditable;
  return result;
}

QVariant TnmqMerkmalModel::data(const QModelIndex &index, int role) const {
  const TnmqMerkmalItem *item = itemOf(index);
  if (!item) return {};
  const int column = index.column();
  const TnmqMerkmalColumns &columns = tree_->Columns;
  const bool textColumn = columns.ShowTextColumn && column == 1;
  const bool pictureColumn = columns.ShowPictureColumn && column == tree_->FirstAttributeColumn() - 1;
  const TnmqMerkmalEditor *editor = editorOf(index);
  switch (role) {
    case Qt::DisplayRole:
      if (column == 0) return item->Text;
      if (textColumn) return item->Text2;
      // The sum is formatted with FloatToStr only when some editor of the attribute sums.
      if (column == tree_->SumColumn()) return hasSumMode(*item) ? FloatToStr(item->Sum()) : QString();
      // Check cells show no text; their state comes through CheckStateRole.
      if (editor && editor->Kind != mekCheck) return editor->AsText();
      return {};
    case Qt::EditRole:
      if (!editor) return {};
      // The edit value of a check cell is a Boolean, which CheckDelegate reads with toBool.
      if (editor->Kind == mekCheck) return editor->AsBoolean();
      return editor->AsText();
    case Qt::CheckStateRole:
      if (editor && editor->Kind == mekCheck) return editor->AsBoolean() ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::DecorationRole:
      if (pictureColumn && !item->Picture.isNull()) return item->Picture;
      return {};
    case Qt::SizeHintRole:
      // While the picture column is shown, the picture's height sets the row height, asked for
      // every column.
      if (columns.ShowPictureColumn && !item->Picture.isNull()) return QSize(-1, item->Picture.height());
      return {};
    case Qt::FontRole:
      // Cells with an editor use its font, fixed columns the attribute's font, and attribute cells
      // without an editor the view's default.
      if (editor) return editor->Font;
      if (column < tree_->FirstAttributeColumn()) return item->Font;
      return {};
    case Qt::BackgroundRole: {
      // Requirement 2 and 1 take their colours from global parameters, with fallbacks. Label cells
      // skip this and fall through to the tree's colour below.
      if (editor && editor->Kind != mekLabel) {
        if (editor->Requirement == 2) return toQColor(gloParamInt(QStringLiteral("GloPflichtColor"), clRed));
        if (editor->Requirement == 1) return toQColor(gloParamInt(QStringLiteral("GloSollColor"), 0x00FFFF));
        return {};
      }
      if (textColumn && checkMaskHit(*item)) return toQColor(clRed);
      // The name column is marked when any editor with a Highlight holds a value.
      if (column == 0)
        for (const TnmqMerkmalEditor *each : item->Editors)
          if (each->Highlight != 0 && !each->IsEmptyCell()) return toQColor(gloParamInt(QStringLiteral("GloPflichtColor"), clRed));
      return toQColor(tree_->Color());
    }
    case Qt::ToolTipRole:
      if (column == 0) return item->Description;
      return {};
    default: return {};
  }
}

// Converts the view's value into a Variant by its type and hands it to EditValueChanged. It
// answers true whenever it passes the value on, and false when the cell cannot be edited.
bool TnmqMerkmalModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  TnmqMerkmalEditor *editor = editorOf(index);
  if (!editor || editor->IsReadOnly() || !tree_->CanEdit()) return false;
  Variant input;
  // CheckStateRole arrives when the view toggles a check cell itself.
  if (role == Qt::CheckStateRole) input = Variant(value.toInt() == Qt::Checked);
  else if (value.metaType() == QMetaType::fromType<TDateTime>()) input = Variant(value.value<TDateTime>());
  else if (value.metaType().id() == QMetaType::Bool) input = Variant(value.toBool());
  else input = Variant(value.toString());
  tree_->EditValueChanged(editor, false, input);
  return true;
}

// ---- Bands ---------------------------------------------------------------------------

TnmqMerkmalBandHeader::TnmqMerkmalBandHeader(TnmqCustomMerkmalsBaum *tree, QHeaderView *header)
    : QWidget(tree), tree_(tree), header_(header) {
  setObjectName(QStringLiteral("Baender"));
  // One line of text plus 8 pixels.
  setFixedHeight(fontMetrics().height() + 8);
  // Bands are drawn at the header's section positions, so every move or resize of a section
  // repaints them.
  connect(header_, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
  connect(header_, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
}

// The first band spans the fixed columns under BandCaption. Neighbouring attribute columns with
// the same BandName merge. Example with first = 2 and band names A, A, B, A: fixed 0..1, A 2..3, B
// 4, A 5. A first attribute column named like BandCaption joins the fixed band.
std::vector<TnmqMerkmalBandHeader::Band> TnmqMerkmalBandHeader::Bands() const {
  const int first = tree_->FirstAttributeColumn();
  std::vector<Band> bands{{tree_->Columns.BandCaption, 0, first - 1}};
  const std::vector<TnmqMerkmalColumn *> shown = tree_->Columns.VisibleColumns();
  for (size_t i = 0; i < shown.size(); ++i) {
    const int column = first + int(i);
    if (bands.back().caption != shown[i]->BandName) bands.push_back({shown[i]->BandName, column, column});
    else bands.back().lastColumn = column;
  }
  return bands;
}

void TnmqMerkmalBandHeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // Section positions are relative to the header, so the header's left edge within its parent is
  // added.
  const int offset = header_->parentWidget() ? header_->geometry().left() : 0;
  for (const Band &band : Bands()) {
    // A band runs from the left edge of its first section to the right edge of its last.
    const int left = header_->sectionViewportPosition(band.firstColumn);
    const int right = header_->sectionViewportPosition(band.lastColumn) + header_->sectionSize(band.lastColumn);
    QStyleOptionHeader option;
    option.initFrom(this);
    option.rect = QRect(offset + left, 0, right - left, height());
    option.text = band.caption;
    option.textAlignment = Qt::AlignCenter;
    style()->drawControl(QStyle::CE_Header, &option, &painter, this);
  }
}

// ---- Delegates ---------------------------------------------------------------------------

namespace {

// Every in-place editor is aqua.
template <class W>
W *inPlace(W *widget) {
  setWidgetColor(widget, clAqua);
  widget->setAutoFillBackground(true);
  return widget;
}

// Text cells: the mask edit with the cell's mask.
class TextDelegate : public TnmqMerkmalKindDelegate {
 public:
  TextDelegate(TnmqMerkmalEditorKind kind, TnmqMerkmalModel *model)
      : TnmqMerkmalKindDelegate(kind, nullptr), model_(model) {}
  // The mask is set before setEditorData loads the value, so the value is shown through the mask.
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    auto *edit = inPlace(new TnmqMaskEdit(parent));
    if (const TnmqMerkmalEditor *editor = model_->editorOf(index)) edit->SetEditMask(editor->CellMask);
    return edit;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    static_cast<TnmqMaskEdit *>(editor)->SetEditValue(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    // The mask edit's EditValue text is passed to setData as a string.
    model->setData(index, static_cast<TnmqMaskEdit *>(editor)->EditValue(), Qt::EditRole);
  }

 private:
  TnmqMerkmalModel *model_;
};

// Lookup cells: the repository's lookup edit ("PopupMatch" with its button
// for the form's popup menu when the cell offers one). The cell takes a
// row only through the lookup (AfterLookup), never the bare text.
class LookupDelegate : public TnmqMerkmalKindDelegate {
 public:
  LookupDelegate(TnmqMerkmalEditorKind kind, TnmqMerkmalModel *model)
      : TnmqMerkmalKindDelegate(kind, nullptr), model_(model) {}
  // The popup variant is used only when the cell has HasPopup and the form set OnGetPopupMenu;
  // otherwise the plain Match item is used.
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    TnmqMerkmalEditor *editor = model_->editorOf(index);
    TnmqCustomMerkmalsBaum *tree = model_->tree();
    if (!editor) return nullptr;
    const bool popup = editor->HasPopup && tree->OnGetPopupMenu;
    TnmqMatchEdit *edit = (popup ? tree->PopupMatchItem() : tree->MatchItem())->Properties().CreateEdit(parent);
    inPlace(edit);
    if (popup) {
      QAction *button = edit->addAction(edit->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
      button->setObjectName(QStringLiteral("PopupMatch"));
      // The click goes through the tree, which places the menu below the open editor.
      QObject::connect(button, &QAction::triggered, tree, [tree] { tree->ShowEditorPopup(); });
    }
    // The connection, definition, filter and after-lookup hook are set on every new edit before
    // the view loads its value.
    tree->InitLookupEdit(edit, editor);
    return edit;
  }
  void setEditorData(QWidget *widget, const QModelIndex &index) const override {
    auto *edit = static_cast<TnmqMatchEdit *>(widget);
    const TnmqMerkmalEditor *editor = model_->editorOf(index);
    if (!editor) return;
    // A free-text cell shows its text; any other its key's display text.
    if (editor->FreeText) edit->setText(editor->AsText());
    else edit->SetValue(editor->Value().IsEmpty() || editor->Value().IsNull() ? QString() : editor->Value().ToString());
  }
  // Committing writes nothing, so closing the edit never stores the bare typed text.
  void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

 private:
  TnmqMerkmalModel *model_;
};

class CheckDelegate : public TnmqMerkmalKindDelegate {
 public:
  using TnmqMerkmalKindDelegate::TnmqMerkmalKindDelegate;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
    auto *box = inPlace(new QCheckBox(parent));
    // Each click is a value change at once, as the cell shows it.
    QObject::connect(box, &QCheckBox::toggled, box, [this, box] {
      const_cast<CheckDelegate *>(this)->commitData(box);
    });
    return box;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    auto *box = static_cast<QCheckBox *>(editor);
    // Blocks toggled while the stored value is loaded, so loading does not commit it back as a
    // change.
    const QSignalBlocker blocker(box);
    box->setChecked(index.data(Qt::EditRole).toBool());
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    model->setData(index, static_cast<QCheckBox *>(editor)->isChecked(), Qt::EditRole);
  }
};

// The spin box's check of its text on Enter: text that is no number goes to
// the tree (ValidateSpinText) and stays, where the spin box would bring its
// last number back.
class SpinTextCheck : public QObject {
 public:
  // Parented to the spin box, so it is deleted along with it.
  SpinTextCheck(QAbstractSpinBox *spin, TnmqCustomMerkmalsBaum *tree) : QObject(spin), spin_(spin), tree_(tree) {
    spin->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == spin_ && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      // Enter is swallowed only when the tree rejects the text. A valid number goes on to the spin
      // box's own handling.
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !tree_->ValidateSpinText(spin_->text())) return true;
    }
    return false;
  }

 private:
  QAbstractSpinBox *spin_;
  TnmqCustomMerkmalsBaum *tree_;
};

// Integer and float cells: a spin box within the editor's limits (both
// count once either is set); an empty cell shows no value.
template <class Spin>
class NumberDelegate : public TnmqMerkmalKindDelegate {
 public:
  NumberDelegate(TnmqMerkmalEditorKind kind, TnmqMerkmalModel *model)
      : TnmqMerkmalKindDelegate(kind, nullptr), model_(model) {}
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    auto *spin = inPlace(new Spin(parent));
    new SpinTextCheck(spin, model_->tree());
    const TnmqMerkmalEditor *editor = model_->editorOf(index);
    // Example: Min 0 and Max 10 give 0..10; Min 0 and Max 0 give the full range.
    const bool limited = editor && (editor->MinValue != 0 || editor->MaxValue != 0);
    if constexpr (std::is_same_v<Spin, QSpinBox>) {
      // The conversion to int drops fractions, so a limit of 2.7 becomes 2.
      if (limited) spin->setRange(int(editor->MinValue), int(editor->MaxValue));
      else spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    } else {
      // A German locale makes the spin box use a decimal comma; four decimals are shown.
      spin->setLocale(QLocale(QLocale::German));
      spin->setDecimals(4);
      if (limited) spin->setRange(editor->MinValue, editor->MaxValue);
      else spin->setRange(-1e15, 1e15);
    }
    return spin;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    auto *spin = static_cast<Spin *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (text.isEmpty()) spin->clear();
    else spin->setValue(QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    // cleanText, the text without prefix or suffix in the box's locale, goes on as a string.
    model->setData(index, static_cast<Spin *>(editor)->cleanText(), Qt::EditRole);
  }
  // Used when the program writes the cell while this editor is open.
  void showValue(QWidget *editor, const Variant &value) const override {
    auto *spin = static_cast<Spin *>(editor);
    if (value.IsEmpty() || value.IsNull()) spin->clear();
    else spin->setValue(value.ToDouble());
  }

 private:
  TnmqMerkmalModel *model_;
};

// Date and time: an empty cell shows the earliest value as blank.
class DateTimeDelegate : public TnmqMerkmalKindDelegate {
 public:
  using TnmqMerkmalKindDelegate::TnmqMerkmalKindDelegate;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
    QDateTimeEdit *edit = kind() == mekDate ? static_cast<QDateTimeEdit *>(new QDateEdit(parent))
                                            : static_cast<QDateTimeEdit *>(new QTimeEdit(parent));
    edit->setDisplayFormat(kind() == mekDate ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("HH:mm:ss"));
    edit->setCalendarPopup(kind() == mekDate);
    // The special value text is shown at the minimum, so the minimum reads as blank.
    edit->setSpecialValueText(QStringLiteral(" "));
    // The minimum date doubles as the marker of an empty date cell.
    if (kind() == mekDate) edit->setMinimumDate(QDate(1752, 9, 14));
    return inPlace(edit);
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    auto *edit = static_cast<QDateTimeEdit *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // Text that does not parse leaves the minimum, which shows blank.
    TDateTime when = 0.0;
    if (kind() == mekDate) {
      if (TryStrToDate(text, when)) edit->setDate(when.ToQDate());
      else edit->setDate(edit->minimumDate());
    } else if (TryStrToTime(text, when)) {
      edit->setTime(when.ToQTime());
    } else {
      edit->setTime(edit->minimumTime());
    }
  }
  void showValue(QWidget *editor, const Variant &value) const override {
    auto *edit = static_cast<QDateTimeEdit *>(editor);
    const bool empty = value.IsEmpty() || value.IsNull();
    const TDateTime when = empty ? TDateTime(0.0) : TDateTime(value.ToDouble());
    if (kind() == mekDate) edit->setDate(empty ? edit->minimumDate() : when.ToQDate());
    else edit->setTime(empty ? edit->minimumTime() : when.ToQTime());
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    auto *edit = static_cast<QDateTimeEdit *>(editor);
    // A date at the minimum writes an empty string, which clears the cell. Time cells have no such
    // check and always write a time.
    if (kind() == mekDate && edit->date() == edit->minimumDate()) {
      model->setData(index, QString(), Qt::EditRole);
      return;
    }
    const TDateTime when =
        kind() == mekDate ? TDateTime::FromQDate(edit->date()) : TDateTime::FromQTime(edit->time());
    model->setData(index, QVariant::fromValue(when), Qt::EditRole);
  }
};

// Enter does not break the line: it ends the edit like in every other cell.
class MemoEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  // Ignoring the key lets it travel on to the parent widgets instead of inserting a line break.
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->ignore();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
};

class MemoDelegate : public TnmqMerkmalKindDelegate {
 public:
  using TnmqMerkmalKindDelegate::TnmqMerkmalKindDelegate;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
    return inPlace(new MemoEdit(parent));
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    static_cast<QPlainTextEdit *>(editor)->setPlainText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    model->setData(index, static_cast<QPlainTextEdit *>(editor)->toPlainText(), Qt::EditRole);
  }
};

}  // namespace

// Label cells get no delegate and are never edited. Check, date and time and memo delegates get no
// model, as they only read the index's data.
std::unique_ptr<TnmqMerkmalKindDelegate> createMerkmalDelegate(TnmqMerkmalEditorKind kind, TnmqMerkmalModel *model) {
  switch (kind) {
    case mekText: return std::make_unique<TextDelegate>(kind, model);
    case mekLookup:
    case mekItemLookup: return std::make_unique<LookupDelegate>(kind, model);
    case mekCheck: return std::make_unique<CheckDelegate>(kind, nullptr);
    case mekInteger: return std::make_unique<NumberDelegate<QSpinBox>>(kind, model);
    case mekFloat: return std::make_unique<NumberDelegate<QDoubleSpinBox>>(kind, model);
    case mekDate:
    case mekTime: return std::make_unique<DateTimeDelegate>(kind, nullptr);
    case mekMemo: return std::make_unique<MemoDelegate>(kind, nullptr);
    case mekLabel: return nullptr;
  }
  return nullptr;
}

// One delegate per kind is built once. Their commitData and closeEditor are forwarded, because the
// view only knows this delegate.
TnmqMerkmalCellDelegate::TnmqMerkmalCellDelegate(TnmqMerkmalModel *model, QObject *parent)
    : QStyledItemDelegate(parent), model_(model) {
  for (int kind = 0; kind < mekKindCount; ++kind) {
    delegates_[size_t(kind)] = createMerkmalDelegate(TnmqMerkmalEditorKind(kind), model);
    if (TnmqMerkmalKindDelegate *delegate = delegates_[size_t(kind)].get()) {
      connect(delegate, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
      connect(delegate, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
    }
  }
}

TnmqMerkmalCellDelegate::~TnmqMerkmalCellDelegate() = default;

// The delegate is chosen at each call by the kind of the cell's editor.
TnmqMerkmalKindDelegate *TnmqMerkmalCellDelegate::delegateFor(const QModelIndex &index) const {
  const TnmqMerkmalEditor *editor = model_->editorOf(index);
  return editor ? delegates_[editor->Kind].get() : nullptr;
}

QWidget *TnmqMerkmalCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const {
  TnmqMerkmalKindDelegate *delegate = delegateFor(index);
  // Without a delegate no in-place editor opens, as for label cells and cells without an editor.
  if (!delegate) return nullptr;
  return delegate->createEditor(parent, option, index);
}

void TnmqMerkmalCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  if (TnmqMerkmalKindDelegate *delegate = delegateFor(index)) delegate->setEditorData(editor, index);
}

void TnmqMerkmalCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                           const QModelIndex &index) const {
  if (TnmqMerkmalKindDelegate *delegate = delegateFor(index)) delegate->setModelData(editor, model, index);
}

// Events of a lookup edit go to the tree first. When the tree takes one, consume decides whether
// it is swallowed; otherwise the standard delegate handling applies.
bool TnmqMerkmalCellDelegate::eventFilter(QObject *object, QEvent *event) {
  if (auto *edit = qobject_cast<TnmqMatchEdit *>(object)) {
    bool consume = false;
    if (model_->tree()->lookupEditEvent(edit, event, consume)) return consume;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void TnmqMerkmalCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const {
  // The editor covers exactly the cell's rectangle.
  editor->setGeometry(option.rect);
  Q_UNUSED(index);
}
