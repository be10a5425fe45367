// TScopeExit: runs a routine when its scope is left, by a return or by an
// exception, so that what a routine switched on is switched off on every
// path (a filter set for a run, a saved record position, a flag).
#pragma once

#include <exception>
#include <utility>

template <class Routine>
class TScopeExit {
 public:
  explicit TScopeExit(Routine routine) : routine_(std::move(routine)), pending_(std::uncaught_exceptions()) {}
  // Left normally, an exception of the routine passes on. Left by an
  // exception, that exception passes on and one of the routine would end
  // the program, so it is dropped.
  ~TScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() == pending_) {
      routine_();
      return;
    }
    try {
      routine_();
    } catch (...) {
    }
  }
  TScopeExit(const TScopeExit &) = delete;
  TScopeExit &operator=(const TScopeExit &) = delete;

 private:
  Routine routine_;
  int pending_;
};
