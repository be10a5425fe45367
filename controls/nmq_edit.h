// TnmqEdit, the framework's text edit: a plain line edit until its
// MaskEditor gets a mask; then every key and click goes through the mask
// engine, which keeps the edit in overwrite mode on one selected character.
// Tab, Enter and Escape still reach the dialog.
#pragma once

#include <QLineEdit>

#include "controls/mask_engine.h"
#include "controls/nmq_edit_base.h"

class TnmqEdit : public TnmqEditBase<QLineEdit> {
  Q_OBJECT

 public:
  explicit TnmqEdit(QWidget *parent = nullptr);

  TnmqMaskEditor &MaskEditor() { return mask_; }
  // The engine's change notification: clears the edit.
  virtual void MaskChanged();
  // The platform's clearing, then the engine's initial text.
  void Clear();
  virtual void enable(bool value, bool lock) { TnmqEditBase::enableControl(value, lock); }

 protected:
  void enableControl(bool value, bool lock) override { enable(value, lock); }
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  bool masked() const { return mask_.HasMask(); }
  // Reads text and selection, runs the engine call and writes them back.
  template <class Call>
  void withEngine(Call call);

  TnmqMaskEditor mask_;
};
