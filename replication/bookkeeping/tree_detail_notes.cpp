// The notes of when imports wrote the details of record trees: written
// with the rows, read when a file would bring a row back, pruned by age.
#include "replication/bookkeeping/tree_detail_notes.h"

#include "data/db_utils.h"
#include "platform/clock.h"
#include "platform/db/db_driver.h"
#include "platform/protocol_text.h"
#include "replication/bookkeeping/installation_upgrade.h"
#include "replication/bookkeeping/own_table_queries.h"

namespace {

const QString kTable = QStringLiteral("kvd_d1725");

QString failedNote(const QString &reason) {
  // Wraps a reason in the German text that Error() reports.
  return protocolText(u"Der Import der Position konnte nicht vermerkt werden: %1", reason);
}

}  // namespace

TTreeDetailNotes::TTreeDetailNotes(TnmqCustomConnection *connection) : connection_(connection) {}

TTreeDetailNotes::~TTreeDetailNotes() = default;

bool TTreeDetailNotes::prepare() {
  // Both statements are prepared together, so a set update_ means insert_ is ready as well.
  if (update_) return true;
  DbConnection *db = connectionDriver(connection_);
  // This reason stands when the connection has no driver; a driver failure replaces it with the
  // driver's last error.
  QString reason = QStringLiteral("Keine Datenbankverbindung");
  if (db && ensureTreeDetailTables(connection_, reason)) {
    // Both statements take the write time under the same name W, so Note binds the same value to
    // either one.
    const QString written = boundDateTimeSql(connection_, QStringLiteral("W"));
    update_ = db->prepare(QStringLiteral("update ") + kTable + QStringLiteral(" set written = ") + written +
                          QStringLiteral(" where tab = :T and row_key = :K"));
    insert_ = db->prepare(QStringLiteral("insert into ") + kTable +
                          QStringLiteral(" (id, tab, row_key, written) values (:I, :T, :K, ") + written +
                          QStringLiteral(")"));
    if (update_ && insert_) return true;
    reason = db->lastError().text;
  }
  // After a failure both statements are dropped, so the next Note prepares them again instead of
  // using half of them.
  update_.reset();
  insert_.reset();
  error_ = failedNote(reason);
  return false;
}

bool TTreeDetailNotes::Note(const QString &table, const QString &key) {
  if (!prepare()) return false;
  // The table name is lower-cased as readTreeDetailNote does, and one time value serves both the
  // update and the insert.
  const DbValue tab(table.toLower()), rowKey(key), written(boundDateText(Now()));
  bool noted = update_->bindValue(QStringLiteral("W"), written) && update_->bindValue(QStringLiteral("T"), tab) &&
               update_->bindValue(QStringLiteral("K"), rowKey) && update_->execute();
  DbStatement *failed = update_.get();
  // An update that touched no row means there is no note yet, so the insert adds one with a new
  // id. failed follows the statement that ran last, so the error names the right one.
  if (noted && update_->rowsAffected() == 0) {
    failed = insert_.get();
    noted = insert_->bindValue(QStringLiteral("I"), DbValue(NewGuidString())) &&
            insert_->bindValue(QStringLiteral("T"), tab) && insert_->bindValue(QStringLiteral("K"), rowKey) &&
            insert_->bindValue(QStringLiteral("W"), written) && insert_->execute();
  }
  if (noted) return true;
  error_ = failedNote(failed->lastError().text);
  return false;
}

bool readTreeDetailNote(TnmqCustomConnection *connection, const QString &table, const QString &key,
                        TDateTime &written, QString &error) {
  // written is reset before the query, whatever the later result.
  written = 0.0;
  QString reason;
  if (queryFirstDate(connection,
                     QStringLiteral("select written from ") + kTable +
                         QStringLiteral(" where tab = :T and row_key = :K"),
                     {{QStringLiteral("T"), table.toLower()}, {QStringLiteral("K"), key}}, written, reason))
    return true;
  // Without the notes' table no import noted a detail yet.
  if (reason.contains(QLatin1String("ORA-00942"))) return true;
  error = reason;
  return false;
}

bool ensureTreeDetailTables(TnmqCustomConnection *connection, QString &error) {
  return ensureInstallationTable(connection, kTable, error);
}

// The cutoff is now minus days in day units: with days 30, notes written before this moment thirty
// days ago are deleted.
bool pruneTreeDetailNotes(TnmqCustomConnection *connection, int days, QString &error) {
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  return runOwnStatement(connection,
                         QStringLiteral("delete from ") + kTable + QStringLiteral(" where written < ") +
                             boundDateTimeSql(connection, QStringLiteral("B")),
                         {{QStringLiteral("B"), boundDateText(Now() - days)}}, error) != nullptr;
}
