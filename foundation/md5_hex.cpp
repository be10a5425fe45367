// MD5 digests as upper-case hex (texts) and lower-case hex (files).
#include "foundation/md5_hex.h"

#include <QCryptographicHash>
#include <QFile>

#include "platform/ansi_codec.h"
#include "platform/trim_routines.h"

QString Md5Hex(const QByteArray &text) {
  const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Md5);
  return QString::fromLatin1(digest.toHex()).toUpper();
}

QString Md5Hex(const QString &text) {
  return Md5Hex(toAnsi(text));
}

QString Md5HexUpperTrim(const QString &text) {
  const QString trimmed = Trim(text);
  if (trimmed.isEmpty())
    return QString();
  return Md5Hex(ansiUpperCase(trimmed));
}

QString Md5FileHex(const QString &fileName) {
  QCryptographicHash hash(QCryptographicHash::Md5);
  QFile file(fileName);
  if (file.open(QIODevice::ReadOnly) && !hash.addData(&file))
    hash.reset();  // a read that failed half-way counts as unreadable
  return QString::fromLatin1(hash.result().toHex());
}
