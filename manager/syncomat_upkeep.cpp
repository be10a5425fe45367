// What an installation that runs for years needs at its start and at each
// pass: its database brought up to the tables and indexes the program reads
// and writes, and the import log's entries and the notes of imported tree
// details kept only for their retention.
#include "foundation/message_output.h"
#include "manager/syncomat_core.h"
#include "platform/protocol_text.h"
#include "replication/bookkeeping/import_log.h"
#include "replication/bookkeeping/installation_upgrade.h"
#include "replication/bookkeeping/tree_detail_notes.h"

namespace {

constexpr int kImportLogDays = 400;

// What the database lacks, for the error rows.
QString missingText(const TInstallationUpgrade &upgrade) { return upgrade.missing.join(QStringLiteral(", ")); }

}  // namespace

QString TSyncomatCore::startRefusal(const TInstallationUpgrade &upgrade) {
  return protocolText(u"Die Datenbank ist nicht auf dem Stand des Programms, es fehlen: %1.", missingText(upgrade));
}

// No box here: a pass under the timer would stop at it, unanswered.
TInstallationUpgrade TSyncomatCore::upgradeDatabase() {
  TInstallationUpgrade upgrade = upgradeInstallation(connection_.get());
  databaseUpToDate_ = upgrade.upToDate();
  return upgrade;
}

void TSyncomatCore::showStartRefusal(const TInstallationUpgrade &upgrade) {
  if (!upgrade.upToDate()) showError(startRefusal(upgrade));
}

bool TSyncomatCore::writeUpgradeRows(const TInstallationUpgrade &upgrade, const QString &fault) {
  if (!upgrade.made.isEmpty())
    WriteProtocol(QStringLiteral("Datenbank ergänzt: ") + upgrade.made.join(QStringLiteral(", ")), QString(), false,
                  QStringLiteral("APP"));
  if (!upgrade.rebuilt.isEmpty()) WriteProtocol(upgrade.rebuilt, QString(), false, QStringLiteral("APP"));
  if (upgrade.upToDate()) return true;
  WriteProtocol(fault, upgrade.reason, true, QString());
  return false;
}

bool TSyncomatCore::databaseReady() {
  if (databaseUpToDate_) return true;
  const TInstallationUpgrade upgrade = upgradeDatabase();
  return writeUpgradeRows(
      upgrade, protocolText(u"Die Teilnehmer werden nicht repliziert, der Datenbank fehlen: %1.", missingText(upgrade)));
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
    WriteProtocol(protocolText(u"Das Import-Protokoll konnte nicht bereinigt werden."), error, true, QString());
  // The notes of tree details last as long as the runs they are judged by.
  if (!pruneTreeDetailNotes(connection_.get(), ImportLogDays(), error))
    WriteProtocol(protocolText(u"Die Vermerke der importierten Positionen konnten nicht bereinigt werden."), error,
                  true, QString());
}
