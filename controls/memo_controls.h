// The framework's memo edits: TnmqMemoBasic (a plain-text memo with the
// behaviour object, case-insensitive find and find-next with German
// prompts, and font zoom keys) and TnmqMemo (which adds the text editor on
// F2 or double-click and the Alt+Enter line break), with the memo's
// properties class, its edit-repository item and the registration of the
// properties class.
//
// Texts and positions are those of the platform's memo: line breaks are
// CR LF and count two characters in SelStart, whatever the widget keeps.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <functional>

#include "controls/edit_repository.h"

class TnmqEditControl;

class TnmqMemoBasic : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TnmqMemoBasic(QWidget *parent = nullptr);

  TnmqEditControl *EditControl() const { return editControl_; }
  // The behaviour object's enabling (never locking).
  void enable(bool value);

  // The text with CR LF line breaks; SetText takes any breaks.
  QString Text() const;
  void SetText(const QString &text);
  // The selection in positions of Text().
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int start);
  void SetSelLength(int length);
  void Select(int start, int length);
  QString SelText() const;
  // Replaces the selection as typing does (undoable, modifies the memo).
  void SetSelText(const QString &text);
  bool ReadOnly() const { return isReadOnly(); }
  bool Modified() const;
  void SetModified(bool modified);
  // Line of the caret, counted from 0.
  int CaretLine() const;

  // Searches Text (ignoring case) forward from the end of the selection or
  // backward before its start (from the end of the text when the selection
  // starts at 0); selects what it finds. Remembers the direction.
  bool findText(const QString &text, bool forward);
  // Asks for the search text ("Text suchen", "Suchtext:"), then findText;
  // not found: the information "Der Text '...' wurde nicht gefunden.".
  bool Find(bool forward);
  // findText with the last text and direction; without one Find(forward)
  // and False.
  bool FindNext();
  QString LastSearchText;
  bool LastSearchForward = true;

  // Runs after the memo's own keys and before the widget's editing; a
  // handler that sets key to 0 consumes it.
  std::function<void(TnmqMemoBasic *sender, int &key, Qt::KeyboardModifiers shift)> OnKeyDown;

 protected:
  // The memo's keys; True when consumed.
  virtual bool MemoKey(int key, Qt::KeyboardModifiers shift);
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

 private:
  void zoom(int step);

  TnmqEditControl *editControl_;
};

// The key of virtual-key code 226: "<", ">" and "|" on German keyboards.
bool isLessGreaterKey(int key);

class TnmqMemoProperties {
 public:
  // The edit class the properties create.
  static QString EditClassName() { return QStringLiteral("TnmqMemo"); }
  bool ReadOnly = false;
  bool WordWrap = true;
  int MaxLength = 0;
};

class TnmqMemo : public TnmqMemoBasic {
  Q_OBJECT

 public:
  explicit TnmqMemo(QWidget *parent = nullptr);

  TnmqMemoProperties &Properties() { return properties_; }
  bool nmqEditOnDblClick = false;

  // Opens the text editor on the memo's text ("Texteingabe"); an edited
  // text becomes the memo's text as a user change when the memo may be
  // edited. Switches nmqEditOnDblClick on first.
  void OpenEditor();

 protected:
  bool MemoKey(int key, Qt::KeyboardModifiers shift) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

 private:
  TnmqMemoProperties properties_;
};

// An edit-repository item whose cells edit with the memo.
class TnmqEditRepositoryMemoItem : public TnmqEditRepositoryItem {
  Q_OBJECT

 public:
  explicit TnmqEditRepositoryMemoItem(QObject *owner = nullptr, const QString &name = {})
      : TnmqEditRepositoryItem(cekMemo, owner, name) {}
  TnmqMemoProperties &Properties() { return properties_; }

 private:
  TnmqMemoProperties properties_;
};

// The platform's list of edit-properties classes: "class=description"
// entries; registering a class twice keeps one entry.
void RegisterEditProperties(const QString &className, const QString &description);
QStringList RegisteredEditProperties();
// Registers TnmqMemoProperties ("nmqMemo|Erweitertes KAVOR-MemoEdit").
void registerMemoProperties();
