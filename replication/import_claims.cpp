// The folder "Import" of the transport files an import has taken.
#include "replication/import_claims.h"

#include <cerrno>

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
// back, or not yet taken), or it was removed after its import.
QString TImportClaims::settleSidecar(const QString &sidecar) {
  const QString file = sidecar.chopped(4);
  if (folder_.Holds(file)) return {};
  QString reason;
  const bool settled = input_.HoldsFile(file) ? moveEntry(folder_, input_, sidecar, reason)
                                               : removeEntry(folder_, sidecar, reason);
  return settled ? QString() : notSettled(folder_.Path() + sidecar, reason);
}

// A taken file: removed when the log lists it as imported, else put back.
QString TImportClaims::settleFile(const QString &name, const TImportLog &log) {
  const QString sidecar = md5FileName(name);
  bool imported = false;
  QString reason;
  if (folder_.HoldsFile(sidecar) && !log.Lists(name, getFileMd5(HeldPath(name), false), imported, reason))
    return QStringLiteral("Das Import-Protokoll konnte nicht gelesen werden: ") + reason + kCrLf;
  const bool settled = imported ? Remove(name, reason) : PutBack(name, reason);
  return settled ? QString() : notSettled(folder_.Path() + name, reason);
}

bool TImportClaims::Take(const QString &name, QString &reason) {
  const QString sidecar = md5FileName(name);
  if (!open(true, reason) || !moveEntry(input_, folder_, sidecar, reason)) return false;
  if (moveEntry(input_, folder_, name, reason)) return true;
  // The reason told is why the file could not be taken; a sidecar that
  // cannot go back now goes back with the next run's Recover.
  QString ignored;
  moveEntry(folder_, input_, sidecar, ignored);
  return false;
}

bool TImportClaims::PutBack(const QString &name, QString &reason) {
  const QString sidecar = md5FileName(name);
  return moveEntry(folder_, input_, name, reason) &&
         (!folder_.Holds(sidecar) || moveEntry(folder_, input_, sidecar, reason));
}

bool TImportClaims::Remove(const QString &name, QString &reason) {
  return removeEntry(folder_, name, reason) && removeEntry(folder_, md5FileName(name), reason);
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
