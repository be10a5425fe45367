// The import log's entries of the transport files the folder import took:
// a row "TRANSIMP_OK" of KVD_D91 with the file's name without folder and
// extension and its MD5, written once the file's rows are saved. A file
// that a stopped run had taken but not yet removed is looked up here: when
// the log lists it, its rows are in and it is removed, not imported again.
// The entries are kept for a number of days: a file delivered again after
// that is imported again. Beside them, one row "TRANSIMP_MARK" for each
// installation that marked a file it imported into this database; these
// stay. While a file is imported, one row "TRANSIMP_PART" keeps how far
// its import got (block and row, where in the file that is, and in
// INFO_3 the last rowid a block's WHERE wrote, with its key), written
// with each commit of its rows and removed with its entry, so a run that
// stopped in between (its budget, a failure, a kill) goes on there instead
// of writing the rows again.
// A file whose marked name would be too long for the file system is
// taken under a shorter name: a row "TRANSIMP_NAME" keeps the name it
// arrived with, for as long as the entries of imported files after the
// last run that found the file waiting.
#pragma once

#include <QString>

#include "foundation/failure_text.h"

class TnmqCustomConnection;

// Where in the transport file an import got: the byte offset of the
// header of the block it is in, and that of the next row it has not yet
// taken (after the header when none of the block's). Unknown (-1) where
// the rows before cannot be passed over by a seek: an earlier version's
// note, or a file whose earlier blocks leave something for its end.
struct TImportPlace {
  qint64 header = -1;
  qint64 row = -1;
  bool known() const { return header >= 0 && row >= header; }
  bool operator==(const TImportPlace &) const = default;
};

// How far the rows a block's WHERE selects are written, in rowid order:
// the last rowid written and that row's key where it has one, so that a
// pass which finds another row under that rowid (the table rebuilt
// meanwhile, its rowids numbered anew) starts the block's WHERE again.
struct TSelectedPlace {
  qint64 rowid = 0;  // 0: none written
  bool keyed = false;
  QString key;
  bool operator==(const TSelectedPlace &) const = default;
};

// The fewest days a file's progress is kept, whatever the setting.
inline constexpr int kProgressKeptDays = 400;

// Removes the folder import's own entries (those Record writes) written
// more than days days ago, a progress more than the longer of days and
// kProgressKeptDays; every other entry of KVD_D91 stays. False with the
// database's reason in error.
bool pruneImportLog(TnmqCustomConnection *connection, int days, TFailureText &error);

class TImportLog {
 public:
  // Looks once whether the connection's database has the table with the
  // columns written here. The connection must outlive this.
  explicit TImportLog(TnmqCustomConnection *connection);

  // Whether the database keeps the log; without it nothing is written and
  // nothing is listed.
  bool Available() const { return available_; }
  // Sets listed to whether the log holds the file (a name without folder)
  // with that MD5. False with the database's reason in error when the log
  // cannot be read.
  bool Lists(const QString &fileName, const QString &md5, bool &listed, TFailureText &error) const;
  // Adds the file's entry (in the connection's open transaction when there
  // is one). False with the database's reason in error.
  bool Record(const QString &fileName, const QString &md5, TFailureText &error) const;
  // How far an earlier import of the file got: the blocks before block
  // (from 1) are in, and of that block its first rows; 0 and 0 when none
  // stopped in it. place: where that is in the file, when the note says.
  // selected: within a block none of whose rows are in yet, how far the
  // rows its WHERE selects are written; none when the note says none.
  bool Progress(const QString &fileName, const QString &md5, int &block, int &rows, TFailureText &error,
                TImportPlace *place = nullptr, TSelectedPlace *selected = nullptr) const;
  // Keeps how far the import got, in the connection's open transaction
  // (the one of the rows it counts), with where that is in the file when
  // known, and how far the block's WHERE got.
  bool NoteProgress(const QString &fileName, const QString &md5, int block, int rows, TFailureText &error,
                    const TImportPlace &place = {}, const TSelectedPlace &selected = {}) const;
  // Removes the file's progress (the file is whole).
  bool ForgetProgress(const QString &fileName, const QString &md5, TFailureText &error) const;
  // Notes once that the installation of that identity marks the files it
  // imports into this database (a row "TRANSIMP_MARK"), so that any run on
  // this database may settle them after that installation is gone or has
  // changed its identity. False with the database's reason in error.
  bool NoteMarker(const QString &identity, TFailureText &error) const;
  // Sets known to whether NoteMarker noted that identity here.
  bool KnowsMarker(const QString &identity, bool &known, TFailureText &error) const;
  // Notes that the file which arrived as name is taken as shortName, before
  // it is; where the log notes it already, renews the note's date. False
  // with the database's reason in error.
  bool NoteName(const QString &shortName, const QString &name, TFailureText &error) const;
  // Sets name to the name NoteName noted for shortName; empty when none.
  bool NameOf(const QString &shortName, QString &name, TFailureText &error) const;

 private:
  TnmqCustomConnection *connection_;
  bool available_;
};
