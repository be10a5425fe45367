// Folders held open by descriptor, and the deleter every removal uses.
#include "platform/own_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>  // renameat2
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/file_listing.h"
#include "platform/protocol_text.h"

namespace {

// The default deleter: unlinkat relative to the folder descriptor, with AT_REMOVEDIR only for
// folders, so a link is removed itself.
class SystemDeleter : public EntryDeleter {
 public:
  int remove(int folderFd, const char *name, bool isFolder) const override {
    return ::unlinkat(folderFd, name, isFolder ? AT_REMOVEDIR : 0);
  }
};

const SystemDeleter systemDeleter;
// Not owned: only the pointer is stored; while it is null entryDeleter answers systemDeleter.
const EntryDeleter *installedDeleter = nullptr;

QByteArray native(const QString &name) { return QFile::encodeName(name); }

QString withSlash(QString path) {
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

QString refusalText(TFolderFault fault, const QString &path) {
  switch (fault) {
    case TFolderFault::None: return {};
    case TFolderFault::Missing: return protocolText(u"Das Verzeichnis %1 wurde nicht gefunden.", path);
    case TFolderFault::NotMade: return protocolText(u"Das Verzeichnis %1 konnte nicht angelegt werden.", path);
    case TFolderFault::Link:
      return protocolText(u"Das Verzeichnis %1 ist eine symbolische Verknüpfung und wird nicht verwendet.", path);
    case TFolderFault::NotAFolder: return protocolText(u"Der Pfad %1 ist kein Verzeichnis.", path);
    case TFolderFault::NotPrivate:
      return protocolText(u"Das Verzeichnis %1 gehört einem anderen Benutzer oder ist für andere zugänglich und wird "
                          u"nicht verwendet.",
                          path);
    case TFolderFault::Unreadable: return protocolText(u"Das Verzeichnis %1 konnte nicht geöffnet werden.", path);
  }
  return {};
}

}  // namespace

// AT_SYMLINK_NOFOLLOW reports a link as S_IFLNK, not as its target's kind; 0 comes back with
// fstatat's errno, which callers test for ENOENT.
mode_t entryKind(int folderFd, const QByteArray &name) {
  struct stat st;
  if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  return st.st_mode & S_IFMT;
}

// Whether two entries are one file (two names of it).
bool sameEntry(int folderFd, const QByteArray &name, int otherFd, const QByteArray &other) {
  // Neither name is followed, so a link compares as itself; a failed stat of either name gives
  // false.
  struct stat a, b;
  return ::fstatat(folderFd, name.constData(), &a, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstatat(otherFd, other.constData(), &b, AT_SYMLINK_NOFOLLOW) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

TFileDescriptor openSubFolder(int folderFd, const QByteArray &name) {
  // O_NOFOLLOW makes openat fail on a link in the name's place and O_DIRECTORY on anything but a
  // folder; O_CLOEXEC keeps the descriptor from child processes.
  return TFileDescriptor(::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

const EntryDeleter &entryDeleter() { return installedDeleter ? *installedDeleter : systemDeleter; }

const EntryDeleter *installEntryDeleter(const EntryDeleter *deleter) {
  const EntryDeleter *previous = installedDeleter;
  installedDeleter = deleter;
  return previous;
}

// errno is taken first, before the close or the text can change it; the folder is then closed, so
// IsOpen is false after any fail.
bool TOwnFolder::fail(TFolderFault fault) {
  error_ = errno;
  fd_.reset();
  fault_ = fault;
  refusal_ = refusalText(fault, path_);
  return false;
}

// Opens the folder without following a link in its place, or says why not.
bool TOwnFolder::openAt(int parentFd, const QByteArray &name) {
  fd_ = openSubFolder(parentFd, name);
  if (fd_.valid()) {
    fault_ = TFolderFault::None;
    error_ = 0;
    refusal_.clear();
    return true;
  }
  // The entry is looked at unfollowed to pick the fault; when it is there, fstatat left errno
  // alone, so SystemError keeps openat's error.
  switch (entryKind(parentFd, name)) {
    case 0: return fail(errno == ENOENT ? TFolderFault::Missing : TFolderFault::Unreadable);
    case S_IFLNK: return fail(TFolderFault::Link);
    case S_IFDIR: return fail(TFolderFault::Unreadable);
    default: return fail(TFolderFault::NotAFolder);
  }
}

bool TOwnFolder::Open(const QString &path, TFolderMake make, mode_t mode) {
  // Example: "a\b//" gives path_ "a/b//" and named "a/b"; the loop keeps a lone "/", so the root
  // can still be opened.
  QString named = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
  path_ = withSlash(named);
  while (named.size() > 1 && named.endsWith(QLatin1Char('/'))) named.chop(1);
  if (named.isEmpty()) {
    errno = ENOENT;
    return fail(TFolderFault::Missing);
  }
  const QByteArray name = native(named);
  // Only a folder missing with ENOENT is made; any other stat error is left to openAt. EEXIST from
  // mkdir means another made it meanwhile, and openAt still checks what is there.
  if (make != TFolderMake::None && entryKind(AT_FDCWD, name) == 0 && errno == ENOENT) {
    if (make == TFolderMake::All) QDir().mkpath(QFileInfo(named).path());
    if (::mkdir(name.constData(), mode) != 0 && errno != EEXIST) return fail(TFolderFault::NotMade);
  }
  return openAt(AT_FDCWD, name);
}

bool TOwnFolder::OpenSub(const TOwnFolder &parent, const QString &name, bool make, mode_t mode) {
  path_ = parent.Path() + name + QLatin1Char('/');
  // path_ is set first so that the refusal names the intended folder; a name that is empty, holds
  // a slash, or is "." or ".." is not one level below parent and is refused as Missing.
  if (!parent.IsOpen() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
      name == QLatin1String("..")) {
    errno = ENOENT;
    return fail(TFolderFault::Missing);
  }
  const QByteArray entry = native(name);
  // mkdirat works through the parent's descriptor, so the parent's name is not looked up again; on
  // EEXIST openAt refuses a link or file in the place.
  if (make && ::mkdirat(parent.Descriptor(), entry.constData(), mode) != 0 && errno != EEXIST)
    return fail(TFolderFault::NotMade);
  return openAt(parent.Descriptor(), entry);
}

bool TOwnFolder::RequirePrivate() {
  struct stat st;
  if (!IsOpen()) return false;
  // 077 covers every group and other bit: mode 0700 passes, 0750 or 0701 fails.
  if (::fstat(fd_.get(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return fail(TFolderFault::NotPrivate);
  return true;
}

bool TOwnFolder::RequireOwn() {
  struct stat st;
  if (!IsOpen()) return false;
  if (::fstat(fd_.get(), &st) != 0 || st.st_uid != ::geteuid()) return fail(TFolderFault::NotPrivate);
  // Only the write bits go, e.g. 0775 becomes 0755; masking with 07777 keeps the setuid, setgid
  // and sticky bits as they were.
  constexpr mode_t others = S_IWGRP | S_IWOTH;
  if ((st.st_mode & others) != 0 && ::fchmod(fd_.get(), st.st_mode & 07777 & ~others) != 0)
    return fail(TFolderFault::NotPrivate);
  return true;
}

QString TOwnFolder::HeldPath() const {
  return IsOpen() ? QStringLiteral("/proc/self/fd/%1/").arg(fd_.get()) : QString();
}

QString TOwnFolder::Shown(QString text) const {
  if (!IsOpen()) return text;
  const QString held = HeldPath();
  text.replace(held, path_);
  // The folder itself, named without its closing "/" (and no other
  // descriptor whose number goes on).
  const QString bare = held.chopped(1);
  const QString named = path_.endsWith(QLatin1Char('/')) ? path_.chopped(1) : path_;
  // Example with descriptor 5 and path_ "/data/in/": "/proc/self/fd/5" becomes "/data/in", while
  // "/proc/self/fd/57" is skipped since a digit follows.
  for (qsizetype at = text.indexOf(bare); at >= 0; at = text.indexOf(bare, at)) {
    const qsizetype end = at + bare.size();
    if (end < text.size() && text.at(end).isDigit()) {
      at = end;
      continue;
    }
    text.replace(at, bare.size(), named);
    at += named.size();
  }
  return text;
}

QStringList TOwnFolder::Files(const QString &mask, QStringList *links) const {
  std::vector<QByteArray> names;
  QStringList files;
  if (!IsOpen() || !folderEntryNames(fd_.get(), names)) return files;
  for (const QByteArray &entry : names) {
    const QString name = QFile::decodeName(entry);
    if (!nameMatchesMask(name, mask)) continue;
    // Kinds are taken unfollowed: a link to a file goes only to links, and pipes, sockets and
    // devices are dropped.
    const mode_t kind = entryKind(fd_.get(), entry);
    if (kind == S_IFREG) files << name;
    else if (kind == S_IFLNK && links) *links << name;
  }
  files.sort(Qt::CaseInsensitive);
  if (links) links->sort(Qt::CaseInsensitive);
  return files;
}

QStringList TOwnFolder::Folders() const {
  std::vector<QByteArray> names;
  QStringList folders;
  if (!IsOpen() || !folderEntryNames(fd_.get(), names)) return folders;
  for (const QByteArray &entry : names)
    if (entryKind(fd_.get(), entry) == S_IFDIR) folders << QFile::decodeName(entry);
  folders.sort(Qt::CaseInsensitive);
  return folders;
}

bool TOwnFolder::HoldsFile(const QString &name) const {
  return IsOpen() && entryKind(fd_.get(), native(name)) == S_IFREG;
}

bool TOwnFolder::Holds(const QString &name) const {
  return IsOpen() && entryKind(fd_.get(), native(name)) != 0;
}

bool TOwnFolder::HoldsOpenFile(const QString &name, const TFileDescriptor &file) const {
  struct stat named, open;
  // The name is not followed, so a new file under the name, or a link to this one, has another
  // inode and gives false.
  return IsOpen() && file.valid() && ::fstatat(fd_.get(), native(name).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(file.get(), &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

QString TOwnFolder::Identity() const {
  struct stat st {};
  if (!IsOpen() || ::fstat(fd_.get(), &st) != 0) return QString();
  return QString::number(qulonglong(st.st_dev)) + u':' + QString::number(qulonglong(st.st_ino));
}

TFileDescriptor TOwnFolder::CreateFile(const QString &name, mode_t mode) const {
  if (!IsOpen()) {
    errno = EBADF;
    return TFileDescriptor();
  }
  // O_EXCL fails on any entry of the name, a dangling link too.
  return TFileDescriptor(
      ::openat(fd_.get(), native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
}

TFileDescriptor TOwnFolder::ReadFile(const QString &name) const {
  if (!IsOpen()) {
    errno = EBADF;
    return TFileDescriptor();
  }
  // Not blocking on a pipe in the file's place, which is then refused.
  TFileDescriptor file(::openat(fd_.get(), native(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  // O_NOFOLLOW has already refused a link with ELOOP; a folder, pipe, device or socket opened
  // under the name is closed again and reported as EINVAL.
  if (file.valid() && (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
    file.reset();
    errno = EINVAL;
  }
  return file;
}

TFileDescriptor TOwnFolder::LockFile(const QString &name) const {
  TFileDescriptor file = ReadFile(name);
  // LOCK_NB makes flock fail at once while another open file description holds the lock; errno is
  // saved because the close may change it.
  if (file.valid() && ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    file.reset();
    errno = error;
  }
  return file;
}

TFileDescriptor TOwnFolder::LockEntry(const QString &name) const {
  TFileDescriptor file = LockFile(name);
  // Between the open and the lock the name may have been renamed or removed and a new file made
  // under it; comparing the name with the locked file detects that.
  if (file.valid() && !HoldsOpenFile(name, file)) {
    file.reset();
    errno = ENOENT;
  }
  return file;
}

bool TOwnFolder::RemoveFile(const QString &name) const {
  if (!IsOpen()) return false;
  const QByteArray entry = native(name);
  const mode_t kind = entryKind(fd_.get(), entry);
  // Nothing there: false with fstatat's errno, ENOENT when missing. A folder is refused with
  // EISDIR before the deleter is reached.
  if (kind == 0) return false;
  if (kind == S_IFDIR) {
    errno = EISDIR;
    return false;
  }
  return entryDeleter().remove(fd_.get(), entry.constData(), false) == 0;
}

bool TOwnFolder::RemoveFolder(const QString &name) const {
  if (!IsOpen()) return false;
  const QByteArray entry = native(name);
  const mode_t kind = entryKind(fd_.get(), entry);
  if (kind == 0) return errno == ENOENT;
  if (kind != S_IFDIR) {
    errno = ENOTDIR;
    return false;
  }
  return entryDeleter().remove(fd_.get(), entry.constData(), true) == 0 || errno == ENOENT;
}

bool TOwnFolder::RemoveFiles() const {
  std::vector<QByteArray> names;
  if (!IsOpen() || !folderEntryNames(fd_.get(), names)) return false;
  bool all = true;
  for (const QByteArray &entry : names) {
    // Folders are skipped without changing the answer; RemoveFile stands left of the &&, so every
    // other entry is tried even after a failure, and one already gone counts as removed.
    if (entryKind(fd_.get(), entry) == S_IFDIR) continue;
    all = (RemoveFile(QFile::decodeName(entry)) || errno == ENOENT) && all;
  }
  return all;
}

bool TOwnFolder::MoveFile(const QString &name, const TOwnFolder &target) const {
  return RenameFile(name, target, name);
}

bool TOwnFolder::renamable(const QByteArray &name, const TOwnFolder &target) const {
  if (!IsOpen() || !target.IsOpen()) {
    errno = EBADF;
    return false;
  }
  const mode_t kind = entryKind(fd_.get(), name);
  if (kind == S_IFREG) return true;
  // A link gives ELOOP, any other kind but a file EINVAL; with nothing there errno stays as
  // fstatat left it.
  if (kind != 0) errno = kind == S_IFLNK ? ELOOP : EINVAL;
  return false;
}

bool TOwnFolder::RenameFile(const QString &name, const TOwnFolder &target, const QString &newName) const {
  const QByteArray entry = native(name);
  return renamable(entry, target) &&
         ::renameat(fd_.get(), entry.constData(), target.Descriptor(), native(newName).constData()) == 0;
}

bool TOwnFolder::RenameFileNoReplace(const QString &name, const TOwnFolder &target, const QString &newName) const {
  const QByteArray entry = native(name);
  const QByteArray renamed = native(newName);
  if (!renamable(entry, target)) return false;
  // RENAME_NOREPLACE fails with EEXIST when newName exists; only EINVAL or ENOSYS, meaning the
  // file system or kernel lacks it, lead to the fallback.
  if (::renameat2(fd_.get(), entry.constData(), target.Descriptor(), renamed.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that kind of rename: a second name, which fails
  // on any entry of that name, then the first name goes.
  if (::linkat(fd_.get(), entry.constData(), target.Descriptor(), renamed.constData(), 0) != 0) {
    const int linkError = errno;
    // Both names there already: a try stopped between its two steps.
    const bool halfDone = linkError == EEXIST && sameEntry(fd_.get(), entry, target.Descriptor(), renamed);
    // When both names already lead to one file, only the old name still has to go; EPERM or
    // EOPNOTSUPP mean no hard links, so the check-then-rename path is taken.
    if (!halfDone) {
      errno = linkError;
      if (linkError != EPERM && linkError != EOPNOTSUPP) return false;
      return renameIfFree(entry, target, renamed);
    }
  }
  // Reached after a new link or a half-done earlier try: removing the first name completes the
  // move.
  return entryDeleter().remove(fd_.get(), entry.constData(), false) == 0;
}

// Nor second names (a network share): the rename, once no entry has the
// name; another writer between the two is not seen there.
bool TOwnFolder::renameIfFree(const QByteArray &entry, const TOwnFolder &target, const QByteArray &renamed) const {
  // Any entry of that name, or a stat failure other than ENOENT, counts as taken and gives EEXIST.
  if (entryKind(target.Descriptor(), renamed) != 0 || errno != ENOENT) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(fd_.get(), entry.constData(), target.Descriptor(), renamed.constData()) == 0;
}

bool TOwnFolder::IsFolder(const QString &path) const {
  // Unlike the rest of the class, path is resolved with stat, following links, relative to the
  // current folder; an empty path gives false.
  const QByteArray name = native(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
  struct stat held, named;
  return IsOpen() && !name.isEmpty() && ::fstat(fd_.get(), &held) == 0 && ::stat(name.constData(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}
