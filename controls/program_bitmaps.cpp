// Drawing of the program's named bitmaps.
#include "controls/program_bitmaps.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QPolygonF>
#include <cmath>

namespace {

QPixmap emptyPicture() {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  return picture;
}

// A small calendar sheet: a dark header band and a grid of days.
QPixmap calendarSheet() {
  QPixmap sheet = emptyPicture();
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
  QPixmap sheet = emptyPicture();
  QPainter painter(&sheet);
  painter.setPen(QColor(64, 64, 64));
  painter.setBrush(Qt::white);
  painter.drawPolygon(QPolygon({QPoint(2, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(2, 14)}));
  painter.drawLine(10, 1, 10, 4);
  painter.drawLine(10, 4, 13, 4);
  for (int y = 6; y <= 12; y += 2) painter.drawLine(4, y, 11, y);
  return sheet;
}

// Three dots on the base line: a choice from a list in a dialog.
QPixmap ellipsis() {
  QPixmap picture = emptyPicture();
  QPainter painter(&picture);
  for (int x : {2, 7, 12}) painter.fillRect(x, 10, 2, 2, Qt::black);
  return picture;
}

// A black triangle pointing down: a list that drops down.
QPixmap dropArrow() {
  QPixmap picture = emptyPicture();
  QPainter painter(&picture);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawPolygon(QPolygon({QPoint(4, 6), QPoint(12, 6), QPoint(8, 10)}));
  return picture;
}

// The picture with a small pen in its upper right corner: typed text that
// matches nothing is taken too.
QPixmap accepting(QPixmap picture) {
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 120, 0), 2));
  painter.drawLine(QPointF(9, 6), QPointF(14, 1));
  return picture;
}

// An open folder: a file to choose.
QPixmap openFolder() {
  QPixmap picture = emptyPicture();
  QPainter painter(&picture);
  painter.setPen(QColor(96, 72, 16));
  painter.setBrush(QColor(240, 200, 90));
  painter.drawPolygon(QPolygon({QPoint(1, 3), QPoint(6, 3), QPoint(7, 5), QPoint(13, 5), QPoint(13, 7), QPoint(1, 7)}));
  painter.setBrush(QColor(250, 220, 120));
  painter.drawPolygon(QPolygon({QPoint(1, 13), QPoint(3, 7), QPoint(15, 7), QPoint(13, 13)}));
  return picture;
}

}  // namespace

QPixmap programBitmap(const QString &name) {
  if (name == QStringLiteral("MATCH_DATEEDIT")) return calendarSheet();
  if (name == QStringLiteral("MATCH_MEMOEDIT")) return memoSheet();
  if (name == QStringLiteral("MATCH_ELLIPSEN")) return ellipsis();
  if (name == QStringLiteral("MATCH_ELLIPSEN_ACCEPT")) return accepting(ellipsis());
  if (name == QStringLiteral("MATCH_PFEIL")) return dropArrow();
  if (name == QStringLiteral("MATCH_PFEIL_ACCEPT")) return accepting(dropArrow());
  if (name == QStringLiteral("MATCH_FILEOPEN")) return openFolder();
  return {};
}

QPixmap favouritesSymbol() {
  QPixmap picture = emptyPicture();
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QPolygonF star;
  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 == 0 ? 7.5 : 3.2;
    const double angle = -M_PI / 2 + i * M_PI / 5;
    star << QPointF(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
  }
  painter.setPen(QColor(160, 110, 0));
  painter.setBrush(QColor(255, 200, 0));
  painter.drawPolygon(star);
  return picture;
}
