// Reading the registry stand-in's ini file. Each read opens the file anew,
// as each registry read asks the system anew.
#include "platform/registry_store.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>

namespace {

// Shared by every read. The file is reopened on each read, so changing this path or the file takes
// effect at the next read.
QString storeFile;

// A key path in one spelling: "\" separators, none at either end, upper case.
QString normalPath(const QString &path) {
  QString key = path;
  while (key.startsWith(QLatin1Char('\\'))) key.remove(0, 1);
  while (key.endsWith(QLatin1Char('\\'))) key.chop(1);
  return key.toUpper();
}

QString normalKey(const QString &root, const QString &subKey) {
  // The subkey is normalised before it is joined, so an empty subkey gives "HKEY_CURRENT_USER"
  // alone rather than a path with a trailing separator.
  return normalPath(root + QLatin1Char('\\') + normalPath(subKey));
}

// Each QChar becomes two little-endian bytes, followed by a zero char of two bytes; "ab" gives 61
// 00 62 00 00 00.
QByteArray utf16z(const QString &text) {
  QByteArray bytes;
  for (QChar c : text) {
    char pair[2];
    qToLittleEndian(c.unicode(), pair);
    bytes.append(pair, 2);
  }
  return bytes.append(2, '\0');
}

// The type is the text before the first colon, trimmed and lower-cased. The data after it is not
// trimmed for the string types, so blanks there become part of the value.
bool decodeValue(const QString &typed, RegValue &value) {
  const qsizetype colon = typed.indexOf(QLatin1Char(':'));
  if (colon < 0) return false;
  const QString type = typed.left(colon).trimmed().toLower();
  const QString data = typed.mid(colon + 1);
  if (type == QLatin1String("sz") || type == QLatin1String("expand_sz")) {
    value = {type == QLatin1String("sz") ? REG_SZ : REG_EXPAND_SZ, utf16z(data)};
  } else if (type == QLatin1String("multi_sz")) {
    QByteArray bytes;
    // "a|b" gives 61 00 00 00 62 00 00 00 00 00: each item with its own terminator, then one more.
    // An empty data text still yields one empty item, four zero bytes in all.
    for (const QString &item : data.split(QLatin1Char('|'))) bytes += utf16z(item);
    value = {REG_MULTI_SZ, bytes.append(2, '\0')};
  } else if (type == QLatin1String("dword")) {
    bool ok = false;
    // toUInt parses decimal here, so "0x10" or a value above 4294967295 fails and the line counts
    // as no value.
    const quint32 number = data.trimmed().toUInt(&ok);
    if (!ok) return false;
    char le[4];
    qToLittleEndian(number, le);
    value = {REG_DWORD, QByteArray(le, 4)};
  } else if (type == QLatin1String("binary")) {
    value = {REG_BINARY, QByteArray::fromHex(data.trimmed().toLatin1())};
  } else {
    return false;
  }
  return true;
}

// Finds the section of the key; with a value name, also the value line.
// Without a value name: answers whether the section exists. With one:
// answers whether the value exists and stores its typed text.
bool scanStore(const QString &key, const QString *valueName, QString *typed) {
  if (storeFile.isEmpty()) return false;
  QFile file(storeFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  // A null valueName means a key lookup. An empty name is looked up as "@", the default value's
  // line.
  const QString wanted = valueName ? (valueName->isEmpty() ? QStringLiteral("@") : *valueName).toUpper()
                                   : QString();
  bool inKey = false, keyFound = false;
  for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    // Sections with the same key may appear more than once. inKey is set again at each header, so
    // value lines of every such section are searched.
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      inKey = normalPath(line.mid(1, line.size() - 2)) == key;
      keyFound = keyFound || inKey;
      continue;
    }
    if (!inKey || !valueName) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // eq > 0 skips a line that starts with "=", since it has no name. The first matching line of
    // the key wins.
    if (eq > 0 && line.left(eq).trimmed().toUpper() == wanted) {
      *typed = line.mid(eq + 1);
      return true;
    }
  }
  // A key whose section has no value lines still exists. For a value lookup, reaching the end of
  // the file means the value is missing.
  return keyFound && !valueName;
}

}  // namespace

void setRegistryStoreFile(const QString &iniPath) { storeFile = iniPath; }

QString registryStoreFile() { return storeFile; }

QString registryRootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    case HKEY_PERFORMANCE_DATA: return QStringLiteral("HKEY_PERFORMANCE_DATA");
    case HKEY_CURRENT_CONFIG: return QStringLiteral("HKEY_CURRENT_CONFIG");
    case HKEY_DYN_DATA: return QStringLiteral("HKEY_DYN_DATA");
    default: return QString();
  }
}

bool regOpenKeyForRead(HKEY root, const QString &subKey) {
  const QString rootName = registryRootName(root);
  // An unknown root handle fails at once, without opening the file.
  if (rootName.isEmpty()) return false;
  return scanStore(normalKey(rootName, subKey), nullptr, nullptr);
}

bool regQueryValue(HKEY root, const QString &subKey, const QString &valueName, RegValue &value) {
  const QString rootName = registryRootName(root);
  if (rootName.isEmpty()) return false;
  QString typed;
  if (!scanStore(normalKey(rootName, subKey), &valueName, &typed)) return false;
  return decodeValue(typed, value);
}
