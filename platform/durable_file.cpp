// Writing a whole file through a synced temporary file and a rename.
#include "platform/durable_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/system_error_text.h"

namespace {

// The folder a file name lies in, as the system reads it.
QByteArray folderOf(const QByteArray &name) {
  const qsizetype slash = name.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

// A new file beside name, made by this call (never one that was there);
// its name in tempName: name and six letters, name cut where the whole
// would be longer than a name may be.
TFileDescriptor createBeside(const QByteArray &name, QByteArray &tempName) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr qsizetype kAdded = 7;  // "." and six letters
  const qsizetype base = name.size() - name.lastIndexOf('/') - 1;
  const QByteArray stem = name.left(name.size() - qMax<qsizetype>(0, base + kAdded - NAME_MAX));
  for (int attempt = 0; attempt < 32; ++attempt) {
    tempName = stem + '.';
    for (int i = 0; i < 6; ++i) tempName += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    TFileDescriptor fd(::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.valid() || errno != EEXIST) return fd;
  }
  return {};
}

// Writes every byte; false with errno set.
bool writeAll(int fd, const QByteArray &bytes) {
  const char *at = bytes.constData();
  for (qsizetype rest = bytes.size(); rest > 0;) {
    const ssize_t written = ::write(fd, at, size_t(rest));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    at += written;
    rest -= written;
  }
  return true;
}

// The temporary file's content, permissions and sync; false with errno set.
bool fillAndSync(TFileDescriptor &fd, const QByteArray &bytes, const QByteArray &name) {
  struct stat old;
  const bool replacing = ::lstat(name.constData(), &old) == 0 && S_ISREG(old.st_mode);
  if (!writeAll(fd.get(), bytes)) return false;
  if (replacing && ::fchmod(fd.get(), old.st_mode & 07777) != 0) return false;
  return ::fsync(fd.get()) == 0 && fd.close() == 0;
}

// The disk holds the file's new length before its content is touched: the
// space taken and the length synced, or the file left as it was; false
// with errno set.
bool reserveLength(int fd, off_t length) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  if (length <= st.st_size) return true;
  int error = ::posix_fallocate(fd, 0, length);
  if (error == 0 && ::fsync(fd) == 0) return true;
  if (error == 0) error = errno;
  // A failure may have taken part of the space, and the length with it.
  if (::ftruncate(fd, st.st_size) != 0 && error == 0) error = errno;
  errno = error;
  return false;
}

// Writes the file over where it stands, once its new length is sure, so a
// full disk leaves it unchanged; false with errno set.
bool writeInPlace(const QByteArray &name, const QByteArray &bytes) {
  TFileDescriptor fd(::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  return fd.valid() && reserveLength(fd.get(), off_t(bytes.size())) && writeAll(fd.get(), bytes) &&
         ::ftruncate(fd.get(), off_t(bytes.size())) == 0 && ::fsync(fd.get()) == 0 && fd.close() == 0;
}

// Writes a device or a pipe, which cannot be replaced and has nothing to
// sync; false with errno set.
bool writeDevice(const QByteArray &name, const QByteArray &bytes) {
  TFileDescriptor fd(::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  return fd.valid() && writeAll(fd.get(), bytes) && fd.close() == 0;
}

bool syncFolder(const QByteArray &folder) {
  const TFileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

}  // namespace

bool writeFileDurably(const QString &fileName, const QByteArray &bytes, QString &reason, bool inPlace) {
  const QByteArray name = QFile::encodeName(fileName);
  // Only a file (or a link, which the file replaces) is replaced.
  struct stat existing;
  if (::lstat(name.constData(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
    errno = S_ISDIR(existing.st_mode) ? EISDIR : 0;
    if (errno == 0 && writeDevice(name, bytes)) return true;
    reason = lastSystemErrorText();
    return false;
  }
  QByteArray tempName;
  TFileDescriptor fd = createBeside(name, tempName);
  if (!fd.valid() && inPlace && (errno == EACCES || errno == EPERM) && ::access(name.constData(), W_OK) == 0) {
    if (writeInPlace(name, bytes)) return true;
  }
  if (!fd.valid()) {
    reason = lastSystemErrorText();
    return false;
  }
  if (!fillAndSync(fd, bytes, name) || ::rename(tempName.constData(), name.constData()) != 0) {
    const int error = errno;
    fd.reset();
    ::unlink(tempName.constData());
    reason = systemErrorText(error != 0 ? error : EIO);
    return false;
  }
  if (syncFolder(folderOf(name))) return true;
  reason = lastSystemErrorText();
  return false;
}
