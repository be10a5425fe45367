// The platform's edit masks as filter definitions and dialogs write them:
// "mask;save literals;blank", such as "000;1;.".
//
// Mask characters: L letter, l letter or blank, A letter or digit, a letter,
// digit or blank, C any character, c any character or blank, 0 digit,
// 9 digit or blank, # digit, sign or blank (the upper-case letters and 0
// must be filled, the others may stay blank). ">" turns the following
// letters to upper case, "<" to lower case, "<>" ends either; "\" takes the
// next character as a literal; "_" is a literal space; "/" is the date
// separator "." and ":" the time separator; "!" is accepted and adds no
// position; every other character is a literal. The second field "0" keeps
// the literals out of the value; the third gives the blank character
// (default "_").
//
// The edit text holds one character per position (literals, typed
// characters and blanks); the value is the text a program reads and writes:
// blanks as spaces, literals only when saved, and empty while no position
// is filled.
#pragma once

#include <QList>
#include <QString>

class TEditMask {
 public:
  explicit TEditMask(const QString &definition = QString()) { SetDefinition(definition); }

  void SetDefinition(const QString &definition);
  const QString &Definition() const { return definition_; }
  bool IsEmpty() const { return positions_.isEmpty(); }
  int Length() const { return positions_.size(); }
  bool SaveLiterals() const { return saveLiterals_; }
  QChar Blank() const { return blank_; }

  bool IsLiteral(int pos) const;
  // The character as the position takes it (after its case rule), or the
  // null character when the position refuses it.
  QChar Accept(int pos, QChar c) const;
  // First editable position at or after pos (Length() when none), last
  // one before pos (-1 when none).
  int NextEditable(int pos) const;
  int PrevEditable(int pos) const;

  // The edit text with every position blank.
  QString EmptyText() const;
  // The edit text of a value, and the value of an edit text.
  QString EditTextOf(const QString &value) const;
  QString ValueOf(const QString &editText) const;
  // Whether every position that must be filled is filled.
  bool IsComplete(const QString &editText) const;

 private:
  enum class Case : quint8 { None, Lower, Upper };
  struct Position {
    QChar mask;     // null for a literal
    QChar literal;  // the literal shown
    Case caseRule = Case::None;
  };
  void parseMask(const QString &mask);

  QString definition_;
  QList<Position> positions_;
  bool saveLiterals_ = true;
  QChar blank_ = QLatin1Char('_');
};
