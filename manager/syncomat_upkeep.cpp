// What an installation that runs for years needs at its start and at each
// pass: its database brought up to the tables and indexes the program reads
// and writes, and the import log's entries and the notes of imported tree
// details kept only for their retention.
#include "foundation/message_output.h"
#include "manager/syncomat_core.h"
#include "replication/bookkeeping/import_log.h"
#include "replication/bookkeeping/installation_upgrade.h"
#include "replication/bookkeeping/tree_detail_notes.h"

namespace {

constexpr int kImportLogDays = 400;

// The text of an error row: refusal, then what the database lacks.
QString upgradeFault(const QString &refusal, const TInstallationUpgrade &upgrade) {
  return refusal + upgrade.missing.join(QStringLiteral(", ")) + QLatin1Char('.');
}

}  // namespace

const QString TSyncomatCore::kStartRefusal =
    QStringLiteral("Die Datenbank ist nicht auf dem Stand des Programms, es fehlen: ");

// No box here: a pass under the timer would stop at it, unanswered.
TInstallationUpgrade TSyncomatCore::upgradeDatabase() {
  TInstallationUpgrade upgrade = upgradeInstallation(connection_.get());
  databaseUpToDate_ = upgrade.upToDate();
  return upgrade;
}

void TSyncomatCore::showStartRefusal(const TInstallationUpgrade &upgrade) {
  if (!upgrade.upToDate()) showError(upgradeFault(kStartRefusal, upgrade));
}

bool TSyncomatCore::writeUpgradeRows(const TInstallationUpgrade &upgrade, const QString &refusal) {
  if (!upgrade.made.isEmpty())
    WriteProtocol(QStringLiteral("Datenbank ergänzt: ") + upgrade.made.join(QStringLiteral(", ")), QString(), false,
                  QStringLiteral("APP"));
  for (const QString &rebuilt : upgrade.rebuilt) WriteProtocol(rebuilt, QString(), false, QStringLiteral("APP"));
  if (upgrade.upToDate()) return true;
  WriteProtocol(upgradeFault(refusal, upgrade), upgrade.reason, true, QString());
  return false;
}

bool TSyncomatCore::databaseReady() {
  if (databaseUpToDate_) return true;
  const QString refusal = QStringLiteral("Die Teilnehmer werden nicht repliziert, der Datenbank fehlen: ");
  return writeUpgradeRows(upgradeDatabase(), refusal);
}

int TSyncomatCore::ImportLogDays() {
  bool number = false;
  const int days = contextStorer1_.GetConfigStr(QStringLiteral("Options"), QStringLiteral("ImportLogDays"), QString())
                       .trimmed()
                       .toInt(&number);
  return number && days > 0 ? days : kImportLogDays;
}

void TSyncomatCore::pruneImportLogAtPass() {
  QString error;
  if (!pruneImportLog(connection_.get(), ImportLogDays(), error))
    WriteProtocol(QStringLiteral("Das Import-Protokoll konnte nicht bereinigt werden."), error, true, QString());
  // The notes of tree details last as long as the runs they are judged by.
  if (!pruneTreeDetailNotes(connection_.get(), ImportLogDays(), error))
    WriteProtocol(QStringLiteral("Die Vermerke der importierten Positionen konnten nicht bereinigt werden."), error,
                  true, QString());
}
