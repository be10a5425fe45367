// The grid's cell delegates (see grid_cell_delegates.h): what every kind
// shares, then one delegate per kind.
#include "controls/grid_cell_delegates.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <optional>

#include "controls/button_edit.h"
#include "controls/currency_edit.h"
#include "controls/date_edit.h"
#include "controls/date_text.h"
#include "controls/date_time_edit.h"
#include "controls/db_grid.h"
#include "controls/grid_parts.h"
#include "controls/match_column_editor.h"
#include "controls/match_edit.h"
#include "controls/memo_controls.h"
#include "controls/program_bitmaps.h"
#include "data/datasource.h"
#include "data/match_control.h"
#include "platform/dataset/dataset.h"
#include "platform/date_time_format.h"
#include "platform/variant.h"

namespace {

// What every kind shares: the grid, the cell's item and value, an editor
// that fills the cell, and ending an edit from the editor itself.
class CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(TnmqDBGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override {
    editor->setGeometry(option.rect);
  }

  // The editor's value written (with commit), then the editor closed.
  void Finish(QWidget *editor, bool commit) const {
    auto *self = const_cast<CellDelegate *>(this);
    if (commit) emit self->commitData(editor);
    emit self->closeEditor(editor, commit ? NoHint : RevertModelCache);
  }

 protected:
  TnmqDBGrid *grid() const { return grid_; }
  TnmqEditRepositoryItem *itemOf(const QModelIndex &index) const {
    const TnmqGridColumn *column = grid_->Columns(index.column());
    return column ? column->RepositoryItem() : nullptr;
  }
  // The cell's value as the dataset holds it; empty outside data rows.
  Variant valueOf(const QModelIndex &index) const {
    const TnmqGridParts &parts = grid_->Parts();
    const int row = parts.sortProxy->SourceRow(parts.groupModel->SortedRow(index));
    return row < 0 ? Variant() : parts.dataModel->Value(row, index.column());
  }
  // Writes text into the cell unless it holds it already: an editor that
  // closes without a change (as on every move of the focus) posts nothing.
  static void write(QAbstractItemModel *model, const QModelIndex &index, const QString &text) {
    if (text != index.data(Qt::EditRole).toString()) model->setData(index, text, Qt::EditRole);
  }
  // A text the cell's editor refused (and reported): the editor closes as
  // it was told, then opens again on the cell with the text, for
  // correction.
  void keepForCorrection(const QModelIndex &index, const QString &text) const {
    kept_ = {index, text};
    QMetaObject::invokeMethod(
        grid_->View(),
        [view = QPointer<QTreeView>(grid_->View()), cell = QPersistentModelIndex(index)] {
          if (!view || !cell.isValid()) return;
          view->setCurrentIndex(cell);
          view->edit(cell);
        },
        Qt::QueuedConnection);
  }
  // The text kept for the cell, taken; none when nothing was kept for it.
  std::optional<QString> takeKept(const QModelIndex &index) const {
    if (!kept_.cell.isValid() || kept_.cell != index) return std::nullopt;
    const QString text = kept_.text;
    kept_ = {};
    return text;
  }
  // The cell's date: a date value, or a text that reads as one; NullDate
  // otherwise.
  TDateTime dateOf(const QModelIndex &index) const {
    const Variant value = valueOf(index);
    if (value.VarType() == varDate) return value.ToDouble();
    TDateTime date = NullDate;
    return TryStrToDate(index.data(Qt::EditRole).toString().section(u' ', 0, 0), date) ? date : TDateTime(NullDate);
  }

 private:
  TnmqDBGrid *grid_;
  struct Kept {
    QPersistentModelIndex cell;
    QString text;
  };
  mutable Kept kept_;
};

// An editor made of parts (the date-time pair): Enter and Tab in a part
// end the edit with the value written, Escape without; the focus leaving
// the editor for a widget outside it writes the value. A popup or another
// window taking the focus for a while ends nothing.
class PartsWatch : public QObject {
 public:
  PartsWatch(const CellDelegate *delegate, QWidget *editor) : QObject(editor), delegate_(delegate), editor_(editor) {
    for (QWidget *part : editor->findChildren<QWidget *>()) part->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (done_) return false;
    if (event->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return end(true);
        case Qt::Key_Escape: return end(false);
        default: return false;
      }
    }
    if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
      QWidget *focus = QApplication::focusWidget();
      if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || !focus ||
          editor_->isAncestorOf(focus))
        return false;
      end(true);
    }
    return false;
  }

 private:
  bool end(bool commit) {
    done_ = true;
    delegate_->Finish(editor_, commit);
    return true;
  }

  const CellDelegate *delegate_;
  QWidget *editor_;
  bool done_ = false;
};

// ---- Check box ------------------------------------------------------------------------

class CheckBoxDelegate : public CellDelegate {
 public:
  using CellDelegate::CellDelegate;

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    cell.text.clear();
    QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    const TnmqEditRepositoryItem *item = itemOf(index);
    if (!item) return;
    QStyleOptionButton box;
    box.rect = boxRect(option);
    box.state = (option.state & QStyle::State_Enabled) | stateFlag(stateOf(*item, index));
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, cell.widget);
  }

  QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override { return nullptr; }

  // A click on the box or the space key switches it; the value is written
  // (and so posted) at once. A double click on the box does nothing more.
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
    const TnmqEditRepositoryItem *item = itemOf(index);
    if (!item || !(index.flags() & Qt::ItemIsEditable)) return false;
    switch (event->type()) {
      case QEvent::MouseButtonDblClick: return onBox(event, option);
      case QEvent::MouseButtonRelease:
        if (!onBox(event, option)) return false;
        break;
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        break;
      }
      default: return false;
    }
    const TnmqCheckBoxProperties &box = item->CheckBox;
    model->setData(index, box.ValueOf(box.Next(stateOf(*item, index))), Qt::EditRole);
    return true;
  }

 private:
  static TnmqCheckBoxProperties::State stateOf(const TnmqEditRepositoryItem &item, const QModelIndex &index) {
    return item.CheckBox.StateOf(index.data(Qt::EditRole).toString());
  }
  static QStyle::State stateFlag(TnmqCheckBoxProperties::State state) {
    switch (state) {
      case TnmqCheckBoxProperties::Checked: return QStyle::State_On;
      case TnmqCheckBoxProperties::Grayed: return QStyle::State_NoChange;
      default: return QStyle::State_Off;
    }
  }
  static QRect boxRect(const QStyleOptionViewItem &option) {
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget));
    QRect rect(QPoint(), size);
    rect.moveCenter(option.rect.center());
    return rect;
  }
  static bool onBox(const QEvent *event, const QStyleOptionViewItem &option) {
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton &&
           boxRect(option).adjusted(-2, -2, 2, 2).contains(mouse->position().toPoint());
  }
};

// ---- Date, date and time --------------------------------------------------------------

class DateDelegate : public CellDelegate {
 public:
  using CellDelegate::CellDelegate;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    auto *edit = new TnmqDateEdit(parent);
    if (const auto *item = qobject_cast<TnmqEditRepositoryDateItem *>(itemOf(index)))
      edit->Properties() = item->Properties;
    return edit;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    auto *edit = static_cast<TnmqDateEdit *>(editor);
    if (const std::optional<QString> kept = takeKept(index)) {
      edit->setText(*kept);
      edit->setModified(true);
      return;
    }
    edit->SetDate(dateOf(index));
  }
  // A refused text is reported, writes nothing and comes back for
  // correction.
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    auto *edit = static_cast<TnmqDateEdit *>(editor);
    if (edit->Reporting()) return;
    if (!edit->ValidateEdit()) {
      edit->setModified(false);  // reported once, not again when it closes
      keepForCorrection(index, edit->text());
      return;
    }
    // The same day keeps a time the field holds.
    const TDateTime before = dateOf(index);
    if (edit->Date() == NullDate ? before == NullDate : before != NullDate && sameDay(edit->Date(), before)) return;
    model->setData(index, edit->Date() == NullDate ? QString() : DateToStr(edit->Date()), Qt::EditRole);
  }

 protected:
  // While the edit's box is open nothing commits or closes it.
  bool eventFilter(QObject *object, QEvent *event) override {
    auto *edit = qobject_cast<TnmqDateEdit *>(object);
    if (edit && edit->Reporting() && event->type() == QEvent::FocusOut) return true;
    return CellDelegate::eventFilter(object, event);
  }

 private:
  static bool sameDay(TDateTime a, TDateTime b) { return a.DayNumber() == b.DayNumber(); }
};

class DateTimeDelegate : public CellDelegate {
 public:
  using CellDelegate::CellDelegate;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
    auto *pair = new TnmqDateTimeEdit(parent);
    new PartsWatch(this, pair);
    return pair;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    auto *pair = static_cast<TnmqDateTimeEdit *>(editor);
    if (const std::optional<QString> kept = takeKept(index)) {
      pair->DatePart()->setText(*kept);
      pair->DatePart()->setModified(true);
      return;
    }
    const Variant value = valueOf(index);
    if (value.VarType() == varDate) pair->SetDateTime(value.ToDouble());
    else if (const TDateTime date = dateOf(index); date != NullDate) pair->SetDateTime(date);
    else pair->ClearAll();
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    auto *pair = static_cast<TnmqDateTimeEdit *>(editor);
    if (pair->DatePart()->Reporting()) return;
    if (!pair->DatePart()->ValidateEdit()) {
      pair->DatePart()->setModified(false);
      keepForCorrection(index, pair->DatePart()->text());
      return;
    }
    const bool noDate = pair->DatePart()->Date() == NullDate;
    const Variant before = valueOf(index);
    const QString old = before.VarType() == varDate ? DateTimeToStr(before.ToDouble()) : index.data(Qt::EditRole).toString();
    const QString text = noDate ? QString() : DateTimeToStr(pair->DateTime());
    if (text != old) model->setData(index, text, Qt::EditRole);
  }
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override {
    // The pair keeps its own height; it may stand out of a low row.
    editor->setGeometry(option.rect.x(), option.rect.y(), std::max(option.rect.width(), 145), editor->height());
  }
};

// ---- Currency ------------------------------------------------------------------------

class CurrencyDelegate : public CellDelegate {
 public:
  using CellDelegate::CellDelegate;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
    return new TnmqCurrencyEdit(parent);
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    double amount = 0;
    static_cast<TnmqCurrencyEdit *>(editor)->SetValue(cellAmountOf(valueOf(index), amount) ? Variant(amount)
                                                                                              : Variant::Null());
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    auto *edit = static_cast<TnmqCurrencyEdit *>(editor);
    if (!edit->ValidateEdit()) return;
    const Variant value = edit->Value();
    double before = 0;
    const bool had = cellAmountOf(valueOf(index), before);
    if (value.IsNull() ? !had : had && TnmqCurrencyEdit::EditText(before) == TnmqCurrencyEdit::EditText(value.ToDouble()))
      return;
    model->setData(index, value.IsNull() ? QString() : TnmqCurrencyEdit::EditText(value.ToDouble()), Qt::EditRole);
  }
};

// ---- Memo, text with an ellipsis button ---------------------------------------------------

class MemoDelegate : public CellDelegate {
 public:
  using CellDelegate::CellDelegate;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
    return new TnmqMemo(parent);
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    static_cast<TnmqMemo *>(editor)->SetText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    // Line breaks of either kind count the same.
    const QString text = static_cast<TnmqMemo *>(editor)->Text();
    if (QString(text).remove(u'\r') != index.data(Qt::EditRole).toString().remove(u'\r'))
      model->setData(index, text, Qt::EditRole);
  }
  // A few lines of the text in view, over the rows below.
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override {
    editor->setGeometry(option.rect.adjusted(0, 0, 0, 3 * option.rect.height()));
  }

 protected:
  // Enter breaks the line in the memo; Tab ends the edit, as in any cell.
  bool eventFilter(QObject *object, QEvent *event) override {
    auto *memo = qobject_cast<TnmqMemo *>(object);
    if (memo && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        Finish(memo, true);
        return true;
      }
    }
    return CellDelegate::eventFilter(object, event);
  }
};

class ButtonMemoDelegate : public CellDelegate {
 public:
  using CellDelegate::CellDelegate;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    auto *edit = new TnmqButtonEdit(parent);
    edit->Button(0)->setIcon(QIcon(programBitmap(QStringLiteral("MATCH_ELLIPSEN"))));
    const QPointer<TnmqEditRepositoryItem> item = itemOf(index);
    edit->OnButtonClick = [this, item](TnmqButtonEdit *sender, int) {
      Finish(sender, true);  // the typed text first
      if (item && item->OnButtonClick && item->OnButtonClick(grid())) postFocused();
    };
    return edit;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    static_cast<TnmqButtonEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    write(model, index, static_cast<TnmqButtonEdit *>(editor)->text());
  }

 private:
  // A cell's change is posted at once, as every cell edit of the grid.
  void postFocused() const {
    TnmqDatasource *ds = grid()->Datasource();
    TDataSet *rows = ds ? ds->DataSet() : nullptr;
    if (rows && (rows->State() == dsEdit || rows->State() == dsInsert)) ds->post();
  }
};

// ---- Lookup ------------------------------------------------------------------------

class LookupDelegate : public CellDelegate {
 public:
  using CellDelegate::CellDelegate;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    const auto *item = qobject_cast<TnmqEditRepositoryMatchItem *>(itemOf(index));
    if (!item) return nullptr;
    TnmqMatchEdit *edit = item->Properties().CreateEdit(parent);
    edit->MatchControl()->ConnectionFromField(grid()->Parts().dataModel->Field(index.column()));
    return edit;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    static_cast<TnmqMatchEdit *>(editor)->SetValue(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    write(model, index, static_cast<TnmqMatchEdit *>(editor)->Value());
  }

 protected:
  // Typed text is looked up before the edit ends, as the lookup edit does
  // on these keys and on leaving; the lookup's own dialog or drop-down
  // taking the focus ends nothing.
  bool eventFilter(QObject *object, QEvent *event) override {
    auto *edit = qobject_cast<TnmqMatchEdit *>(object);
    if (!edit) return CellDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter: settle(edit); break;
        default: break;
      }
    } else if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
      QWidget *focus = QApplication::focusWidget();
      if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || !focus ||
          edit->isAncestorOf(focus) || edit->DroppedDown())
        return false;
      settle(edit);
    }
    return CellDelegate::eventFilter(object, event);
  }

 private:
  static void settle(TnmqMatchEdit *edit) {
    if (edit->TextTyped() && !edit->isReadOnly() && !edit->DroppedDown()) edit->DoMatch(false);
  }
};

}  // namespace

QAbstractItemDelegate *createGridCellDelegate(TnmqCellEditKind kind, TnmqDBGrid *grid) {
  switch (kind) {
    case cekCheckBox: return new CheckBoxDelegate(grid);
    case cekDate: return new DateDelegate(grid);
    case cekDateTime: return new DateTimeDelegate(grid);
    case cekCurrency: return new CurrencyDelegate(grid);
    case cekMemo: return new MemoDelegate(grid);
    case cekButtonMemo: return new ButtonMemoDelegate(grid);
    case cekLookup: return new LookupDelegate(grid);
    default: return nullptr;
  }
}
