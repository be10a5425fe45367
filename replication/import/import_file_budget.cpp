// The time budget of one file's import.
#include "replication/import/import_file_budget.h"

#include <time.h>

#include <algorithm>
#include <limits>

#include "platform/protocol_text.h"

namespace {

// The processor time this thread has spent, in ms.
qint64 threadProcessorMs() {
  timespec now{};
  // Where the thread's clock cannot be read, the processor time counts as 0.
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
  // Whole seconds and whole milliseconds of the nanoseconds, e.g. 2 s and 750,400,000 ns give 2750
  // ms.
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void TImportFileBudget::start() {
  // A second call returns here, so both the wall clock and the processor count keep their first
  // starting point.
  if (clock_.isValid()) return;
  clock_.start();
  processorAtStart_ = threadProcessorMs();
  placeProcessorDeadline();
}

// Where spentProcessorMs() reaches the budget: the same whole
// milliseconds, so that a statement the deadline stopped finds it spent.
void TImportFileBudget::placeProcessorDeadline() {
  // A point on the thread's own clock, e.g. a start at 500 ms, 30 ms spent paused and a budget of
  // 60,000 ms place it at 60,530 ms.
  processorDeadline_ = std::chrono::milliseconds(processorAtStart_ + pausedProcessorMs_ + budgetMs_);
}

qint64 TImportFileBudget::spentProcessorMs() const {
  return threadProcessorMs() - processorAtStart_ - pausedProcessorMs_;
}

qint64 TImportFileBudget::wallLeftMs() const {
  const qint64 ceiling = qint64(budgetMs_) * kWallCeiling;
  // Before start the whole ceiling is left, e.g. 600,000 ms for a budget of 60,000 ms.
  if (!clock_.isValid()) return ceiling;
  // Pauses do not count against the wall, and an overrun reads as 0, never below.
  return std::clamp<qint64>(ceiling - (clock_.elapsed() - pausedMs_), 0, ceiling);
}

int TImportFileBudget::leftMs() const {
  if (!clock_.isValid()) return budgetMs_;
  if (wallLeftMs() == 0) return 0;
  const qint64 wall = activeWallMs();
  // The wall since the last reading bounds what the thread can have spent, e.g. 1000 ms read at
  // wall 2000 ms gives at most 1500 ms at wall 2500 ms, with no system call.
  qint64 spent = readSpentMs_ + (wall - readAtMs_);  // at most, by the wall
  // The clock is read again only after a pause or once the bound could reach the budget, so the
  // estimate never reports a spent budget the thread has not spent.
  if (readAtMs_ < 0 || spent >= budgetMs_) {
    spent = readSpentMs_ = spentProcessorMs();
    readAtMs_ = wall;
  }
  return int(std::clamp<qint64>(budgetMs_ - spent, 0, budgetMs_));
}

int TImportFileBudget::statementMs(int ownMs) const {
  // The driver takes an int, so the ceiling's rest is capped to its largest value.
  const qint64 left = std::min<qint64>(wallLeftMs(), std::numeric_limits<int>::max());
  return int(std::max<qint64>(1, ownMs > 0 ? std::min<qint64>(ownMs, left) : left));
}

QString TImportFileBudget::spentText() const {
  // The wall's ceiling ended the file while the thread's own time was still within the budget, so
  // the text names the ceiling and its factor rather than the setting's seconds.
  if (clock_.isValid() && wallLeftMs() == 0 && spentProcessorMs() < budgetMs_)
    given_ = protocolText(u"Der Import der Transportdatei hat länger gedauert als die %1 Sekunden, die einer Datei "
                          u"auch auf einem ausgelasteten Rechner höchstens zustehen (das %2fache der Einstellung "
                          u"ImportFileTimeout).",
                          QString::number(qint64(budgetMs_) * kWallCeiling / 1000), QString::number(kWallCeiling));
  else
    given_ = protocolText(u"Der Import der Transportdatei hat länger gedauert als die %1 Sekunden, die einer Datei "
                          u"zustehen (Einstellung ImportFileTimeout).",
                          QString::number(budgetMs_ / 1000));
  // Kept so that outlookAdded can find this text inside a larger error.
  return given_;
}

QString TImportFileBudget::outlookAdded(const QString &error) const {
  // An error without that text, or one given before spentText ran, comes back unchanged.
  const qsizetype at = given_.isEmpty() ? -1 : error.indexOf(given_);
  if (at < 0) return error;
  const QString outlook =
      advanced_ ? protocolText(u"Was die Datei bis dahin brachte, ist gespeichert; der nächste Lauf setzt ihren "
                               u"Import dort fort.")
                : protocolText(u"Dieser Lauf ist in der Datei nicht weitergekommen: ein einzelner Schritt ihres "
                               u"Imports braucht mehr als diese Zeit, erst ein größerer Wert von ImportFileTimeout "
                               u"lässt sie durch.");
  const qsizetype end = at + given_.size();
  // The outlook goes right after the budget's text, and what followed it in the error follows the
  // outlook.
  return error.left(end) + QLatin1Char(' ') + outlook + error.mid(end);
}

TImportFileBudget::Paused::Paused(TImportFileBudget &budget) : budget_(budget) {
  // Before start nothing runs, so the pause stays unstarted and the destructor adds nothing.
  if (!budget_.clock_.isValid()) return;
  pause_.start();
  processorAtPause_ = threadProcessorMs();
}

TImportFileBudget::Paused::~Paused() {
  if (!pause_.isValid()) return;
  budget_.pausedMs_ += pause_.elapsed();
  budget_.pausedProcessorMs_ += threadProcessorMs() - processorAtPause_;
  // The processor time spent while paused moves the deadline on by that much.
  budget_.placeProcessorDeadline();
  // The wall time of the last reading now lies before the pause, so the next leftMs reads the
  // processor clock afresh.
  budget_.readAtMs_ = -1;
}
