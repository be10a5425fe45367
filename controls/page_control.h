// TnmqPageControl: pages with drawn tabs, Alt+letter switching, and on
// every change of the active page the standard form's display lock and,
// with UsePageSave, the form's refresh of the new page.
//
// Tabs: the active tab in the active-caption colours while the control has
// the focus, in the inactive-caption colours otherwise; the caption of a
// disabled page in grey; a tab's image (its image index in Images) at 4, 2
// with the caption after it, from the top left of the tab less 2 pixels on
// each side. With OnDrawTab the form draws the tab and the caption is
// centred over it.
#pragma once

#include <QPointer>
#include <QRect>
#include <QTabWidget>
#include <functional>

class QPainter;
class TImageList;

class TnmqPageControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit TnmqPageControl(QWidget *parent = nullptr);
  ~TnmqPageControl() override;

  bool UsePageSave = false;
  // The form's change handler (OnChange), run inside the display lock.
  std::function<void(TnmqPageControl *sender)> OnChange;
  // The form's drawing of a tab (tab index, rectangle, active), before the
  // centred caption.
  std::function<void(TnmqPageControl *sender, QPainter &painter, int tab, const QRect &rect, bool active)> OnDrawTab;

  // The images of the tabs and each tab's image index (-1: none).
  QPointer<TImageList> Images;
  void SetTabImageIndex(int tab, int imageIndex);
  int TabImageIndex(int tab) const;
  // The tab of a page is drawn with the active colours: it is the current
  // page and the control (or its tab row) has the focus.
  bool ShowsActiveColours() const;

  // A dialog character: with Alt, switches to the first visible page whose
  // caption has the letter as accelerator and answers True; otherwise
  // False (the letter is left to others).
  bool DialogChar(QChar letter, bool alt);
  // The standard form's refresh of its detail pages for the active page;
  // -1 when the control stands on no standard form. Every call refreshes.
  int RefreshPage(bool force);
  // Tabs as flat buttons, or as tabs.
  void SetFlatButtons(bool flat);
  bool FlatButtons() const { return documentMode(); }

 protected:
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void pageChanged();
  // The focus watch, ended before the widget is taken down.
  QMetaObject::Connection focusWatch_;
};
