// The import's limits, read from section Options of the user's ini.
#include "replication/checks/import_limits.h"

#include <algorithm>
#include <limits>

#include "foundation/context_values.h"
#include "foundation/ini_routines.h"

namespace {

constexpr int defaultBudgetSeconds = 60;
constexpr int defaultFileBudgetSeconds = 300;
constexpr int defaultTextLimitBytes = 32767;

// A positive number of the user's ini's section Options, or fallback.
int importOption(const QString &key, int fallback) {
  const QString ini = gloParamStr("GloInifile");
  const int value = ini.isEmpty() ? fallback : readIniInt(ini, QStringLiteral("Options"), key, fallback);
  return value > 0 ? value : fallback;
}

// A number of seconds of that section, in milliseconds.
int importMsOption(const QString &key, int fallbackSeconds) {
  return std::min(importOption(key, fallbackSeconds), std::numeric_limits<int>::max() / 1000) * 1000;
}

}  // namespace

int importStatementBudgetMs() { return importMsOption(QStringLiteral("ImportStatementTimeout"), defaultBudgetSeconds); }

int importFileBudgetMs() { return importMsOption(QStringLiteral("ImportFileTimeout"), defaultFileBudgetSeconds); }

int importTextLimitBytes() { return importOption(QStringLiteral("ImportTextLimit"), defaultTextLimitBytes); }
