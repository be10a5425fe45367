// Failure texts with their operator's part.
#include "foundation/failure_text.h"

#include <QHash>
#include <QMutex>

#include "foundation/context_values.h"

namespace {

// The said parts of global parameters, by parameter name; the mutex serializes every read and
// write of the map.
struct KeptFailures {
  QMutex mutex;
  QHash<QString, TFailureText> byName;
};

KeptFailures &kept() {
  static KeptFailures failures;
  return failures;
}

}  // namespace

// A plain tail has equal parts, so the same words are appended to both.
TFailureText &TFailureText::operator+=(const TFailureText &tail) {
  text += tail.text;
  said += tail.said;
  return *this;
}

TFailureText operator+(TFailureText head, const TFailureText &tail) { return head += tail; }

// When both parts are equal there is nothing extra to keep, so any older entry is removed rather
// than left to be matched later.
void setGloFailure(const QString &name, const TFailureText &failure) {
  setGloParamStr(name, failure.text);
  KeptFailures &failures = kept();
  const QMutexLocker lock(&failures.mutex);
  if (failure.text == failure.said) failures.byName.remove(name);
  else failures.byName.insert(name, failure);
}

TFailureText gloFailure(const QString &name) {
  const QString text = gloParamStr(name);
  KeptFailures &failures = kept();
  const QMutexLocker lock(&failures.mutex);
  const auto found = failures.byName.constFind(name);
  // A kept entry counts only while its text still equals the parameter. A parameter overwritten
  // elsewhere is therefore answered as plain text.
  if (found != failures.byName.constEnd() && found->text == text) return *found;
  return TFailureText(text);
}
