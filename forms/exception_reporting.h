// Connects the application's exception barrier to the framework's report:
// an exception leaving an event handler is shown as ReportException shows
// it (class, control, place, message; never an EAbort).
#pragma once

void installFormExceptionReporter();
