// TnmqDBCheckEdit and TnmqDBRadioButton: the data-aware check box (checked
// "1", unchecked "0"; OnUserClick only for a person's toggle while the box
// may be modified) and the data-aware radio button (checked exactly when
// the field's text is its value).
#pragma once

#include <QRadioButton>

#include "controls/check_edit.h"
#include "controls/db_field_binding.h"

class TnmqDBCheckEdit : public TnmqDBBound<TnmqCheckEdit> {
  Q_OBJECT

 public:
  explicit TnmqDBCheckEdit(QWidget *parent = nullptr);

  bool PostAfterToggle = false;  // stored only
  QString ValueChecked = QStringLiteral("1");
  QString ValueUnchecked = QStringLiteral("0");

 protected:
  // A box whose field cannot be modified does not toggle.
  void nextCheckState() override;
  // The data-aware box tells its behaviour object nothing of the focus.
  void focusInEvent(QFocusEvent *event) override { QCheckBox::focusInEvent(event); }
  void focusOutEvent(QFocusEvent *event) override { QCheckBox::focusOutEvent(event); }

 private:
  void refresh();

  bool refreshing_ = false;
};

class TnmqDBRadioButton : public TnmqDBBound<QRadioButton> {
  Q_OBJECT

 public:
  explicit TnmqDBRadioButton(QWidget *parent = nullptr);

  QString nmqValueChecked;
  TDataSource *DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TDataSource *source) { binding_.SetDataSource(source); }
  QString DataField() const { return binding_.DataField(); }
  void SetDataField(const QString &name) { binding_.SetDataField(name); }

 private:
  // Checked when the link is active and the text equals the value exactly.
  void refresh();
  void checkedChanged(bool checked);

  bool refreshing_ = false;
};
