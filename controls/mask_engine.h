// TnmqMaskEditor, the framework's own input-mask engine. It turns a mask
// text into a row of typed positions, builds the edit's initial text from
// them (today's date, the time, the week number or a running counter filled
// into placeholders) and drives typing, deleting and caret movement so that
// the edit works in overwrite mode on a one-character selection.
//
// The engine owns no text and no widget: every call takes the edit's text,
// selection start and selection length as in-out values, which the edit
// writes back afterwards. Positions count from 0. Keys are Qt key codes; a
// key the engine consumes is set to 0 (a character to the null QChar).
//
// Mask syntax: a double quote toggles fixed literals, a single quote
// default-text literals (overwritable only in administrator mode); "<" and
// ">" open and close lower- and upper-case sections; the mask characters
// are 0 9 A a L l C c and the filled ones D H M N S W Y Z (fill-only) and
// d h m n s w y z (filled and editable). Anything else outside quotes adds
// no position.
#pragma once

#include <QList>
#include <QString>
#include <Qt>
#include <functional>

#include "platform/shortcut.h"

class QObject;

enum class TMaskCase : quint8 { None, Lower, Upper };

// One position: a placeholder has a mask character and no literal; a fixed
// literal has a literal and no mask character; a default-text literal has
// both (its mask character is 'c').
struct TMaskPosition {
  QChar mask;
  QChar literal;
  TMaskCase caseRule = TMaskCase::None;
  bool operator==(const TMaskPosition &) const = default;
};

class TnmqCustomMaskEditor {
 public:
  // owner: the edit the engine belongs to (not owned; may be null).
  explicit TnmqCustomMaskEditor(QObject *owner = nullptr) : owner_(owner) {}
  virtual ~TnmqCustomMaskEditor() = default;

  QObject *Owner() const { return owner_; }

  // The canonical mask text rebuilt from the positions.
  QString EditMask() const;
  // Parses the mask, resets FormerValue to 0 and fires OnChange.
  void SetEditMask(const QString &mask);
  const QList<TMaskPosition> &Positions() const { return positions_; }
  bool HasMask() const { return !positions_.isEmpty(); }

  // The text for the current positions; advances FormerValue once for
  // every counter run it fills.
  QString InitialText();

  virtual int FirstEditPos() const;
  virtual int LastEditPos() const;
  virtual int NextEditPos(int pos) const;
  virtual int PrevEditPos(int pos) const;

  virtual void DoEnter() {}
  virtual void DoExit() {}
  virtual void KeyDown(int &key, Qt::KeyboardModifiers shift, int &selLength, int &selStart, QString &text);
  virtual void KeyPress(QChar &key, QString &text, int &selLength, int &selStart);
  virtual void KeyUp(int &key, Qt::KeyboardModifiers shift, int &selLength, int &selStart, QString &text);
  virtual void MouseDown() {}
  virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int &selLength, int &selStart,
                       QString &text, int x, int y);

  // Whether the placeholder at pos takes the character as typed (after its
  // case rule); fixed literals and positions out of range take nothing.
  bool Accepts(int pos, QChar c) const;
  bool AdminMode() const { return adminMode_; }

  bool ActualDate = true;
  bool ActualTime = true;
  bool BeepOnError = false;
  QChar EmptyChar = QLatin1Char('_');
  qint32 FormerValue = 0;
  TShortCut AdminKey = scCtrl | scAlt | 'A';
  // The change notification, fired after the mask was set.
  std::function<void()> OnChange;

 private:
  bool qualifies(int pos) const;
  QString runText(QChar mask, int length);
  void beep() const;

  QObject *owner_;
  QList<TMaskPosition> positions_;
  bool adminMode_ = false;
};

class TnmqMaskEditor : public TnmqCustomMaskEditor {
 public:
  using TnmqCustomMaskEditor::TnmqCustomMaskEditor;
};
