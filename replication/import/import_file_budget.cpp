// The time budget of one file's import.
#include "replication/import/import_file_budget.h"

#include <algorithm>

#include "platform/protocol_text.h"

void TImportFileBudget::start() {
  if (!clock_.isValid()) clock_.start();
}

int TImportFileBudget::leftMs() const {
  if (!clock_.isValid()) return budgetMs_;
  return int(std::clamp<qint64>(budgetMs_ - (clock_.elapsed() - pausedMs_), 0, budgetMs_));
}

int TImportFileBudget::statementMs(int ownMs) const {
  const int left = leftMs();
  return std::max(1, ownMs > 0 ? std::min(ownMs, left) : left);
}

QString TImportFileBudget::spentText() const {
  return protocolText(u"Der Import der Transportdatei hat länger gedauert als die %1 Sekunden, die einer Datei "
                      u"zustehen (Einstellung ImportFileTimeout).",
                      QString::number(budgetMs_ / 1000));
}

TImportFileBudget::Paused::Paused(TImportFileBudget &budget) : budget_(budget) {
  if (budget_.clock_.isValid()) pause_.start();
}

TImportFileBudget::Paused::~Paused() {
  if (pause_.isValid()) budget_.pausedMs_ += pause_.elapsed();
}
