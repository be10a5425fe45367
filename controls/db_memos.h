// The data-aware memos: TnmqDBMemo (the memo with its search and zoom keys,
// bound to a text field, F2 and the double-click opening the text editor)
// and TnmqDBMemoPopup (a one-line edit of a memo field whose button, F2 and
// drop-down request open the text editor).
#pragma once

#include <QLineEdit>
#include <functional>

#include "controls/control_interfaces.h"
#include "controls/db_field_binding.h"
#include "controls/memo_controls.h"

class QAction;
class TnmqEditControl;

// The save kind handed to the text editor.
enum TTextSaveMode { smDefaultMode, smOnlyinDataRow, smOnlyinTextTable };

class TnmqDBMemo : public TnmqDBBound<TnmqMemoBasic> {
  Q_OBJECT

 public:
  explicit TnmqDBMemo(QWidget *parent = nullptr);

  TTextSaveMode TextSavemode = smDefaultMode;
  bool nmqEditOnDblClick = true;
  void enable(bool value, bool lock);
  // The text editor on the memo's text ("Texteingabe"); a confirmed text
  // is written into the bound field.
  void OpenEditor();

 protected:
  bool MemoKey(int key, Qt::KeyboardModifiers shift) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void focusInEvent(QFocusEvent *event) override { QPlainTextEdit::focusInEvent(event); }
  void focusOutEvent(QFocusEvent *event) override;
};

class TnmqDBMemoPopup : public TnmqDBBound<QLineEdit>, public TnmqEnableControl {
  Q_OBJECT

 public:
  explicit TnmqDBMemoPopup(QWidget *parent = nullptr);

  TnmqEditControl *EditControl() const { return editControl_; }
  TTextSaveMode TextSavemode = smDefaultMode;
  // The properties' button-click event (sender, button index), fired
  // before the text editor opens.
  std::function<void(QObject *sender, int buttonIndex)> OnButtonClick;
  QAction *EditButton() const { return button_; }
  // The edit button shows only while enabled.
  void enable(bool value, bool lock);
  void SetControlEnabled(bool enabled) override { enable(enabled, false); }
  // Posts pending changes, then the text editor on the field's text; a
  // confirmed text is written into the field.
  void OpenEditor();

 protected:
  void keyPressEvent(QKeyEvent *event) override;

 private:
  TnmqEditControl *editControl_;
  QAction *button_;
};
