// The statements that failed lately, left out of the operator's texts.
#include "platform/failed_statements.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// As many as the texts of one failing step can name.
constexpr qsizetype kKept = 16;

struct FailedStatements {
  QMutex mutex;
  QStringList statements;  // the latest last
};

FailedStatements &failed() {
  static FailedStatements kept;
  return kept;
}

}  // namespace

void noteFailedStatement(const QString &statement) {
  if (statement.trimmed().isEmpty()) return;
  FailedStatements &kept = failed();
  QMutexLocker lock(&kept.mutex);
  kept.statements.removeAll(statement);
  kept.statements.append(statement);
  if (kept.statements.size() > kKept) kept.statements.removeFirst();
}

QString withoutStatements(const QString &text) {
  static const QRegularExpression timing(QStringLiteral("[A-Za-z_]+: \\d\\d:\\d\\d\\.\\d\\d\\d ?\\r\\n"));
  QString shown = text;
  shown.remove(timing);
  FailedStatements &kept = failed();
  QMutexLocker lock(&kept.mutex);
  // The longest first: a statement may hold a shorter one.
  QStringList statements = kept.statements;
  std::sort(statements.begin(), statements.end(),
            [](const QString &a, const QString &b) { return a.size() > b.size(); });
  for (const QString &statement : statements) shown.remove(kCrLf + statement);
  return shown;
}
