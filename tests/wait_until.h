// Waiting in a test for another thread or process to reach a state. A
// fixed sleep that is "long enough" here is too short on a loaded machine,
// so the state itself is asked for, often, within a generous bound.
#pragma once

#include <chrono>
#include <thread>

#include "tests/slowdown.h"

// Asks reached() every millisecond until it holds: true, or false once
// boundMs (scaled by the build's slowdown) passed without it holding.
template <typename Reached>
bool waitUntil(Reached reached, int boundMs = 30000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs) * testSlowdown();
  while (!reached()) {
    if (std::chrono::steady_clock::now() >= until) return reached();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
