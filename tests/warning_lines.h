// Captures the internal warnings while it lives (tests).
#pragma once

#include <QStringList>

#include "foundation/internal_warning.h"

struct WarningLines : TInternalWarningSink {
  WarningLines() : before(setInternalWarningSink(this)) {}
  ~WarningLines() override { setInternalWarningSink(before); }
  void InternalWarning(const QString &line, bool) override { lines.append(line.trimmed()); }
  TInternalWarningSink *before;
  QStringList lines;
};
