// The class library's image list: small images of one size addressed by
// index, and the bitmap resources the controls draw from. The framework's
// shared lists take their pictures from the icon theme (theme_icons.h).
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>

class TImageList : public QObject {
  Q_OBJECT

 public:
  explicit TImageList(QObject *owner = nullptr, int width = 16, int height = 16);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return int(images_.size()); }
  // Appends an image (scaled to the list's size); answers its index.
  int Add(const QPixmap &image);
  // Appends every image of from, in its order.
  void AddImages(const TImageList &from);
  // The image at index; False (and the pixmap unchanged) outside the list.
  bool GetBitmap(int index, QPixmap &bitmap) const;

 private:
  int width_;
  int height_;
  QList<QPixmap> images_;
};

// The framework's shared small image list (16 x 16): 100 images. The
// indexes that the framework's actions and menus use show the theme's
// pictures of the icon table (0 new, 1 cancel or delete: a red cross,
// 2 search, 6 and 7 up and down, 15 edit, 17 search on, 19 description,
// 21 open file, 23 print, 26 run, 27 ok, 29 folder, 80 assign a file,
// 86 sorting, 90 and 91 delete and insert a row, 98 and 99 menu); the
// others are tiles. Created on first use, owned by the application.
TImageList *sharedSmallImages();
// The pictures of tree nodes by their image field (TV_IMG): 0 a folder,
// 1 an entry. Created on first use, owned by the application.
TImageList *sharedTreeNodeImages();

// The bitmap resource "DROPDOWNBTN": 16 x 16 with 256 colours, magenta
// (transparent) with a black triangle pointing down in rows 7 to 11 (9, 7,
// 5, 3 and 1 pixels wide, centred on column 8).
QImage dropDownButtonBitmap();
