// Stop signals: the handler sets a flag and writes a byte to a pipe whose
// reading end the event loop watches, so nothing polls while a program waits.
#include "platform/stop_signals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> stopRequested{false};
int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
  stopRequested = true;
  const int saved = errno;
  if (stopPipe[1] >= 0 && ::write(stopPipe[1], "x", 1) < 0) {
    // A full pipe wakes the loop all the same.
  }
  errno = saved;
}

}  // namespace

void installStopSignals() {
  if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe[0] = stopPipe[1] = -1;
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool stopSignalArrived() { return stopRequested; }

bool callOnStopSignal(QObject *parent, const std::function<void()> &woken) {
  if (stopPipe[0] < 0) return false;
  auto *notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [woken] {
    char drained[16];
    while (::read(stopPipe[0], drained, sizeof drained) > 0) {
    }
    woken();
  });
  return true;
}
