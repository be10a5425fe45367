// The editors of the input dialog, kind by kind.
#include "forms/input_dialog_editors.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "controls/bit_btn.h"
#include "controls/check_edit.h"
#include "controls/currency_edit.h"
#include "controls/date_text.h"
#include "controls/date_time_edit.h"
#include "controls/fb_match_edit.h"
#include "controls/file_match_edit.h"
#include "controls/match_edit.h"
#include "controls/mask_edit.h"
#include "controls/memo_controls.h"
#include "controls/small_controls.h"
#include "controls/spin_edit.h"
#include "data/match_control.h"
#include "forms/input_dialog.h"
#include "platform/ui/control_anchors.h"

namespace {

// ---- Own widths --------------------------------------------------------------

constexpr int kEditWidth = 121;
// The memo's own width, used when the item sets no width.
constexpr int kMemoWidth = 185;

// Own widths of the date editors: 85 for a date, 145 for date and time, 57 for a time alone.
int dateEditWidth(TnmqDlgControlType kind) {
  return kind == dctDate ? 85 : kind == dctDateTime ? 145 : 57;
}

// postInputEditor, readInputEditor and inputEditorIsEmpty find an editor again below the form by
// this name. Buttons are named "btn" instead, so these lookups never find them.
QString editorName(const TnmqInputControl &item) { return QStringLiteral("ed") + item.Name(); }

// Throughout the editors, empty and null both count as no value.
bool assigned(const Variant &value) { return !value.IsEmpty() && !value.IsNull(); }

TnmqDateTimeMode dateMode(TnmqDlgControlType kind) {
  return kind == dctDate ? dtmDate : kind == dctDateTime ? dtmDateTime : dtmTime;
}

// A date of 0, or the date edit's empty date.
bool isEmptyDate(TDateTime date) { return date == 0 || date == NullDate; }

// ---- Creating --------------------------------------------------------------------

QWidget *newSpinEdit(const TnmqInputControl &item, QWidget *group, bool floating) {
  auto *edit = new TnmqSpinEdit(group);
  edit->Properties().ValueType = floating ? vtFloat : vtInt;
  edit->Properties().MinValue = item.Properties().MinValue;
  edit->Properties().MaxValue = item.Properties().MaxValue;
  // An unassigned Value shows as 0, so reading back after Ok gives 0 rather than an unassigned
  // value.
  edit->SetValue(assigned(item.Value) ? item.Value : Variant(0));
  return edit;
}

QWidget *newDateEdit(const TnmqInputControl &item, QWidget *group) {
  auto *edit = new TnmqDateTimeEdit(group);
  edit->SetVisibleMode(dateMode(item.ControlType));
  edit->SetMin(item.Properties().MinDate);
  edit->SetMax(item.Properties().MaxDate);
  // The Value is taken as the date's number. An unassigned Value gives date 0, which
  // readInputEditor and inputEditorIsEmpty treat as empty.
  edit->SetDateTime(assigned(item.Value) ? TDateTime(item.Value.ToDouble()) : TDateTime(0));
  return edit;
}

QWidget *newEditor(const TnmqInputControl &item, QWidget *group) {
  const TnmqDlgControlProperties &props = item.Properties();
  switch (item.ControlType) {
    case dctCurrency: {
      auto *edit = new TnmqCurrencyEdit(group);
      // Unlike the spin edits, the currency edit keeps null for an unassigned Value.
      edit->SetValue(assigned(item.Value) ? item.Value : Variant::Null());
      return edit;
    }
    case dctSpinEdit: return newSpinEdit(item, group, false);
    case dctFloatSpinEdit: return newSpinEdit(item, group, true);
    case dctDate: case dctDateTime: case dctTime: return newDateEdit(item, group);
    case dctMemo: {
      auto *memo = new TnmqMemo(group);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      memo->SetText(item.Value.ToString());
      return memo;
    }
    case dctCheckBox: {
      auto *check = new TnmqCheckEdit(group);
      check->setText(item.Caption);
      check->setChecked(assigned(item.Value) && item.Value.ToBool());
      return check;
    }
    case dctRadioButton: {
      auto *radio = new TnmqRadioButton(group);
      radio->setText(item.Caption);
      radio->setChecked(assigned(item.Value) && item.Value.ToBool());
      return radio;
    }
    case dctLabel: {
      auto *label = new TnmqLabel(group);
      label->setText(item.Caption);
      // The font starts from the widget's current font and is made bold before it is applied;
      // inputCaptionWidth measures labels bold to match.
      label->GetFont() = label->font();
      label->GetFont().setBold(true);
      label->ApplyFont();
      return label;
    }
    // dctEdit ends up here. The match kinds and buttons never reach this function, because
    // createInputEditor sends them elsewhere. A MaxLength of 0 or less leaves the edit's own limit
    // in place.
    default: {
      auto *edit = new TnmqMaskEdit(group);
      if (props.MaxLength > 0) edit->setMaxLength(props.MaxLength);
      edit->SetEditMask(props.EditMask);
      edit->SetEditValue(item.Value.ToString());
      return edit;
    }
  }
}

// The room of a caption item with a text that wide: a check box's or a
// radio button's indicator beside it, a label's margin.
int captionRoom(TnmqDlgControlType kind, int text) {
  // Example: a check box caption 60 pixels wide needs 85, a radio button caption of the same width
  // needs 80, and a label caption needs 64.
  switch (kind) {
    case dctCheckBox: return text + 25;
    case dctRadioButton: return text + 20;
    default: return text + 4;
  }
}

// The width the editor takes when the item sets none; inputEditorWidth weighs it against the
// item's Width and the usable width.
int ownWidth(const TnmqInputControl &item, QWidget *editor, QWidget *group) {
  switch (item.ControlType) {
    case dctCurrency: return 102;
    case dctSpinEdit: case dctFloatSpinEdit: return 55;
    case dctDate: case dctDateTime: case dctTime: return dateEditWidth(item.ControlType);
    case dctMemo: return kMemoWidth;
    case dctCheckBox: case dctRadioButton:
      return captionRoom(item.ControlType, editor->fontMetrics().horizontalAdvance(item.Caption));
    // The size hint reflects the bold font that newEditor applied.
    case dctLabel: return editor->sizeHint().width();
    // A button fills its group less 16 pixels, and createInputEditor anchors it so that it grows
    // with the group.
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

}  // namespace

int inputCaptionWidth(const TnmqInputControl &item, const QFont &font) {
  const TnmqDlgControlType kind = item.ControlType;
  // An item with its own width, or any kind other than the three caption kinds, asks for no room,
  // so widthForCaptions passes over it.
  if (item.Width() != 0 || (kind != dctLabel && kind != dctCheckBox && kind != dctRadioButton)) return 0;
  QFont shown = font;
  shown.setBold(kind == dctLabel);
  // Example: a check box without a label, whose caption is 100 pixels wide, needs 4 + 100 + 25 =
  // 129.
  return editorLeft(item) + captionRoom(kind, QFontMetrics(shown).horizontalAdvance(item.Caption));
}

namespace {

void addLabel(const TnmqInputControl &item, QWidget *group, int top) {
  auto *label = new QLabel(group);
  label->setObjectName(QStringLiteral("lbl") + item.Name());
  label->setText(inputLabelText(item.Caption, label->fontMetrics()));
  label->setToolTip(item.Hint);
  // The label sits 8 pixels from the group's edge and 4 below the row top; adjustSize fits it to
  // its text.
  label->move(8, top + 4);
  label->adjustSize();
}

// The lookup kinds need the dialog's connection.
QWidget *newMatchEditor(TnmqInputDialog &dialog, const TnmqInputControl &item, QWidget *group) {
  const TnmqDlgControlProperties &props = item.Properties();
  // The connection may be null; the FB match edit then shows no value.
  TnmqCustomConnection *connection = dialog.Connection();
  switch (item.ControlType) {
    case dctMatchEdit: {
      auto *edit = new TnmqMatchEdit(group);
      edit->SetMatchStyle(props.MatchStyle);
      TMatchControl *mc = edit->MatchControl();
      mc->SetConnection(connection);
      mc->SetAAMatchDefDDCode(props.MatchDefCode);
      mc->CheckMatchDef();
      // tbDefault leaves SetFilterFB as the match control has it; tbTrue and tbFalse set it.
      if (props.MatchFBFilter != tbDefault) mc->SetFilterFB = props.MatchFBFilter == tbTrue;
      mc->Filter = props.MatchFilter;
      mc->AllSelectable = props.MatchAllSelectable;
      if (!props.MatchKeyField.isEmpty()) {
        mc->AcceptNoMatch = true;
        // The result becomes the first display field, ";", and the reference key field. For
        // example, display fields "Name;City" with key field "Id" give "Name;Id". readInputEditor
        // later takes the part after the first ";" as the key.
        mc->ResultFields = mc->DisplayFields.section(QLatin1Char(';'), 0, 0) + QStringLiteral(";") + mc->RefKeyField;
        mc->DisplayFields.clear();
        edit->UpdateButtonGlyph();
      }
      // Seeded with value and key, so that Ok without a lookup gives both
      // back unchanged; a lookup that runs replaces the result.
      mc->ResultValue = item.Value.ToString() + QLatin1Char(';') + item.KeyValue.ToString();
      edit->SetValue(item.Value.ToString());
      return edit;
    }
    case dctFBMatchEdit: {
      auto *edit = new TnmqFBMatchEdit(group);
      edit->SetMatchStyle(props.MatchStyle);
      edit->MatchControl()->SetConnection(connection);
      edit->MatchControl()->Filter = props.MatchFilter;
      edit->MatchControl()->AllSelectable = props.MatchAllSelectable;
      // Without a connection, the value is never set and RefreshText is not called.
      if (connection) {
        edit->SetValue(item.Value.ToString());
        edit->RefreshText();
      }
      return edit;
    }
    default: {
      auto *edit = new TnmqFileMatchEdit(group);
      edit->Loaded();
      edit->SetValue(item.Value.ToString());
      // SetFileInfo receives the value the edit holds after SetValue.
      edit->SetFileInfo(edit->Value());
      return edit;
    }
  }
}

// These three kinds need the dialog's connection, so createInputEditor routes them to
// newMatchEditor.
bool isMatchKind(TnmqDlgControlType kind) {
  return kind == dctMatchEdit || kind == dctFBMatchEdit || kind == dctFileSelect;
}

QWidget *newButton(TnmqInputDialog &dialog, TnmqInputControl &item, QWidget *group) {
  auto *button = new TnmqBitBtn(group);
  button->setText(item.Caption);
  // OnButtonClick is looked up at click time, so it may be set after the form is built; the item
  // itself is passed as sender.
  QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &item] {
    if (dialog.OnButtonClick) dialog.OnButtonClick(&item);
  });
  return button;
}

}  // namespace

// Example: a memo with Height 10 gets 21, and one with Height 80 gets 80.
int inputItemHeight(const TnmqInputControl &item) {
  if (item.ControlType == dctLabel) return 16;
  if (item.ControlType == dctMemo && item.Properties().Height >= 22) return item.Properties().Height;
  return 21;
}

QWidget *createInputEditor(TnmqInputDialog &dialog, TnmqInputControl &item, QWidget *group, int top,
                           int usableWidth) {
  // The label takes kInputLabelShift off the usable width before the editor's width is computed.
  if (item.HasLabel()) {
    addLabel(item, group, top);
    usableWidth -= kInputLabelShift;
  }
  QWidget *editor = item.ControlType == dctButton      ? newButton(dialog, item, group)
                    : isMatchKind(item.ControlType) ? newMatchEditor(dialog, item, group)
                                                    : newEditor(item, group);
  editor->setObjectName(item.ControlType == dctButton ? QStringLiteral("btn") + item.Name() : editorName(item));
  editor->setToolTip(item.Hint);
  const int width = inputEditorWidth(item.Width(), ownWidth(item, editor, group), usableWidth);
  editor->setGeometry(editorLeft(item), top, width, inputItemHeight(item));
  // A negative Width anchors the editor so it stretches with its group, as every button is
  // anchored.
  if (item.Width() < 0 || item.ControlType == dctButton) setAnchors(editor, akLeft | akTop | akRight);
  return editor;
}

void postInputEditor(const TnmqInputControl &item, QWidget *form) {
  // findChild searches recursively, so the group boxes between form and editor do not matter. An
  // editor of another kind, or none found, is left alone.
  QWidget *editor = form->findChild<QWidget *>(editorName(item));
  if (auto *pair = qobject_cast<TnmqDateTimeEdit *>(editor)) {
    // Only the parts that the editor's mode shows are validated.
    if (modeHasDate(pair->VisibleMode())) pair->DatePart()->ValidateEdit(false);
    if (modeHasTime(pair->VisibleMode())) pair->TimePart()->ValidateEdit();
  } else if (auto *spin = qobject_cast<TnmqSpinEdit *>(editor)) {
    spin->ValidateEdit();
  } else if (auto *currency = qobject_cast<TnmqCurrencyEdit *>(editor)) {
    currency->ValidateEdit();
  }
}

void readInputEditor(TnmqInputControl &item, QWidget *form) {
  QWidget *editor = form->findChild<QWidget *>(editorName(item));
  // When no editor is found, for example for a button, the Value stays as it was.
  if (!editor) return;
  switch (item.ControlType) {
    case dctCurrency:
      item.Value = static_cast<TnmqCurrencyEdit *>(editor)->Value();
      break;
    case dctSpinEdit: {
      const Variant value = static_cast<TnmqSpinEdit *>(editor)->Value();
      // The value is truncated toward zero and stored as a 64-bit integer, so 3.7 gives 3 and -3.7
      // gives -3; an unassigned value passes through.
      item.Value = assigned(value) ? Variant(qint64(std::trunc(value.ToDouble()))) : value;
      break;
    }
    case dctFloatSpinEdit:
      item.Value = static_cast<TnmqSpinEdit *>(editor)->Value();
      break;
    case dctDate: case dctDateTime: case dctTime: {
      const TDateTime date = static_cast<TnmqDateTimeEdit *>(editor)->DateTime();
      // A date of 0 or NullDate gives an unassigned Value, which writeToDatasource writes as null.
      item.Value = isEmptyDate(date) ? Variant() : Variant(date);
      break;
    }
    case dctMemo:
      item.Value = static_cast<TnmqMemo *>(editor)->Text();
      break;
    case dctCheckBox: case dctRadioButton:
      // Check boxes and radio buttons give a plain bool, never an unassigned value.
      item.Value = static_cast<QAbstractButton *>(editor)->isChecked();
      break;
    case dctLabel: case dctButton:
      break;
    case dctMatchEdit: {
      auto *edit = static_cast<TnmqMatchEdit *>(editor);
      // An empty text takes MatchDefaultValue instead.
      item.Value = edit->Value().isEmpty() ? item.Properties().MatchDefaultValue : edit->Value();
      const QString key = edit->MatchControl()->ResultValue.section(QLatin1Char(';'), 1, 1);
      // The key is the second ";" part of ResultValue and is stored as a string. "Miller;17" gives
      // "17"; "Miller;" gives "-1".
      item.KeyValue = key.isEmpty() ? QStringLiteral("-1") : key;
      break;
    }
    case dctFBMatchEdit:
      item.Value = static_cast<TnmqFBMatchEdit *>(editor)->Value();
      break;
    default:
      // Whatever else reaches here is read as text from whichever of the two edit types the editor
      // is; any other editor leaves Value unchanged.
      if (auto *edit = qobject_cast<TnmqMaskEdit *>(editor)) item.Value = edit->EditValue();
      else if (auto *line = qobject_cast<QLineEdit *>(editor)) item.Value = line->text();
      break;
  }
}

bool inputEditorIsEmpty(const TnmqInputControl &item, QWidget *form) {
  QWidget *editor = form->findChild<QWidget *>(editorName(item));
  // A date editor is empty only for the date kinds showing date 0 or NullDate. Any other editor,
  // or none found, is never empty, so EmptyMessage has no effect on it.
  if (auto *pair = qobject_cast<TnmqDateTimeEdit *>(editor)) return item.IsDateKind() && isEmptyDate(pair->DateTime());
  if (auto *edit = qobject_cast<TnmqMaskEdit *>(editor)) return edit->EditValue().isEmpty();
  return false;
}
