// The framework's label, main menu, image list and status bar: the label
// maps the label-style properties onto Qt's label; the others add nothing
// to the platform's classes but their names.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMenuBar>

#include "platform/image_list.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/tcolor.h"

enum TTextLayout { tlTop, tlCenter, tlBottom };

class TnmqLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TnmqLabel(QWidget *parent = nullptr);

  TColor GetColor() const { return widgetColor(this); }
  void SetColor(TColor color) { setWidgetColor(this, color); }
  // The style's font; forms set its name and size through it.
  QFont &GetFont() { return font_; }
  // Applies a font changed through GetFont.
  void ApplyFont() { setFont(font_); }
  bool Transparent() const { return !autoFillBackground(); }
  void SetTransparent(bool on) { setAutoFillBackground(!on); }
  bool WordWrap() const { return wordWrap(); }
  void SetWordWrap(bool on) { setWordWrap(on); }
  // Top, center and bottom map onto the vertical alignment; other values
  // are not written, and an alignment without one of them reads as top.
  TTextLayout Layout() const;
  void SetLayout(int layout);
  // Always left-to-right, and taken from the parent.
  Qt::LayoutDirection BIDIMode() const { return Qt::LeftToRight; }
  bool ParentBIDIMode() const { return true; }

 protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  QFont font_;
};

// Keeps a caption of one line whole, as the class library sizes labels and
// check boxes to their text: the control widens to its size hint when it
// is polished and when its font changes (fitCaptionOnEvent), and after a
// paint that found its new text cut (fitCaptionAfterPaint). Only a text
// with a letter or digit is a caption (isCaption): a box captioned "." is a
// spacer of its form.
bool isCaption(const QString &text);
void fitCaptionOnEvent(QWidget *control, const QEvent *event, Qt::Alignment alignment);
void fitCaptionAfterPaint(QWidget *control, Qt::Alignment alignment);

class TnmqMainMenu : public QMenuBar {
  Q_OBJECT

 public:
  using QMenuBar::QMenuBar;
};

class TnmqImageList : public TImageList {
  Q_OBJECT

 public:
  using TImageList::TImageList;
};

class TnmqStatusBar : public TStatusBar {
  Q_OBJECT

 public:
  using TStatusBar::TStatusBar;
};
