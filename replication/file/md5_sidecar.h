// The checksum sidecar of a transport file: its name with ".md5" appended,
// holding exactly the 32 lower-case hex digits of the file's MD5 and no
// line end.
#pragma once

#include <QString>
#include <functional>

// The digest of a file as a check needs it, asked only where needed: its
// 32 lower-case hex digits, empty when the file cannot be read (so that a
// caller who has read the file already need not read it again).
using TFileDigest = std::function<QString()>;

// The trimmed name with ".md5" appended; a name ending in ".md5" (any
// letter case) unchanged.
QString md5FileName(const QString &fileName);
// Writes the file's MD5 into its sidecar under a temporary name, synced to
// the disk and renamed over an old one. False when the file cannot be read
// or the sidecar not written whole; then no sidecar is left (an old one is
// removed, as it no longer speaks for the file) and reason (when given)
// holds why, as the system says it.
bool writeMd5File(const QString &fileName, QString *reason = nullptr);
// True when there is no sidecar or it holds exactly the file's MD5;
// otherwise the error box "Die Datei-Überprüfung von ..." and False.
bool checkMd5File(const QString &fileName);
// The text of that box, or empty when the check passes; for callers that
// must not show a box. It names the file shownName (empty: fileName).
QString md5CheckFailure(const QString &fileName, const QString &shownName = QString());
// The same with the file's digest from digest, asked only when there is a
// sidecar.
QString md5CheckFailure(const QString &fileName, const QString &shownName, const TFileDigest &digest);
// With force or without a sidecar the computed MD5, else the sidecar's
// content as readSidecar gives it.
QString getFileMd5(const QString &fileName, bool force);
// The same with the computed MD5 from digest.
QString getFileMd5(const QString &fileName, bool force, const TFileDigest &digest);
// Whether the bytes are a whole sum: exactly 32 lower-case hex digits, as
// writeMd5File writes them.
bool isWholeSum(const QByteArray &bytes);
// The sidecar's bytes, read no further than 64 (twice a sum), so that one
// of any size costs nothing; a longer one still never passes for a sum.
// Empty when it cannot be read.
QByteArray readSidecar(const QString &sidecarName);
