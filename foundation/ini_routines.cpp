// Ini routines by file name over TIniFile, one open and close per call.
#include "foundation/ini_routines.h"

#include <QDebug>

#include "platform/ansi_codec.h"
#include "platform/ini_file.h"
#include "platform/string_list.h"

namespace {

// --- Stand-ins for the base library's message and text routines; they go
// once the shared message output and string routines are in place. ---

void logInternalWarning(const QString &text) {
  qWarning().noquote() << QStringLiteral("interne Warnung: ") + text;
}

void reportException(const Exception &e, const QString &where) {
  qCritical().noquote() << QString::fromLatin1(e.ClassName()) + QStringLiteral(" from ") + where +
                               QStringLiteral("\r\n") + e.Message();
}

void showError(const QString &text) { qCritical().noquote() << text; }

bool isBlank(const QString &text) {
  for (QChar c : text)
    if (c.unicode() > 0x20)
      return false;
  return true;
}

int digitOf(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9')
    return u - '0';
  if (u >= 'a' && u <= 'f')
    return u - 'a' + 10;
  if (u >= 'A' && u <= 'F')
    return u - 'A' + 10;
  return 99;
}

// Leading number of a text: blanks skipped, a sign, decimal digits or hex
// after "$", "x", "X" or "0x"; 0 when nothing fits.
int strToIntSafe(const QString &text) {
  qsizetype k = 0;
  while (k < text.size() && text[k] == QLatin1Char(' '))
    ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == QLatin1Char('-') || text[k] == QLatin1Char('+')))
    negative = text[k++] == QLatin1Char('-');
  int base = 10;
  if (text.mid(k, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
    base = 16;
    k += 2;
  } else if (k < text.size() && QStringLiteral("$xX").contains(text[k])) {
    base = 16;
    ++k;
  }
  qint64 value = 0;
  for (; k < text.size() && digitOf(text[k]) < base && value <= 0xFFFFFFFFLL; ++k)
    value = value * base + digitOf(text[k]);
  return static_cast<int>(negative ? -value : value);
}

bool isNumeric(const QString &text) {
  if (text.isEmpty())
    return false;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  return true;
}

// --- Helpers of this file ---

QString placeText(const QString &file, const QString &section, const QString &key) {
  return file + QLatin1Char(' ') + section + QLatin1Char(' ') + key;
}

QString token(const QString &text, int number) {
  const QStringList parts = text.split(QLatin1Char('.'));
  return number >= 1 && number <= parts.size() ? parts[number - 1] : QString();
}

QString readCurVer(const QString &classKey) {
  // The registry stand-in of this platform holds no office class keys.
  Q_UNUSED(classKey);
  return QString();
}

}  // namespace

QString readIni(const QString &file, const QString &section, const QString &key,
                const QString &def) {
  if (isBlank(section)) {
    logInternalWarning(QStringLiteral("no section for readini ") + placeText(file, section, key));
    return QString();
  }
  if (isBlank(key)) {
    logInternalWarning(QStringLiteral("no key for readini ") + placeText(file, section, key));
    return QString();
  }
  QString value;
  if (!isBlank(file)) {
    try {
      value = TIniFile(file).ReadString(section, key, def);
    } catch (const Exception &e) {
      reportException(e, QStringLiteral("readIni()"));
    }
  }
  return value.isEmpty() ? def : value;
}

QString readIniStr(const QString &file, const QString &section, const QString &key) {
  return readIni(file, section, key, QString());
}

bool readIniBool(const QString &file, const QString &section, const QString &key, bool def) {
  const QString value = readIni(file, section, key, def ? QStringLiteral("1") : QStringLiteral("0"));
  return ansiLowerCase(value) == QLatin1String("1");
}

int readIniInt(const QString &file, const QString &section, const QString &key, int def) {
  return strToIntSafe(readIni(file, section, key, QString::number(def)));
}

bool writeIni(const QString &file, const QString &section, const QString &key,
              const QString &value, bool reportErrors) {
  if (file.isEmpty())
    return false;
  try {
    TIniFile(file).WriteString(section, key, value);
    return true;
  } catch (const Exception &e) {
    if (reportErrors)
      reportException(e, QStringLiteral("writeIni()"));
  }
  return false;
}

void writeIniBool(const QString &file, const QString &section, const QString &key, bool value) {
  writeIni(file, section, key, value ? QStringLiteral("1") : QStringLiteral("0"), true);
}

void writeIniInt(const QString &file, const QString &section, const QString &key, int value) {
  writeIni(file, section, key, QString::number(value), true);
}

int readIniSection(const QString &file, const QString &section, TStringList &list,
                   bool valuesOnly) {
  if (isBlank(section)) {
    showError(QStringLiteral("no section for readini ") + file + QLatin1Char(' ') + section);
    return 0;
  }
  if (isBlank(file))
    return list.Count();
  const TIniFile ini(file);
  ini.ReadSection(section, list);
  for (int k = 0; k < list.Count(); ++k)
    list.SetStrings(k, list[k] + QLatin1Char('=') + ini.ReadString(section, list[k], QString()));
  if (valuesOnly)
    stripIniNames(list);
  return list.Count();
}

void stripIniNames(TStringList &list) {
  for (int k = 0; k < list.Count(); ++k) {
    const qsizetype eq = list[k].indexOf(QLatin1Char('='));
    list.SetStrings(k, eq < 0 ? QString() : list[k].mid(eq + 1));
  }
}

int readIniSectionKeysValues(const QString &file, const QString &section, TStringList &keys,
                             TStringList &values, bool upperKeys) {
  keys.Clear();
  values.Clear();
  TStringList entries;
  readIniSection(file, section, entries, false);
  for (int k = 0; k < entries.Count(); ++k) {
    const QString &entry = entries[k];
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    const QString key = (eq < 0 ? entry : entry.left(eq)).trimmed();
    keys.Add(upperKeys ? ansiUpperCase(key) : key);
    values.Add(eq < 0 ? QString() : entry.mid(eq + 1));
  }
  return entries.Count();
}

int readIniSectionPairs(const QString &file, const QString &section, TStringList &keys,
                        TStringList &values, bool upperKeys, bool sortKeys) {
  const int count = readIniSectionKeysValues(file, section, keys, values, upperKeys);
  if (sortKeys)
    keys.Sort();
  return count;
}

int readIniSectionValues(const QString &file, const QString &section, TStringList &values,
                         bool numericKeysOnly) {
  TStringList keys;
  const int count = readIniSectionKeysValues(file, section, keys, values, false);
  if (numericKeysOnly)
    for (int k = 0; k < keys.Count(); ++k)
      if (!isNumeric(keys[k]))
        values.SetStrings(k, QString());
  return count;
}

bool readIniMultiLine(const TMemIniFile &ini, const QString &section, const QString &key,
                      QString &text) {
  text = ini.ReadString(section, key, QString());
  if (isBlank(text)) {
    text.clear();
    for (int n = 1;; ++n) {
      const QString part =
          ini.ReadString(section, key + QLatin1Char('#') + QString::number(n), QString());
      if (part.isEmpty())
        break;
      text += part + QStringLiteral("\r\n");
    }
    while (text.endsWith(QStringLiteral("\r\n")))
      text.chop(2);
  }
  return !isBlank(text);
}

QString wordVersionText(const QString &name) {
  return wordVersionText(name, readCurVer(QStringLiteral("Word.Application")));
}

QString wordVersionText(const QString &name, const QString &curVer) {
  const QString product = token(name, 1);
  switch (strToIntSafe(token(curVer, 3))) {
    case 8: return product + QStringLiteral(" 97");
    case 9: return product + QStringLiteral(" 2000");
    case 10: return product + QStringLiteral(" 2002");
    case 11: return product + QStringLiteral(" 2003");
    default: return curVer;
  }
}

QString openOfficeVersionText(const QString &name) {
  return openOfficeVersionText(name, readCurVer(QStringLiteral("com.sun.star.ServiceManager")));
}

QString openOfficeVersionText(const QString &name, const QString &curVer) {
  const int version = strToIntSafe(curVer.section(QLatin1Char('.'), -1));
  return version > 0 ? name + QLatin1Char(' ') + QString::number(version) : QString();
}
