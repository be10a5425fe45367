// The installation's pass lock.
#include "manager/pass_lock.h"

#include <QFileInfo>
#include <QLockFile>

#include "foundation/process_lock.h"
#include "foundation/program_ini.h"

TPassLock::TPassLock(const QString &iniName) : iniName_(iniName) {}
TPassLock::~TPassLock() = default;

QString TPassLock::FileName() const {
  const QFileInfo ini(programIniFile(iniName_));
  return ini.absolutePath() + QLatin1Char('/') + ini.completeBaseName() + QStringLiteral(".lock");
}

bool TPassLock::Acquire() {
  if (depth_ == 0) {
    lock_ = tryTakeProcessLock(FileName(), &heldElsewhere_);
    if (!lock_) return false;
  }
  ++depth_;
  return true;
}

void TPassLock::Release() {
  if (depth_ == 0) return;
  if (--depth_ == 0) lock_.reset();
}

QString TPassLock::RefusalText() const {
  if (!heldElsewhere_)
    return QStringLiteral("Die Sperrdatei ") + FileName() +
           QStringLiteral(" konnte nicht angelegt werden. Die Replikation wird nicht ausgeführt.");
  return QStringLiteral("Für diese Installation läuft bereits eine Replikation (Sperrdatei ") + FileName() +
         QStringLiteral("). Dieser Lauf wird nicht ausgeführt.");
}
