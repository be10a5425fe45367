// The installation's pass lock.
#include "manager/pass_lock.h"

#include <QFileInfo>
#include <QLockFile>

#include "foundation/message_output.h"
#include "foundation/process_lock.h"
#include "foundation/program_ini.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"

namespace {

// The system's reason as the line after text, where it gave one.
QString withReason(const QString &text, int systemError) {
  // A system error of 0 means the system gave no reason and the text stands alone; otherwise the
  // reason follows in parentheses on its own line after a CRLF.
  return systemError == 0 ? text : text + QStringLiteral("\r\n(") + systemErrorText(systemError) + QLatin1Char(')');
}

}  // namespace

TPassLock::TPassLock(const QString &iniName) : iniName_(iniName) {}
TPassLock::~TPassLock() {
  // Whatever depth_ counts, a lock still held when the object goes is released here, and a failure
  // is shown as in Release.
  if (lock_) release();
}

QString TPassLock::FileName() const {
  const QFileInfo ini(programIniFile(iniName_));
  // The lock file sits beside the ini, and only the ini's last suffix is replaced: dir/a.b.ini
  // gives dir/a.b.lock.
  return ini.absolutePath() + QLatin1Char('/') + ini.completeBaseName() + QStringLiteral(".lock");
}

bool TPassLock::Acquire() {
  // Only the first use takes the file, and a refusal leaves refusal_ and systemError_ saying why;
  // nested uses only count and cannot fail.
  if (depth_ == 0) {
    lock_ = tryTakeProcessLock(FileName(), &refusal_, &systemError_);
    if (!lock_) return false;
  }
  ++depth_;
  return true;
}

bool TPassLock::Release() {
  // A Release with no use taken is a harmless success, so depth_ never drops below 0.
  if (depth_ == 0) return true;
  // After two Acquires, the first Release leaves depth_ at 1 and the lock kept.
  if (--depth_ > 0) return true;
  return release();
}

bool TPassLock::release() {
  if (releaseProcessLock(lock_, systemError_)) return true;
  showError(ReleaseFailureText());
  return false;
}

QString TPassLock::RefusalText() const {
  // HeldElsewhere adds no system reason; the default covers a file that could not be made.
  switch (refusal_) {
    case LockRefusal::HeldElsewhere:
      return protocolText(u"Für diese Installation läuft bereits eine Replikation (Sperrdatei %1). Dieser Lauf wird "
                          u"nicht ausgeführt.",
                          FileName());
    case LockRefusal::LeftByEndedHolder:
      return withReason(protocolText(u"Die Sperrdatei %1 eines beendeten Laufs kann nicht übernommen werden. Die "
                                     u"Replikation wird nicht ausgeführt.",
                                     FileName()),
                        systemError_);
    default:
      return withReason(protocolText(u"Die Sperrdatei %1 konnte nicht angelegt werden. Die Replikation wird nicht "
                                     u"ausgeführt.",
                                     FileName()),
                        systemError_);
  }
}

QString TPassLock::ReleaseFailureText() const {
  return withReason(protocolText(u"Die Sperrdatei %1 konnte nach dem Lauf nicht gelöscht werden.", FileName()),
                    systemError_);
}
