// Image lists and the program's own drawn images.
#include "platform/image_list.h"

#include <QApplication>
#include <QPainter>
#include <QPen>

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

}  // namespace

TImageList *sharedSmallImages() {
  static TImageList *list = nullptr;
  if (!list) {
    list = new TImageList(QCoreApplication::instance());
    for (int i = 0; i < 30; ++i) list->Add(i == 1 ? cross() : i == 27 ? tick() : tile(i));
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
