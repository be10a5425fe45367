// The folder "Import" of the transport files an import has taken.
#include "replication/import_claims.h"

#include <cerrno>

#include "platform/fault_point.h"
#include "platform/system_error_text.h"
#include "replication/import_log.h"
#include "replication/md5_sidecar.h"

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

// Renames name from one open folder into the other; the reason when not.
bool moveEntry(const TOwnFolder &from, const TOwnFolder &to, const QString &name, QString &reason) {
  if (from.RenameFile(name, to, name)) return true;
  reason = systemErrorText(errno);
  return false;
}

// Renames name into the other folder where no entry has that name: a file
// of the same name taken by a live run stays its own.
bool takeEntry(const TOwnFolder &from, const TOwnFolder &to, const QString &name, QString &reason) {
  if (from.RenameFileNoReplace(name, to, name)) return true;
  reason = systemErrorText(errno);
  return false;
}

bool removeEntry(const TOwnFolder &folder, const QString &name, QString &reason) {
  if (folder.RemoveFile(name)) return true;
  reason = systemErrorText(errno);
  return false;
}

QString notSettled(const QString &file, const QString &reason) {
  return QStringLiteral("Die Datei ") + file + QStringLiteral(" konnte nicht zurückgestellt werden (") + reason +
         QStringLiteral(").") + kCrLf;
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
  return open(false, reason) ? int(folder_.Files(QStringLiteral("*.trp")).size()) : 0;
}

TClaim TImportClaims::lockIn(const TOwnFolder &folder, const QString &name) {
  held_ = folder.LockFile(name);
  if (!held_.valid()) return errno == EWOULDBLOCK || errno == ENOENT ? TClaim::Elsewhere : TClaim::Failed;
  if (folder.HoldsOpenFile(name, held_)) return TClaim::Taken;
  held_.reset();  // renamed or removed before the lock was had
  return TClaim::Elsewhere;
}

QString TImportClaims::Recover(const TImportLog &log) {
  QString reason;
  if (!open(false, reason))
    return folder_.Fault() == TFolderFault::Missing ? QString() : reason + QLatin1Char('.') + kCrLf;
  QStringList links;
  folder_.Files(QStringLiteral("*"), &links);
  if (!links.isEmpty())
    return QStringLiteral("Die Datei ") + folder_.Path() + links.first() +
           QStringLiteral(" ist eine symbolische Verknüpfung und wird nicht gelesen.") + kCrLf;
  QString failures;
  for (const QString &sidecar : folder_.Files(QStringLiteral("*.trp.md5"))) failures += settleSidecar(sidecar);
  for (const QString &name : folder_.Files(QStringLiteral("*.trp"))) failures += settleFile(name, log);
  return failures;
}

// A sidecar without its file: the file is back in the input folder (put
// back, or not yet taken: a live run that holds it there is taking it), or
// it was removed after its import. A file goes from the input folder into
// "Import" and on, or back: looked up there, here and there again, it is
// found wherever it still is.
QString TImportClaims::settleSidecar(const QString &sidecar) {
  const QString file = sidecar.chopped(4);
  if (folder_.Holds(file)) return {};  // settled with its file
  if (!input_.Holds(file)) return folder_.Holds(file) || input_.Holds(file) ? QString() : settleLoneSidecar(sidecar);
  QString reason;
  switch (lockIn(input_, file)) {
    case TClaim::Elsewhere: return {};
    case TClaim::Failed: return notSettled(folder_.Path() + sidecar, systemErrorText(errno));
    case TClaim::Taken: break;
  }
  const bool settled = !folder_.Holds(sidecar) || moveEntry(folder_, input_, sidecar, reason);
  Release();
  return settled ? QString() : notSettled(folder_.Path() + sidecar, reason);
}

// The sidecar of a file removed after its import.
QString TImportClaims::settleLoneSidecar(const QString &sidecar) {
  if (folder_.RemoveFile(sidecar) || errno == ENOENT) return {};
  return notSettled(folder_.Path() + sidecar, systemErrorText(errno));
}

// A taken file of a run that is gone: removed when the log lists it as
// imported, else put back.
QString TImportClaims::settleFile(const QString &name, const TImportLog &log) {
  switch (lockIn(folder_, name)) {
    case TClaim::Elsewhere: return {};
    case TClaim::Failed: return notSettled(folder_.Path() + name, systemErrorText(errno));
    case TClaim::Taken: break;
  }
  const QString sidecar = md5FileName(name);
  bool imported = false;
  QString reason;
  if (folder_.HoldsFile(sidecar) && !log.Lists(name, getFileMd5(HeldPath(name), false), imported, reason)) {
    Release();
    return QStringLiteral("Das Import-Protokoll konnte nicht gelesen werden: ") + reason + kCrLf;
  }
  const bool settled = imported ? Remove(name, reason) : PutBack(name, reason);
  return settled ? QString() : notSettled(folder_.Path() + name, reason);
}

TClaim TImportClaims::Lock(const QString &name, QString &reason) {
  const TClaim claim = lockIn(input_, name);
  if (claim == TClaim::Failed) reason = systemErrorText(errno);
  return claim;
}

bool TImportClaims::Take(const QString &name, QString &reason) {
  const QString sidecar = md5FileName(name);
  if (!open(true, reason) || !takeEntry(input_, folder_, sidecar, reason)) return false;
  faultPoint("import-sidecar-taken");
  if (takeEntry(input_, folder_, name, reason)) return true;
  // The reason told is why the file could not be taken; a sidecar that
  // cannot go back now goes back with the next run's Recover.
  QString ignored;
  moveEntry(folder_, input_, sidecar, ignored);
  return false;
}

void TImportClaims::Release() { held_.reset(); }

bool TImportClaims::Holds(const QString &name) const { return folder_.HoldsOpenFile(name, held_); }

bool TImportClaims::PutBack(const QString &name, QString &reason) {
  const QString sidecar = md5FileName(name);
  const bool back = moveEntry(folder_, input_, name, reason) &&
                    (!folder_.Holds(sidecar) || moveEntry(folder_, input_, sidecar, reason));
  Release();
  return back;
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
  if (!removeEntry(folder_, name, reason)) return false;
  // Its sidecar, left alone, may have been settled by another run already.
  const QString sidecar = md5FileName(name);
  return !folder_.Holds(sidecar) || removeEntry(folder_, sidecar, reason);
}

QString TImportClaims::Shown(QString text) const {
  if (folder_.IsOpen()) text.replace(folder_.HeldPath(), input_.Path());
  return input_.Shown(text);
}

bool TImportClaims::Close(QString &reason) {
  if (!folder_.IsOpen() || input_.RemoveFolder(kFolder) || errno == ENOTEMPTY) return true;
  reason = systemErrorText(errno);
  return false;
}
