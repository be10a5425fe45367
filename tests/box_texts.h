// The texts of the message boxes a scripted UI service recorded (tests).
#pragma once

#include <QStringList>

#include "platform/ui_service.h"

inline QStringList boxTexts(const ScriptedUiService &ui) {
  QStringList texts;
  for (const auto &record : ui.records())
    if (record.kind == ScriptedUiService::Record::Box) texts << record.message.text;
  return texts;
}
