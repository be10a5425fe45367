// Catches the internal warnings that go to the SQL-log viewer.
#pragma once

#include <QString>

#include "../foundation/sql_log_viewer_stub.h"
#include "platform/local_message.h"

// The bytes the viewer receives for LogInternalWarning(text) without
// components.
inline QByteArray internalWarningBytes(const QString &text) {
  return localMessageBytes(1, QStringLiteral("interne Warnung: ") + text + QStringLiteral("  "));
}
