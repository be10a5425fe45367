// The checksum sidecar: naming, writing (temporary name, synced, renamed),
// checking and reading.
#include "replication/file/md5_sidecar.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "foundation/md5_hex.h"
#include "foundation/message_output.h"
#include "platform/durable_file.h"
#include "platform/parallel_deflate.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"

namespace {

// The digest of a file that exists and can be read; empty otherwise
// (Md5FileHex alone cannot tell a missing file from an empty one).
QString readableFileMd5(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  file.close();
  return Md5FileHex(fileName);
}

}  // namespace

QString md5FileName(const QString &fileName) {
  // Trimmed before the suffix check: " x.MD5 " gives "x.MD5" and "x.trp" gives "x.trp.md5".
  const QString name = fileName.trimmed();
  if (QFileInfo(name).suffix().compare(QStringLiteral("md5"), Qt::CaseInsensitive) == 0)
    return name;
  return name + QStringLiteral(".md5");
}

bool writeMd5File(const QString &fileName, QString *reason) {
  const QString sidecar = md5FileName(fileName);
  // A file written through a deflate stream that is kept for it, unchanged
  // since, was summed while it was written; any other is read.
  QString digest = keptStreamMd5(fileName);
  // errno is cleared so that the text taken after a failed read is not that of an older error.
  errno = 0;
  if (digest.isEmpty()) digest = readableFileMd5(fileName);
  // why is filled here only when no digest was found; otherwise writeFileDurably fills it when it
  // fails.
  QString why = digest.isEmpty() ? lastSystemErrorText() : QString();
  if (!digest.isEmpty() && writeFileDurably(sidecar, digest.toLatin1(), why)) return true;
  // Reached on every failure, so an old sidecar is removed as well.
  QFile::remove(sidecar);
  if (reason) *reason = why;
  return false;
}

bool checkMd5File(const QString &fileName) {
  const QString failure = md5CheckFailure(fileName);
  if (failure.isEmpty()) return true;
  showError(failure);
  return false;
}

QString md5CheckFailure(const QString &fileName, const QString &shownName) {
  return md5CheckFailure(fileName, shownName, [&] { return readableFileMd5(fileName); });
}

QString md5CheckFailure(const QString &fileName, const QString &shownName, const TFileDigest &digestOf) {
  const QString sidecar = md5FileName(fileName);
  // Without a sidecar there is nothing to check: it passes without the digest ever being computed.
  if (!QFileInfo::exists(sidecar)) return {};
  const QByteArray stored = readSidecar(sidecar);
  const QString digest = digestOf();
  // An empty digest, from a file that cannot be read, never passes, even against an empty sidecar.
  if (!digest.isEmpty() && stored == digest.toLatin1()) return {};
  const QString shown = shownName.isEmpty() ? fileName : shownName;
  return (QStringLiteral("Die Datei-Überprüfung von \r\n") + shown + QStringLiteral(" mit") +
            QStringLiteral("\r\n") + md5FileName(shown) + QStringLiteral(" ist fehlgeschlagen.") +
            QStringLiteral("\r\n\r\n") +
            protocolText(u"Die Datei ist beschädigt. Der Import kann nicht durchgeführt werden."));
}

QString getFileMd5(const QString &fileName, bool force) {
  return getFileMd5(fileName, force, [&] { return Md5FileHex(fileName); });
}

QString getFileMd5(const QString &fileName, bool force, const TFileDigest &digest) {
  const QString sidecar = md5FileName(fileName);
  // With a sidecar and no force its bytes are answered as read, without asking isWholeSum.
  if (force || !QFileInfo::exists(sidecar)) return digest();
  return QString::fromLatin1(readSidecar(sidecar));
}

bool isWholeSum(const QByteArray &bytes) {
  // Exactly 32 characters, each 0-9 or a-f, so upper-case hex or a line end fails.
  if (bytes.size() != 32) return false;
  const auto hexDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  return std::all_of(bytes.begin(), bytes.end(), hexDigit);
}

QByteArray readSidecar(const QString &sidecarName) {
  QFile file(sidecarName);
  return file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
}
