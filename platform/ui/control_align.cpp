// Docking of aligned children.
#include "platform/ui/control_align.h"

#include <QEvent>
#include <QLayout>
#include <QObject>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace {

// Each aligned control keeps its TAlign as an int in this dynamic property; alignOf reads it back,
// and a control without it counts as alNone.
const char kAlignProperty[] = "nmqAlign";

class AlignWatcher : public QObject {
 public:
  using QObject::QObject;
  // The filter is installed on the parent and on each aligned child, so it sees both sides; it
  // always returns false, so every event still reaches its widget.
  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget) return false;
    switch (event->type()) {
      case QEvent::Resize:
        // A resize of the parent re-docks its children; a resize of a child re-docks that child's
        // parent, so a top child that grows taller pushes the ones below it down.
        if (widget == parent()) alignChildren(widget);
        else if (widget->parentWidget()) alignChildren(widget->parentWidget());
        break;
      case QEvent::Show:
        if (widget == parent()) alignChildren(widget);
        break;
      // Showing or hiding a child changes the space left for the others; for the parent itself
      // these two events are ignored.
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
        if (widget != parent() && widget->parentWidget()) alignChildren(widget->parentWidget());
        break;
      default:
        break;
    }
    return false;
  }
};

// Finds the parent's one watcher among its QObject children or makes a new one; as a child of the
// parent it is deleted with the parent, and later calls reuse it.
AlignWatcher *watcherOf(QWidget *parent) {
  AlignWatcher *watcher = nullptr;
  for (QObject *child : parent->children())
    if (!watcher) watcher = dynamic_cast<AlignWatcher *>(child);
  if (!watcher) {
    watcher = new AlignWatcher(parent);
    parent->installEventFilter(watcher);
  }
  return watcher;
}

// Set while alignChildren runs: its setGeometry calls send resize events to the children, and
// their filter would otherwise re-enter; the one flag covers every parent.
bool busy = false;

}  // namespace

TAlign alignOf(const QWidget *control) {
  const QVariant value = control ? control->property(kAlignProperty) : QVariant();
  return value.isValid() ? TAlign(value.toInt()) : alNone;
}

// Without a parent only the property is stored, and no watcher is installed.
void setAlign(QWidget *control, TAlign align) {
  control->setProperty(kAlignProperty, int(align));
  if (QWidget *parent = control->parentWidget()) {
    control->installEventFilter(watcherOf(parent));
    alignChildren(parent);
  }
}

void alignChildren(QWidget *parent) {
  if (busy) return;
  busy = true;
  // rest shrinks from each edge that a docked child takes. Example with contents 200×100: a top
  // child 20 high gets (0,0,200,20) and rest then starts at y 20; a bottom child 10 high gets y
  // 99+1−10 = 90 and rest then ends at 89; a left child then gets height 70.
  QRect rest = parent->contentsRect();
  const QList<QWidget *> children = parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (QWidget *child : children) {
      // alNone and alCustom children match no pass and keep their geometry; hidden children take
      // no space.
      if (alignOf(child) != pass || child->isHidden()) continue;
      switch (pass) {
        case alTop:
          child->setGeometry(rest.left(), rest.top(), rest.width(), child->height());
          rest.setTop(rest.top() + child->height());
          break;
        case alBottom:
          child->setGeometry(rest.left(), rest.bottom() + 1 - child->height(), rest.width(), child->height());
          rest.setBottom(rest.bottom() - child->height());
          break;
        case alLeft:
          child->setGeometry(rest.left(), rest.top(), child->width(), rest.height());
          rest.setLeft(rest.left() + child->width());
          break;
        case alRight:
          child->setGeometry(rest.right() + 1 - child->width(), rest.top(), child->width(), rest.height());
          rest.setRight(rest.right() - child->width());
          break;
        // Only alClient reaches this case; several client children each get the same remaining
        // rect.
        default:
          child->setGeometry(rest);
          break;
      }
    }
  }
  busy = false;
}

void growToWidth(QWidget *control, int width, Qt::Alignment alignment) {
  const QWidget *parent = control->parentWidget();
  // Returns unchanged when the control is already at least this wide, or when the parent's layout
  // holds it and would override its geometry.
  if (width <= control->width() || (parent && parent->layout() && parent->layout()->indexOf(control) >= 0)) return;
  const QRect old = control->geometry();
  int left = old.left();
  // Example with left 100, width 80 and new width 120: AlignRight gives 180 − 120 = 60 and
  // AlignHCenter gives 100 − 20 = 80; both are clamped at 0.
  if (alignment & Qt::AlignRight) left = std::max(0, old.right() + 1 - width);
  else if (alignment & Qt::AlignHCenter) left = std::max(0, old.left() - (width - old.width()) / 2);
  control->setGeometry(left, old.top(), width, old.height());
}
