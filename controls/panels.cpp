// Panel size sharing, wheel scrolling and the click reports.
#include "controls/panels.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "controls/edit_control.h"
#include "controls/form_hooks.h"
#include "platform/ui/control_align.h"

TnmqPanel::TnmqPanel(QWidget *parent) : QFrame(parent), editControl_(new TnmqEditControl(this)) {}

// std::nearbyint in the default rounding mode rounds half to even: 5/2 gives 2, 7/2 gives 4.
// Callers here always pass a count of 1 or more.
int panelShare(int total, int count) { return int(std::nearbyint(double(total) / count)); }

// Only direct child panels count, and only their sizes change, not their positions. Example: width
// 300 with two left panels and a client panel gives 100 each. A lone left panel without a client
// panel keeps its width.
void TnmqPanel::ArrangeChildPanels() {
  QList<TnmqPanel *> horizontal, vertical;
  bool client = false;
  for (TnmqPanel *child : findChildren<TnmqPanel *>(QString(), Qt::FindDirectChildrenOnly)) {
    switch (alignOf(child)) {
      case alLeft: case alRight: horizontal << child; break;
      case alTop: case alBottom: vertical << child; break;
      case alClient: case alCustom: client = true; break;
      default: break;
    }
  }
  const int extra = client ? 1 : 0;
  if (!horizontal.isEmpty() && (client || horizontal.size() > 1))
    for (TnmqPanel *child : horizontal) child->resize(panelShare(width(), int(horizontal.size()) + extra), child->height());
  if (!vertical.isEmpty() && (client || vertical.size() > 1))
    for (TnmqPanel *child : vertical) child->resize(child->width(), panelShare(height(), int(vertical.size()) + extra));
  // Runs even when no child was resized.
  DoArrange();
}

void TnmqPanel::DoArrange() {
  if (OnArrange) OnArrange(this);
}

void TnmqPanel::mouseReleaseEvent(QMouseEvent *event) {
  QFrame::mouseReleaseEvent(event);
  // Reported after the frame's own handling, and only when the panel's window is a standard form.
  if (TnmqStdFormHooks *form = stdFormHooksOf(this)) form->PanelClicked(this, event->button());
}

TnmqScrollBox::TnmqScrollBox(QWidget *parent) : QScrollArea(parent) {}

// The handler's answer does not stop the scrolling. Each call moves exactly one single step
// whatever the delta's size; a delta of 0 does nothing.
bool TnmqScrollBox::DoMouseWheel(int delta) {
  const bool answer = OnMouseWheel ? OnMouseWheel(this, delta) : false;
  QScrollBar *bar = verticalScrollBar();
  if (delta > 0 && bar->value() > 0) bar->setValue(bar->value() - bar->singleStep());
  else if (delta < 0 && bar->value() < bar->maximum()) bar->setValue(bar->value() + bar->singleStep());
  return answer;
}

void TnmqScrollBox::wheelEvent(QWheelEvent *event) {
  // Each wheel event is accepted, so it never reaches an outer scroll area. The handler's answer
  // is dropped here.
  DoMouseWheel(event->angleDelta().y());
  event->accept();
}

void TnmqScrollBox::mouseReleaseEvent(QMouseEvent *event) {
  QScrollArea::mouseReleaseEvent(event);
  if (TnmqStdFormHooks *form = stdFormHooksOf(this)) form->ScrollBoxClicked(this, event->button());
}
