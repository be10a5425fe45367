// TnmqPanel, the framework's panel (it owns a behaviour object, shares its
// size among aligned child panels and reports clicks to the standard
// form), and TnmqScrollBox, a scroll box that scrolls one step per wheel
// message and reports clicks to the form.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <functional>

class TnmqEditControl;

class TnmqPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TnmqPanel(QWidget *parent = nullptr);

  TnmqEditControl *EditControl() const { return editControl_; }
  bool CanMove = false;
  bool CanHide = false;
  bool CenterChilds = false;  // stored only
  bool MoveContainer = false;
  std::function<void(TnmqPanel *sender)> OnArrange;

  // The panel's size as the form built it; the form's panel arrangement
  // restores a height from it.
  void Loaded() { loadedSize_ = size(); }
  QSize LoadedSize() const { return loadedSize_; }

  // Shares the panel's width among its left- and right-aligned child
  // panels and its height among the top- and bottom-aligned ones (with one
  // share more for a client-aligned one), then OnArrange.
  void ArrangeChildPanels();
  virtual void DoArrange();

  QWidget *CompositeOwner() const { return compositeOwner_; }
  void SetCompositeOwner(QWidget *owner) { compositeOwner_ = owner; }

 protected:
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  TnmqEditControl *editControl_;
  QSize loadedSize_;
  QPointer<QWidget> compositeOwner_;
};

// The share of total for count members, rounded half to even.
int panelShare(int total, int count);

class TnmqScrollBox : public QScrollArea {
  Q_OBJECT

 public:
  explicit TnmqScrollBox(QWidget *parent = nullptr);

  bool MoveContainer = false;
  // The form's wheel handler; its answer is the wheel's answer.
  std::function<bool(TnmqScrollBox *sender, int delta)> OnMouseWheel;

  // One increment up for a positive delta (unless at 0), one down for a
  // negative one (unless at the end); answers the form handler's answer.
  bool DoMouseWheel(int delta);

 protected:
  void wheelEvent(QWheelEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
};
