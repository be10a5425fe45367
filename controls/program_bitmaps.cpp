// Drawing of the program's named bitmaps.
#include "controls/program_bitmaps.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A small calendar sheet: a dark header band and a grid of days.
QPixmap calendarSheet() {
  QPixmap sheet(16, 16);
  sheet.fill(Qt::transparent);
  QPainter painter(&sheet);
  painter.setPen(QColor(64, 64, 64));
  painter.setBrush(Qt::white);
  painter.drawRect(1, 2, 13, 12);
  painter.fillRect(2, 3, 12, 3, QColor(160, 32, 32));
  for (int y = 8; y <= 12; y += 2)
    for (int x = 3; x <= 12; x += 3) painter.fillRect(x, y, 2, 1, QColor(64, 64, 64));
  return sheet;
}

}  // namespace

QPixmap programBitmap(const QString &name) {
  if (name == QStringLiteral("MATCH_DATEEDIT")) return calendarSheet();
  return {};
}
