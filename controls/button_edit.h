// TnmqButtonEdit, the framework's edit with buttons at its right edge
// (one by default, the default button); F2 and F4 click the default button.
#pragma once

#include <QLineEdit>
#include <functional>

#include "controls/nmq_edit_base.h"

class QAction;

class TnmqButtonEdit : public TnmqEditBase<QLineEdit> {
  Q_OBJECT

 public:
  explicit TnmqButtonEdit(QWidget *parent = nullptr);

  // Adds a button and answers its index.
  int AddButton(const QIcon &icon, const QString &hint = QString());
  QAction *Button(int index) const;
  int ButtonCount() const { return buttons_.size(); }
  int DefaultButtonIndex = 0;
  // Clicks the default button (as a click on it does).
  void ClickDefaultButton();

  virtual void enable(bool value) { EditControl()->enable(this, value, false); }

  std::function<void(TnmqButtonEdit *sender, int index)> OnButtonClick;

 protected:
  void enableControl(bool value, bool) override { enable(value); }
  void keyPressEvent(QKeyEvent *event) override;

 private:
  QList<QAction *> buttons_;
};
