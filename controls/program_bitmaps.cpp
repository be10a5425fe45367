// The program's named bitmaps: the icon theme's pictures, and the few
// drawn here where the theme has none of the same meaning.
#include "controls/program_bitmaps.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>

#include "platform/theme_icons.h"

namespace {

QPixmap emptyPicture() {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  return picture;
}

// Three dots on the base line: a choice from a list in a dialog.
QPixmap ellipsis() {
  QPixmap picture = emptyPicture();
  QPainter painter(&picture);
  for (int x : {2, 7, 12}) painter.fillRect(x, 10, 2, 2, Qt::black);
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

}  // namespace

QPixmap programBitmap(const QString &name) {
  if (name == QStringLiteral("MATCH_ELLIPSEN")) return ellipsis();
  if (name == QStringLiteral("MATCH_ELLIPSEN_ACCEPT")) return accepting(ellipsis());
  if (name == QStringLiteral("MATCH_PFEIL_ACCEPT")) {
    const QPixmap arrow = themePixmap(TIconKind::Bitmap, QStringLiteral("MATCH_PFEIL"));
    return arrow.isNull() ? arrow : accepting(arrow);
  }
  return themePixmap(TIconKind::Bitmap, name);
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
