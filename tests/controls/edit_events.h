// Key, mouse and focus events sent to a control as the application would
// deliver them (through the application's event filters).
#pragma once

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

inline bool sendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString &text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &release);
  return press.isAccepted();
}

// Types each character as its key with its text.
inline void typeText(QWidget *target, const QString &chars) {
  for (QChar c : chars) sendKey(target, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

inline void sendFocus(QWidget *target, bool in, Qt::FocusReason reason = Qt::TabFocusReason) {
  QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, reason);
  QApplication::sendEvent(target, &event);
}

inline void sendClick(QWidget *target, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}
