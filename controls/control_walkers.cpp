// The control walkers: finding, focus, enabling and colours, property
// lines, the form's connection and menus built from text.
//
// Divisions: tab sheets and helpers; finding; focus; enabling and
// colours; properties and connection; menus; other.
#include "controls/control_walkers.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <algorithm>

#include "controls/bit_btn.h"
#include "controls/control_interfaces.h"
#include "controls/edit_control.h"
#include "controls/form_hooks.h"
#include "controls/page_control.h"
#include "controls/panels.h"
#include "controls/small_controls.h"
#include "controls/splitter.h"
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "foundation/context_values.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "platform/exceptions.h"
#include "platform/image_list.h"
#include "platform/ui/screen_focus.h"

// --- Tab sheets and helpers ---------------------------------------------------

namespace {

// A QTabWidget keeps its pages in an inner QStackedWidget, so a page's parent is that stack and
// the stack's parent is the tab widget. A null widget, or a parent that is not a stack, gives
// null.
QTabWidget *pageControlOfSheet(const QWidget *sheet) {
  const QWidget *stack = sheet ? sheet->parentWidget() : nullptr;
  if (!qobject_cast<const QStackedWidget *>(stack)) return nullptr;
  return qobject_cast<QTabWidget *>(stack->parentWidget());
}

// Any widget inside a tab widget's stack would pass pageControlOfSheet, so indexOf also confirms
// that it is one of the pages.
bool isTabSheet(const QWidget *control) {
  QTabWidget *pages = pageControlOfSheet(control);
  return pages && pages->indexOf(const_cast<QWidget *>(control)) >= 0;
}

// True only for a page whose tab was hidden with setTabVisible, as ctrlSetVisible does. Any widget
// that is not a page answers false.
bool sheetTabHidden(const QWidget *sheet) {
  QTabWidget *pages = pageControlOfSheet(sheet);
  if (!pages) return false;
  const int index = pages->indexOf(const_cast<QWidget *>(sheet));
  return index >= 0 && !pages->isTabVisible(index);
}

// WA_ForceDisabled is set only when setEnabled(false) was called on the widget itself, so a widget
// disabled only through a disabled parent still counts as enabled here.
bool ownEnabled(const QWidget *control) { return !control->testAttribute(Qt::WA_ForceDisabled); }

// Shown: positive size and visible, or a tab sheet that is not the active page.
bool isShown(const QWidget *control) {
  // A zero-sized widget is never shown, even when it is visible.
  if (control->width() <= 0 || control->height() <= 0) return false;
  if (!control->isHidden()) return true;
  // QTabWidget hides every page except the current one, so a hidden page that is not current still
  // counts as shown. The current page, or any other widget that is hidden, does not.
  QTabWidget *pages = pageControlOfSheet(control);
  return pages && pages->currentWidget() != control && pages->indexOf(const_cast<QWidget *>(control)) >= 0;
}

// A missing Tag property converts to 0.
int tagOf(const QObject *object) { return object->property("Tag").toInt(); }

// Strips mnemonic markers, so "&Datei " compares equal to "Datei".
QString withoutAmpersands(QString caption) { return caption.remove(QLatin1Char('&')).trimmed(); }

}  // namespace

// --- Finding ------------------------------------------------------------------

QWidget *FindControlByName(QWidget *form, const QString &name) {
  // The first descendant whose name matches, ignoring case, is returned, whether or not it takes
  // focus.
  if (!form || name.isEmpty()) return nullptr;
  for (QWidget *child : form->findChildren<QWidget *>())
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
  return nullptr;
}

// Follows Qt's focus chain from the window until it wraps back to it, keeping only the window's
// descendants. With clear false, the found widgets are appended to what the list already holds.
void GetTabOrderControls(QWidget *window, QList<QWidget *> &list, bool clear) {
  if (clear) list.clear();
  // A part of a composite control (a panel or button with a composite owner) contributes nothing.
  if (!window || GetCompositeOwner(window)) return;
  for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
    if (window->isAncestorOf(w)) list.append(w);
}

// Unlike FindControlByName, this sees only widgets in the window's focus chain.
QWidget *FindTabOrderControlByName(QWidget *form, const QString &name) {
  QList<QWidget *> list;
  GetTabOrderControls(form, list, true);
  for (QWidget *w : list)
    if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}

QWidget *FindParentForm(const QWidget *control) {
  if (!control) return nullptr;
  // Only a top-level dialog or main window counts as a form. A control inside any other top-level
  // widget gives null.
  QWidget *window = control->window();
  return qobject_cast<QDialog *>(window) || window->inherits("QMainWindow") ? window : nullptr;
}

QWidget *FindParentOfClass(const QWidget *control, const std::function<bool(const QWidget *)> &isOfClass) {
  // The search starts at the parent, never at the control itself.
  for (QWidget *w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
    // A tab sheet with a nonzero Tag is passed over, so an outer match can be found instead.
    if (isOfClass(w) && (!isTabSheet(w) || tagOf(w) == 0)) return w;
    // Reaching the top-level window ends the search and returns that window even when isOfClass
    // fails for it.
    if (w->isWindow()) return w;
  }
  return nullptr;
}

QWidget *GetParentTabSheet(const QWidget *control) {
  // FindParentOfClass may stop at the window, so the result is checked again. Sheets with a
  // nonzero Tag are skipped, so an outer sheet may be returned.
  QWidget *found = FindParentOfClass(control, isTabSheet);
  return isTabSheet(found) ? found : nullptr;
}

QWidget *GetCompositeOwner(const QWidget *control) {
  // Only panels and bit buttons can report a composite owner; every other widget gives null.
  if (auto *panel = qobject_cast<const TnmqPanel *>(control)) return panel->CompositeOwner();
  if (auto *button = qobject_cast<const TnmqBitBtn *>(control)) return button->CompositeOwner();
  return nullptr;
}

QString GetControlFieldName(const QWidget *control) {
  // Tries the control itself first, then each composite owner above it, and answers the first
  // field-bound one.
  for (const QWidget *w = control; w; w = GetCompositeOwner(w)) {
    if (auto *bound = dynamic_cast<const TnmqFieldBoundControl *>(w)) return bound->ControlFieldName();
    if (!GetCompositeOwner(w)) break;
  }
  return QString();
}

bool EditCtrlParamValue(const QWidget *control, const QString &name, TVarType expected, Variant &value) {
  if (!control) return false;
  // "NAME" is answered for any widget, edit control or not.
  if (name == QLatin1String("NAME")) {
    value = control->objectName();
    return true;
  }
  TnmqEditControl *edit = editControlOf(control);
  if (!edit) {
    // Asked of a widget that has no edit control, "IS_NMQEDIT" answers false without a warning.
    if (name == QLatin1String("IS_NMQEDIT")) {
      value = false;
      return true;
    }
    LogInternalWarning(QStringLiteral("EditCtrlParamValue : Control-Typ nicht definiert ") +
                           QString::fromLatin1(control->metaObject()->className()),
                       control);
    return false;
  }
  value = edit->ParamByName(name);
  // On a type mismatch the answer is false, and value already holds the value of the other type.
  if (value.VarType() != expected) {
    LogInternalWarning(QStringLiteral("EditCtrlParamValue : varType not valid"), control);
    return false;
  }
  return true;
}

bool IsNmqEditControl(const QWidget *control) {
  Variant value;
  // True only when the widget has an edit control whose IS_NMQEDIT parameter is a boolean true.
  return control && editControlOf(control) && EditCtrlParamValue(control, QStringLiteral("IS_NMQEDIT"), varBoolean, value) &&
         value.ToBool();
}

QObject *EditCtrlObjByName(const QWidget *control, const QString &name) {
  TnmqEditControl *edit = editControlOf(control);
  return edit ? edit->ObjByName(name) : nullptr;
}

// --- Focus --------------------------------------------------------------------

QWidget *GetActiveEditor() {
  QWidget *active = screenActiveControl();
  if (!active) return nullptr;
  QWidget *parent = active->parentWidget();
  // A spin box or combo box gives focus to its inner line edit, so the owning box is reported as
  // the editor.
  if (qobject_cast<QLineEdit *>(active) && (qobject_cast<QAbstractSpinBox *>(parent) || qobject_cast<QComboBox *>(parent)))
    return parent;
  return isEditorControl(active) ? active : nullptr;
}

QWidget *GetActiveGridControl() {
  // Walks up from the focused widget so that focus on a cell editor inside a grid still finds the
  // grid. The walk stops at the window.
  for (QWidget *w = screenActiveControl(); w; w = w->parentWidget()) {
    if (dynamic_cast<TnmqListControl *>(w)) return w;
    if (w->isWindow()) break;
  }
  return nullptr;
}

QWidget *GetActiveControl(QWidget *form) {
  // Preference order: the active editor, then the active grid, then the form's focus widget, then
  // the screen's active control.
  if (QWidget *editor = GetActiveEditor()) return editor;
  if (QWidget *grid = GetActiveGridControl()) return grid;
  if (form && form->focusWidget()) return form->focusWidget();
  return screenActiveControl();
}

bool IsControlShownChain(const QWidget *control) {
  // Every widget from the control up to, but not including, its window must be shown in isShown's
  // sense. A control that is itself a window answers true, and null answers false.
  for (const QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (!w->isWindow() && !isShown(w)) return false;
  return control != nullptr;
}

bool IsShowing(const QWidget *control) {
  // Like IsControlShownChain, but only explicit hiding counts; size and the tab-page rule are
  // ignored.
  for (const QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (!w->isWindow() && w->isHidden()) return false;
  return control != nullptr;
}

bool CanFocusControl(const QWidget *control, const QWidget *excludedParent, bool forEditing) {
  // Labels are never focusable.
  if (!control || qobject_cast<const TnmqLabel *>(control)) return false;
  if (isTabSheet(control) && sheetTabHidden(control)) return false;
  const QWidget *parent = control->parentWidget();
  // The control is refused when its parent is unnamed or is the excluded one.
  if (!parent || parent->objectName().isEmpty() || parent == excludedParent) return false;
  if (control->isHidden() || !ownEnabled(control)) return false;
  // For editing, the control must also be a tab stop.
  if (forEditing && !controlTabStop(control)) return false;
  // Every ancestor below the window must be shown, and none may be a sheet whose tab is hidden.
  // The ancestors' own enabled state counts only for editing.
  for (const QWidget *w = control; w && !w->isWindow(); w = w->parentWidget()) {
    if (!isShown(w)) return false;
    if (w == control) continue;
    if (forEditing && !ownEnabled(w)) return false;
    if (isTabSheet(w) && sheetTabHidden(w)) return false;
  }
  // For editing, a true readOnly property refuses the control. Widgets without that property read
  // it as false and pass.
  return !(forEditing && control->property("readOnly").toBool());
}

bool focus(QWidget *control) {
  try {
    // Makes each enclosing tab sheet the current page, innermost first, climbing from sheet to
    // sheet. Sheets with a nonzero Tag are skipped by GetParentTabSheet and are not switched to.
    for (QWidget *sheet = GetParentTabSheet(control); sheet; sheet = GetParentTabSheet(sheet))
      pageControlOfSheet(sheet)->setCurrentWidget(sheet);
    // Checked without the editing rules, so a disabled ancestor or a read-only control can still
    // take the focus.
    if (!CanFocusControl(control, nullptr, false)) return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
  } catch (const Exception &e) {
    traceIfDebugging(e, QStringLiteral("focus"));
    return false;
  }
}

QWidget *FirstFocusableChild(QWidget *window) {
  QList<QWidget *> list;
  GetTabOrderControls(window, list, true);
  for (QWidget *w : list)
    if (CanFocusControl(w, nullptr, true) && !qobject_cast<QTabWidget *>(w)) return w;
  return nullptr;
}

namespace {

bool priorQualifies(QWidget *candidate, QWidget *control, const std::function<bool(const QWidget *)> &isOfClass) {
  // Without a class test, any control that can be focused for editing qualifies. With one, the
  // candidate must be of the class, must not be the control's own parent and must be shown all the
  // way up. A panel qualifies only when it holds a focusable child.
  if (!isOfClass) return CanFocusControl(candidate, nullptr, true);
  if (!isOfClass(candidate) || candidate == control->parentWidget() || !IsControlShownChain(candidate)) return false;
  if (qobject_cast<TnmqPanel *>(candidate) && !FirstFocusableChild(candidate)) return false;
  return true;
}

}  // namespace

QWidget *FindPriorControl(QWidget *control, const std::function<bool(const QWidget *)> &isOfClass) {
  QWidget *form = FindParentForm(control);
  QList<QWidget *> list;
  GetTabOrderControls(form, list, true);
  // The search order runs backwards from the control to the start, then wraps from the end back
  // down to just after the control. Example: for the list a,b,c,d,e and control c, the order is
  // b,a,e,d.
  const int start = int(list.indexOf(control));
  // A control that is first in tab order (0) or not in it (-1) gets null, so there is no
  // wrap-around for the first control.
  if (start <= 0) return nullptr;
  QList<QWidget *> order;
  for (int i = start - 1; i >= 0; --i) order << list[i];
  for (int i = int(list.size()) - 1; i > start; --i) order << list[i];
  // When a candidate of the class fails, the candidate right after it is skipped if it is also of
  // the class. Example: p1 (fails), p2 skipped, p3 tried. Without a class test nothing is skipped.
  bool skipNext = false;
  for (QWidget *candidate : order) {
    const bool ofClass = isOfClass && isOfClass(candidate);
    if (skipNext && ofClass) {
      skipNext = false;
      continue;
    }
    if (priorQualifies(candidate, control, isOfClass)) return candidate;
    skipNext = ofClass;
  }
  return nullptr;
}

void changeFocus(QWidget *form, QWidget *control) {
  // Nothing happens while the form is hidden.
  if (!form || !control || !form->isVisible()) return;
  try {
    QWidget *active = screenActiveControl();
    auto usable = [](QWidget *w) {
      return w && w->isVisible() && w->isEnabled() && IsShowing(w) && w->parentWidget() &&
             !w->parentWidget()->objectName().isEmpty();
    };
    // Nothing happens when either widget is unusable or when the focus is in a tree view.
    if (!usable(active) || !usable(control) || active->inherits("QTreeView")) return;
    if (FindParentForm(active) != FindParentForm(control)) return;
    // Moving the focus to the control and straight back gives it a focus-in and a focus-out while
    // the focus ends where it was.
    control->setFocus(Qt::OtherFocusReason);
    active->setFocus(Qt::OtherFocusReason);
  } catch (const Exception &e) {
    traceIfDebugging(e, QStringLiteral("changeFocus"), form->objectName());
  }
}

// --- Enabling and colours -----------------------------------------------------

void ctrlEnable(QWidget *control, bool enabled, bool forceParts) {
  // Parts of composite controls are left alone unless forceParts is set.
  if (!control || (GetCompositeOwner(control) && !forceParts)) return;
  // Panels are never enabled or disabled here.
  if (qobject_cast<TnmqPanel *>(control)) return;
  if (auto *own = dynamic_cast<TnmqEnableControl *>(control)) {
    own->SetControlEnabled(enabled);
    return;
  }
  // Apart from controls with their own enabling, only bit buttons and radio buttons change; any
  // other widget is left as it is.
  if (qobject_cast<TnmqBitBtn *>(control) || qobject_cast<QRadioButton *>(control)) control->setEnabled(enabled);
}

void SetControlsEnabled(QWidget *window, bool enabled) {
  QList<QWidget *> list;
  GetTabOrderControls(window, list, true);
  // Only widgets in the focus chain are reached, and parts of composites are skipped.
  for (QWidget *w : list) ctrlEnable(w, enabled, false);
}

void ctrlSetVisible(QWidget *control, bool visible) {
  if (!control) return;
  if (TnmqEditControl *edit = editControlOf(control)) {
    edit->SetVisible(visible);
  } else if (isTabSheet(control)) {
    QTabWidget *pages = pageControlOfSheet(control);
    pages->setTabVisible(pages->indexOf(control), visible);
  } else {
    control->setVisible(visible);
  }
}

TColor ctrlGetColor(QWidget *control) {
  // An edit control answers its EDIT_CONTROL object's colour. If that object is missing, a warning
  // is logged and the widget's own colour is used.
  if (IsNmqEditControl(control)) {
    if (auto *edit = qobject_cast<TnmqEditControl *>(EditCtrlObjByName(control, QStringLiteral("EDIT_CONTROL"))))
      return edit->GetColor();
    LogInternalWarning(QStringLiteral("ctrlGetColor : EditCtrlObject failed"), control);
  }
  return widgetColor(control);
}

bool ctrlSetColor(QWidget *control, TColor back, TColor text) {
  if (!control) return false;
  if (IsNmqEditControl(control)) {
    auto *edit = qobject_cast<TnmqEditControl *>(EditCtrlObjByName(control, QStringLiteral("EDIT_CONTROL")));
    if (!edit) {
      LogInternalWarning(QStringLiteral("ctrlGetColor : EditCtrlObject failed"), control);
      return false;
    }
    edit->SetColor(back);
    // On edit controls a text colour of 0 is applied. On other widgets it must be above 0, and
    // radio buttons never get one.
    if (text >= 0) setWidgetFontColor(control, text);
    return true;
  }
  setWidgetColor(control, back);
  if (!qobject_cast<QRadioButton *>(control) && text > 0) setWidgetFontColor(control, text);
  return true;
}

namespace {

// The focused style of one form: the active colours while an editor holds
// the focus, its own colours again when it loses it.
class StyleController : public QObject {
 public:
  // As a child of the form, it is freed with the form and found again by InitEditStyleController.
  StyleController(QWidget *form, TColor back, TColor text) : QObject(form), back_(back), text_(text) {
    setObjectName(QStringLiteral("nmqStyleController"));
  }
  void SetColors(TColor back, TColor text) {
    back_ = back;
    text_ = text;
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *editor = qobject_cast<QWidget *>(watched);
    if (!editor) return false;
    if (event->type() == QEvent::FocusIn) {
      // The editor's own palette is kept on focus-in and restored on focus-out. Returning false
      // always lets the focus events go on to the editor.
      saved_[editor] = editor->palette();
      QPalette palette = editor->palette();
      palette.setColor(QPalette::Base, toQColor(back_));
      palette.setColor(QPalette::Text, toQColor(text_));
      editor->setPalette(palette);
    } else if (event->type() == QEvent::FocusOut && saved_.contains(editor)) {
      editor->setPalette(saved_.take(editor));
    }
    return false;
  }

 private:
  TColor back_;
  TColor text_;
  // Entries are taken out on focus-out, so this holds only the editor that has the focus.
  QHash<QObject *, QPalette> saved_;
};

}  // namespace

void InitEditStyleController(QWidget *form) {
  if (!form) return;
  const TColor back = gloParamInt(QStringLiteral("GloColor_Ctrl_Active_Back"));
  const TColor text = gloParamInt(QStringLiteral("GloColor_Ctrl_Active_Text"));
  StyleController *controller = nullptr;
  // Reuses the form's existing controller, so a repeated call updates the colours instead of
  // adding a second controller.
  for (QObject *child : form->children())
    if (!controller) controller = dynamic_cast<StyleController *>(child);
  if (controller) controller->SetColors(back, text);
  else controller = new StyleController(form, back, text);
  for (QWidget *w : form->findChildren<QWidget *>()) {
    if (!isEditorControl(w)) continue;
    // Removing before installing leaves each editor with the filter installed once. Editors
    // created later get it only from a later call.
    w->removeEventFilter(controller);
    w->installEventFilter(controller);
  }
}

void SetBitBtnsFlat(QWidget *window, bool flat) {
  if (!window) return;
  // Bit buttons are found at any depth below the window.
  for (TnmqBitBtn *button : window->findChildren<TnmqBitBtn *>()) button->SetnmqFlatmode(flat);
}

void SetGridsFlat(QWidget *form, bool flat) {
  if (!form) return;
  for (QWidget *w : form->findChildren<QWidget *>())
    if (auto *list = dynamic_cast<TnmqListControl *>(w)) list->SetFlat(flat);
}

void SetPageControlsFlat(QWidget *form, bool flat) {
  if (!form) return;
  for (TnmqPageControl *pages : form->findChildren<TnmqPageControl *>()) pages->SetFlatButtons(flat);
}

// --- Properties and connection ------------------------------------------------

namespace {

bool setCaption(QWidget *control, const QString &text) {
  // Example: a button or label has a "text" property and a group box has "title". A widget with
  // neither gets the window title.
  for (const char *name : {"text", "title"}) {
    if (control->metaObject()->indexOfProperty(name) >= 0) return control->setProperty(name, text);
  }
  control->setWindowTitle(text);
  return true;
}

bool setNumericProperty(QWidget *control, const QString &property, int value) {
  // Property names are case-insensitive. Left, Top, Width and Height keep the other coordinate,
  // and for Visible, Enabled, TabStop and ReadOnly any nonzero value means true.
  const QString name = property.toLower();
  if (name == QLatin1String("left")) control->move(value, control->y());
  else if (name == QLatin1String("top")) control->move(control->x(), value);
  else if (name == QLatin1String("width")) control->resize(value, control->height());
  else if (name == QLatin1String("height")) control->resize(control->width(), value);
  else if (name == QLatin1String("visible")) control->setVisible(value != 0);
  else if (name == QLatin1String("enabled")) control->setEnabled(value != 0);
  else if (name == QLatin1String("tag")) control->setProperty("Tag", value);
  else if (name == QLatin1String("tabstop")) setControlTabStop(control, value != 0);
  else if (name == QLatin1String("readonly") && isEditorControl(control)) setControlReadOnly(control, value != 0);
  else return false;
  return true;
}

}  // namespace

bool SetControlProperty(QWidget *form, const QString &line) {
  const int dot = int(line.indexOf(QLatin1Char('.')));
  const int equals = int(line.indexOf(QLatin1Char('=')));
  // A line is refused when it has no dot or when '=' is missing or comes before the first dot.
  // Example: "edName.Width=120" gives the control "edName", the property "Width" and the value
  // "120".
  if (dot < 0 || equals < dot) return false;
  QWidget *control = FindControlByName(form, line.left(dot).trimmed());
  if (!control) return false;
  const QString property = line.mid(dot + 1, equals - dot - 1).trimmed();
  // The value is not trimmed here, so a caption or hint keeps its spaces; numbers are trimmed
  // below.
  const QString value = line.mid(equals + 1);
  const QString lower = property.toLower();
  if (lower == QLatin1String("caption")) return setCaption(control, value);
  if (lower == QLatin1String("hint")) {
    control->setToolTip(value);
    return true;
  }
  // Any property other than Caption and Hint needs a numeric value.
  if (!isNumeric(value.trimmed(), 0, true)) return false;
  return setNumericProperty(control, property, value.trimmed().toInt());
}

bool SetControlProperties(QWidget *form, const QString &text) {
  bool all = true;
  for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
    // Lines without a dot, blank ones among them, are skipped and do not affect the result.
    if (!line.contains(QLatin1Char('.'))) continue;
    // A failed line makes the answer false, but the later lines are still applied.
    if (!SetControlProperty(form, line)) all = false;
  }
  return all;
}

void SetFormConnection(QWidget *form, QObject *connection) {
  if (!form) return;
  // Datasets and connected controls are touched only when the connection is a
  // TnmqCustomConnection. A dataset without a provider name gets "p0".
  if (auto *server = qobject_cast<TnmqCustomConnection *>(connection)) {
    for (TnmqClientDataSet *dataSet : form->findChildren<TnmqClientDataSet *>()) {
      if (dataSet->RemoteServer() != server) dataSet->SetRemoteServer(server);
      if (dataSet->ProviderName().isEmpty()) dataSet->SetProviderName(QStringLiteral("p0"));
    }
    for (QObject *child : form->findChildren<QObject *>())
      if (auto *connected = dynamic_cast<TnmqConnectedControl *>(child)) connected->SetFormConnection(connection);
  }
  // Splitters and the form's hooks are handled whatever the connection is, even null.
  for (TnmqSplitter *splitter : form->findChildren<TnmqSplitter *>())
    if (splitter->IniFileName().isEmpty()) splitter->SetIniFileName(gloParamStr(QStringLiteral("GloIniFile")));
  if (auto *hooks = dynamic_cast<TnmqStdFormHooks *>(form)) hooks->SetFormConnectionObject(connection);
}

// --- Menus ----------------------------------------------------------------------

namespace {

QAction *newItem(QWidget *owner, const QString &caption, int tag, int imageIndex, const TMenuClick &onClick) {
  // The caption "-" is a separator line, drawn without text.
  const bool separator = caption == QLatin1String("-");
  // The action belongs to owner and is freed with it.
  auto *item = new QAction(separator ? QString() : caption, owner);
  item->setProperty("Tag", tag);
  if (separator) {
    item->setSeparator(true);
    // A separator gets a Tag but no icon and no click handler.
    return item;
  }
  QPixmap image;
  if (imageIndex >= 0 && sharedSmallImages()->GetBitmap(imageIndex, image)) item->setIcon(image);
  // The item is both the connection's context and the handler's argument, so the connection ends
  // when the item is deleted and the handler can read its Tag.
  if (onClick) QObject::connect(item, &QAction::triggered, item, [item, onClick] { onClick(item); });
  return item;
}

}  // namespace

// A null item answers 0.
int menuItemTag(const QAction *item) { return item ? tagOf(item) : 0; }

int initMenu(QWidget *form, QStringList &codes, const QString &text, const TMenuClick &onClick, QMenu *menu) {
  try {
    codes.clear();
    struct Entry {
      QString caption, code, image;
    };
    QList<Entry> entries;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
      if (line.isEmpty()) continue;
      // A line reads "code;image;caption", and the caption is everything after the second ';'.
      // Example: "A1;3;Neu;x" gives code "A1", image "3" and caption "Neu;x". A line without ';'
      // is a code alone.
      entries.append({line.section(QLatin1Char(';'), 2), line.section(QLatin1Char(';'), 0, 0),
                      line.section(QLatin1Char(';'), 1, 1)});
    }
    // Entries are sorted by the joined text caption+code+image, not field by field. The stable
    // sort keeps equal entries in their text order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.caption + a.code + a.image < b.caption + b.code + b.image; });
    for (const Entry &entry : entries) {
      // Entries with an empty code are dropped after sorting.
      if (entry.code.isEmpty()) continue;
      codes.append(entry.code);
      const bool separator = entry.code == QLatin1String("-");
      const int image = isNumeric(entry.image, 0, false) ? entry.image.toInt() : -1;
      QAction *item = newItem(form, separator ? QStringLiteral("-") : entry.caption,
                              separator ? -1 : int(codes.size()) - 1, image, onClick);
      // Items are created for the form even without a menu to hold them.
      if (menu) menu->addAction(item);
    }
    return int(codes.size());
  } catch (const Exception &e) {
    ReportException(e, form, QStringLiteral("initMenu()"));
    // An exception is reported and the answer is -1.
    return -1;
  }
}

bool addMenu(QWidget *form, QMenu *menu, const QString &caption, int position, int tag, int imageIndex,
             const TMenuClick &onClick) {
  try {
    QAction *item = newItem(form, caption, tag, imageIndex, onClick);
    const QList<QAction *> items = menu->actions();
    // A position within range inserts before the item at that position; a negative or too large
    // position appends.
    if (position >= 0 && position < items.size()) menu->insertAction(items[position], item);
    else menu->addAction(item);
    return true;
  } catch (const Exception &e) {
    ReportException(e, form, QStringLiteral("addMenu()"));
    return false;
  }
}

bool FreeMenuItem(QAction *item) {
  if (!item) return false;
  if (QMenu *sub = item->menu()) {
    // The sub-menu's actions are freed, depth first, before the item itself.
    for (QAction *child : sub->actions()) FreeMenuItem(child);
  }
  delete item;
  return true;
}

QAction *FindMenuItemByCaption(QAction *item, const QString &caption) {
  if (!item) return nullptr;
  // Depth first, with the item before its sub-menu. Only the item's text loses its '&'; both sides
  // are trimmed and compared ignoring case.
  if (withoutAmpersands(item->text()).compare(caption.trimmed(), Qt::CaseInsensitive) == 0) return item;
  if (QMenu *sub = item->menu()) {
    for (QAction *child : sub->actions())
      if (QAction *found = FindMenuItemByCaption(child, caption)) return found;
  }
  return nullptr;
}

bool EnableMenuItemByCaption(QMenu *menu, const QString &caption, bool enabled) {
  if (!menu) return false;
  // Only the menu's top level is searched, and only the first match changes.
  for (QAction *item : menu->actions()) {
    if (withoutAmpersands(item->text()).compare(caption.trimmed(), Qt::CaseInsensitive) != 0) continue;
    item->setEnabled(enabled);
    return true;
  }
  return false;
}

void PopupMenuAtButton(QMenu *menu, QWidget *button) {
  // The menu opens below the button's left edge.
  if (menu && button) menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// --- Other ------------------------------------------------------------------------

void ToggleDetailPanel(QWidget *form, QPushButton *button, QWidget *panel, int tallHeight, int shortHeight) {
  if (!form || !button || !panel) return;
  QString caption = button->text();
  // A caption starting with ">>" means the panel is collapsed. Otherwise the panel is hidden and
  // the first "<<" anywhere becomes ">>". Example: "<< Details" becomes ">> Details" and back,
  // while "Details <<" becomes "Details >>", which is then hidden again on the next call. The
  // form's width is kept.
  if (!caption.startsWith(QLatin1String(">>"))) {
    panel->hide();
    form->resize(form->width(), shortHeight);
    const int at = int(caption.indexOf(QLatin1String("<<")));
    if (at >= 0) caption.replace(at, 2, QStringLiteral(">>"));
  } else {
    panel->show();
    form->resize(form->width(), tallHeight);
    caption.replace(0, 2, QStringLiteral("<<"));
  }
  button->setText(caption);
}

bool CopyCellToClipboard(QWidget *control) {
  auto *list = dynamic_cast<TnmqListControl *>(control);
  // False for any widget that is not a grid or tree list.
  if (!list) return false;
  list->CopyFocusedCell();
  return true;
}
