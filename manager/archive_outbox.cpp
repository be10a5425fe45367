// Staging, publishing and settling a participant's archives.
#include "manager/archive_outbox.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_routines.h"
#include "foundation/path_routines.h"
#include "platform/fault_point.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"
#include "platform/zip_extract.h"
#include "replication/bookkeeping/stamped_runs.h"
#include "replication/file/archives.h"

namespace {

// The failures name the file and, in brackets, the system's reason (the
// errno of the step that failed).
QString withReason(const QString &sentence, int error) {
  return sentence + QStringLiteral(" (") + systemErrorText(error != 0 ? error : EIO) + QLatin1Char(')');
}

QString copyFailure(const QString &archive, const QString &folder, int error) {
  return withReason(protocolText(u"Die Datei %1 konnte nicht nach %2 kopiert werden.", archive, folder), error);
}

QString renameFailure(const QString &staged, const QString &finalName, int error) {
  return withReason(protocolText(u"Die Datei %1 konnte nicht in %2 umbenannt werden.", staged, finalName), error);
}

QString deleteFailure(const QString &file, int error) {
  return withReason(protocolText(u"Die Datei %1 konnte nicht gelöscht werden.", file), error);
}

// The participant's code as its archive names carry it.
QString archiveCode(const QString &code) {
  QString name = getFileName(zipFileName(code));
  name.chop(4);  // ".zip"
  return name;
}

// An archive name of the participant taken apart: the run time in it (-1
// when the name is none of the participant's archives) and what follows
// the run time in the name of the transport file it packs. The pattern is
// fixed; the code is compared as text. Archive names make a blank or a dot
// in a code "_", so the packed name, which keeps the code as it is, tells
// apart codes alike.
struct ParticipantArchive {
  TDateTime runTime = -1.0;
  QString packedTail;  // "_" code "_" definition "_" line [file] ".trp"
};

// The archive name of a run's transport file, of any participant.
QRegularExpressionMatch runArchiveName(const QString &name) {
  static const QRegularExpression pattern(QStringLiteral("^REPLI_(\\d\\d)(\\d\\d)(\\d\\d)_(\\d\\d)(\\d\\d)(\\d\\d)_(.+)_"
                                                         "(\\d+)_(\\d+)_trp\\.zip$"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern.match(name);
}

// What follows the code in a run's archive name: the definition's and the
// line's number and, where the line went into several files, the file's.
// Read after the code, which may itself hold "_" and digits.
QRegularExpressionMatch archiveNumbers(const QString &rest) {
  static const QRegularExpression pattern(QStringLiteral("^_(\\d+)_(\\d+)(_\\d{5})?_trp\\.zip$"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern.match(rest);
}

// "REPLI_" and the run time "yymmdd_hhnnss" go before the code, in the
// names of transport files and archives alike.
constexpr qsizetype kTimeAt = 6;
constexpr qsizetype kCodeAt = 20;

// The run time that the name's time field (yymmdd_hhnnss at kTimeAt)
// shows; -1 when it shows none.
TDateTime nameTime(const QString &name) {
  static const QRegularExpression pattern(QStringLiteral("^REPLI_(\\d\\d)(\\d\\d)(\\d\\d)_(\\d\\d)(\\d\\d)(\\d\\d)_"));
  const QRegularExpressionMatch m = pattern.match(name);
  TDateTime date = 0.0, time = 0.0;
  if (!m.hasMatch() ||
      !TryEncodeDate(2000 + m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), date) ||
      !TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), 0, time))
    return TDateTime(-1.0);
  return date + time;
}

ParticipantArchive participantArchive(const QString &name, const QString &code) {
  const QString stem = archiveCode(code);
  ParticipantArchive archive;
  if (!runArchiveName(name).hasMatch() || name.mid(kCodeAt, stem.size()) != stem) return archive;
  const QRegularExpressionMatch n = archiveNumbers(name.mid(kCodeAt + stem.size()));
  if (!n.hasMatch()) return archive;
  archive.runTime = nameTime(name);
  archive.packedTail = QLatin1Char('_') + code + QLatin1Char('_') + n.captured(1) + QLatin1Char('_') + n.captured(2) +
                       n.captured(3) + QStringLiteral(".trp");
  return archive;
}

// The run time of the participant's transport file that the archive file
// (a path to read it by) packs: the one in the packed name, as an archive
// whose name held another participant's archive already carries a later
// second in its own name; -1 where it packs another participant's file,
// whose code the archive name shows alike. One that cannot be read is
// taken by its name alone.
TDateTime packedRunTime(const QString &file, const ParticipantArchive &archive) {
  if (archive.runTime < 0.0) return -1.0;
  const QString packed = TZipExtract(file).FirstEntryName();
  if (packed.isEmpty()) return archive.runTime;
  return packed.mid(kCodeAt - 1) == archive.packedTail ? nameTime(packed) : TDateTime(-1.0);
}

// Half a second: a stamp and a run time in a name hold whole seconds.
constexpr TDateTime kHalfSecond = 0.5 / 86400.0;

// Whether the database says that the identity marker staged a stamped run
// of the copy's second: a kept run of that second names it, or is the
// stamp's run of an earlier version, which kept no identity.
bool stagedByStampedRun(const QList<TStampedRun> &runs, TDateTime runTime, TDateTime lastRepli,
                        const QString &marker) {
  const TStampedRun *run = stampingRun(runs, runTime);
  return run && (run->stagedBy == marker || (run->stagedBy.isEmpty() && runTime >= lastRepli - kHalfSecond));
}

// Whether the two open files hold the same bytes.
bool sameContent(int a, int b) {
  struct stat sa, sb;
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
  constexpr size_t kChunk = 1 << 16;
  std::vector<char> left(kChunk), right(kChunk);
  for (off_t at = 0; at < sa.st_size;) {
    const ssize_t n = ::pread(a, left.data(), kChunk, at);
    if (n <= 0 || ::pread(b, right.data(), size_t(n), at) != n || std::memcmp(left.data(), right.data(), size_t(n)) != 0)
      return false;
    at += n;
  }
  return true;
}

}  // namespace

void TArchiveOutbox::Hold(TOwnFolder folder, TOwnFolder temp, TOwnFolder source, const QString &marker, int alike) {
  folder_ = std::move(folder);
  temp_ = std::move(temp);
  source_ = std::move(source);
  marker_ = marker;
  alike_ = alike;
  others_.clear();
  staged_.clear();
}

QString TArchiveOutbox::StagedName(const QString &finalName) const {
  return finalName + QLatin1Char('.') + marker_ + QStringLiteral(".part");
}

bool TArchiveOutbox::AlikeCodes(const QString &code, const QString &other) {
  return archiveCode(code) == archiveCode(other);
}

QStringList TArchiveOutbox::otherMarkers() const {
  QStringList markers = temp_.Folders();
  markers.removeAll(marker_);
  return markers;
}

// Whether the folder holds the final name, or a staged copy of it that is
// not this run's: another installation's run of a participant with the
// same code in the same second, or an earlier version's. Each name is
// looked up, never listed.
bool TArchiveOutbox::taken(const QString &finalName) {
  QStringList names{finalName, finalName + QStringLiteral(".part")};
  for (const QString &marker : others_) names << finalName + QLatin1Char('.') + marker + QStringLiteral(".part");
  if (std::none_of(names.begin(), names.end(), [this](const QString &name) { return folder_.Holds(name); }))
    return false;
  error_ = protocolText(u"Die Datei %1 ist im Ausgangsverzeichnis schon vorhanden.", folder_.Path() + finalName);
  return true;
}

QStringList TArchiveOutbox::holders(const QString &finalName, const QStringList &markers) const {
  QStringList names{finalName, finalName + QStringLiteral(".part")};
  for (const QString &marker : markers) names << finalName + QLatin1Char('.') + marker + QStringLiteral(".part");
  names.removeIf([this](const QString &name) { return !folder_.Holds(name); });
  // A copy this installation staged for another participant; anything
  // else under that name refuses the staging itself, as it always did.
  if (folder_.HoldsFile(StagedName(finalName))) names << StagedName(finalName);
  return names;
}

// The archive of a later second than the natural name's that packs the
// same transport file: the names of the participant's archives (its code,
// definition and line) are listed once and those after it read.
QString TArchiveOutbox::movedArchive(const QString &natural, const QString &packed) const {
  const QString stamp = natural.mid(kTimeAt, kCodeAt - 1 - kTimeAt);
  for (const QString &name : folder_.Files(QStringLiteral("REPLI_??????_??????") + natural.mid(kCodeAt - 1)))
    if (nameTime(name) >= 0.0 && name.mid(kTimeAt, kCodeAt - 1 - kTimeAt) > stamp &&
        TZipExtract(folder_.HeldPath() + name).FirstEntryName() == packed)
      return name;
  return QString();
}

QString TArchiveOutbox::ArchiveName(const QString &packed) {
  const QString natural = getFileName(zipFileName(packed));
  // A name without a run time (none this program packs) never moves.
  const bool movable = nameTime(natural) >= 0.0;
  const QDateTime runTime(QDate(2000 + natural.mid(kTimeAt, 2).toInt(), natural.mid(kTimeAt + 2, 2).toInt(),
                                natural.mid(kTimeAt + 4, 2).toInt()),
                          QTime(natural.mid(kTimeAt + 7, 2).toInt(), natural.mid(kTimeAt + 9, 2).toInt(),
                                natural.mid(kTimeAt + 11, 2).toInt()),
                          Qt::UTC);
  const auto nameAt = [&](qint64 later) {
    return later == 0 ? natural
                      : natural.left(kTimeAt) + runTime.addSecs(later).toString(QStringLiteral("yyMMdd_HHmmss")) +
                            natural.mid(kCodeAt - 1);
  };
  const QStringList markers = otherMarkers();
  // What each second's name holds, each looked at and read once.
  enum class Held { Free, Other, Same, Unread };
  std::vector<Held> seconds;
  const auto heldAt = [&](qint64 later) {
    while (qint64(seconds.size()) <= later) {
      const QString name = nameAt(qint64(seconds.size()));
      const QStringList held = holders(name, markers);
      // An archive the run's own folder holds under the name is another
      // participant's, kept there for that participant's next run; anything
      // else there fails the packing, as it always did.
      Held what = held.isEmpty() && !source_.HoldsFile(name) ? Held::Free : Held::Other;
      for (const QString &holder : held) {
        // An archive of another transport file lets the name move; a link
        // is not read.
        const QString other =
            folder_.HoldsFile(holder) ? TZipExtract(folder_.HeldPath() + holder).FirstEntryName() : QString();
        if (other == packed)
          what = Held::Same;
        else if (other.isEmpty() && what != Held::Same)
          what = Held::Unread;
      }
      seconds.push_back(what);
    }
    return seconds[size_t(later)];
  };
  const auto refuse = [&](qint64 later) {
    error_ = protocolText(u"Die Datei %1 ist im Ausgangsverzeichnis schon vorhanden.", folder_.Path() + nameAt(later));
    return QString();
  };
  for (qint64 later = 0;; ++later) {
    const Held held = heldAt(later);
    if (held == Held::Free) {
      // This file's archive that the archives of participants whose codes
      // are alike moved on stays its only one, also where the seconds
      // before it were fetched meanwhile, however far it moved.
      if (movable && alike_ > 1)
        if (const QString moved = movedArchive(natural, packed); !moved.isEmpty()) {
          error_ = protocolText(u"Die Datei %1 ist im Ausgangsverzeichnis schon vorhanden.", folder_.Path() + moved);
          return QString();
        }
      return nameAt(later);
    }
    if (held != Held::Other || !movable) return refuse(later);
  }
}

// One archive copied whole into its staged name, made anew (nothing that
// lies there, a link say, is written through) and locked before a byte is
// written: the lock, invalid on failure.
TFileDescriptor TArchiveOutbox::stageOne(const QString &archive) {
  if (taken(archive)) return {};
  const QString staged = StagedName(archive);
  errno = 0;
  const TFileDescriptor in = source_.ReadFile(archive);
  TFileDescriptor out = in.valid() ? folder_.CreateFile(staged) : TFileDescriptor();
  int error = errno;
  if (out.valid()) {
    TFileDescriptor lock = folder_.LockEntry(staged);
    if (lock.valid() && copyOpenFile(in.get(), out.get()) == 0 && out.close() == 0) return lock;
    error = errno;
    folder_.RemoveFile(staged);  // made here, so it goes
  }
  error_ = copyFailure(source_.Path() + archive, folder_.Path(), error);
  return {};
}

bool TArchiveOutbox::Stage(const QStringList &archives) {
  others_ = otherMarkers();
  std::vector<TStagedCopy> staged;
  for (const QString &archive : archives) {
    TFileDescriptor lock = stageOne(archive);
    if (!lock.valid()) {
      for (const TStagedCopy &copy : staged) folder_.RemoveFile(StagedName(copy.name));
      return false;
    }
    staged.push_back({archive, std::move(lock)});
    faultPoint("stage-done");
  }
  for (TStagedCopy &copy : staged) staged_.push_back(std::move(copy));
  return true;
}

// Whether the final name holds the very archive of the run's folder: a
// copy another run published all the same.
bool TArchiveOutbox::publishedElsewhere(const QString &finalName) const {
  const TFileDescriptor published = folder_.ReadFile(finalName);
  const TFileDescriptor archive = published.valid() ? source_.ReadFile(finalName) : TFileDescriptor();
  return archive.valid() && sameContent(published.get(), archive.get());
}

// Whether the copy may take its name: staged with its name free, published
// by another run, or staged again.
bool TArchiveOutbox::ready(TStagedCopy &copy) {
  if (folder_.HoldsFile(StagedName(copy.name))) return !taken(copy.name);
  if (publishedElsewhere(copy.name)) {
    copy.published = true;
    return true;
  }
  copy.lock = stageOne(copy.name);
  return copy.lock.valid();
}

bool TArchiveOutbox::publishOne(const QString &staged, const QString &finalName) const {
  return folder_.RenameFileNoReplace(staged, folder_, finalName);
}

bool TArchiveOutbox::Publish() {
  // All of the run's archives go out, or none: a copy that someone moved
  // away is staged again from the run's own folder before any is renamed.
  others_ = otherMarkers();
  for (TStagedCopy &copy : staged_)
    if (!ready(copy)) return false;
  while (!staged_.empty()) {
    TStagedCopy &copy = staged_.front();
    const QString staged = StagedName(copy.name);
    // One that goes between that look and its rename was published by
    // another run, or is staged once more.
    const auto again = [&] {
      if (errno != ENOENT) return false;
      if (publishedElsewhere(copy.name)) return true;
      copy.lock = stageOne(copy.name);
      return copy.lock.valid() && publishOne(staged, copy.name);
    };
    if (!copy.published && !publishOne(staged, copy.name) && !again()) {
      error_ = renameFailure(folder_.Path() + staged, folder_.Path() + copy.name, errno);
      return false;
    }
    staged_.erase(staged_.begin());
    faultPoint("publish");
  }
  return true;
}

void TArchiveOutbox::Discard() {
  for (const TStagedCopy &copy : staged_)
    if (!copy.published) folder_.RemoveFile(StagedName(copy.name));
  staged_.clear();
}

bool TArchiveOutbox::Settle(const QString &code, TDateTime lastRepli, const QList<TStampedRun> &runs,
                            QString &error) const {
  if (!settleFrom(source_, marker_, code, lastRepli, runs, error)) return false;
  if (!temp_.IsOpen()) return true;
  // What earlier versions packed in Temp itself, and what was staged under
  // another identity: this installation's earlier one, a standby's.
  if (!settleFrom(temp_, QString(), code, lastRepli, runs, error)) return false;
  for (const QString &marker : otherMarkers()) {
    TOwnFolder other;
    if (other.OpenSub(temp_, marker, false) && !settleFrom(other, marker, code, lastRepli, runs, error))
      return false;
  }
  return true;
}

bool TArchiveOutbox::settleFrom(const TOwnFolder &from, const QString &marker, const QString &code,
                                TDateTime lastRepli, const QList<TStampedRun> &runs, QString &error) const {
  const bool own = !marker.isEmpty() && marker == marker_;
  for (const QString &finalName : from.Files(QStringLiteral("*.zip"))) {
    const ParticipantArchive archive = participantArchive(finalName, code);
    if (archive.runTime < 0.0) continue;
    const QString name = marker.isEmpty() ? finalName + QStringLiteral(".part")
                                          : finalName + QLatin1Char('.') + marker + QStringLiteral(".part");
    if (!folder_.HoldsFile(name)) continue;
    const TDateTime runTime = packedRunTime(folder_.HeldPath() + name, archive);
    if (runTime < 0.0) continue;
    const bool stamped = lastRepli > 0.0 && runTime <= lastRepli + kHalfSecond;
    // Another identity's copy is this installation's only when the
    // database says that identity staged a stamped run of its second (by
    // whichever, where an earlier version set the stamp); any other is
    // another installation's to settle, as one of a second database's run
    // in the stamp's second.
    if (!own && !marker.isEmpty() && !(stamped && stagedByStampedRun(runs, runTime, lastRepli, marker)))
      continue;
    // An earlier version's copy goes out whatever its run time: its stamp
    // is not to be read here, and a copy delivered twice is harmless.
    const bool publish = !own || stamped;
    // Held while it is settled; one that a live run holds is that run's,
    // and one gone meanwhile was settled by another run.
    const TFileDescriptor lock = folder_.LockEntry(name);
    if (!lock.valid() && (errno == EWOULDBLOCK || errno == ENOENT)) continue;
    const bool settled = lock.valid() && (publish ? publishOne(name, finalName)
                                                  : folder_.RemoveFile(name) || errno == ENOENT);
    if (!settled) {
      const int reason = lock.valid() ? errno : EIO;
      error = publish ? renameFailure(folder_.Path() + name, folder_.Path() + finalName, reason)
                      : deleteFailure(folder_.Path() + name, reason);
      return false;
    }
  }
  return true;
}

void TArchiveOutbox::ClearSource(const QString &code) const {
  QStringList links;
  const QStringList files = source_.Files(QStringLiteral("*"), &links);
  for (const QString &name : links) source_.RemoveFile(name);
  for (const QString &name : files) {
    const bool othersArchive = runArchiveName(name).hasMatch() &&
                               packedRunTime(source_.HeldPath() + name, participantArchive(name, code)) < 0.0;
    if (!othersArchive) source_.RemoveFile(name);
  }
}
