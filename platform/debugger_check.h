// Whether a debugger is attached to this process: the check of the tracer
// entry in /proc/self/status, and the installable replacement for tests.
#pragma once

#include <QByteArray>

class DebuggerCheck {
 public:
  virtual ~DebuggerCheck() = default;
  virtual bool attached() const = 0;
};

// The check in use: the operating system's unless a test installed another.
const DebuggerCheck &currentDebuggerCheck();
// Installs a check (nullptr: the operating system's again) and answers the
// one it replaces. The caller keeps ownership and keeps the check alive
// while it is installed.
const DebuggerCheck *installDebuggerCheck(const DebuggerCheck *check);

// The answer of the check in use.
bool debuggerAttached();

// True when the text of a /proc/<pid>/status file names a tracer (a
// "TracerPid:" line with a number other than 0).
bool statusNamesTracer(const QByteArray &status);

// A check with a fixed answer.
class FixedDebuggerCheck : public DebuggerCheck {
 public:
  explicit FixedDebuggerCheck(bool attached) : attached_(attached) {}
  bool attached() const override { return attached_; }

 private:
  bool attached_;
};

// Installs a check for the lifetime of the object and restores the
// previous one afterwards.
class ScopedDebuggerCheck {
 public:
  explicit ScopedDebuggerCheck(const DebuggerCheck &check)
      : previous_(installDebuggerCheck(&check)) {}
  ~ScopedDebuggerCheck() { installDebuggerCheck(previous_); }
  ScopedDebuggerCheck(const ScopedDebuggerCheck &) = delete;
  ScopedDebuggerCheck &operator=(const ScopedDebuggerCheck &) = delete;

 private:
  const DebuggerCheck *previous_;
};
