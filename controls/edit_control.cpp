// The behaviour object's enabling, colours, visibility and parameters.
#include "controls/edit_control.h"

#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/internal_warning.h"
#include "platform/dataset/dataset.h"

namespace {

const QString kWarnPrefix = QStringLiteral("TnmqEditControl.");

void warn(const QString &text, const QObject *sender) { LogInternalWarning(kWarnPrefix + text, sender); }

// Always paints the background, but the text colour only when it is not negative, so passing -1
// leaves the control's font colour unchanged.
void paint(QWidget *control, TColor back, TColor text) {
  setWidgetColor(control, back);
  if (text >= 0) setWidgetFontColor(control, text);
}

}  // namespace

// Decides by whether the meta-object has a readOnly property, not by the widget's class. Null
// answers false, so the read-only and tab-stop helpers below do nothing for null.
bool isEditorControl(const QWidget *control) {
  return control && control->metaObject()->indexOfProperty("readOnly") >= 0;
}

bool controlReadOnly(const QWidget *control) {
  return isEditorControl(control) && control->property("readOnly").toBool();
}

void setControlReadOnly(QWidget *control, bool readOnly) {
  if (isEditorControl(control)) control->setProperty("readOnly", readOnly);
}

// Only the TabFocus bit counts: StrongFocus and WheelFocus answer true, ClickFocus and NoFocus
// false.
bool controlTabStop(const QWidget *control) { return control && (control->focusPolicy() & Qt::TabFocus); }

// Turning the tab stop off keeps click focus. Turning it on always sets StrongFocus, so an earlier
// WheelFocus or NoFocus is not brought back.
void setControlTabStop(QWidget *control, bool tabStop) {
  if (control) control->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

// Only a direct child of any name is found, so a behaviour object belonging to a nested control is
// not returned for its container.
TnmqEditControl *editControlOf(const QObject *control) {
  return control ? control->findChild<TnmqEditControl *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TnmqEditControl::TnmqEditControl(QWidget *owner) : QObject(owner) {
  setObjectName(QStringLiteral("EDIT_CONTROL"));
  SetOwner(owner);
}

// A null owner keeps the previous active control. ActiveColor comes from the global parameter (0
// when it is missing) while a context exists, else clAqua.
void TnmqEditControl::SetOwner(QWidget *owner) {
  owner_ = owner;
  if (owner) active_ = owner;
  ActiveColor = nmqContext() ? gloParamInt(QStringLiteral("GloColor_Ctrl_Active_Back"), 0) : clAqua;
  TrimAfterExit = true;
  CanBeBlank = true;
  savedColor_ = -1;
  savedReadOnly_ = false;
  savedTabStop_ = true;
  enabled_ = true;
  focused_ = false;
}

void TnmqEditControl::enable(QWidget *control, bool enabled, bool lock) {
  if (locked_) return;
  active_ = control;
  // Keep the window colour as an explicit value, so the saved colour holds it.
  if (InternGetColor() == clWindow) InternSetColor(ColorToRGB(clWindow), clWindowText);
  // A saved colour of 0 is read again like the unset -1, so only a positive colour stays saved
  // across calls.
  if (savedColor_ <= 0) savedColor_ = InternGetColor();
  if (enabled) {
    if (isEditorControl(control)) {
      setControlReadOnly(control, savedReadOnly_);
      setControlTabStop(control, savedTabStop_);
    }
    InternSetColor(savedColor_, clWindowText);
    enabled_ = true;
  } else {
    // Only the first disable after an enable saves the states. A second disable would otherwise
    // save the forced read-only and the missing tab stop, and the next enable would restore those.
    if (enabled_) {
      savedReadOnly_ = controlReadOnly(control);
      savedTabStop_ = isEditorControl(control) && controlTabStop(control);
    }
    if (isEditorControl(control)) {
      setControlReadOnly(control, true);
      setControlTabStop(control, false);
    }
    disableColours();
    enabled_ = false;
  }
  // The lock is set after this call's change, so enable(c, false, true) disables the control and
  // then ignores every later call.
  locked_ = lock;
}

// Without a context nothing is painted, so the control keeps the colours it had.
void TnmqEditControl::disableColours() {
  if (!nmqContext()) return;
  // Unset, a disabled editor looks like the grids' and tree lists' ones, not
  // black on black.
  InternSetColor(gloParamInt(QStringLiteral("GloColor_Ctrl_Disable_Back"), clBtnFace),
                 gloParamInt(QStringLiteral("GloColor_Ctrl_Disable_Text"), clWindowText));
}

void TnmqEditControl::FocusEnter(QWidget *control) {
  active_ = control;
  focused_ = true;
}

void TnmqEditControl::FocusExit(QWidget *control) {
  active_ = control;
  focused_ = false;
}

void TnmqEditControl::AddSubControl(QWidget *control) { subControls_.append(control); }

void TnmqEditControl::SetVisible(bool value) {
  visible_ = value;
  if (owner_) owner_->setVisible(value);
  if (LabelControl) LabelControl->setVisible(value);
}

void TnmqEditControl::SetColor(TColor color) {
  savedColor_ = color;
  InternSetColor(color, clWindowText);
}

// Reads the colour once while it is unset (-1) and keeps it. SetColor and enable replace the kept
// value.
TColor TnmqEditControl::GetColor() {
  if (savedColor_ < 0) savedColor_ = InternGetColor();
  return savedColor_;
}

// Mode 0 reads the active control. Mode 1 reads the first sub-control, falling back to the active
// control once that pointer was freed. Every failure answers -1.
TColor TnmqEditControl::InternGetColor() {
  if (!active_) {
    warn(QStringLiteral("InternGetColor : ActiveControl not Assigned"), owner_);
    return -1;
  }
  if (ColorMode == 0) return widgetColor(active_);
  if (ColorMode == 1) {
    if (subControls_.isEmpty()) {
      warn(QStringLiteral("InternGetColor : SubControlList is empty"), owner_);
      return -1;
    }
    if (!subControls_.first()) {
      warn(QStringLiteral("InternGetColor : SubControlList-Item not TControl"), owner_);
      return widgetColor(active_);
    }
    return widgetColor(subControls_.first());
  }
  warn(QStringLiteral("InternGetColor : invalid iColorMode : ") + QString::number(ColorMode), owner_);
  return -1;
}

// Mode 0 paints the active control and each living sub-control, while mode 1 paints the
// sub-controls only. Freed sub-controls are skipped, not removed from the list.
void TnmqEditControl::InternSetColor(TColor back, TColor text) {
  if (!active_) {
    warn(QStringLiteral("InternSetColor : ActiveControl not Assigned"), owner_);
    return;
  }
  if (ColorMode > 1 || ColorMode < 0) {
    warn(QStringLiteral("InternSetColor : invalid iColorMode : ") + QString::number(ColorMode), owner_);
    return;
  }
  if (ColorMode == 0) paint(active_, back, text);
  for (const QPointer<QWidget> &sub : subControls_)
    if (sub) paint(sub, back, text);
}

// Names are compared exactly, so case matters. CAN_BE_BLANK answers the flag's current value.
Variant TnmqEditControl::ParamByName(const QString &name) const {
  if (name == QLatin1String("TABLE_NAME")) return Table_Name;
  if (name == QLatin1String("FIELD_NAME")) return Field_Name;
  if (name == QLatin1String("FIELD_CODE")) return FieldCode;
  if (name == QLatin1String("CAN_BE_BLANK")) return CanBeBlank;
  if (name == QLatin1String("IS_NMQEDIT")) return true;
  warn(QStringLiteral("ParamByName : _ParamName not defined ") + name, owner_);
  return Variant::Null();
}

QObject *TnmqEditControl::ObjByName(const QString &name) {
  if (name == QLatin1String("EDIT_CONTROL")) return this;
  if (name == QLatin1String("LABEL_CONTROL")) return LabelControl;
  warn(QStringLiteral("ObjByName : _ParamName not defined ") + name, owner_);
  return nullptr;
}

// Events other than these four are ignored. For deUpdateState the handler fires only when editing
// starts or ends: browse to edit fires once, while edit to insert does not fire.
void TnmqDataLink::DataEvent(TDataEvent event, TField *) {
  switch (event) {
    case deDataSetScroll:
      if (OnDataSetScrolled) OnDataSetScrolled(this);
      break;
    case deRecordChange:
      if (OnRecordChanged) OnRecordChanged(this);
      break;
    case deDataSetChange:
      if (OnDataSetChanged) OnDataSetChanged(this);
      break;
    case deUpdateState: {
      // A missing data source counts as inactive, so losing it while editing reports the end of
      // editing.
      const TDataSetState state = DataSource() ? DataSource()->State() : dsInactive;
      const bool editing = state == dsEdit || state == dsInsert;
      if (editing != editing_) {
        editing_ = editing;
        if (OnEditingChanged) OnEditingChanged(this);
      }
      break;
    }
    default:
      break;
  }
}
