// The notes of what the participants' tree files showed: written with the
// rows of their files, read when a file of theirs lacks a detail, pruned by
// age.
#include "replication/bookkeeping/shown_tree_rows.h"

#include <cmath>

#include "data/db_utils.h"
#include "platform/clock.h"
#include "platform/db/db_driver.h"
#include "platform/protocol_text.h"
#include "replication/bookkeeping/installation_upgrade.h"
#include "replication/bookkeeping/own_table_queries.h"

namespace {

const QString kTable = QStringLiteral("kvd_d1727");

// Builds every text that goes into error_, naming the participant's code beside the database's
// reason.
QString failedNote(const QString &code, const QString &reason) {
  return protocolText(u"Die Positionen des Teilnehmers %1 konnten nicht vermerkt werden: %2", code, reason);
}

// Dates are kept to the second.
bool sameSecond(TDateTime a, TDateTime b) { return std::abs(double(a) - double(b)) < 0.5 / 86400.0; }

// The key of a note. Every caller binds C, T, L and K, with table and link lower-cased, so the
// case of those two never splits notes.
const QString kRow = QStringLiteral(" where code = :C and tab = :T and link = :L and row_key = :K");

}  // namespace

// The code is trimmed so that C matches what treeRowShownBy binds, as it trims too.
TShownTreeRows::TShownTreeRows(TnmqCustomConnection *connection, const QString &code)
    : connection_(connection), code_(code.trimmed()) {}

TShownTreeRows::~TShownTreeRows() = default;

// Makes kvd_d1727 where it is missing, then prepares the four statements once per object. A
// non-null select_ marks a finished prepare.
bool TShownTreeRows::prepare() {
  if (select_) return true;
  DbConnection *db = connectionDriver(connection_);
  // This text stands only when there is no driver connection. ensureInstallationTable replaces it
  // with its own reason when it fails.
  QString reason = QStringLiteral("Keine Datenbankverbindung");
  if (db && ensureInstallationTable(connection_, kTable, reason)) {
    // D and S are wrapped by boundDateTimeSql, so dates are bound as the texts boundDateText
    // gives.
    const QString changed = boundDateTimeSql(connection_, QStringLiteral("D")),
                  seen = boundDateTimeSql(connection_, QStringLiteral("S"));
    select_ = db->prepare(QStringLiteral("select changed, seen, dropped from ") + kTable + kRow);
    // When :V is 1 (a live row shown), the dropped mark is cleared; when :V is 0, it is kept.
    update_ = db->prepare(QStringLiteral("update ") + kTable + QStringLiteral(" set changed = ") + changed +
                          QStringLiteral(", seen = ") + seen +
                          QStringLiteral(", dropped = case when :V = 1 then null else dropped end") + kRow);
    dropped_ = db->prepare(QStringLiteral("update ") + kTable + QStringLiteral(" set dropped = ") + changed +
                           QStringLiteral(", seen = ") + seen + kRow);
    insert_ = db->prepare(QStringLiteral("insert into ") + kTable +
                          QStringLiteral(" (id, code, tab, link, row_key, changed, seen) values (:I, :C, :T, :L, :K, ") +
                          changed + QStringLiteral(", ") + seen + QStringLiteral(")"));
    if (select_ && update_ && insert_ && dropped_) return true;
    reason = db->lastError().text;
  }
  // All four are reset, so select_ stays null and the next call tries the whole prepare again
  // instead of using half of it.
  select_.reset();
  update_.reset();
  insert_.reset();
  dropped_.reset();
  error_ = failedNote(code_, reason);
  return false;
}

bool TShownTreeRows::bindRow(DbStatement &st, const QString &table, const QString &link, const QString &key) const {
  return st.bindValue(QStringLiteral("C"), DbValue(code_)) && st.bindValue(QStringLiteral("T"), DbValue(table.toLower())) &&
         st.bindValue(QStringLiteral("L"), DbValue(link.toLower())) && st.bindValue(QStringLiteral("K"), DbValue(key));
}

bool TShownTreeRows::Shown(const QString &table, const QString &link, const QString &key, TDateTime changed,
                           bool live, TDateTime &droppedAt) {
  // droppedAt is cleared first, so it reads 0 on every false return and when no note exists.
  droppedAt = 0.0;
  if (!prepare()) return false;
  const auto bindRow = [&](DbStatement &st) { return this->bindRow(st, table, link, key); };
  if (!bindRow(*select_) || !select_->execute()) {
    error_ = failedNote(code_, select_->lastError().text);
    return false;
  }
  const bool found = select_->next();
  if (found) droppedAt = driverDate(select_->value(2));
  const TDateTime now = Now();
  // The write is skipped only when the note is unmarked, holds the same change to the second and
  // was seen less than one day ago. For example, a note seen yesterday at 10:00 is skipped at
  // 09:00 today and rewritten at 11:00. A marked note is always rewritten, so that a live row can
  // clear its mark.
  if (found && droppedAt == 0.0 && sameSecond(driverDate(select_->value(0)), changed) &&
      driverDate(select_->value(1)) > now - 1.0)
    return true;
  // An existing note is updated and binds V. A new one is inserted with a fresh GUID as its id and
  // no dropped value.
  DbStatement &write = found ? *update_ : *insert_;
  // A changed of 0 binds NULL.
  const QString changedText = boundDateText(changed);
  const bool ok = bindRow(write) &&
                  write.bindValue(QStringLiteral("D"), changedText.isEmpty() ? DbValue() : DbValue(changedText)) &&
                  write.bindValue(QStringLiteral("S"), DbValue(boundDateText(now))) &&
                  (found ? write.bindValue(QStringLiteral("V"), DbValue(live ? 1 : 0))
                         : write.bindValue(QStringLiteral("I"), DbValue(NewGuidString()))) &&
                  write.execute();
  if (!ok) error_ = failedNote(code_, write.lastError().text);
  return ok;
}

bool TShownTreeRows::Dropped(const QString &table, const QString &link, const QString &key, TDateTime markedAt) {
  // Only an existing note is updated, and its seen is set to now. Where no note matches, nothing
  // is written.
  if (!prepare()) return false;
  // The mark as its row stores it, so that the later file's row finds it.
  if (bindRow(*dropped_, table, link, key) &&
      dropped_->bindValue(QStringLiteral("D"), DbValue(boundDateText(storedSecond(markedAt)))) &&
      dropped_->bindValue(QStringLiteral("S"), DbValue(boundDateText(Now()))) && dropped_->execute())
    return true;
  error_ = failedNote(code_, dropped_->lastError().text);
  return false;
}

bool treeRowShownBy(TnmqCustomConnection *connection, const QString &code, const QString &table, const QString &link,
                    const QString &key, TDateTime changed, bool &shown, QString &error) {
  shown = false;
  QString reason;
  const std::unique_ptr<DbStatement> st = runOwnStatement(
      connection, QStringLiteral("select changed from ") + kTable + kRow,
      {{QStringLiteral("C"), code.trimmed()},
       {QStringLiteral("T"), table.toLower()},
       {QStringLiteral("L"), link.toLower()},
       {QStringLiteral("K"), key}},
      reason);
  if (!st) {
    // Without the notes' table no file showed a row yet.
    if (reason.contains(QLatin1String("ORA-00942"))) return true;
    error = reason;
    return false;
  }
  if (st->next()) {
    // shown holds only when the stored change equals changed to the second. A NULL stored change
    // reads as 0.
    shown = sameSecond(driverDate(st->value(0)), changed);
    return true;
  }
  // No row and no error is a plain "not shown".
  if (!st->lastError().isError()) return true;
  error = st->lastError().text;
  return false;
}

bool pruneShownTreeRows(TnmqCustomConnection *connection, int days, QString &error) {
  // The table is made first, so a missing table is created rather than failing the delete.
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  // B is now less days whole days. With days = 30, every note last seen more than 30 days ago
  // goes. Only success counts; the statement itself is dropped.
  return runOwnStatement(connection,
                         QStringLiteral("delete from ") + kTable + QStringLiteral(" where seen < ") +
                             boundDateTimeSql(connection, QStringLiteral("B")),
                         {{QStringLiteral("B"), boundDateText(Now() - days)}}, error) != nullptr;
}
