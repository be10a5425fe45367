// What one transport file may cost its import: one time budget for all it
// runs, on either road. Its header statements, the reading of what a WHERE
// selects, the writes of its rows (the schema's checks, triggers and
// indexes they fire), the bulk road's load and the parts of its MERGE all
// spend it, so that a file of many rows, each within the statement budget,
// still ends within ImportFileTimeout and waits in the input folder.
#pragma once

#include <QElapsedTimer>
#include <QString>

// The clock of a file's import: from start() to the file's end, without
// the time a person takes to answer a question of the import. Reading the
// clock costs a system clock read; the roads read it once a row.
class TImportFileBudget {
 public:
  // budgetMs: ImportFileTimeout in milliseconds (importFileBudgetMs).
  explicit TImportFileBudget(int budgetMs) : budgetMs_(budgetMs) {}

  // Starts the clock, unless it runs already (a file the bulk road hands
  // on to the row-wise road spends one budget).
  void start();
  // What is left of it, in milliseconds; 0 once it is spent. The whole
  // budget before start().
  int leftMs() const;
  bool spent() const { return leftMs() == 0; }
  // The budget of one statement of the file: ownMs (0: none of its own)
  // or what is left of the file's, the smaller, at least 1 ms (0 would be
  // none to the driver).
  int statementMs(int ownMs) const;
  // The error a file stopped by its budget reports: the time and the
  // setting that gives it.
  QString spentText() const;

  // While it lives the clock stands: a person is asked.
  class Paused {
   public:
    explicit Paused(TImportFileBudget &budget);
    ~Paused();
    Paused(const Paused &) = delete;
    Paused &operator=(const Paused &) = delete;

   private:
    TImportFileBudget &budget_;
    QElapsedTimer pause_;
  };

 private:
  int budgetMs_;
  qint64 pausedMs_ = 0;
  QElapsedTimer clock_;
};
