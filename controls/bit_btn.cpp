// The bit button's drop-down menu, glyph and flat frame.
#include "controls/bit_btn.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/image_list.h"

TnmqBitBtn::TnmqBitBtn(QWidget *parent) : QPushButton(parent) {}

void TnmqBitBtn::SetnmqFlatmode(bool flat) {
  flat_ = flat;
  update();
}

// Converts to ARGB32 first so the cleared pixels can carry zero alpha; each pixel that is exactly
// magenta becomes fully transparent and every other pixel keeps its colour.
QIcon dropDownGlyph() {
  QImage glyph = dropDownButtonBitmap().convertToFormat(QImage::Format_ARGB32);
  const QRgb magenta = qRgb(255, 0, 255);
  for (int y = 0; y < glyph.height(); ++y)
    for (int x = 0; x < glyph.width(); ++x)
      if (glyph.pixel(x, y) == magenta) glyph.setPixel(x, y, qRgba(0, 0, 0, 0));
  return QIcon(QPixmap::fromImage(glyph));
}

void TnmqBitBtn::Loaded() {
  // A glyph the form already set is kept, and once this glyph is set a second call returns here
  // too.
  if (!dropDownMenu_ || !icon().isNull()) return;
  setIcon(dropDownGlyph());
  setLayoutDirection(Qt::RightToLeft);  // the glyph right of the caption
}

void TnmqBitBtn::Click() {
  if (!dropDownMenu_) {
    click();
    return;
  }
  // The menu opens at the button's lower left corner, and click() is not called, so clicked() is
  // not emitted.
  dropDownMenu_->popup(mapToGlobal(QPoint(0, height())));
}

void TnmqBitBtn::mouseReleaseEvent(QMouseEvent *event) {
  // The button is released before Click runs, and the base handler is skipped so it cannot emit
  // clicked() as well; a release outside the button opens nothing.
  if (dropDownMenu_ && event->button() == Qt::LeftButton && isDown()) {
    setDown(false);
    if (rect().contains(event->position().toPoint())) Click();
    return;
  }
  QPushButton::mouseReleaseEvent(event);
}

void Frame3D(QPainter &painter, QRect &rect, const QColor &topLeft, const QColor &bottomRight, int width) {
  // Each pass draws one ring and shrinks rect, which the caller sees; width 1 then 2 gives three
  // nested rings.
  for (int i = 0; i < width; ++i) {
    painter.setPen(topLeft);
    painter.drawLine(rect.left(), rect.bottom(), rect.left(), rect.top());
    painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    painter.setPen(bottomRight);
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.drawLine(rect.right(), rect.bottom(), rect.left(), rect.bottom());
    rect.adjust(1, 1, -1, -1);
  }
}

void TnmqBitBtn::paintEvent(QPaintEvent *event) {
  QPushButton::paintEvent(event);
  if (!flat_) return;
  QPainter painter(this);
  QRect frame = rect();
  Frame3D(painter, frame, toQColor(clBtnHighlight), toQColor(clBtnShadow), 1);
  const QColor own = toQColor(Color());
  // frame has already shrunk by one, so these two rings lie inside the highlight and shadow
  // border.
  Frame3D(painter, frame, own, own, 2);
}
