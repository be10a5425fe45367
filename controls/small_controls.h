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

 private:
  QFont font_;
};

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
