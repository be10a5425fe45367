// TnmqMaskEdit, the framework's edit for the platform's edit masks
// ("mask;save literals;blank", see platform/edit_mask.h): typing overwrites
// the position under the caret and skips literals, refused characters beep,
// Backspace and Delete blank positions. Ctrl+Left and Ctrl+Right remove the
// mask. Without a mask it is a plain line edit with MaxLength.
#pragma once

#include <QLineEdit>

#include "controls/nmq_edit_base.h"
#include "platform/edit_mask.h"

class TnmqMaskEdit : public TnmqEditBase<QLineEdit> {
  Q_OBJECT

 public:
  explicit TnmqMaskEdit(QWidget *parent = nullptr);

  // Sets the mask; the value stays and is shown under the new mask.
  void SetEditMask(const QString &mask);
  QString EditMask() const { return mask_.Definition(); }
  const TEditMask &Mask() const { return mask_; }
  // The value (see TEditMask::ValueOf); the display text while unmasked.
  QString EditValue() const;
  void SetEditValue(const QString &value);
  // Whether every position that must be filled is filled.
  bool IsComplete() const { return mask_.IsComplete(text()); }

  QString Axx_Table;  // stored only
  QString Axx_SID;    // stored only

  virtual void enable(bool value, bool lock) { EditControl()->enable(this, value, lock); }

 protected:
  void enableControl(bool value, bool lock) override { enable(value, lock); }
  void keyPressEvent(QKeyEvent *event) override;

 private:
  bool masked() const { return !mask_.IsEmpty(); }
  // Handles a key of the masked edit; false for keys left to the line edit.
  bool maskedKey(QKeyEvent *event);
  void typeChar(QChar c);
  void blankSelection();
  void blankAt(int pos);

  TEditMask mask_;
};
