// The detail rows of record trees that each participant's files showed it
// holding, as the installation keeps them in its table kvd_d1727: one note
// a participant (its code) and detail row (its table and the link column
// that ties it to its parent, both in lower case, and its key), holding the
// row's latest change as the participant's last file showed it and when
// that was. Written by the import of the participant's files, for every
// row of a tree's detail block, whether the row is written here or not, in
// the import's transaction, so a note comes and goes with the file's rows.
//
// A participant's file whose root lacks a detail dropped it only where an
// earlier file of that participant showed the very row, as this side holds
// it now, through that tree: the participant had it. A row this side sent
// it may not have reached it yet (an archive held on its way, files that
// cross), and a row that came here otherwise (a flat line, another
// definition's line, the online copy, an import from another participant)
// shows nothing of what the participant holds: such a row stays.
#pragma once

#include <QString>
#include <memory>

#include "platform/date_time.h"

class DbStatement;
class TnmqCustomConnection;

// The notes of one import of a participant's file, written on its
// connection inside the import's transaction.
class TShownTreeRows {
 public:
  TShownTreeRows(TnmqCustomConnection *connection, const QString &code);
  ~TShownTreeRows();
  TShownTreeRows(const TShownTreeRows &) = delete;
  TShownTreeRows &operator=(const TShownTreeRows &) = delete;

  // Notes that the participant's file showed the detail row as changed (its
  // latest change). A row shown again as it was costs a look-up; its note
  // is written again once a day, so that its age says when it was last
  // shown. False with the reason in Error(); the file's rows must not be
  // committed then.
  // droppedAt: the date of the deletion this side marked when an earlier
  // file of the participant lacked the row (Dropped), 0 when none. A live
  // row shown makes the mark forgotten: the participant holds the row. A
  // row shown deleted keeps it: that is this side's own mark come back
  // from the participant that took it, or a deletion that outranks it
  // anyway, and a later part of the participant's run may still carry the
  // row live.
  bool Shown(const QString &table, const QString &link, const QString &key, TDateTime changed, bool live,
             TDateTime &droppedAt);
  // Notes that the participant's file lacked the row, which this side
  // marked deleted (its latest change now `markedAt`, noted to the second
  // its row stores). The note is kept for the retention from now on, so a
  // later part of the participant's run finds it.
  bool Dropped(const QString &table, const QString &link, const QString &key, TDateTime markedAt);
  const QString &Error() const { return error_; }

 private:
  bool prepare();
  bool bindRow(DbStatement &st, const QString &table, const QString &link, const QString &key) const;

  TnmqCustomConnection *connection_;
  QString code_;
  std::unique_ptr<DbStatement> select_, update_, insert_, dropped_;
  QString error_;
};

// Whether a file of the participant of that code showed the detail row of
// key (in table, tied by link) as this side holds it now (its latest
// change `changed`). False with the database's reason in error.
bool treeRowShownBy(TnmqCustomConnection *connection, const QString &code, const QString &table, const QString &link,
                    const QString &key, TDateTime changed, bool &shown, QString &error);

// Removes the notes last shown more than days days before now. False with
// the database's reason in error.
bool pruneShownTreeRows(TnmqCustomConnection *connection, int days, QString &error);
