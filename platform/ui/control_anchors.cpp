// Anchored children following their parent's size.
#include "platform/ui/control_anchors.h"

#include <QEvent>
#include <QObject>
#include <QSize>
#include <QVariant>
#include <QWidget>

namespace {

// Holds the anchors as an int; a control without it has kDefaultAnchors.
const char kAnchorsProperty[] = "nmqAnchors";
// The parent size against which the child's geometry was last taken.
const char kParentSizeProperty[] = "nmqAnchorParentSize";

// Moves or stretches one anchored child by the parent's change in size.
void follow(QWidget *child, QSize parentSize) {
  const TAnchors anchors = anchorsOf(child);
  // The change is measured against the parent size recorded by setAnchors or by the last follow,
  // so each resize applies only its own delta.
  const QSize before = child->property(kParentSizeProperty).toSize();
  const int dx = parentSize.width() - before.width();
  const int dy = parentSize.height() - before.height();
  QRect geometry = child->geometry();
  // Example: the parent grows from 400 to 500 wide, so dx is 100; a 100-wide child anchored left
  // and right becomes 200 wide, one anchored right only moves 100 to the right, and one without
  // akRight stays where it is.
  if (anchors & akRight) {
    if (anchors & akLeft) geometry.setWidth(geometry.width() + dx);
    else geometry.moveLeft(geometry.left() + dx);
  }
  if (anchors & akBottom) {
    if (anchors & akTop) geometry.setHeight(geometry.height() + dy);
    else geometry.moveTop(geometry.top() + dy);
  }
  // The size is recorded even when nothing moves, so the next delta starts from here.
  child->setProperty(kParentSizeProperty, parentSize);
  // Unchanged children get no new geometry and so no move or resize events.
  if (geometry != child->geometry()) child->setGeometry(geometry);
}

// Watches a parent's resizes on behalf of its anchored children.
class AnchorKeeper : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject *watched, QEvent *event) override {
    // Only children that have a recorded parent size follow, that is, those given anchors while
    // they had this parent.
    if (event->type() == QEvent::Resize && watched == parent()) {
      auto *parentWidget = static_cast<QWidget *>(watched);
      for (QWidget *child : parentWidget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->property(kParentSizeProperty).isValid()) follow(child, parentWidget->size());
    }
    return false;
  }
};

// One keeper per parent; the parent owns it.
void ensureKeeper(QWidget *parent) {
  for (QObject *child : parent->children())
    if (dynamic_cast<AnchorKeeper *>(child)) return;
  parent->installEventFilter(new AnchorKeeper(parent));
}

}  // namespace

TAnchors anchorsOf(const QWidget *control) {
  const QVariant value = control ? control->property(kAnchorsProperty) : QVariant();
  return value.isValid() ? value.toInt() : kDefaultAnchors;
}

void setAnchors(QWidget *control, TAnchors anchors) {
  control->setProperty(kAnchorsProperty, anchors);
  QWidget *parent = control->parentWidget();
  // Without a parent only the anchors are stored; no parent size is recorded and no keeper is
  // installed.
  if (!parent) return;
  control->setProperty(kParentSizeProperty, parent->size());
  ensureKeeper(parent);
}
