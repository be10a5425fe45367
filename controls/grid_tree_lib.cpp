// The grid modes' names and the tool panel beside grids and tree lists.
#include "controls/grid_tree_lib.h"

#include <QAction>
#include <QPainter>

#include "controls/actions.h"
#include "controls/bit_btn.h"
#include "controls/panels.h"
#include "foundation/context_values.h"
#include "foundation/internal_warning.h"
#include "platform/image_list.h"

// Any value outside 0 to 3 answers "unknown" before the table is indexed.
QString GridModusName(int modus) {
  static const char *const names[] = {"nmqUnspecified", "nmqEditGrid", "nmqShowGrid", "nmqDxDefault"};
  if (modus < 0 || modus > 3) return QStringLiteral("unknown");
  return QString::fromLatin1(names[modus]);
}

void paintListViewEnabled(QWidget *view, bool enabled, TColor kept) {
  setWidgetColor(view, enabled ? kept : gloParamInt(QStringLiteral("GloColor_Ctrl_Disable_Back"), clBtnFace));
  setWidgetFontColor(view,
                     enabled ? clWindowText : gloParamInt(QStringLiteral("GloColor_Ctrl_Disable_Text"), clWindowText));
}

// A negative colour value is replaced by its ColorToRGB result and stored in the view. The answer
// is the colour the view holds afterwards.
TColor fixListViewColour(QWidget *view) {
  if (widgetColor(view) < 0) setWidgetColor(view, ColorToRGB(widgetColor(view)));
  return widgetColor(view);
}

namespace {

// Top and bottom alignments log a warning but keep their value. Left and client both dock the
// panel left, and any other alignment gives none.
TAlign panelAlign(TAlign align, const TnmqPanel *panel) {
  switch (align) {
    case alTop:
    case alBottom:
      LogInternalWarning(QStringLiteral("TnmqDBGrid.InitToolBar : fuer dieses Alignment bitte das Grid auf ein Panel setzen"),
                         panel);
      return align;
    case alLeft:
    case alClient:
      return alLeft;
    default:
      return alNone;
  }
}

// Name of the dynamic property that binds a tool button to its action.
const char *const kActionProperty = "nmqToolButtonAction";

}  // namespace

// The control's alignment is cleared first, so its new geometry is not overridden by docking. The
// panel takes the control's old left edge and is 27 wide against a 28 shift, which leaves a
// 1-pixel gap. Example: a control at x 10 and width 200 moves to x 38, width 172, and the panel
// sits at x 10, width 27.
void CreateGridToolPanel(QWidget *control, TnmqPanel **panel, TAlign align) {
  setAlign(control, alNone);
  const QRect bounds = control->geometry();
  control->setGeometry(bounds.x() + kToolPanelShift, bounds.y(), bounds.width() - kToolPanelShift, bounds.height());
  auto *created = new TnmqPanel(control->parentWidget());
  created->setObjectName(QStringLiteral("GridToolPanel_") + control->objectName());
  created->SetCompositeOwner(control);
  created->setGeometry(control->x() - kToolPanelShift, control->y(), kToolPanelWidth, control->height());
  setAlign(created, panelAlign(align, created));
  // The panel is shown only when the control would be visible within its parent.
  if (control->isVisibleTo(control->parentWidget())) created->show();
  // Tab moves from the panel to the control.
  QWidget::setTabOrder(created, control);
  *panel = created;
}

TnmqBitBtn *CreateToolButton(TnmqPanel *panel, const QString &name, const QString &ownerName, int height,
                             QAction *action) {
  auto *button = new TnmqBitBtn(panel);
  button->setObjectName(QStringLiteral("ToolButton_") + ownerName + name);
  // Stored as a QObject pointer so toolButtonAction can cast it back.
  button->setProperty(kActionProperty, QVariant::fromValue(static_cast<QObject *>(action)));
  button->SetCompositeOwner(panel);
  button->setText(QString());
  if (height > 0) button->setFixedHeight(height);
  // Copies the action's enabled state and tool tip to the button. It runs once now and again on
  // every changed signal. The connection has the button as context, so it ends when the button is
  // destroyed.
  auto follow = [button, action] {
    button->setEnabled(action->isEnabled());
    button->setToolTip(action->toolTip());
  };
  follow();
  QObject::connect(action, &QAction::changed, button, follow);
  QObject::connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
  setAlign(button, alTop);
  button->show();
  return button;
}

QAction *toolButtonAction(const TnmqBitBtn *button) {
  // qobject_cast answers null when the property is empty or does not hold a QAction.
  return button ? qobject_cast<QAction *>(button->property(kActionProperty).value<QObject *>()) : nullptr;
}

namespace {

// The glyph is the list's width by its height (10 high for image index 99) and is filled with
// magenta. The image is drawn at the top left, then every magenta pixel becomes transparent. A
// button without an action asks for index -1. When GetBitmap fails, the glyph stays magenta and so
// is fully transparent.
void drawGlyph(TnmqBitBtn *button, const TImageList *images) {
  auto *action = qobject_cast<TnmqAction *>(toolButtonAction(button));
  const int index = action ? action->ImageIndex : -1;
  QPixmap glyph(images->Width(), index == 99 ? 10 : images->Height());
  glyph.fill(Qt::magenta);  // the glyph's transparent colour
  QPixmap image;
  if (images->GetBitmap(index, image)) {
    QPainter painter(&glyph);
    painter.drawPixmap(0, 0, image);
  }
  glyph.setMask(glyph.createMaskFromColor(Qt::magenta));
  button->setIcon(glyph);
  button->setIconSize(glyph.size());
}

}  // namespace

// The flag is set before drawing. Only direct children of the panel are drawn.
void DrawToolButtonGlyphs(bool *drawn, TnmqActionList *actions, TnmqPanel *panel) {
  if (*drawn || !actions || !actions->Images() || !panel) return;
  *drawn = true;
  for (TnmqBitBtn *button : panel->findChildren<TnmqBitBtn *>(Qt::FindDirectChildrenOnly))
    drawGlyph(button, actions->Images());
}
