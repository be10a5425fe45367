// The class library's image list: small images of one size addressed by
// index, and the bitmap resources the controls draw from. The framework's
// shared small list is drawn by this program itself (no image files).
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
  // The image at index; False (and the pixmap unchanged) outside the list.
  bool GetBitmap(int index, QPixmap &bitmap) const;

 private:
  int width_;
  int height_;
  QList<QPixmap> images_;
};

// The framework's shared small image list (16 x 16): 30 images, among them
// index 1 (cancel: a red cross) and 27 (ok: a green tick); the others are
// numbered tiles. Created on first use, owned by the application.
TImageList *sharedSmallImages();

// The bitmap resource "DROPDOWNBTN": 16 x 16 with 256 colours, magenta
// (transparent) with a black triangle pointing down in rows 7 to 11 (9, 7,
// 5, 3 and 1 pixels wide, centred on column 8).
QImage dropDownButtonBitmap();
