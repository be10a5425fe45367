// Widths that show an edit's text whole.
#include "controls/edit_width.h"

#include <QAbstractSpinBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace {

// Line edits and spin boxes size their hint for this many "x".
constexpr int kHintChars = 17;

int cursorWidth(const QWidget &widget) {
  return widget.style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &widget);
}

}  // namespace

QString widestDigitText(const QFontMetrics &metrics, const QString &pattern) {
  QChar widest = u'0';
  for (char16_t digit = u'1'; digit <= u'9'; ++digit)
    if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest)) widest = QChar(digit);
  return QString(pattern).replace(u'0', widest);
}

// The size hint holds the text room of 17 "x" plus frame, margins and the
// room of the buttons shown; the text takes the place of the "x".
int lineEditWidthFor(const QLineEdit &edit, const QString &text) {
  const QFontMetrics metrics(edit.font());
  return edit.sizeHint().width() - kHintChars * metrics.horizontalAdvance(u'x') + metrics.horizontalAdvance(text) +
         cursorWidth(edit);
}

// As a spin box sizes its hint: the text with a blank and room for the
// cursor, in the box's frame beside its buttons.
int spinBoxWidthFor(const QAbstractSpinBox &box, const QStyleOptionSpinBox &option, const QString &text) {
  const QFontMetrics metrics(box.font());
  const QSize content(metrics.horizontalAdvance(text + u' ') + 2 * cursorWidth(box), box.fontMetrics().height());
  return box.style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, &box).width();
}
