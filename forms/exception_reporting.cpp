// The barrier's reporter: the framework's exception report.
#include "forms/exception_reporting.h"

#include "foundation/message_output.h"
#include "platform/exception_barrier.h"

void installFormExceptionReporter() {
  setExceptionReporter([](const Exception &e) { ReportException(e, nullptr, QStringLiteral("notify")); });
}
