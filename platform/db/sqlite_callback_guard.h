// The boundary between the embedded engine's C frames and our C++ code:
// every callback SQLite calls (registered functions, the authorizer, the
// progress handler, the virtual table's methods) runs its body through one
// of these, so no exception unwinds through SQLite and leaves its state
// half changed.
#pragma once

#include <exception>
#include <new>
#include <sqlite3.h>

// Runs body for one call of a registered function. An exception becomes
// the call's error: running out of memory SQLite's own, any other its text.
template <class Body>
void sqliteGuardedCall(sqlite3_context *ctx, Body &&body) noexcept {
  try {
    body();
  } catch (const std::bad_alloc &) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception &e) {
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (...) {
    sqlite3_result_error(ctx, "ORA-00600: internal error (exception in a function)", -1);
  }
}

// Runs body for a callback that answers a code: its answer, or onNoMemory
// when it ran out of memory, onFault for any other exception.
template <class Body>
int sqliteGuardedCode(int onFault, int onNoMemory, Body &&body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc &) {
    return onNoMemory;
  } catch (...) {
    return onFault;
  }
}
