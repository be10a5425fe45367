// Image lists and the program's own drawn images.
#include "platform/image_list.h"

#include <QGuiApplication>
#include <QPainter>

#include "platform/theme_icons.h"

TImageList::TImageList(QObject *owner, int width, int height) : QObject(owner), width_(width), height_(height) {}

int TImageList::Add(const QPixmap &image) {
  // scaled(width, height) ignores the aspect ratio; an image already of the list's size is kept as
  // it is.
  images_.append(image.size() == QSize(width_, height_) ? image : image.scaled(width_, height_));
  return int(images_.size()) - 1;
}

void TImageList::AddImages(const TImageList &from) {
  // Going through Add fits the images to this list's size, not to from's size.
  for (const QPixmap &image : from.images_) Add(image);
}

bool TImageList::GetBitmap(int index, QPixmap &bitmap) const {
  if (index < 0 || index >= images_.size()) return false;
  bitmap = images_[index];
  return true;
}

namespace {

QPixmap tile(int index) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(60, 60, 120));
  // The hue steps 37 degrees per index and wraps at 360: index 10 gets hue 10.
  p.setBrush(QColor::fromHsv((index * 37) % 360, 60, 230));
  p.drawRect(1, 1, 13, 13);
  return pixmap;
}

// The picture of an index: the theme's icon of the indexes that the
// framework's actions and menus use, a plain tile for the others.
QPixmap smallImage(int index) {
  // The index as text names the theme's picture; a null pixmap means the theme has none.
  const QPixmap themed = themePixmap(TIconKind::Image, QString::number(index));
  return themed.isNull() ? tile(index) : themed;
}

// A list filled once with count pictures, owned by the application.
TImageList *sharedList(TImageList *&list, int count, QPixmap (*picture)(int)) {
  if (!list) {
    // The application object owns the list, so the list is deleted with it.
    list = new TImageList(QCoreApplication::instance());
    for (int i = 0; i < count; ++i) list->Add(picture(i));
    // The static pointer is reset on destruction, so a later call builds a new list instead of
    // returning a dead one.
    QObject::connect(list, &QObject::destroyed, [&list] { list = nullptr; });
  }
  return list;
}

QPixmap treeNodeImage(int index) {
  QPixmap themed = themePixmap(TIconKind::TreeNode, QString::number(index));
  if (themed.isNull()) {
    // A blank transparent image keeps the indexes aligned when the theme has no picture.
    themed = QPixmap(16, 16);
    themed.fill(Qt::transparent);
  }
  return themed;
}

}  // namespace

TImageList *sharedSmallImages() {
  static TImageList *list = nullptr;
  return sharedList(list, 100, smallImage);
}

TImageList *sharedTreeNodeImages() {
  static TImageList *list = nullptr;
  return sharedList(list, 2, treeNodeImage);
}

QImage dropDownButtonBitmap() {
  QImage image(16, 16, QImage::Format_Indexed8);
  image.setColorCount(256);
  // This builds a grey ramp, then index 0 is made black and index 1 magenta.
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
