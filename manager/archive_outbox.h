// The archives of one participant's run on their way into its output
// folder. Staging copies each archive whole from the run's own folder
// below "Temp" (Temp/<identity>) beside its final name, as the name + "."
// + the installation's identity + ".part", which no importer reads; only
// after the participant's stamp is in the database do the staged copies
// take their names. The run locks each staged copy before it writes it
// (an exclusive lock on the open file, as the import locks the files it
// takes; the system drops it when the run ends, however it ends) and holds
// it until the copy has its name. A run killed in between leaves staged
// copies that the participant's next run settles: a copy of a run that
// was stamped is renamed, and so it reaches the output folder whatever
// identity staged it (the identity changes when the program ini moves or
// the host is renamed, and a standby sharing the database has its own),
// as the database keeps with the stamp which identity staged the run; an
// unstamped copy of this installation is removed, as its rows go out again
// with the next export. A copy whose lock another run holds belongs to a
// run that lives: settling passes it by, and that run publishes it.
//
// Nothing lists the output folder, which may hold archives by the
// thousand that no one collects: the run's own folder holds the archives
// whose staged copies the participant may still have to settle, and the
// names below "Temp" (the identities of the installations that write the
// folder, and the archives earlier versions packed in "Temp" itself) say
// which staged names to look up.
//
// Two installations may write one output folder. Each removes only
// unstamped copies marked with its own identity, publishes another
// identity's copies only when its database says that identity staged a
// stamped run of that second (a second database, whose run had the same
// second, says no such thing), publishes the unmarked
// "<name>.part" copies of its participant's code that earlier versions
// left (their stamps are not to be read here; a copy delivered twice is
// harmless, a lost one is not), and no copy ever takes a name that is
// taken.
//
// Everything happens in the folders as they were opened for the run:
// whoever may make entries there cannot have a copy written, renamed or
// removed through a link.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/date_time.h"
#include "platform/own_folder.h"

struct TStampedRun;

class TArchiveOutbox {
 public:
  // Takes the run's output folder, its "Temp" and the run's own folder
  // below it (all opened by the caller; Temp and source may stay closed
  // where they do not exist and the run exports nothing), and the
  // installation's identity, which its staged copies carry, and how many
  // participants (the run's own included) have codes that give the same
  // archive names. Copies staged in the folder held before are forgotten,
  // not removed: the participant's next run settles them.
  void Hold(TOwnFolder folder = {}, TOwnFolder temp = {}, TOwnFolder source = {}, const QString &marker = {},
            int alike = 1);
  const TOwnFolder &Folder() const { return folder_; }
  const TOwnFolder &Source() const { return source_; }
  // The identity the staged copies carry.
  const QString &Marker() const { return marker_; }

  // The name of the archive that is to pack the run's transport file
  // packed (a name without folder): zipFileName(packed), or, where an
  // archive of another transport file holds that name in the output folder
  // or in the run's own folder (a participant whose code differs only by a
  // blank, a dot or "_" ran in the same second), the same name with the
  // first later second in its time field that no archive holds. The
  // transport file inside keeps its name and so the run's time and code,
  // which is all that a peer and the settling read. Empty, with the reason
  // in Error(), where a name on the way holds an archive of the same
  // transport file (a run of the same second not yet fetched: it is never
  // overwritten, nor sent twice under two names) or an entry that cannot be
  // read as an archive, and where a later second up to which that run's
  // archive may have moved still holds it (the seconds before it fetched).
  QString ArchiveName(const QString &packed);
  // Copies each archive (names in Source()) into the held folder under its
  // staged name, locked for this run until Publish or Discard. Refuses an
  // archive whose name the folder holds already, in any form, a copy
  // staged by another installation included. False at the first failure,
  // with nothing of this call left staged and the reason in Error().
  bool Stage(const QStringList &archives);
  // Gives every staged copy its final name. A copy that went meanwhile is
  // published already when its final name holds the same archive (another
  // run renamed it), else staged again from Source(); every copy is in
  // place, and no name taken meanwhile, before the first is renamed. A
  // final name that is taken is never replaced. False when a copy cannot
  // be staged again or renamed, with the reason in Error(); the copies not
  // renamed stay staged (Discard removes them).
  bool Publish();
  // Removes the staged copies and lets go of them.
  void Discard();
  const QString &Error() const { return error_; }

  // Settles the staged copies that earlier runs of participant code left in
  // the held folder, lastRepli being its stamp and runs its kept stamped
  // runs, as the database keeps them (readStampedRuns): a copy of this
  // installation whose run time (in its name) is not after the stamp is
  // renamed to its final name, any other of its copies removed; a copy of
  // another identity is renamed when its run time is not after the stamp
  // and a kept run of that second names that identity, or is the stamp's
  // run of an earlier version (which kept no identity); an unmarked one
  // always. Copies that pack another participant's transport file (a code
  // that differs only by a blank, a dot or "_" gives the same archive names)
  // and copies whose lock a live run holds are left alone. False when a
  // copy cannot be settled, with the reason, which names it, in error.
  bool Settle(const QString &code, TDateTime lastRepli, const QList<TStampedRun> &runs, QString &error) const;
  // Empties the run's own folder for a run of participant code, the
  // archives of other participants aside: their staged copies may still
  // wait for their own participant's next run.
  void ClearSource(const QString &code) const;
  // The staged name of a final name.
  QString StagedName(const QString &finalName) const;
  // Whether the archives of the participants of the two codes get the same
  // names in the same second.
  static bool AlikeCodes(const QString &code, const QString &other);

 private:
  // A staged copy of this run: its final name and the lock on it.
  struct TStagedCopy {
    QString name;
    TFileDescriptor lock;
    bool published = false;  // by another run, under its final name
  };
  bool taken(const QString &finalName);
  // The entries of the output folder that hold the final name: the archive
  // and its staged copies (of the other installations markers), this
  // installation's included where it is a file.
  QStringList holders(const QString &finalName, const QStringList &markers) const;
  QString movedArchive(const QString &natural, const QString &packed) const;
  TFileDescriptor stageOne(const QString &archive);
  bool ready(TStagedCopy &copy);
  bool publishedElsewhere(const QString &finalName) const;
  bool publishOne(const QString &staged, const QString &finalName) const;
  // Settles the participant's copies staged from the folder from (Temp
  // itself when marker is empty) under marker.
  bool settleFrom(const TOwnFolder &from, const QString &marker, const QString &code, TDateTime lastRepli,
                  const QList<TStampedRun> &runs, QString &error) const;
  // The identities of the other installations that write the folder.
  QStringList otherMarkers() const;

  TOwnFolder folder_;
  TOwnFolder temp_;
  TOwnFolder source_;
  QString marker_;
  int alike_ = 1;  // participants whose archive names are alike
  QStringList others_;  // otherMarkers() as Stage or Publish last read them
  std::vector<TStagedCopy> staged_;  // the copies whose staged name exists
  QString error_;
};
