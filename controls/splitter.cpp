// The position-keeping splitter: finding the sized control, dragging, and
// reading and writing the kept size.
#include "controls/splitter.h"

#include <QFileInfo>
#include <QMouseEvent>

#include "foundation/custom_profile.h"
#include "foundation/message_output.h"
#include "platform/exceptions.h"
#include "platform/ini_file.h"
#include "platform/ui/tcolor.h"

namespace {

const QString KeepingOff = QStringLiteral("#");

// The form the splitter lies on: the nearest window up the parent chain.
QWidget *formOf(const QWidget *control) {
  // The search starts at the parent, so a splitter without a parent, or one that is itself a
  // window, finds no form, and RestorePosition then does nothing.
  for (QWidget *w = control->parentWidget(); w; w = w->parentWidget())
    if (w->isWindow()) return w;
  return nullptr;
}

}  // namespace

TnmqSplitter::TnmqSplitter(QWidget *parent) : QWidget(parent) {
  // SetAlign below docks the bar left and picks its cursor to match.
  resize(5, 5);
  setWidgetColor(this, clBtnShadow);
  setAutoFillBackground(true);
  SetAlign(alLeft);
}

TnmqSplitter::~TnmqSplitter() {
  try {
    SavePosition();
  } catch (const Exception &e) {
    ReportException(e, this, QStringLiteral("TnmqSplitter.Destroy"));
  }
}

void TnmqSplitter::SetAlign(TAlign align) {
  setAlign(this, align);
  // Left or right docking makes a vertical bar that moves sideways, so it shows the
  // horizontal-split cursor; top or bottom docking does the reverse.
  setCursor(vertical() ? Qt::SplitHCursor : Qt::SplitVCursor);
}

bool TnmqSplitter::vertical() const { return Align() == alLeft || Align() == alRight; }

void TnmqSplitter::SetIniFileName(const QString &name) {
  iniFileName_ = name;
  // The restore runs at once, so the name only takes effect if the splitter already sits on its
  // form beside its sized control.
  RestorePosition();
}

TnmqCustomProfile *TnmqSplitter::Profile() const { return profile_; }

void TnmqSplitter::SetProfile(TnmqCustomProfile *profile) {
  profile_ = profile;
  if (profile) RestorePosition();
}

bool TnmqSplitter::keepingOff() const {
  // A non-empty name of a file that does not exist also switches keeping off, so no store is read
  // or written, the profile included.
  return iniFileName_ == KeepingOff || (!iniFileName_.isEmpty() && !QFileInfo::exists(iniFileName_));
}

bool TnmqSplitter::hasStore() const {
  return !iniFileName_.isEmpty() || profile_ || !ProfileModule.isEmpty() || !ProfileChapter.isEmpty() ||
         OnProfileRead || OnProfileWrite;
}

// ---- The sized control ----------------------------------------------------------

QWidget *TnmqSplitter::SizedControl() const {
  QWidget *parent = parentWidget();
  if (!parent) return nullptr;
  // The probe point lies one pixel outside the docked side: for alLeft one column left of the bar,
  // for alRight the column just past its right edge, at pos().x() + width().
  QPoint point = pos();
  switch (Align()) {
    case alTop: point.ry() -= 1; break;
    case alBottom: point.ry() += height(); break;
    case alLeft: point.rx() -= 1; break;
    case alRight: point.rx() += width(); break;
    default: return nullptr;
  }
  const bool topOrLeft = Align() == alTop || Align() == alLeft;
  // Siblings are tried in the parent's children order, so where several contain the point the
  // earliest in that list wins.
  for (QObject *child : parent->children()) {
    auto *control = qobject_cast<QWidget *>(child);
    if (!control || control == this || control->isWindow() || !control->isVisibleTo(parent) ||
        !control->isEnabled())
      continue;
    QRect bounds = control->geometry();
    // A zero-width or zero-height sibling would contain no point, so it is made one pixel wide,
    // shifted back one on the top or left side: a collapsed left panel at x 100 becomes the column
    // at 99, which the probe of a bar at x 100 hits.
    if (bounds.width() == 0) bounds = QRect(bounds.x() - (topOrLeft ? 1 : 0), bounds.y(), 1, bounds.height());
    if (bounds.height() == 0) bounds = QRect(bounds.x(), bounds.y() - (topOrLeft ? 1 : 0), bounds.width(), 1);
    if (bounds.contains(point)) return control;
  }
  return nullptr;
}

int TnmqSplitter::sizeOf(const QWidget *control) const { return vertical() ? control->width() : control->height(); }

void TnmqSplitter::setSizeOf(QWidget *control, int size) {
  if (vertical())
    control->resize(size, control->height());
  else
    control->resize(control->width(), size);
  // Re-aligning the parent's children lets the bar and the other docked controls follow the new
  // size.
  if (parentWidget()) alignChildren(parentWidget());
}

// ---- Keeping the size -------------------------------------------------------------

void TnmqSplitter::RestorePosition() {
  const QWidget *form = formOf(this);
  if (!form) return;
  section_ = form->objectName();
  if (keepingOff() || !hasStore()) return;
  QWidget *control = SizedControl();
  if (!control) return;
  // The control's current size is the default, so with no stored value it keeps its size.
  int value = ReadValue(sizeOf(control));
  // A read value at or below MinSize is raised to MinSize.
  if (MinSize >= value) value = MinSize;
  setSizeOf(control, value);
  // lastSize_ is what SavePosition writes, so a restored size is saved back unchanged unless a
  // drag follows.
  lastSize_ = value;
}

void TnmqSplitter::SavePosition() {
  if (keepingOff() || !hasStore()) return;
  // lastSize_ starts at 0 and is set only by a restore or a finished drag, so with neither the
  // saved value is MinSize.
  WriteValue(qMax(MinSize, lastSize_));
}

int TnmqSplitter::ReadValue(int def) {
  int result = def;
  if (!iniFileName_.isEmpty() && !section_.isEmpty()) {
    bool ok = false;
    // A missing key or non-numeric text leaves ok false, and the default stands.
    const int stored = TMemIniFile(iniFileName_).ReadString(section_, objectName(), QString()).toInt(&ok);
    if (ok) result = stored;
  }
  // Later stores win: OnProfileRead replaces the ini value (it is handed def, not that value), and
  // an active profile's answer is returned over both.
  if (OnProfileRead) result = OnProfileRead(ProfileChapter, objectName(), def);
  if (profile_ && profile_->Active()) return profile_->ReadInteger(ProfileModule, ProfileChapter, objectName(), def);
  return result;
}

void TnmqSplitter::WriteValue(int value) {
  if (!iniFileName_.isEmpty() && !section_.isEmpty())
    TIniFile(iniFileName_).WriteString(section_, objectName(), QString::number(value));
  if (OnProfileWrite) OnProfileWrite(ProfileChapter, objectName(), value);
  if (profile_ && profile_->Active()) profile_->WriteInteger(ProfileModule, ProfileChapter, objectName(), value);
}

// ---- Dragging -----------------------------------------------------------------------

int TnmqSplitter::dragDistance(const QPoint &parentPos) const {
  // The distance is measured in the parent's coordinates from the press point. It is negated for
  // right or bottom docking, where the control lies past the bar: a bar docked alRight dragged 20
  // pixels left gives +20 and widens the control.
  const QPoint moved = parentPos - dragStart_;
  const int distance = vertical() ? moved.x() : moved.y();
  return Align() == alLeft || Align() == alTop ? distance : -distance;
}

void TnmqSplitter::mousePressEvent(QMouseEvent *event) {
  // Only the left button starts a drag, and only when there is a sized control. Since dragged_ is
  // a QPointer, a control deleted mid-drag makes later moves do nothing.
  dragged_ = event->button() == Qt::LeftButton ? SizedControl() : nullptr;
  if (!dragged_) return;
  dragStart_ = mapToParent(event->position().toPoint());
  dragStartSize_ = sizeOf(dragged_);
}

void TnmqSplitter::mouseMoveEvent(QMouseEvent *event) {
  if (!dragged_) return;
  const int distance = dragDistance(mapToParent(event->position().toPoint()));
  // Each size is counted from the size at press time and held at MinSize or more.
  setSizeOf(dragged_, qMax(MinSize, dragStartSize_ + distance));
}

void TnmqSplitter::mouseReleaseEvent(QMouseEvent *event) {
  if (!dragged_ || event->button() != Qt::LeftButton) return;
  // The release position is applied once more before the final size is kept.
  mouseMoveEvent(event);
  lastSize_ = sizeOf(dragged_);
  dragged_ = nullptr;
}
