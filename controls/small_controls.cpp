// The label's style mapping and the form-hook lookup.
#include "controls/small_controls.h"

#include "controls/form_hooks.h"

TnmqLabel::TnmqLabel(QWidget *parent) : QLabel(parent), font_(font()) {}

TTextLayout TnmqLabel::Layout() const {
  const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
  if (vertical == Qt::AlignVCenter) return tlCenter;
  if (vertical == Qt::AlignBottom) return tlBottom;
  return tlTop;
}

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

TnmqStdFormHooks *stdFormHooksOf(const QWidget *control) {
  return control ? dynamic_cast<TnmqStdFormHooks *>(control->window()) : nullptr;
}
