// TnmqCheckEdit, the framework's check box: a buddy that it unchecks when
// it becomes checked, a group panel whose other members it unchecks, and
// OnUserClick, fired only when a person toggled it (never for Checked set
// from code). TnmqCheckPanel holds up to nine mutually exclusive boxes;
// TnmqRadioButton adds nothing but its name.
#pragma once

#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <functional>

#include "controls/nmq_edit_base.h"
#include "controls/panels.h"

class TnmqCheckPanel;

class TnmqCheckEdit : public TnmqEditBase<QCheckBox> {
  Q_OBJECT
  // Makes the box one of the editors whose read-only state the behaviour
  // object keeps.
  Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)

 public:
  using ClickHandler = std::function<void(QObject *sender)>;

  explicit TnmqCheckEdit(QWidget *parent = nullptr);

  QPointer<TnmqCheckEdit> Buddy;
  QPointer<TnmqCheckPanel> GroupPanel;
  // Fired after every change of the state (Sender: the box, or the group
  // panel when it unchecks the box).
  ClickHandler OnClick;
  // Fired after a toggle made by a person (click, space, accelerator).
  std::function<void(TnmqCheckEdit *sender)> OnUserClick;

  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool on) { readOnly_ = on; }
  // Through the behaviour object; a disabled box is greyed as well.
  virtual void enable(bool value);

 protected:
  void enableControl(bool value, bool) override { enable(value); }
  // The caption stays whole (fitCaptionOnEvent, small_controls.h).
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void nextCheckState() override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  // The state changed: buddy and group rules, then OnClick.
  void Click();
  template <class Handling>
  void asUserAction(Handling handling);

  bool readOnly_ = false;
  bool inClick_ = false;
  bool userAction_ = false;
};

class TnmqCheckPanel : public TnmqPanel {
  Q_OBJECT

 public:
  using TnmqPanel::TnmqPanel;

  QPointer<QCheckBox> CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8,
      CheckBox9;

  // Unchecks every member but asking; fires each one's OnClick with the
  // panel as Sender and checks the buddy of each framework box.
  void UncheckOthers(QCheckBox *asking);

 private:
  bool inGroupRule_ = false;
};

class TnmqRadioButton : public QRadioButton {
  Q_OBJECT

 public:
  using QRadioButton::QRadioButton;
};
