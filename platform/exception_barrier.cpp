// Event delivery behind the exception barrier.
#include "platform/exception_barrier.h"

#include <cstdio>

#include "platform/exceptions.h"

namespace {

TExceptionReporter &reporter() {
  static TExceptionReporter installed;
  return installed;
}

void report(const Exception &e) {
  // Subclasses of EAbort pass the cast too, so they are dropped just as silently.
  if (dynamic_cast<const EAbort *>(&e)) return;
  if (reporter()) {
    reporter()(e);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", e.ClassName(), e.what());
}

}  // namespace

TExceptionReporter setExceptionReporter(TExceptionReporter next) {
  // Moved out before the new one goes in, so the caller gets the old reporter back.
  TExceptionReporter before = std::move(reporter());
  reporter() = std::move(next);
  return before;
}

bool exceptionReporterInstalled() { return bool(reporter()); }

bool deliverGuarded(const std::function<bool()> &delivery) {
  // Exception is caught first because it derives from std::exception; reversed, every Exception
  // would be rewrapped, losing its class name and EAbort's silence.
  try {
    return delivery();
  } catch (const Exception &e) {
    report(e);
  } catch (const std::exception &e) {
    report(Exception(QString::fromLocal8Bit(e.what())));
  }
  return false;
}
