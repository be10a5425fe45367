// Image lists and the program's own drawn images.
#include "platform/image_list.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

TImageList::TImageList(QObject *owner, int width, int height) : QObject(owner), width_(width), height_(height) {}

int TImageList::Add(const QPixmap &image) {
  images_.append(image.size() == QSize(width_, height_) ? image : image.scaled(width_, height_));
  return int(images_.size()) - 1;
}

bool TImageList::GetBitmap(int index, QPixmap &bitmap) const {
  if (index < 0 || index >= images_.size()) return false;
  bitmap = images_[index];
  return true;
}

namespace {

QPixmap blank() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QPixmap cross() {
  QPixmap pixmap = blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(200, 0, 0), 2.5));
  p.drawLine(4, 4, 12, 12);
  p.drawLine(12, 4, 4, 12);
  return pixmap;
}

QPixmap tick() {
  QPixmap pixmap = blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 140, 0), 2.5));
  p.drawLine(3, 8, 7, 12);
  p.drawLine(7, 12, 13, 4);
  return pixmap;
}

QPixmap tile(int index) {
  QPixmap pixmap = blank();
  QPainter p(&pixmap);
  p.setPen(QColor(60, 60, 120));
  p.setBrush(QColor::fromHsv((index * 37) % 360, 60, 230));
  p.drawRect(1, 1, 13, 13);
  return pixmap;
}

// A drawing on a transparent 16 x 16 image, with whole pixels only: tool
// buttons make one colour of their glyphs transparent, and blended edges
// would show it.
template <class Draw>
QPixmap drawn(Draw draw) {
  QPixmap pixmap = blank();
  QPainter p(&pixmap);
  draw(p);
  return pixmap;
}

const QColor kInk(60, 60, 60);
const QColor kGreen(0, 140, 0);
const QColor kRed(200, 0, 0);
const QColor kBlue(30, 80, 180);
const QColor kFolder(230, 190, 80);

void sheet(QPainter &p) {
  p.setPen(kInk);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(2.5, 1.5, 10, 13));
}

void plus(QPainter &p, const QColor &color, QPointF at) {
  p.setPen(QPen(color, 2));
  p.drawLine(at + QPointF(-3, 0), at + QPointF(3, 0));
  p.drawLine(at + QPointF(0, -3), at + QPointF(0, 3));
}

void magnifier(QPainter &p) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(QColor(200, 225, 255));
  p.drawEllipse(QRectF(2, 2, 8, 8));
  p.setPen(QPen(kInk, 2.5));
  p.drawLine(QPointF(9, 9), QPointF(14, 14));
}

// A thick arrow over the whole height, pointing up or down.
void arrow(QPainter &p, bool up) {
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  const qreal tip = up ? 2 : 14, shaftEnd = up ? 14 : 2;
  p.drawPolygon(QPolygonF({QPointF(8, tip), QPointF(2, 8), QPointF(14, 8)}));
  p.drawRect(QRectF(6, std::min<qreal>(8, shaftEnd), 4, std::abs(shaftEnd - 8)));
}

void folder(QPainter &p) {
  p.setPen(kInk);
  p.setBrush(kFolder);
  p.drawPolygon(QPolygonF({QPointF(1.5, 4.5), QPointF(6, 4.5), QPointF(7.5, 6), QPointF(14.5, 6), QPointF(14.5, 13.5),
                           QPointF(1.5, 13.5)}));
}

void tableRow(QPainter &p) {
  p.setPen(kInk);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 2.5, 13, 5));
  p.drawLine(QPointF(6, 2.5), QPointF(6, 7.5));
}

void pencil(QPainter &p) {
  p.setPen(QPen(QColor(200, 150, 40), 3));
  p.drawLine(QPointF(3, 13), QPointF(12, 4));
  p.setPen(QPen(kInk, 1));
  p.drawLine(QPointF(2, 14), QPointF(4, 12));
}

void info(QPainter &p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(QPointF(8, 7), QPointF(8, 12));
  p.drawPoint(QPointF(8, 4.5));
}

void printer(QPainter &p) {
  p.setPen(kInk);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 1.5, 7, 5));
  p.setBrush(QColor(170, 170, 170));
  p.drawRect(QRectF(1.5, 6.5, 13, 6));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 10.5, 7, 4));
}

void play(QPainter &p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 8), QPointF(4, 14)}));
}

void unsort(QPainter &p) {
  p.setPen(QPen(kInk, 2));
  for (int i = 0; i < 3; ++i) p.drawLine(2, 3 + 4 * i, 12 - 3 * i, 3 + 4 * i);
  p.setPen(QPen(kRed, 1.5));
  p.drawLine(10, 9, 14, 13);
  p.drawLine(14, 9, 10, 13);
}

void menuLines(QPainter &p) {
  p.setPen(QPen(kInk, 2));
  for (int y : {4, 8, 12}) p.drawLine(3, y, 13, y);
}

// The pictures of the image indexes that the framework's actions and menus
// use; the other positions are plain tiles.
QPixmap smallImage(int index) {
  switch (index) {
    case 0: return drawn([](QPainter &p) { sheet(p); plus(p, kGreen, {10, 10}); });
    case 1: return cross();
    case 2: return drawn(magnifier);
    case 6: return drawn([](QPainter &p) { arrow(p, true); });
    case 7: return drawn([](QPainter &p) { arrow(p, false); });
    case 15: return drawn(pencil);
    case 17: return drawn([](QPainter &p) { magnifier(p); plus(p, kBlue, {12, 4}); });
    case 19: return drawn(info);
    case 21: return drawn([](QPainter &p) { folder(p); plus(p, kGreen, {11, 10}); });
    case 23: return drawn(printer);
    case 26: return drawn(play);
    case 27: return tick();
    case 29: return drawn(folder);
    case 80: return drawn([](QPainter &p) { sheet(p); plus(p, kBlue, {10, 10}); });
    case 86: return drawn(unsort);
    case 90: return drawn([](QPainter &p) {
        tableRow(p);
        p.setPen(QPen(kRed, 2));
        p.drawLine(5, 12, 11, 12);
      });
    case 91: return drawn([](QPainter &p) { tableRow(p); plus(p, kGreen, {8, 12}); });
    case 98:
    case 99: return drawn(menuLines);
    default: return tile(index);
  }
}

}  // namespace

TImageList *sharedSmallImages() {
  static TImageList *list = nullptr;
  if (!list) {
    list = new TImageList(QCoreApplication::instance());
    for (int i = 0; i < 100; ++i) list->Add(smallImage(i));
    QObject::connect(list, &QObject::destroyed, [] { list = nullptr; });
  }
  return list;
}

QImage dropDownButtonBitmap() {
  QImage image(16, 16, QImage::Format_Indexed8);
  image.setColorCount(256);
  for (int i = 0; i < 256; ++i) image.setColor(i, qRgb(i, i, i));
  image.setColor(1, qRgb(255, 0, 255));
  image.setColor(0, qRgb(0, 0, 0));
  image.fill(1);
  for (int row = 7; row <= 11; ++row) {
    const int half = 11 - row;  // 4, 3, 2, 1, 0
    for (int column = 8 - half; column <= 8 + half; ++column) image.setPixel(column, row, 0);
  }
  return image;
}
