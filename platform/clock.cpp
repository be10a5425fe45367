// The system clock behind the class library's Now, Date, Time and
// GetTickCount, and the installable replacement for tests.
#include "platform/clock.h"

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

namespace {

// The zone's rules are taken in again once per wall-clock second at most:
// tzset, which a Qt conversion calls each time, looks at the zone file on
// every call, and a pass reads the time many times a second.
void refreshZoneRules(time_t second) {
  static std::atomic<time_t> refreshed{-1};
  if (refreshed.exchange(second, std::memory_order_relaxed) != second) tzset();
}

// A test starts a child program's clock at a moment of its choice with
// NMQ_CLOCK_AT ("yyyy-MM-dd hh:mm:ss", local time); the clock runs on from
// there. Unset, the clock is the computer's. Read once.
qint64 clockOffsetMs() {
  static const qint64 offset = [] {
    const QByteArray at = qgetenv("NMQ_CLOCK_AT");
    if (at.isEmpty()) return qint64(0);
    const QDateTime start = QDateTime::fromString(QString::fromLatin1(at), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return start.isValid() ? QDateTime::currentDateTime().msecsTo(start) : qint64(0);
  }();
  return offset;
}

TDateTime localNow() {
  timespec ts{};
  tm local{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return TDateTime::FromQDateTime(QDateTime::currentDateTime());
  if (const qint64 offset = clockOffsetMs()) {
    const qint64 ms = qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 + offset;
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
  }
  refreshZoneRules(ts.tv_sec);
  if (!localtime_r(&ts.tv_sec, &local)) return TDateTime::FromQDateTime(QDateTime::currentDateTime());
  const QDate day(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // A leap second counts as the second before it, as Qt's time has no 60.
  const QTime time(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), int(ts.tv_nsec / 1000000));
  return TDateTime::Compose(static_cast<qint64>(double(TDateTime::FromQDate(day))),
                            double(TDateTime::FromQTime(time)));
}

class SystemClock : public Clock {
 public:
  TDateTime now() const override { return localNow(); }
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
const Clock &systemClock() { return kSystemClock; }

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
