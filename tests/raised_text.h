// The message of the exception an action raises (tests).
#pragma once

#include <QString>
#include <functional>

#include "platform/exceptions.h"

inline QString raisedText(const std::function<void()> &action) {
  try {
    action();
  } catch (const Exception &e) {
    return e.Message();
  }
  return QStringLiteral("(nothing raised)");
}
