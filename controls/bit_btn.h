// TnmqBitBtn: a button with an optional drop-down menu (which then pops up
// below the button in place of the click) and a flat frame.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "platform/ui/tcolor.h"

class TnmqBitBtn : public QPushButton {
  Q_OBJECT

 public:
  explicit TnmqBitBtn(QWidget *parent = nullptr);

  QMenu *DropDownMenu() const { return dropDownMenu_; }
  // Stores the menu; a freed menu is forgotten.
  void SetDropDownMenu(QMenu *menu) { dropDownMenu_ = menu; }
  bool nmqFlatmode() const { return flat_; }
  void SetnmqFlatmode(bool flat);
  // After the form has set up the button: with a drop-down menu and no
  // glyph, the "DROPDOWNBTN" glyph right of the caption.
  void Loaded();
  // The button's click: with a drop-down menu the menu pops up at the
  // lower left corner and clicked() is not emitted.
  void Click();
  // The composite framework control the button is a part of, else null.
  QWidget *CompositeOwner() const { return compositeOwner_; }
  void SetCompositeOwner(QWidget *owner) { compositeOwner_ = owner; }
  TColor Color() const { return widgetColor(this); }

 protected:
  void mouseReleaseEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  QPointer<QMenu> dropDownMenu_;
  QPointer<QWidget> compositeOwner_;
  bool flat_ = false;
};

// The class library's 3D frame: per pixel of width the top and left edges
// in topLeft and the bottom and right edges in bottomRight, then the
// rectangle shrinks by one on every side.
// The "DROPDOWNBTN" glyph with its magenta background made transparent.
QIcon dropDownGlyph();

void Frame3D(QPainter &painter, QRect &rect, const QColor &topLeft, const QColor &bottomRight, int width);
