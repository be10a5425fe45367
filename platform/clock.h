// The clock: the one way the system reads the current date and time, the
// millisecond tick count and the time zone. Tests install a pinned clock.
#pragma once

#include <QtGlobal>

#include "platform/date_time.h"

class Clock {
 public:
  virtual ~Clock() = default;
  // The current local date and time.
  virtual TDateTime now() const = 0;
  // Milliseconds since system start, wrapping at 32 bits.
  virtual quint32 tickCount() const = 0;
  // UTC minus local time in minutes at this moment (the operating system's
  // "bias": negative east of Greenwich, e.g. -60 for Central European time).
  virtual int utcBiasMinutes() const = 0;
  // Sets the computer's clock to the UTC date and time; false when the
  // operating system refuses (missing right). The system clock asks
  // clock_settime; any other clock answers false unless it says otherwise.
  virtual bool setSystemTimeUtc(TDateTime utc) const {
    (void)utc;
    return false;
  }
};

// The clock in use: the system clock unless a test installed another.
const Clock &currentClock();
// The computer's clock (as NMQ_CLOCK_AT may have set it for a test),
// whatever clock is installed: the database's own time follows it.
const Clock &systemClock();
// Installs a clock (nullptr: the system clock again) and answers the one it
// replaces. The caller keeps ownership and keeps the clock alive while it
// is installed.
const Clock *installClock(const Clock *clock);

// The class library's readers of the current date and time.
TDateTime Now();
TDateTime Date();  // today, without time
TDateTime Time();  // the time of day
quint32 GetTickCount();

// A clock that stands still until told otherwise.
class PinnedClock : public Clock {
 public:
  explicit PinnedClock(TDateTime now = 0.0, quint32 ticks = 0, int biasMinutes = 0)
      : now_(now), ticks_(ticks), bias_(biasMinutes) {}
  TDateTime now() const override { return now_; }
  quint32 tickCount() const override { return ticks_; }
  int utcBiasMinutes() const override { return bias_; }
  // Records the time (lastSetUtc) and answers setResult; the pinned time
  // stays as it is.
  bool setSystemTimeUtc(TDateTime utc) const override {
    lastSetUtc_ = utc;
    return setResult_;
  }
  void setSetResult(bool ok) { setResult_ = ok; }
  TDateTime lastSetUtc() const { return lastSetUtc_; }

  void setNow(TDateTime now) { now_ = now; }
  void setTicks(quint32 ticks) { ticks_ = ticks; }
  void setUtcBiasMinutes(int bias) { bias_ = bias; }
  // Moves both the time and the tick count on.
  void advanceMs(qint64 ms);

 private:
  TDateTime now_;
  quint32 ticks_;
  int bias_;
  bool setResult_ = true;
  mutable TDateTime lastSetUtc_ = 0.0;
};

// Installs a clock for the lifetime of the object and restores the previous
// one afterwards.
class ScopedClock {
 public:
  explicit ScopedClock(const Clock &clock) : previous_(installClock(&clock)) {}
  ~ScopedClock() { installClock(previous_); }
  ScopedClock(const ScopedClock &) = delete;
  ScopedClock &operator=(const ScopedClock &) = delete;

 private:
  const Clock *previous_;
};
