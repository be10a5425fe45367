// What one transport file may cost its import: one time budget for all it
// runs, on either road. Its header statements, the reading of what a WHERE
// selects, the writes of its rows (the schema's checks, triggers and
// indexes they fire), the bulk road's load and the parts of its MERGE all
// spend it, so that a file of many rows, each within the statement budget,
// still ends within ImportFileTimeout and waits in the input folder.
// The budget is the processor time the import's own thread spends, so a
// busy machine, where the import waits for a core, does not fail a file
// that fits: the import runs in the engine in this thread. A clock on the
// wall bounds it as well, at kWallCeiling times the budget, so that what
// the thread does not spend itself (a database server's work, a loader
// program, a lock it waits for) cannot hold an unattended run forever.
// Asking costs no system call while the budget is far from spent: a thread
// spends no more processor time than passes on the wall, so the
// processor's clock is read only once the time on the wall since its last
// reading could have spent what was left then.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <chrono>

class TImportFileBudget {
 public:
  // How many times the budget the wall clock allows.
  static constexpr int kWallCeiling = 10;

  // budgetMs: ImportFileTimeout in milliseconds (importFileBudgetMs).
  explicit TImportFileBudget(int budgetMs) : budgetMs_(budgetMs) {}

  // Starts the clocks, unless they run already (a file the bulk road hands
  // on to the row-wise road spends one budget). The thread that starts it
  // is the one whose processor time counts.
  void start();
  // What is left of it, in milliseconds of processor time; 0 once it or
  // the wall-clock ceiling is spent. The whole budget before start().
  int leftMs() const;
  bool spent() const { return leftMs() == 0; }
  // The budget of one statement of the file, as the driver bounds it on
  // the wall clock: ownMs (0: none of its own) or what is left of the
  // ceiling, the smaller, at least 1 ms (0 would be none to the driver).
  // Within it the processor deadline ends the statement where the file's
  // processor time ends (DbProcessorDeadlineScope).
  int statementMs(int ownMs) const;
  // The point of the thread's processor clock where the budget is spent,
  // moved on by the time a person is asked; valid while the budget lives.
  const std::chrono::nanoseconds &processorDeadline() const { return processorDeadline_; }
  // The error a file stopped by its budget reports: the time and the
  // setting that gives it.
  QString spentText() const;
  // The import got further than where it started (rows kept with the
  // note of how far it got), so the next pass goes on from there.
  void noteAdvanced() { advanced_ = true; }
  // The error of a failed import with, after the text spentText gave
  // where the budget stopped it, what the next pass does: go on from where
  // this one stopped, or, where this one got no further, stop again the
  // same way.
  QString outlookAdded(const QString &error) const;

  // While it lives the clocks stand: a person is asked.
  class Paused {
   public:
    explicit Paused(TImportFileBudget &budget);
    ~Paused();
    Paused(const Paused &) = delete;
    Paused &operator=(const Paused &) = delete;

   private:
    TImportFileBudget &budget_;
    QElapsedTimer pause_;
    qint64 processorAtPause_ = 0;
  };

 private:
  qint64 spentProcessorMs() const;
  void placeProcessorDeadline();
  qint64 wallLeftMs() const;
  qint64 activeWallMs() const { return clock_.elapsed() - pausedMs_; }

  int budgetMs_;
  qint64 pausedMs_ = 0, pausedProcessorMs_ = 0;
  qint64 processorAtStart_ = 0;
  std::chrono::nanoseconds processorDeadline_ = std::chrono::nanoseconds::max();
  QElapsedTimer clock_;
  bool advanced_ = false;
  // The processor time spent at the last reading of its clock, and the
  // time on the wall (pauses left out) of that reading; -1: none since a
  // pause.
  mutable qint64 readSpentMs_ = 0, readAtMs_ = -1;
  mutable QString given_;  // the text spentText gave last
};
