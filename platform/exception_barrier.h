// The last line against exceptions leaving an event handler: the
// application's event delivery (TApplication, platform/ui/application.h)
// catches them and hands them to an installable reporter, so one failed
// handler neither ends the program nor unwinds through Qt. EAbort is silent.
#pragma once

#include <functional>

class Exception;

using TExceptionReporter = std::function<void(const Exception &e)>;

// Installs the reporter for all later exceptions and answers the one it
// replaces. Without one the class and message go to standard error.
TExceptionReporter setExceptionReporter(TExceptionReporter reporter);
bool exceptionReporterInstalled();

// Runs the delivery; an exception leaving it is reported (a foreign one as
// an Exception with its text; EAbort not at all) and answered as False.
bool deliverGuarded(const std::function<bool()> &delivery);
