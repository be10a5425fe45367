// The part of a line edit's text a person sees (tests): drawn with the
// cursor at the end, where typing leaves it, a text wider than its room
// scrolls, and its first characters leave the view.
#pragma once

#include <QLineEdit>
#include <QSignalBlocker>

// Where the cursor stands now, in the edit's coordinates.
inline int cursorLeft(const QLineEdit *edit) {
  return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
}

inline QString textInView(QLineEdit *edit) {
  const QString text = edit->text();
  const QSignalBlocker quiet(edit);
  edit->setText(QString());
  edit->grab();
  const int start = cursorLeft(edit);  // the text's left edge, unscrolled
  edit->setText(text);
  edit->setCursorPosition(int(text.size()));
  edit->grab();  // scrolls the end into view
  // Until the next paint the positions stay as scrolled for the end.
  int first = 0;
  for (; first < text.size(); ++first) {
    edit->setCursorPosition(first);
    if (cursorLeft(edit) >= start) break;
  }
  edit->setCursorPosition(int(text.size()));
  return text.mid(first);
}
