// The folder "Import" of the transport files an import has taken.
#include "replication/bookkeeping/import_claims.h"

#include <QRegularExpression>

#include <cerrno>

#include "foundation/md5_hex.h"
#include "platform/fault_point.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"
#include "replication/bookkeeping/import_log.h"
#include "replication/file/md5_sidecar.h"

namespace {

const QString kFolder = QStringLiteral("Import");
const QString kCrLf = QStringLiteral("\r\n");

// Why a folder could not be had, without the full stop.
QString folderReason(const TOwnFolder &folder) {
  QString text = folder.Refusal();
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  if (folder.Fault() == TFolderFault::NotMade || folder.Fault() == TFolderFault::Unreadable)
    text += QStringLiteral(": ") + systemErrorText(folder.SystemError());
  return text;
}

// Renames name into the other folder (or this one) where no entry has that
// name: a file of the same name taken by a live run stays its own.
bool takeEntry(const TOwnFolder &from, const TOwnFolder &to, const QString &name, QString &reason,
               const QString &newName = {}) {
  if (from.RenameFileNoReplace(name, to, newName.isEmpty() ? name : newName)) return true;
  reason = systemErrorText(errno);
  return false;
}

bool removeEntry(const TOwnFolder &folder, const QString &name, QString &reason) {
  if (folder.RemoveFile(name)) return true;
  reason = systemErrorText(errno);
  return false;
}

// The longest name a taken file keeps whole: marked (17 bytes more), its
// sidecar's name (4 more) still fits the file system's 255 bytes a name.
constexpr int kWholeNameBytes = 255 - 17 - 4;

int nameBytes(const QString &name) { return int(name.toUtf8().size()); }

// The name in "Import", before its mark, of the file that arrived as name:
// that name, or for one too long to be marked, a prefix of it (whole code
// points), "~", the MD5 of the whole name and ".trp".
QString takenName(const QString &name) {
  if (nameBytes(name) <= kWholeNameBytes) return name;
  const QString tail = QLatin1Char('~') + Md5Hex(name.toUtf8()).toLower() + QStringLiteral(".trp");
  int room = kWholeNameBytes - int(tail.size());
  int end = 0;
  while (end < name.size()) {
    const int units = name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
    room -= nameBytes(name.mid(end, units));
    if (room < 0) break;
    end += units;
  }
  return name.left(end) + tail;
}

// The name of a taken file marked with an installation's identity.
QString markedName(const QString &name, const QString &identity) {
  return takenName(name) + QLatin1Char('.') + identity;
}

// Sets name (as the file arrived) and marker (the identity) of a marked
// file's entry; False for any other entry.
bool readMark(const QString &entry, QString &name, QString &marker) {
  static const QRegularExpression marked(QStringLiteral("^(.+\\.[tT][rR][pP])\\.([0-9a-f]{16})$"));
  const QRegularExpressionMatch match = marked.match(entry);
  if (!match.hasMatch()) return false;
  name = match.captured(1);
  marker = match.captured(2);
  return true;
}

QString notSettled(const QString &file, const QString &reason) {
  return protocolText(u"Die Datei %1 konnte nicht zurückgestellt werden (%2).", file, reason) + kCrLf;
}

}  // namespace

bool TImportClaims::open(bool make, QString &reason) {
  if (folder_.IsOpen()) return true;
  if (folder_.OpenSub(input_, kFolder, make)) return true;
  reason = folderReason(folder_);
  return false;
}

int TImportClaims::Waiting() {
  QString reason;
  if (!open(false, reason)) return 0;
  int waiting = int(folder_.Files(QStringLiteral("*.trp")).size());
  QString taken, marker;
  for (const QString &entry : folder_.Files(QStringLiteral("*.trp.*")))
    if (readMark(entry, taken, marker) && marker == identity_) ++waiting;
  return waiting;
}

TClaim TImportClaims::lockIn(const TOwnFolder &folder, const QString &entry, const QString &name) {
  held_ = folder.LockEntry(entry);
  if (!held_.valid()) return errno == EWOULDBLOCK || errno == ENOENT ? TClaim::Elsewhere : TClaim::Failed;
  heldName_ = name.isEmpty() ? entry : name;
  heldEntry_ = entry;
  return TClaim::Taken;
}

QString TImportClaims::entry(const QString &name) const {
  return held_.valid() && name == heldName_ ? heldEntry_ : name;
}

// A marked file's sidecar is marked before it; a run gone in between left
// the file unmarked and the sidecar under the marked name, whose file then
// lies nowhere. Files a run of an earlier build left marked without their
// sidecar have it under the name's, which then no other file of that name
// can have.
QString TImportClaims::sidecarOf(const QString &name) const {
  const QString own = md5FileName(entry(name));
  if (folder_.Holds(own)) return own;
  const QString unmarked = md5FileName(name);
  if (own != unmarked) {
    if (folder_.Holds(unmarked) && !folder_.Holds(name) && !input_.Holds(name)) return unmarked;
    return {};
  }
  QString taken, marker;
  for (const QString &sidecar : folder_.Files(QStringLiteral("*.trp.*.md5")))
    if (readMark(sidecar.chopped(4), taken, marker) && taken == takenName(name) && !folder_.Holds(sidecar.chopped(4)))
      return sidecar;
  return {};
}

// Looked up in the log, which notes the names this database's runs
// shortened, then among the files of the input folder, where a file of a
// run gone before it took more than the sidecar still lies.
bool TImportClaims::arrivedName(const QString &taken, const TImportLog &log, QString &name, QString &failure) const {
  static const QRegularExpression shortened(QStringLiteral("~[0-9a-f]{32}\\.trp$"));
  name = taken;
  if (!shortened.match(taken).hasMatch()) return true;
  QString noted;
  TFailureText error;
  if (!log.NameOf(taken, noted, error)) {
    failure += protocolText(u"Das Import-Protokoll konnte nicht gelesen werden: %1", error.text) + kCrLf;
    return false;
  }
  if (!noted.isEmpty() && takenName(noted) == taken) {
    name = noted;
    if (!log.NoteName(taken, noted, error))
      failure += protocolText(u"Das Import-Protokoll konnte nicht geschrieben werden: %1", error.text) + kCrLf;
    return true;
  }
  for (const QString &file : input_.Files(QStringLiteral("*.trp")))
    if (takenName(file) == taken) name = file;
  return true;
}

bool TImportClaims::sidecarMarked(const QString &name) const {
  const QString sidecar = sidecarOf(name);
  return !sidecar.isEmpty() && sidecar != md5FileName(name);
}

// Whether a marked file of that name lies in "Import", looked up afresh.
bool TImportClaims::holdsMarked(const QString &name) const {
  QString taken, marker;
  for (const QString &entry : folder_.Files(QStringLiteral("*.trp.*")))
    if (readMark(entry, taken, marker) && taken == takenName(name)) return true;
  return false;
}

QString TImportClaims::Recover(const TImportLog &log, QString &notes) {
  QString reason;
  if (!open(false, reason))
    return folder_.Fault() == TFolderFault::Missing ? QString() : reason + QLatin1Char('.') + kCrLf;
  QStringList links;
  folder_.Files(QStringLiteral("*"), &links);
  if (!links.isEmpty())
    return protocolText(u"Die Datei %1 ist eine symbolische Verknüpfung und wird nicht gelesen.",
                        folder_.Path() + links.first()) +
           kCrLf;
  QString failures;
  QString taken, name, marker;
  for (const QString &sidecar : folder_.Files(QStringLiteral("*.md5"))) {
    const QString owner = sidecar.chopped(4);
    if (readMark(owner, taken, marker)) {
      if (arrivedName(taken, log, name, failures)) failures += settleSidecar(sidecar, owner, name);
    } else if (owner.endsWith(QLatin1String(".trp"), Qt::CaseInsensitive)) {
      failures += settleSidecar(sidecar, owner, owner);
    }
  }
  for (const QString &file : folder_.Files(QStringLiteral("*.trp"))) failures += settleFile(file, log, notes);
  for (const QString &entry : folder_.Files(QStringLiteral("*.trp.*")))
    if (readMark(entry, taken, marker) && arrivedName(taken, log, name, failures))
      failures += settleMarked(entry, name, marker, log, notes);
  return failures;
}

// A sidecar without its file (owner, the file's entry, arrived as file):
// the file is back in the input folder (put back, or not yet taken: a live
// run that holds it there is taking it), or it was removed after its
// import; a marked sidecar's file may still lie there unmarked, marked
// after it. A file goes from the input folder into "Import", is marked
// there and goes on, or back: looked up there, here and there again, it is
// found wherever it still is.
QString TImportClaims::settleSidecar(const QString &sidecar, const QString &owner, const QString &file) {
  const auto taken = [&] {
    return folder_.Holds(owner) || (owner == file ? holdsMarked(file) : folder_.Holds(file));
  };
  if (taken()) return {};  // settled with its file
  if (!input_.Holds(file)) return taken() || input_.Holds(file) ? QString() : settleLoneSidecar(sidecar);
  switch (lockIn(input_, file)) {
    case TClaim::Elsewhere: return {};
    case TClaim::Failed: return notSettled(folder_.Path() + sidecar, systemErrorText(errno));
    case TClaim::Taken: break;
  }
  QString reason;
  const bool settled = !folder_.Holds(sidecar) || sidecarBack(sidecar, file, reason);
  Release();
  return settled ? QString() : notSettled(folder_.Path() + sidecar, reason);
}

// A sidecar in the input folder came after this one was taken, with a
// newer file of the name (over the one taken, or coming): that file is
// checked by it, and this one goes. Never renamed over it.
bool TImportClaims::sidecarBack(const QString &sidecar, const QString &file, QString &reason) {
  if (takeEntry(folder_, input_, sidecar, reason, md5FileName(file))) return true;
  if (!input_.HoldsFile(md5FileName(file))) return false;
  if (folder_.RemoveFile(sidecar) || errno == ENOENT) return true;
  reason = systemErrorText(errno);
  return false;
}

// The sidecar of a file removed after its import.
QString TImportClaims::settleLoneSidecar(const QString &sidecar) {
  if (folder_.RemoveFile(sidecar) || errno == ENOENT) return {};
  return notSettled(folder_.Path() + sidecar, systemErrorText(errno));
}

// An unmarked taken file, which no run of this version leaves so: removed
// when the log lists it as imported; put back when its sidecar is marked,
// by a run that was gone before it marked the file and wrote nothing, or
// when this run marks nothing; else left to the earlier version that took
// it, whose run may still be importing it into its database.
QString TImportClaims::settleFile(const QString &name, const TImportLog &log, QString &notes) {
  switch (lockIn(folder_, name)) {
    case TClaim::Elsewhere: return {};
    case TClaim::Failed: return notSettled(folder_.Path() + name, systemErrorText(errno));
    case TClaim::Taken: break;
  }
  const QString sidecar = md5FileName(name);
  bool imported = false;
  TFailureText reason;
  if (folder_.HoldsFile(sidecar) && !log.Lists(name, getFileMd5(HeldPath(name), false), imported, reason)) {
    Release();
    return protocolText(u"Das Import-Protokoll konnte nicht gelesen werden: %1", reason.text) + kCrLf;
  }
  if (!imported && !identity_.isEmpty() && !sidecarMarked(name)) {
    Release();
    notes += protocolText(u"Die Datei %1 ist von einer früheren Programmversion genommen und wird hier nicht "
                          u"importiert.",
                          input_.Path() + name) +
             kCrLf;
    return {};
  }
  QString why;
  const bool settled = imported ? Remove(name, why) : PutBack(name, log, why);
  return settled ? QString() : notSettled(folder_.Path() + name, why);
}

// A marked file of a run that is gone (entry, arrived as name, marked by
// the installation marker): removed when the log lists it as imported;
// else put back when the mark is this installation's or one the log knows
// as importing into this database, as its rows are in no other database;
// else left to the installation that marked it.
QString TImportClaims::settleMarked(const QString &entry, const QString &name, const QString &marker,
                                    const TImportLog &log, QString &notes) {
  switch (lockIn(folder_, entry, name)) {
    case TClaim::Elsewhere: return {};
    case TClaim::Failed: return notSettled(folder_.Path() + entry, systemErrorText(errno));
    case TClaim::Taken: break;
  }
  bool listed = false;
  bool known = marker == identity_;
  TFailureText unread;
  if (!log.Lists(name, getFileMd5(HeldPath(name), false), listed, unread) ||
      (!listed && !known && !log.KnowsMarker(marker, known, unread))) {
    Release();
    return protocolText(u"Das Import-Protokoll konnte nicht gelesen werden: %1", unread.text) + kCrLf;
  }
  QString reason;
  if (listed || known) {
    const bool settled = listed ? Remove(name, reason) : PutBack(name, log, reason);
    return settled ? QString() : notSettled(folder_.Path() + entry, reason);
  }
  Release();
  notes += protocolText(u"Die Datei %1 wartet auf die Installation %2, die sie importiert hat, und wird hier nicht "
                        u"importiert.",
                        input_.Path() + name, marker) +
           kCrLf;
  return {};
}

TClaim TImportClaims::Lock(const QString &name, QString &reason) {
  const TClaim claim = lockIn(input_, name);
  if (claim == TClaim::Failed) reason = systemErrorText(errno);
  return claim;
}

bool TImportClaims::NoteName(const QString &name, const TImportLog &log, TFailureText &reason) const {
  const QString taken = takenName(name);
  return identity_.isEmpty() || taken == name || log.NoteName(taken, name, reason);
}

// The sidecar first, each straight to its marked name: an earlier version
// reading the same folder takes an unmarked sidecar whose file it finds
// nowhere for one of a file imported and removed, and removes it, and it
// takes an unmarked file for one of its own; it leaves marked ones alone.
bool TImportClaims::Take(const QString &name, QString &reason) {
  const QString sidecar = md5FileName(name);
  const QString taken = identity_.isEmpty() ? name : markedName(name, identity_);
  // The import checks the sidecar of the name it reads.
  if (!takeSidecar(sidecar, md5FileName(taken), reason)) return false;
  faultPoint("import-sidecar-taken");
  if (takeEntry(input_, folder_, name, reason, taken)) {
    heldEntry_ = taken;
    return true;
  }
  // The reason told is why the file could not be taken; a sidecar that
  // cannot go back now goes back with the next run's Recover.
  QString ignored;
  sidecarBack(md5FileName(taken), name, ignored);
  return false;
}

// Another run removes "Import" once it is empty (Close), also after this
// run opened it: a sidecar that still lies in the input folder but finds
// the folder gone goes into the folder made anew.
bool TImportClaims::takeSidecar(const QString &sidecar, const QString &taken, QString &reason) {
  constexpr int kTries = 3;
  if (!open(true, reason)) return false;
  for (int tries = 1;; ++tries) {
    if (input_.RenameFileNoReplace(sidecar, folder_, taken)) return true;
    const int error = errno;
    reason = systemErrorText(error);
    if (error != ENOENT || tries == kTries || !input_.HoldsFile(sidecar)) return false;
    if (!folder_.OpenSub(input_, kFolder, true)) {
      reason = folderReason(folder_);
      return false;
    }
  }
}

void TImportClaims::Release() { held_.reset(); }

bool TImportClaims::Holds(const QString &name) const { return folder_.HoldsOpenFile(entry(name), held_); }

bool TImportClaims::PutBack(const QString &name, const TImportLog &log, QString &reason) {
  const QString sidecar = sidecarOf(name);
  const bool back = putBack(name, sidecar, log, reason);
  Release();
  return back;
}

// Never over a file that arrived under the name meanwhile: the rename
// refuses to replace. Each step leaves one whole file to import: the taken
// file's sidecar goes before it, so a taken file found without one is
// known by its own MD5.
bool TImportClaims::putBack(const QString &name, const QString &sidecar, const TImportLog &log, QString &reason) {
  if (folder_.RenameFileNoReplace(entry(name), input_, name))
    return sidecar.isEmpty() || !folder_.Holds(sidecar) || sidecarBack(sidecar, name, reason);
  const int error = errno;
  reason = systemErrorText(error);
  if (error != EEXIST || !input_.HoldsFile(name)) return false;
  // While another run holds the arrived file, or before its sidecar makes
  // it whole, this one waits taken, and the next run looks again.
  const TFileDescriptor arrived = input_.LockEntry(name);
  if (!arrived.valid()) {
    if (errno == EWOULDBLOCK || errno == ENOENT) return true;
    reason = systemErrorText(errno);
    return false;
  }
  if (!input_.HoldsFile(md5FileName(name))) return true;
  const QString held = getFileMd5(HeldPath(name), false);
  if (held.isEmpty()) {
    reason = systemErrorText(EIO);
    return false;
  }
  // The same file delivered again goes on at its note; another one of the
  // name is the sender's newer version, which replaces this one: what this
  // one saved stays, its note goes first so it never stays behind alone.
  if (held != getFileMd5(input_.HeldPath() + name, false)) {
    TFailureText failure;
    if (!log.ForgetProgress(name, held, failure)) {
      reason = protocolText(u"Das Import-Protokoll konnte nicht geschrieben werden: %1", failure.said);
      return false;
    }
  }
  if (!sidecar.isEmpty() && folder_.Holds(sidecar) && !removeEntry(folder_, sidecar, reason)) return false;
  faultPoint("import-taken-yields");
  return removeEntry(folder_, entry(name), reason);
}

bool TImportClaims::Remove(const QString &name, QString &reason) {
  const bool removed = removeTaken(name, reason);
  Release();
  return removed;
}

bool TImportClaims::removeTaken(const QString &name, QString &reason) {
  if (!Holds(name)) {  // only this run's file goes: this one went meanwhile
    reason = systemErrorText(ENOENT);
    return false;
  }
  const QString sidecar = sidecarOf(name);
  if (!removeEntry(folder_, entry(name), reason)) return false;
  // Its sidecar, left alone, may have been settled by another run already,
  // also between the look and the removal.
  if (sidecar.isEmpty() || !folder_.Holds(sidecar) || folder_.RemoveFile(sidecar) || errno == ENOENT) return true;
  reason = systemErrorText(errno);
  return false;
}

QString TImportClaims::Shown(QString text) const {
  if (folder_.IsOpen()) {
    if (held_.valid() && heldEntry_ != heldName_) text.replace(heldEntry_, heldName_);
    text.replace(folder_.HeldPath(), input_.Path());
  }
  return input_.Shown(text);
}

bool TImportClaims::Close(QString &reason) {
  if (!folder_.IsOpen() || input_.RemoveFolder(kFolder) || errno == ENOTEMPTY) return true;
  reason = systemErrorText(errno);
  return false;
}
