// What an installation that runs for years needs at its start and at each
// pass: its database brought up to the tables and indexes the program reads
// and writes, and the import log's entries and the notes of imported tree
// details kept only for their retention.
#include "foundation/message_output.h"
#include "manager/syncomat_core.h"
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
  if (!upgrade.rebuilt.isEmpty()) WriteProtocol(upgrade.rebuilt, QString(), false, QStringLiteral("APP"));
  if (upgrade.upToDate()) return true;
  WriteProtocol(upgradeFault(refusal, upgrade), upgrade.reason, true, QString());
  return false;
}

bool TSyncomatCore::databaseReady() {
  if (databaseUpToDate_) return true;
  const QString refusal = QStringLiteral("Die Teilnehmer werden nicht repliziert, der Datenbank fehlen: ");
  return writeUpgradeRows(upgradeDatabase(), refusal);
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
    WriteProtocol(QStringLiteral("Die Einstellung ImportLogDays=") + days +
                      QStringLiteral(" (Abschnitt Options der Programm-Ini) ist keine Zahl von Tagen von 1 bis ") +
                      QString::number(kMaxImportLogDays) + QStringLiteral(", es gelten ") +
                      QString::number(kImportLogDays) + QStringLiteral(" Tage."),
                  QString(), false, QStringLiteral("WARNUNG"));
  const QString margin = exportDateMarginText();
  if (!margin.isEmpty() && !isExportDateMargin(margin, count))
    WriteProtocol(QStringLiteral("Die Einstellung ExportDateMargin=") + margin +
                      QStringLiteral(" (Abschnitt Options der Benutzer-Ini) ist keine Zahl von Minuten von 0 bis ") +
                      QString::number(kMaxExportDateMarginMinutes) + QStringLiteral(", es gelten ") +
                      QString::number(exportDateMarginMinutes()) + QStringLiteral(" Minuten."),
                  QString(), false, QStringLiteral("WARNUNG"));
}

void TSyncomatCore::pruneImportLogAtPass() {
  warnSettingsOutOfRange();
  QString error;
  if (!pruneImportLog(connection_.get(), ImportLogDays(), error))
    WriteProtocol(QStringLiteral("Das Import-Protokoll konnte nicht bereinigt werden."), error, true, QString());
  // The notes of tree details last as long as the import log.
  if (!pruneTreeDetailNotes(connection_.get(), ImportLogDays(), error) ||
      !pruneShownTreeRows(connection_.get(), ImportLogDays(), error))
    WriteProtocol(QStringLiteral("Die Vermerke der importierten Positionen konnten nicht bereinigt werden."), error,
                  true, QString());
}

void TSyncomatCore::pruneRunsOf(const QString &code) {
  QString error;
  if (pruneStampedRuns(connection_.get(), code, ImportLogDays(), error)) return;
  WriteProtocol(QStringLiteral("Die gespeicherten Läufe des Teilnehmers ") + code +
                    QStringLiteral(" konnten nicht bereinigt werden."),
                error, true, QString());
}
