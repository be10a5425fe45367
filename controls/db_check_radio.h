// TnmqDBCheckEdit and TnmqDBRadioButton: the data-aware check box (checked
// "1", unchecked "0", an event for user changes only) and the data-aware
// radio button (checked exactly when the field's text is its value).
#pragma once

#include <QCheckBox>
#include <QRadioButton>
#include <functional>

#include "controls/control_interfaces.h"
#include "controls/db_field_binding.h"

class TnmqEditControl;

class TnmqDBCheckEdit : public QCheckBox, public TnmqFieldBoundControl {
  Q_OBJECT
  // Read-only is what the behaviour object keeps while it disables the box.
  Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)

 public:
  explicit TnmqDBCheckEdit(QWidget *parent = nullptr);

  TnmqEditControl *EditControl() const { return editControl_; }
  TnmqDBBinding &Binding() { return binding_; }
  bool PostAfterToggle = false;  // stored only
  // A toggle by the user (mouse, keys, accelerator) while the box may be
  // modified; never for changes made by code.
  std::function<void(QObject *sender)> OnUserClick;
  QString ValueChecked = QStringLiteral("1");
  QString ValueUnchecked = QStringLiteral("0");

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on) { readOnly_ = on; }
  // The behaviour object's enable without its lock; then Enabled follows
  // the read-only state it left.
  void enable(bool value, bool lock = false);
  QString ControlFieldName() const override { return binding_.ControlFieldName(); }

 protected:
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  bool event(QEvent *event) override;
  void nextCheckState() override;

 private:
  bool mayModify() const;
  void refresh();
  void stateToField(bool checked);
  template <typename Handler>
  void asUser(Handler handler);

  TnmqEditControl *editControl_;
  TnmqDBBinding binding_;
  bool readOnly_ = false;
  bool refreshing_ = false;
  int userAction_ = 0;
};

class TnmqDBRadioButton : public QRadioButton, public TnmqFieldBoundControl {
  Q_OBJECT

 public:
  explicit TnmqDBRadioButton(QWidget *parent = nullptr);

  QString nmqValueChecked;
  TDataSource *DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TDataSource *source) { binding_.SetDataSource(source); }
  QString DataField() const { return binding_.DataField(); }
  void SetDataField(const QString &name) { binding_.SetDataField(name); }
  QString ControlFieldName() const override { return binding_.ControlFieldName(); }

 private:
  // Checked when the link is active and the text equals the value exactly.
  void refresh();
  void checkedChanged(bool checked);

  TnmqDBBinding binding_;
  bool refreshing_ = false;
};
