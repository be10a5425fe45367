// Drawing of the program's named bitmaps.
#include "controls/program_bitmaps.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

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

// A small sheet of ruled lines with a folded corner: a memo's text.
QPixmap memoSheet() {
  QPixmap sheet(16, 16);
  sheet.fill(Qt::transparent);
  QPainter painter(&sheet);
  painter.setPen(QColor(64, 64, 64));
  painter.setBrush(Qt::white);
  painter.drawPolygon(QPolygon({QPoint(2, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(2, 14)}));
  painter.drawLine(10, 1, 10, 4);
  painter.drawLine(10, 4, 13, 4);
  for (int y = 6; y <= 12; y += 2) painter.drawLine(4, y, 11, y);
  return sheet;
}

}  // namespace

QPixmap programBitmap(const QString &name) {
  if (name == QStringLiteral("MATCH_DATEEDIT")) return calendarSheet();
  if (name == QStringLiteral("MATCH_MEMOEDIT")) return memoSheet();
  return {};
}
