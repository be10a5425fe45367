// ReadRegistryValue, ReadRegistryString and the registry path routines.
#include "foundation/registry_reads.h"

#include <QtEndian>

#include "foundation/small_text_routines.h"
#include "foundation/token_routines.h"
#include "platform/ansi_codec.h"

namespace {

struct RootName {
  const char *name;
  HKEY key;
};

// regRootKey compares these names with the upper-cased input; the first match wins.
const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},     {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},   {"HKEY_USERS", HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// UTF-16LE up to the first zero character.
QString fromUtf16z(const QByteArray &bytes) {
  // Reads two bytes per character, ignores a trailing odd byte and stops at the first zero
  // character.
  QString text;
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t c = qFromLittleEndian<char16_t>(bytes.constData() + i);
    if (c == 0) break;
    text += QChar(c);
  }
  return text;
}

}  // namespace

bool ReadRegistryValue(HKEY root, const QString &path, RegValueType expectedType,
                       QByteArray &bytes, int &size) {
  bytes.clear();
  size = 0;
  // The last backslash separates key from value name: "Software\X\" gives the value name "" and so
  // the default value.
  const qsizetype split = path.lastIndexOf(QLatin1Char('\\'));
  if (split < 0) return false;
  QString subKey = path.left(split);
  // A single leading backslash is dropped from the key.
  if (subKey.startsWith(QLatin1Char('\\'))) subKey.remove(0, 1);
  if (!regOpenKeyForRead(root, subKey)) return false;
  RegValue value;
  // The type must match exactly: a REG_EXPAND_SZ value fails a read that expects REG_SZ.
  if (!regQueryValue(root, subKey, path.mid(split + 1), value) || value.type != expectedType)
    return false;
  bytes = value.data;
  size = static_cast<int>(bytes.size());
  return true;
}

bool ReadRegistryString(HKEY root, const QString &path, QString &text) {
  text.clear();
  QByteArray bytes;
  int size = 0;
  if (!ReadRegistryValue(root, path, REG_SZ, bytes, size)) return false;
  text = fromUtf16z(bytes);
  return true;
}

HKEY regRootKey(const QString &name) {
  const QString upper = ansiUpperCase(name);
  for (const RootName &root : kRoots)
    if (upper == QLatin1String(root.name)) return root.key;
  // Any unknown or misspelled name reads from the current user instead of failing.
  return HKEY_CURRENT_USER;
}

void splitRegPath(const QString &path, QString &root, QString &key) {
  root = getToken(path, QStringLiteral("\\"), 1);
  key = getTokensFrom(path, QStringLiteral("\\"), 2);
}

QString readRegPathString(const QString &path, const QString &valueName) {
  QString root, key;
  splitRegPath(path, root, key);
  return readRegString(root, key, valueName);
}

QString readRegString(const QString &rootName, const QString &key, const QString &valueName) {
  // A blank root name or key answers empty without touching the registry.
  if (isEmpty(rootName) || isEmpty(key)) return QString();
  QString text;
  // The success flag is dropped; a failed read leaves text cleared, so the result is empty.
  ReadRegistryString(regRootKey(rootName), key + QLatin1Char('\\') + valueName, text);
  return text;
}
