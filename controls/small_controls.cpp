// The label's style mapping and whole captions, and the form-hook lookup.
#include "controls/small_controls.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>

#include "controls/form_hooks.h"
#include "platform/ui/control_align.h"

// Empty text and text of punctuation or spaces only are not captions.
bool isCaption(const QString &text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// All other events leave the size alone.
void fitCaptionOnEvent(QWidget *control, const QEvent *event, Qt::Alignment alignment) {
  if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange)
    growToWidth(control, control->sizeHint().width(), alignment);
}

// A caption that already fits does nothing. Otherwise the widening waits for a zero timer, so it
// happens after the paint returns; the control is the timer's context, so the call is dropped if
// the control is deleted first.
void fitCaptionAfterPaint(QWidget *control, Qt::Alignment alignment) {
  if (control->sizeHint().width() <= control->width()) return;
  QTimer::singleShot(0, control, [control, alignment] { growToWidth(control, control->sizeHint().width(), alignment); });
}

// font_ is a copy taken at construction; changes made through GetFont take effect only with
// ApplyFont.
TnmqLabel::TnmqLabel(QWidget *parent) : QLabel(parent), font_(font()) {}

// Word-wrapped labels are never widened, since their text may break over lines.
bool TnmqLabel::event(QEvent *event) {
  if (!wordWrap() && isCaption(text())) fitCaptionOnEvent(this, event, alignment());
  return QLabel::event(event);
}

void TnmqLabel::paintEvent(QPaintEvent *event) {
  QLabel::paintEvent(event);
  if (!wordWrap() && isCaption(text())) fitCaptionAfterPaint(this, alignment());
}

TTextLayout TnmqLabel::Layout() const {
  const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
  if (vertical == Qt::AlignVCenter) return tlCenter;
  if (vertical == Qt::AlignBottom) return tlBottom;
  return tlTop;
}

// Only the vertical bits are replaced; the horizontal alignment is kept, and an unknown layout
// leaves everything unchanged.
void TnmqLabel::SetLayout(int layout) {
  Qt::Alignment vertical;
  switch (layout) {
    case tlTop: vertical = Qt::AlignTop; break;
    case tlCenter: vertical = Qt::AlignVCenter; break;
    case tlBottom: vertical = Qt::AlignBottom; break;
    default: return;
  }
  setAlignment((alignment() & ~Qt::AlignVertical_Mask) | vertical);
}

// A null control, or a window that is not a standard form, gives null.
TnmqStdFormHooks *stdFormHooksOf(const QWidget *control) {
  return control ? dynamic_cast<TnmqStdFormHooks *>(control->window()) : nullptr;
}
