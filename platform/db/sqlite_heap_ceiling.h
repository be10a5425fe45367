// A bound on the memory the embedded engine holds while a statement built
// from outside text runs, beside its time budget. The engine's heap limit
// is one for the whole process: a ceiling holds it only while a step of
// such a statement runs, and the limits in force before come back when the
// last ceiling ends, whichever way the step ended.
#pragma once

#include <QtGlobal>

// While it lives, an allocation of the engine that would take the memory
// it holds (sqlite3_memory_used, every connection of the process) past
// bytes fails, and so the statement with SQLITE_NOMEM. Ceilings of several
// threads at once hold the highest of them; a lower heap limit set before
// stays in force. As the limit is the process's, a connection of another
// thread that grows meanwhile meets it too.
class SqliteHeapCeiling {
 public:
  explicit SqliteHeapCeiling(qint64 bytes);
  ~SqliteHeapCeiling();
  SqliteHeapCeiling(const SqliteHeapCeiling &) = delete;
  SqliteHeapCeiling &operator=(const SqliteHeapCeiling &) = delete;

 private:
  qint64 bytes_;
};

// What the engine holds now, every connection of the process.
qint64 sqliteMemoryUsed();
