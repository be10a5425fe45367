// The notes of when imports wrote the details of record trees: written
// with the rows, read by the rule of what a participant had, pruned by age.
#include "replication/bookkeeping/tree_detail_notes.h"

#include <algorithm>

#include "data/db_utils.h"
#include "platform/clock.h"
#include "platform/db/db_driver.h"
#include "platform/protocol_text.h"
#include "replication/bookkeeping/installation_upgrade.h"
#include "replication/bookkeeping/own_table_queries.h"
#include "replication/bookkeeping/stamped_runs.h"

namespace {

const QString kTable = QStringLiteral("kvd_d1725");

QString failedNote(const QString &reason) {
  return protocolText(u"Der Import der Position konnte nicht vermerkt werden: %1", reason);
}

// The note that stands for all: from its moment on every import's write
// is noted. No table's name is "*".
const QString kSince = QStringLiteral("*");

// Writes that the notes are whole from the moment on, where no such note
// is kept (pruning removed an earlier one, or the table is new).
bool notesWholeSince(TnmqCustomConnection *connection, TDateTime moment, QString &error) {
  TDateTime since = 0.0;
  if (!readTreeDetailNote(connection, kSince, kSince, since, error)) return false;
  return since != 0.0 ||
         runOwnStatement(connection,
                         QStringLiteral("insert into ") + kTable +
                             QStringLiteral(" (id, tab, row_key, written) values (:I, :T, :K, ") +
                             boundDateTimeSql(connection, QStringLiteral("W")) + QStringLiteral(")"),
                         {{QStringLiteral("I"), NewGuidString()},
                          {QStringLiteral("T"), kSince},
                          {QStringLiteral("K"), kSince},
                          {QStringLiteral("W"), boundDateText(moment)}},
                         error) != nullptr;
}

}  // namespace

TTreeDetailNotes::TTreeDetailNotes(TnmqCustomConnection *connection) : connection_(connection) {}

TTreeDetailNotes::~TTreeDetailNotes() = default;

bool TTreeDetailNotes::prepare() {
  if (update_) return true;
  DbConnection *db = connectionDriver(connection_);
  QString reason = QStringLiteral("Keine Datenbankverbindung");
  if (db && ensureTreeDetailTables(connection_, reason) && latestSentMoment(connection_, floor_, reason)) {
    const QString written = boundDateTimeSql(connection_, QStringLiteral("W"));
    update_ = db->prepare(QStringLiteral("update ") + kTable + QStringLiteral(" set written = ") + written +
                          QStringLiteral(" where tab = :T and row_key = :K"));
    insert_ = db->prepare(QStringLiteral("insert into ") + kTable +
                          QStringLiteral(" (id, tab, row_key, written) values (:I, :T, :K, ") + written +
                          QStringLiteral(")"));
    if (update_ && insert_) return true;
    reason = db->lastError().text;
  }
  update_.reset();
  insert_.reset();
  error_ = failedNote(reason);
  return false;
}

bool TTreeDetailNotes::Note(const QString &table, const QString &key) {
  if (!prepare()) return false;
  const DbValue tab(table.toLower()), rowKey(key), written(boundDateText(std::max(double(Now()), double(floor_))));
  bool noted = update_->bindValue(QStringLiteral("W"), written) && update_->bindValue(QStringLiteral("T"), tab) &&
               update_->bindValue(QStringLiteral("K"), rowKey) && update_->execute();
  DbStatement *failed = update_.get();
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

bool latestTreeDetailNote(TnmqCustomConnection *connection, TDateTime &latest, QString &error) {
  return ensureInstallationTable(connection, kTable, error) &&
         queryFirstDate(connection, QStringLiteral("select max(written) from ") + kTable, {}, latest, error);
}

bool ensureTreeDetailTables(TnmqCustomConnection *connection, QString &error) {
  QString reason;
  if (!ensureInstallationTable(connection, kTable, reason)) {
    error = reason;
    return false;
  }
  // The runs' table is made from the participants' table; a database
  // without it kept no run, which latestSentMoment reads as none.
  QString noRuns;
  ensureInstallationTable(connection, QStringLiteral("kvd_d1724"), noRuns);
  return true;
}

bool pruneTreeDetailNotes(TnmqCustomConnection *connection, int days, QString &error) {
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  const TDateTime before = Now() - days;
  // A row whose note goes may have been written by an import up to then.
  return runOwnStatement(connection,
                         QStringLiteral("delete from ") + kTable + QStringLiteral(" where written < ") +
                             boundDateTimeSql(connection, QStringLiteral("B")),
                         {{QStringLiteral("B"), boundDateText(before)}}, error) != nullptr &&
         notesWholeSince(connection, before, error);
}

bool beginTreeDetailNotes(TnmqCustomConnection *connection, QString &error) {
  return notesWholeSince(connection, Now(), error);
}

bool readTreeDetailNotesSince(TnmqCustomConnection *connection, TDateTime &since, QString &error) {
  return readTreeDetailNote(connection, kSince, kSince, since, error);
}
