// The last line against exceptions leaving an event handler: the
// application's event delivery catches them and hands them to an
// installable reporter, so one failed handler neither ends the program
// nor unwinds through Qt. EAbort is silent.
#pragma once

#include <QApplication>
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

// The program's application object: QApplication with the barrier around
// every event delivery.
class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int &argc, char **argv) : QApplication(argc, argv) {}
  bool notify(QObject *receiver, QEvent *event) override;
};
