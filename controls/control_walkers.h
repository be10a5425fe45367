// The routines with which forms find, focus, enable and colour controls of
// any framework class, apply property lines, hand the connection to their
// datasets and lookups, and build popup menus from text. They hold no
// state. Tab-order lists are Qt's focus chain below the window.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/ui/tcolor.h"
#include "platform/variant.h"

class QAction;
class QMenu;
class QObject;
class QWidget;
class QPushButton;
class TnmqEditControl;

// Finding.
QWidget *FindControlByName(QWidget *form, const QString &name);
QWidget *FindTabOrderControlByName(QWidget *form, const QString &name);
QWidget *FindParentForm(const QWidget *control);
// The nearest enclosing widget for which isOfClass holds (tab sheets only
// with Tag 0), or the form when reached first.
QWidget *FindParentOfClass(const QWidget *control, const std::function<bool(const QWidget *)> &isOfClass);
QWidget *GetParentTabSheet(const QWidget *control);
QWidget *GetCompositeOwner(const QWidget *control);
void GetTabOrderControls(QWidget *window, QList<QWidget *> &list, bool clear);
QString GetControlFieldName(const QWidget *control);
bool IsNmqEditControl(const QWidget *control);
// The parameter of the control's behaviour object ("NAME": the component
// name). False when it cannot be given (with the internal warnings).
bool EditCtrlParamValue(const QWidget *control, const QString &name, TVarType expected, Variant &value);
QObject *EditCtrlObjByName(const QWidget *control, const QString &name);

// Active control and focus.
QWidget *GetActiveEditor();
QWidget *GetActiveGridControl();
QWidget *GetActiveControl(QWidget *form);
bool IsControlShownChain(const QWidget *control);
bool CanFocusControl(const QWidget *control, const QWidget *excludedParent, bool forEditing);
bool focus(QWidget *control);
QWidget *FirstFocusableChild(QWidget *window);
QWidget *FindPriorControl(QWidget *control, const std::function<bool(const QWidget *)> &isOfClass = {});
bool IsShowing(const QWidget *control);
void changeFocus(QWidget *form, QWidget *control);

// Enabling, visibility, colours and looks.
void ctrlEnable(QWidget *control, bool enabled, bool forceParts = false);
void SetControlsEnabled(QWidget *window, bool enabled);
void ctrlSetVisible(QWidget *control, bool visible);
TColor ctrlGetColor(QWidget *control);
bool ctrlSetColor(QWidget *control, TColor back, TColor text);
void InitEditStyleController(QWidget *form);
void SetBitBtnsFlat(QWidget *window, bool flat);
void SetGridsFlat(QWidget *form, bool flat);
void SetPageControlsFlat(QWidget *form, bool flat);

// Properties and connection. A line is "control.property=value"; the
// properties that may be set are position and size (Left, Top, Width,
// Height), Visible, Enabled, Tag, TabStop, ReadOnly, Caption and Hint,
// since the lines come from database rows. Any other property answers False.
bool SetControlProperty(QWidget *form, const QString &line);
bool SetControlProperties(QWidget *form, const QString &text);
void SetFormConnection(QWidget *form, QObject *connection);

// Menus. Items are actions with a "Tag" property.
using TMenuClick = std::function<void(QAction *item)>;
int initMenu(QWidget *form, QStringList &codes, const QString &text, const TMenuClick &onClick, QMenu *menu);
bool addMenu(QWidget *form, QMenu *menu, const QString &caption, int position, int tag, int imageIndex,
             const TMenuClick &onClick);
bool FreeMenuItem(QAction *item);
QAction *FindMenuItemByCaption(QAction *item, const QString &caption);
bool EnableMenuItemByCaption(QMenu *menu, const QString &caption, bool enabled);
void PopupMenuAtButton(QMenu *menu, QWidget *button);
int menuItemTag(const QAction *item);

// Other.
void ToggleDetailPanel(QWidget *form, QPushButton *button, QWidget *panel, int tallHeight, int shortHeight);
bool CopyCellToClipboard(QWidget *control);
