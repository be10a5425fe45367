// When an import last wrote each detail row of a record tree, as the
// installation keeps it in its table kvd_d1725: one note a row (its table
// in lower case and its key), set to this side's clock each time an import
// writes the row (inserted, changed or marked deleted), in the import's
// transaction, so the note comes and goes with the row.
//
// A participant's file whose root is older than this side's does not bring
// back a detail this side lacks although an import wrote it here after the
// file's row changed: this side had it and deleted it outright since.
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
  std::unique_ptr<DbStatement> update_, insert_;
  QString error_;
};

// Makes the notes' table where the database lacks it (the start makes
// it): the notes call it once, before their first write. False with the
// database's reason in error.
bool ensureTreeDetailTables(TnmqCustomConnection *connection, QString &error);

// When an import last wrote the row of that key in table; 0 when no note
// is kept. False with the database's reason in error.
bool readTreeDetailNote(TnmqCustomConnection *connection, const QString &table, const QString &key,
                        TDateTime &written, QString &error);

// Removes the notes written more than days days before now. False with
// the database's reason in error.
bool pruneTreeDetailNotes(TnmqCustomConnection *connection, int days, QString &error);
