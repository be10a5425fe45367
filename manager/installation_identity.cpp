// The installation's identity from its host and program ini.
#include "manager/installation_identity.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include "platform/host_name.h"

QString installationIdentity(const QString &programIni) {
  const QFileInfo ini(programIni);
  // Resolves links, so every path to the same ini gives one identity; a missing file has no
  // canonical path, and its absolute path serves instead.
  const QString canonical = ini.canonicalFilePath();
  const QString place = canonical.isEmpty() ? ini.absoluteFilePath() : canonical;
  const QByteArray key = hostName().toUtf8() + '\n' + place.toUtf8();
  // The first 16 of the hash's 64 hex digits.
  return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}
