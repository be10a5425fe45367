// When an import last wrote each detail row of a record tree, as the
// installation keeps it in its table kvd_d1725: one note a row (its table
// in lower case and its key), set to this side's clock (never before the
// moment the latest stamped run sent its rows) each time an import writes
// the row (inserted, changed or marked deleted), in the import's
// transaction, so the note comes and goes with the row.
//
// A relayed row keeps the change date its origin gave it, which may lie
// long before it arrived here; whether a participant can have had it from
// this side is judged from when this side really had it (see
// next_export_bound.h).
#pragma once

#include <QString>
#include <memory>

#include "platform/date_time.h"

class DbStatement;
class TnmqCustomConnection;

// The notes of one import call, written on its connection.
class TTreeDetailNotes {
 public:
  explicit TTreeDetailNotes(TnmqCustomConnection *connection);
  ~TTreeDetailNotes();
  TTreeDetailNotes(const TTreeDetailNotes &) = delete;
  TTreeDetailNotes &operator=(const TTreeDetailNotes &) = delete;

  // Notes that the row of that key in table is written now. False with the
  // reason in Error(); the row must not be committed then.
  bool Note(const QString &table, const QString &key);
  const QString &Error() const { return error_; }

 private:
  bool prepare();

  TnmqCustomConnection *connection_;
  // The latest moment a run sent its rows, read once: a note is never
  // earlier, so that no run written before the note counts as having
  // carried the row (stamped_runs.h).
  TDateTime floor_ = 0.0;
  std::unique_ptr<DbStatement> update_, insert_;
  QString error_;
};

// Makes the tables of the notes and, where the participants' table lets
// it, of the stamped runs where the database lacks them (the start makes
// them): the notes call it once, before their first write. False with the
// database's reason in error when the notes' table could not be made.
bool ensureTreeDetailTables(TnmqCustomConnection *connection, QString &error);

// When an import last wrote the row of that key in table; 0 when no note
// is kept. False with the database's reason in error.
bool readTreeDetailNote(TnmqCustomConnection *connection, const QString &table, const QString &key,
                        TDateTime &written, QString &error);

// The latest note of any row; 0 when none is kept. False with the
// database's reason in error.
bool latestTreeDetailNote(TnmqCustomConnection *connection, TDateTime &latest, QString &error);

// Removes the notes written more than days days before now, and notes that
// the notes are whole only from then on. False with the database's reason
// in error.
bool pruneTreeDetailNotes(TnmqCustomConnection *connection, int days, QString &error);

// Notes that the notes are whole from now on: the table is new on a
// database whose imports an earlier version wrote without notes. False
// with the database's reason in error.
bool beginTreeDetailNotes(TnmqCustomConnection *connection, QString &error);

// From when on every import's write of a detail is noted; 0 when the
// notes are whole since the database was made. A row without a note may
// have been written by an import up to then. False with the database's
// reason in error.
bool readTreeDetailNotesSince(TnmqCustomConnection *connection, TDateTime &since, QString &error);
