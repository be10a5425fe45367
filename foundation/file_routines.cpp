// Copying, moving, renaming and deleting files. A copy never touches the
// old target until the new contents are complete: it is written to a
// temporary file in the target's folder and renamed over the target.
#include "foundation/file_routines.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_errors.h"
#include "foundation/file_info.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/safe_delete.h"
#include "platform/fault_point.h"
#include "platform/file_descriptor.h"
#include "platform/io_result.h"
#include "platform/writer_temp_files.h"

namespace {

constexpr qint64 kCopyChunk = 64 * 1024;

QByteArray nativeName(const QString &path) { return QFile::encodeName(unixPath(path)); }

bool isFolderName(const QString &name) {
  return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

QString copyTarget(const QString &source, const QString &target) {
  const QString t = unixPath(target);
  return isFolderName(target) ? t + getFileName(source) : t;
}

bool sourceExists(const QString &source, bool showMessages) {
  if (showMessages) return checkFileExists(source);
  return QFileInfo(unixPath(source)).isFile();
}

bool writeAll(int fd, const char *data, qint64 size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// Copies every byte; answers 0 or the file error number.
int copyBytes(int in, int out) {
  QByteArray buffer(kCopyChunk, Qt::Uninitialized);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), static_cast<size_t>(buffer.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fileErrorCode(errno);
    if (n == 0) return 0;
    if (!writeAll(out, buffer.constData(), n)) return fileErrorCode(errno ? errno : EIO, true);
    faultPoint("copy-write");
  }
}

// Renames the filled temporary file over the target while it is still
// open and locked; answers 0 or the file error number.
int finishCopy(TFileDescriptor &out, const QByteArray &temp, const QByteArray &target) {
  if (::rename(temp.constData(), target.constData()) != 0) return fileErrorCode(errno, true);
  if (out.close() != 0) return fileErrorCode(errno, true);
  return 0;
}

// The whole copy through a temporary file; answers 0 or the file error
// number, and leaves no temporary file behind on failure.
int replaceByCopy(const QString &source, const QString &target) {
  const TFileDescriptor in(::open(nativeName(source).constData(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return fileErrorCode(errno);
  QByteArray temp = nativeName(writerTempTemplate(getFilePath(target)));
  TFileDescriptor out(::mkstemps(temp.data(), 4));
  if (!out.valid()) return fileErrorCode(errno, true);
  // Locked while it lives: what a killed copy leaves can be told apart.
  int code = lockWriterTempFile(out.get()) ? copyOpenFile(in.get(), out.get()) : fileErrorCode(errno, true);
  if (code == 0) code = finishCopy(out, temp, nativeName(target));
  if (code != 0) ::unlink(temp.constData());
  return code;
}

bool existsOrLink(const QString &path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

enum class Deletion { Done, Refused, Failed };

// Deletes a file that exists after the check of checkDeleteTarget; a
// refusal is shown at once. After a failure errno tells why.
Deletion deleteChecked(const QString &file) {
  const QString path = unixPath(file);
  if (!existsOrLink(path)) return Deletion::Done;
  const DeleteTarget target = checkDeleteTarget(path);
  if (!target.refusal.isEmpty()) {
    showError(target.refusal);
    errno = EPERM;
    return Deletion::Refused;
  }
  if (target.path.isEmpty()) {  // its folder went away meanwhile
    errno = ENOENT;
    return Deletion::Failed;
  }
  if (!QFileInfo(target.path).isSymLink()) clearFileAttributes(target.path);
  if (entryDeleter().remove(AT_FDCWD, nativeName(target.path).constData(), false) == 0)
    return Deletion::Done;
  return Deletion::Failed;
}

}  // namespace

int copyOpenFile(int source, int target) {
  struct stat st;
  if (::fstat(source, &st) != 0) return fileErrorCode(errno);
  const int code = copyBytes(source, target);
  if (code != 0) return code;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::fchmod(target, st.st_mode & 07777) != 0 || ::futimens(target, times) != 0) return fileErrorCode(errno, true);
  // On disk before the copy takes its name, so a crash never leaves a
  // short file under it.
  if (::fsync(target) != 0) return fileErrorCode(errno, true);
  return 0;
}

bool checkFileExists(const QString &file, const QString &message) {
  if (file.trimmed().isEmpty()) {
    showError(message.trimmed().isEmpty() ? QStringLiteral("Geben Sie bitte einen Dateinamen an.")
                                          : message);
    return false;
  }
  if (QFileInfo(unixPath(file)).isFile()) return true;
  showError(QStringLiteral("Die Datei ") + file + QStringLiteral(" wurde nicht gefunden."));
  return false;
}

bool isSameFile(const QString &a, const QString &b) {
  struct stat sa, sb;
  if (::stat(nativeName(a).constData(), &sa) != 0) return false;
  if (::stat(nativeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool copyFile(const QString &source, const QString &target, bool showMessages) {
  THourGlass wait;
  if (!sourceExists(source, showMessages)) return false;
  const QString to = copyTarget(source, target);
  if (isSameFile(source, to)) return true;
  int code = replaceByCopy(source, to);
  if (code != 0 && showMessages)
    fileErrorBox(to, QStringLiteral("Die Datei ") + source + QStringLiteral(" konnte nicht nach ") +
                         target + QStringLiteral(" kopiert werden."),
                 code);
  return code == 0;
}

bool moveFile(const QString &source, const QString &target, bool showMessages) {
  const QString to = copyTarget(source, target);
  if (isSameFile(source, to)) return true;
  return copyFile(source, target, showMessages) && deleteFileQuiet(source);
}

bool renameFile(const QString &oldName, const QString &newName) {
  const QString from = unixPath(oldName);
  const QString to = unixPath(newName);
  if (from == to || !existsOrLink(from)) return true;
  if (::rename(nativeName(from).constData(), nativeName(to).constData()) == 0) return true;
  if (errno != EXDEV) return false;
  return moveFile(from, to, false);
}

bool deleteFileQuiet(const QString &file) { return deleteChecked(file) == Deletion::Done; }

bool deleteFileMsg(const QString &file) {
  const Deletion result = deleteChecked(file);
  if (result != Deletion::Failed) return result == Deletion::Done;
  int code = fileErrorCode(errno);
  fileErrorBox(file, QStringLiteral("Die Datei ") + file + QStringLiteral(" konnte nicht gelöscht werden."),
               code);
  return false;
}
