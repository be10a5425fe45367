// How many times slower than the normal build a test program runs: the
// sanitizer build (instrumented, unoptimised libraries) takes about ten
// times as long, so that time bounds and budgets of tests scale by it.
#pragma once

// Defined only where the address sanitizer's runtime is linked.
extern "C" void __asan_init() __attribute__((weak));

inline int testSlowdown() { return &__asan_init != nullptr ? 10 : 1; }
