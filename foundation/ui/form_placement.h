// Windows and the screen: a form's size, position and state kept in the
// ini section "View" ("width;height;left;top;Normal|Maximized"), keeping a
// form on the screen and centring it, fonts as text ("Arial;10;F;;;;
// -16777208;"), text width, the record-position text of lists, a mask
// search over a field of a data source, the open forms by name and the
// key states.
#pragma once

#include <QFont>
#include <QString>

class QWidget;
class TDataSet;
class TDataSource;

// Writes the placement text under "View" / key (errors not reported).
void saveFormPlacement(QWidget *form, const QString &iniFile, const QString &key);
// The text from the ini (the default for a blank ini name); a blank text
// keeps a normal form on the screen (and centres it with centre), any
// other is applied.
void restoreFormPlacement(QWidget *form, const QString &iniFile, const QString &key, const QString &def,
                          bool centre);
// Applies "width;height;left;top;state": a blank token keeps its value, a
// negative size becomes 100, a negative position 0; a dialog-bordered form
// (property BorderStyle "bsDialog") keeps its size; state "NORMAL" (any
// case) makes it normal and keeps it on the screen, anything else
// maximizes it.
void applyFormPlacement(QWidget *form, const QString &text);
// The placement text of a form; a maximized or minimized form keeps the
// bounds of previous ("" gives four empty numbers) and "Maximized".
QString formPlacementText(const QWidget *form, const QString &previous);
void keepOnScreen(QWidget *form, int margin);
void centerForm(QWidget *form);
void centerOffsets(const QWidget *form, int &left, int &top);
void controlScreenPos(const QWidget *control, int &left, int &top);

// The font from its text (a missing name leaves it unchanged); answers it.
QFont &strToFont(QFont &font, const QString &text, int *color = nullptr);
// The font text with the colour given; empty without a font.
QString fontToStr(const QFont *font, int color);
int textWidth(const QFont &font, const QString &text);

// "n/count Sätze", "n/ ? Sätze" while a client dataset may fetch more,
// "count Sätze" without a current record; empty for a closed dataset.
// Our client datasets fetch every row at once (packet size -1).
QString recordPositionText(TDataSet *dataSet);
// The rule on its inputs: recNo -1 for no current record; packet the
// records fetched per packet (-1: all).
QString recordPositionTextOf(int recNo, int count, int packet, bool atEnd);
// The mask search (with optional replacement) over a field: "abc" begins
// with, "*abc" contains, "abc." is exact, "*abc." ends with; "?" matches
// any one character. True when a record matched; without replace the
// matching record stays current, otherwise the start record is current
// again.
bool findInDataSource(TDataSource *source, const QString &fieldName, const QString &mask,
                      const QString &replacement, bool replace, bool fromNext, bool ignoreCase);
// The mask of findInDataSource, read once and matched against texts.
class TSearchMask {
 public:
  TSearchMask(const QString &mask, bool ignoreCase);
  bool Matches(const QString &text) const;
  // The mask without its wildcards and end mark (lower case when case is
  // ignored): the part a replacement replaces.
  const QString &Text() const { return text_; }

 private:
  enum class Mode { Exact, EndsWith, BeginsWith, Contains };
  QString text_;
  Mode mode_;
  bool ignoreCase_;
};
// Ignoring case: sub occurs in text (anywhere) or text begins with it.
bool textMatches(const QString &sub, const QString &text, bool anywhere);
// The open top-level form with exactly that name (the last of several).
QWidget *findFormByName(const QString &name);
bool isCtrlDown();
bool isShiftDown();
// Asks for a computer name in an input box titled title (there is no
// network browser here); empty when cancelled.
QString browseForComputer(QWidget *owner, const QString &title);
// The whole screen as a ".bmp" file; a blank name becomes "screen <time>.bmp"
// in the working folder. saved is the file name when the file exists
// afterwards, else empty.
void saveScreenshot(const QString &fileName, QString &saved);
