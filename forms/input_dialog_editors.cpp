// The editors of the input dialog, kind by kind.
#include "forms/input_dialog_editors.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <climits>

#include "controls/bit_btn.h"
#include "forms/input_dialog.h"
#include "platform/control_anchors.h"
#include "platform/date_time_format.h"

namespace {

// ---- Own widths --------------------------------------------------------------

constexpr int kEditWidth = 121;
constexpr int kMemoWidth = 185;

int dateEditWidth(TnmqDlgControlType kind) {
  return kind == dctDate ? 85 : kind == dctDateTime ? 145 : 57;
}

QString editorName(const TnmqInputControl &item) { return QStringLiteral("ed") + item.Name(); }

// ---- Dates ---------------------------------------------------------------------

QString dateText(TnmqDlgControlType kind, const Variant &value) {
  if (value.IsEmpty() || value.IsNull()) return QString();
  const TDateTime date = value.IsText() ? StrToDate(value.ToString()) : TDateTime(value.ToDouble());
  if (date == 0 || date == kInputEmptyDate) return QString();
  if (kind == dctDate) return DateToStr(date);
  if (kind == dctTime) return TimeToStr(date);
  return DateTimeToStr(date);
}

// The date of a date editor's text; the empty date for an empty or
// unreadable text.
TDateTime dateOfText(TnmqDlgControlType kind, const QString &text) {
  TDateTime result = kInputEmptyDate;
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return result;
  if (kind == dctTime) return TryStrToTime(trimmed, result) ? result : TDateTime(kInputEmptyDate);
  TDateTime date, time;
  if (!TryStrToDate(trimmed.section(u' ', 0, 0), date)) return kInputEmptyDate;
  const QString timeText = trimmed.section(u' ', 1);
  if (kind == dctDateTime && !timeText.isEmpty() && TryStrToTime(timeText, time)) return date + time;
  return date;
}

// ---- Creating --------------------------------------------------------------------

QWidget *newEditor(TnmqDlgControlType kind, const TnmqInputControl &item, QWidget *group) {
  const TnmqDlgControlProperties &props = item.Properties();
  switch (kind) {
    case dctCurrency: {
      auto *edit = new QDoubleSpinBox(group);
      edit->setRange(-1e15, 1e15);
      edit->setDecimals(2);
      edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
      edit->setValue(item.Value.IsEmpty() || item.Value.IsNull() ? 0 : item.Value.ToDouble());
      return edit;
    }
    case dctSpinEdit: {
      auto *edit = new QSpinBox(group);
      const bool limited = props.MinValue != 0 || props.MaxValue != 0;
      edit->setRange(limited ? int(props.MinValue) : INT_MIN, limited ? int(props.MaxValue) : INT_MAX);
      edit->setValue(item.Value.IsEmpty() || item.Value.IsNull() ? 0 : item.Value.ToInt());
      return edit;
    }
    case dctFloatSpinEdit: {
      auto *edit = new QDoubleSpinBox(group);
      const bool limited = props.MinValue != 0 || props.MaxValue != 0;
      edit->setRange(limited ? props.MinValue : -1e15, limited ? props.MaxValue : 1e15);
      edit->setValue(item.Value.IsEmpty() || item.Value.IsNull() ? 0 : item.Value.ToDouble());
      return edit;
    }
    case dctDate: case dctDateTime: case dctTime: {
      auto *edit = new QLineEdit(dateText(kind, item.Value), group);
      edit->setProperty("nmqDateKind", int(kind));
      return edit;
    }
    case dctMemo: {
      auto *memo = new QPlainTextEdit(item.Value.ToString(), group);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      return memo;
    }
    case dctCheckBox: {
      auto *check = new QCheckBox(item.Caption, group);
      check->setChecked(!item.Value.IsEmpty() && !item.Value.IsNull() && item.Value.ToBool());
      return check;
    }
    case dctRadioButton: {
      auto *radio = new QRadioButton(item.Caption, group);
      radio->setChecked(!item.Value.IsEmpty() && !item.Value.IsNull() && item.Value.ToBool());
      return radio;
    }
    case dctLabel: {
      auto *label = new QLabel(item.Caption, group);
      QFont bold = label->font();
      bold.setBold(true);
      label->setFont(bold);
      return label;
    }
    default: {
      auto *edit = new QLineEdit(item.Value.ToString(), group);
      if (props.MaxLength > 0) edit->setMaxLength(props.MaxLength);
      return edit;
    }
  }
}

int ownWidth(const TnmqInputControl &item, QWidget *editor, QWidget *group) {
  switch (item.ControlType) {
    case dctCurrency: return 102;
    case dctSpinEdit: case dctFloatSpinEdit: return 55;
    case dctDate: case dctDateTime: case dctTime: return dateEditWidth(item.ControlType);
    case dctMemo: return kMemoWidth;
    case dctCheckBox: return editor->fontMetrics().horizontalAdvance(item.Caption) + 25;
    case dctRadioButton: return editor->fontMetrics().horizontalAdvance(item.Caption) + 20;
    case dctLabel: return editor->sizeHint().width();
    case dctButton: return group->width() - 16;
    default: return kEditWidth;
  }
}

int editorLeft(const TnmqInputControl &item) {
  if (item.HasLabel()) return kInputEditorLeft;
  switch (item.ControlType) {
    case dctCheckBox: return 4;
    case dctRadioButton: return 7;
    default: return 8;
  }
}

void addLabel(const TnmqInputControl &item, QWidget *group, int top) {
  auto *label = new QLabel(group);
  label->setObjectName(QStringLiteral("lbl") + item.Name());
  label->setText(inputLabelText(item.Caption, label->fontMetrics()));
  label->setToolTip(item.Hint);
  label->move(8, top + 4);
  label->adjustSize();
}

QWidget *newButton(TnmqInputDialog &dialog, TnmqInputControl &item, QWidget *group) {
  auto *button = new TnmqBitBtn(group);
  button->setText(item.Caption);
  QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &item] {
    if (dialog.OnButtonClick) dialog.OnButtonClick(&item);
  });
  return button;
}

}  // namespace

int inputItemHeight(const TnmqInputControl &item) {
  if (item.ControlType == dctLabel) return 16;
  if (item.ControlType == dctMemo && item.Properties().Height >= 22) return item.Properties().Height;
  return 21;
}

QWidget *createInputEditor(TnmqInputDialog &dialog, TnmqInputControl &item, QWidget *group, int top,
                           int usableWidth) {
  if (item.HasLabel()) {
    addLabel(item, group, top);
    usableWidth -= kInputLabelShift;
  }
  QWidget *editor = item.ControlType == dctButton ? newButton(dialog, item, group)
                                                  : newEditor(item.ControlType, item, group);
  editor->setObjectName(item.ControlType == dctButton ? QStringLiteral("btn") + item.Name() : editorName(item));
  editor->setToolTip(item.Hint);
  const int width = inputEditorWidth(item.Width(), ownWidth(item, editor, group), usableWidth);
  editor->setGeometry(editorLeft(item), top, width, inputItemHeight(item));
  if (item.Width() < 0 || item.ControlType == dctButton) setAnchors(editor, akLeft | akTop | akRight);
  return editor;
}

void readInputEditor(TnmqInputControl &item, QWidget *form) {
  QWidget *editor = form->findChild<QWidget *>(editorName(item));
  if (!editor) return;
  switch (item.ControlType) {
    case dctCurrency: case dctFloatSpinEdit:
      item.Value = static_cast<QDoubleSpinBox *>(editor)->value();
      break;
    case dctSpinEdit:
      item.Value = static_cast<QSpinBox *>(editor)->value();
      break;
    case dctDate: case dctDateTime: case dctTime: {
      const TDateTime date = dateOfText(item.ControlType, static_cast<QLineEdit *>(editor)->text());
      item.Value = date == 0 || date == kInputEmptyDate ? Variant() : Variant(date);
      break;
    }
    case dctMemo:
      item.Value = static_cast<QPlainTextEdit *>(editor)->toPlainText();
      break;
    case dctCheckBox: case dctRadioButton:
      item.Value = static_cast<QAbstractButton *>(editor)->isChecked();
      break;
    case dctLabel: case dctButton:
      break;
    default:
      if (auto *edit = qobject_cast<QLineEdit *>(editor)) item.Value = edit->text();
      break;
  }
}

bool inputEditorIsEmpty(const TnmqInputControl &item, QWidget *form) {
  auto *edit = form->findChild<QLineEdit *>(editorName(item));
  if (!edit) return false;
  if (item.IsDateKind()) {
    const TDateTime date = dateOfText(item.ControlType, edit->text());
    return date == 0 || date == kInputEmptyDate;
  }
  return item.ControlType == dctEdit && edit->text().isEmpty();
}
