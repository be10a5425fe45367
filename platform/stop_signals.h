// Stop requests by SIGTERM and SIGINT for a program that runs unattended.
#pragma once

#include <functional>

class QObject;

// Installs the handlers (once is enough; again does no harm). A signal only
// notes the request and wakes the event loop.
void installStopSignals();
// Whether a stop signal has arrived since the handlers were installed.
bool stopSignalArrived();
// Calls woken on parent's thread, from its event loop, each time stop
// signals arrived; the notifier lives as long as parent. False when no
// wake-up could be set up: the caller must then look by itself.
bool callOnStopSignal(QObject *parent, const std::function<void()> &woken);
