// The system clock behind the class library's Now, Date, Time and
// GetTickCount, and the installable replacement for tests.
#include "platform/clock.h"

#include <QDateTime>
#include <chrono>
#include <ctime>

namespace {

class SystemClock : public Clock {
 public:
  TDateTime now() const override {
    return TDateTime::FromQDateTime(QDateTime::currentDateTime());
  }
  quint32 tickCount() const override {
    // The monotonic clock counts from system start on Linux.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<quint32>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  int utcBiasMinutes() const override {
    return -QDateTime::currentDateTime().offsetFromUtc() / 60;
  }
  bool setSystemTimeUtc(TDateTime utc) const override {
    const QDateTime wall = utc.ToQDateTime();
    QDateTime asUtc(wall.date(), wall.time(), Qt::UTC);
    const qint64 ms = asUtc.toMSecsSinceEpoch();
    const timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
  }
};

const SystemClock kSystemClock;
const Clock *g_clock = &kSystemClock;

}  // namespace

const Clock &currentClock() { return *g_clock; }

const Clock *installClock(const Clock *clock) {
  const Clock *previous = g_clock;
  g_clock = clock ? clock : &kSystemClock;
  return previous;
}

TDateTime Now() { return g_clock->now(); }
TDateTime Date() { return DateOf(g_clock->now()); }
TDateTime Time() { return TimeOf(g_clock->now()); }
quint32 GetTickCount() { return g_clock->tickCount(); }

void PinnedClock::advanceMs(qint64 ms) {
  now_ = now_ + double(ms) / MSecsPerDay;
  ticks_ += static_cast<quint32>(ms);
}
