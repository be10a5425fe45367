// What an installation that runs for years needs at its start and at each
// pass: its database brought up to the tables and indexes the program reads
// and writes, and the import log's entries and the notes of imported tree
// details kept only for their retention.
#include "data/db_utils.h"
#include "foundation/message_output.h"
#include "manager/syncomat_core.h"
#include "platform/db/db_driver.h"
#include "platform/fault_point.h"
#include "platform/protocol_text.h"
#include "replication/bookkeeping/import_log.h"
#include "replication/bookkeeping/imported_changes.h"
#include "replication/bookkeeping/installation_upgrade.h"
#include "replication/bookkeeping/stamped_runs.h"
#include "replication/bookkeeping/tree_detail_notes.h"
#include "replication/bookkeeping/shown_tree_rows.h"

namespace {

constexpr int kImportLogDays = 400;

// A number of days a calendar holds from any date the program stamps.
bool dayCount(const QString &text, int &days) {
  bool number = false;
  days = text.toInt(&number);
  return number && days > 0 && days <= TSyncomatCore::kMaxImportLogDays;
}

// What the database lacks, for the error rows.
QString missingText(const TInstallationUpgrade &upgrade) {
  return (upgrade.missing + upgrade.waiting).join(QStringLiteral(", "));
}

}  // namespace

QString TSyncomatCore::startRefusal(const TInstallationUpgrade &upgrade) {
  return protocolText(u"Die Datenbank ist nicht auf dem Stand des Programms, es fehlen: %1.", missingText(upgrade));
}

// No box here: a pass under the timer would stop at it, unanswered.
TInstallationUpgrade TSyncomatCore::upgradeDatabase() {
  TInstallationUpgrade upgrade = upgradeInstallation(connection_.get());
  databaseUpToDate_ = upgrade.upToDate();
  rebuildWaits_ = !upgrade.waiting.isEmpty();
  return upgrade;
}

void TSyncomatCore::showStartRefusal(const TInstallationUpgrade &upgrade) {
  if (!upgrade.upToDate() || !upgrade.waiting.isEmpty()) showError(startRefusal(upgrade));
}

bool TSyncomatCore::writeUpgradeRows(const TInstallationUpgrade &upgrade, const QString &fault, bool sayWaiting) {
  if (!upgrade.made.isEmpty())
    WriteProtocol(QStringLiteral("Datenbank ergänzt: ") + upgrade.made.join(QStringLiteral(", ")), QString(), false,
                  QStringLiteral("APP"));
  // What the one-time step did is marked named only once its rows are in
  // the protocol: a start stopped before names it again.
  faultPoint("upgrade-rows");
  bool named = true;
  for (const QString &rebuilt : upgrade.rebuilt)
    named = WriteProtocol(rebuilt, QString(), false, QStringLiteral("APP")) && named;
  DbConnection *db = connectionDriver(connection_.get());
  if (named && db && !db->markStoredAnswersNamed())
    WriteProtocol(protocolText(u"Das Gemeldete des Neuaufbaus konnte nicht vermerkt werden, der nächste Start meldet "
                               u"es noch einmal: %1",
                               db->lastError().text),
                  QString(), false, QStringLiteral("WARNUNG"));
  if (upgrade.upToDate() && (!sayWaiting || upgrade.waiting.isEmpty())) return upgrade.upToDate();
  WriteProtocol(fault, upgrade.reason, true, QString());
  return upgrade.upToDate();
}

// A rebuild that waits was named by the start, and each file it holds
// back says so at its pass: one row per cause.
bool TSyncomatCore::databaseReady() {
  if (databaseUpToDate_ && !rebuildWaits_) return true;
  const TInstallationUpgrade upgrade = upgradeDatabase();
  return writeUpgradeRows(
      upgrade, protocolText(u"Die Teilnehmer werden nicht repliziert, der Datenbank fehlen: %1.", missingText(upgrade)),
      false);
}

QString TSyncomatCore::importLogDaysText() {
  return contextStorer1_.GetConfigStr(QStringLiteral("Options"), QStringLiteral("ImportLogDays"), QString()).trimmed();
}

int TSyncomatCore::ImportLogDays() {
  int days = 0;
  return dayCount(importLogDaysText(), days) ? days : kImportLogDays;
}

// A setting out of its range is a warning row of each pass, which goes on
// with its default.
void TSyncomatCore::warnSettingsOutOfRange() {
  const QString days = importLogDaysText();
  int count = 0;
  if (!days.isEmpty() && !dayCount(days, count))
    WriteProtocol(protocolText(u"Die Einstellung ImportLogDays=%1 (Abschnitt Options der Programm-Ini) ist keine "
                               u"Zahl von Tagen von 1 bis %2, es gelten %3 Tage.",
                               days, QString::number(kMaxImportLogDays), QString::number(kImportLogDays)),
                  QString(), false, QStringLiteral("WARNUNG"));
  const QString margin = exportDateMarginText();
  if (!margin.isEmpty() && !isExportDateMargin(margin, count))
    WriteProtocol(protocolText(u"Die Einstellung ExportDateMargin=%1 (Abschnitt Options der Benutzer-Ini) ist keine "
                               u"Zahl von Minuten von 0 bis %2, es gelten %3 Minuten.",
                               margin, QString::number(kMaxExportDateMarginMinutes),
                               QString::number(exportDateMarginMinutes())),
                  QString(), false, QStringLiteral("WARNUNG"));
}

void TSyncomatCore::pruneImportLogAtPass() {
  warnSettingsOutOfRange();
  TFailureText logError;
  if (!pruneImportLog(connection_.get(), ImportLogDays(), logError))
    WriteProtocol(protocolText(u"Das Import-Protokoll konnte nicht bereinigt werden."), logError, true, QString());
  // The notes of tree details last as long as the import log.
  QString error;
  if (!pruneTreeDetailNotes(connection_.get(), ImportLogDays(), error) ||
      !pruneShownTreeRows(connection_.get(), ImportLogDays(), error))
    WriteProtocol(protocolText(u"Die Vermerke der importierten Positionen konnten nicht bereinigt werden."), error,
                  true, QString());
}

void TSyncomatCore::pruneRunsOf(const QString &code) {
  QString error;
  if (pruneStampedRuns(connection_.get(), code, ImportLogDays(), error)) return;
  WriteProtocol(protocolText(u"Die gespeicherten Läufe des Teilnehmers %1 konnten nicht bereinigt werden.", code), error,
                true, QString());
}
