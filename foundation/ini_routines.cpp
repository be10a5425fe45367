// Ini routines by file name over TIniFile, one open and close per call.
#include "foundation/ini_routines.h"

#include "foundation/message_output.h"
#include "foundation/registry_reads.h"
#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/ansi_codec.h"
#include "platform/ini_file.h"
#include "platform/string_list.h"
#include "platform/trim_routines.h"

namespace {

// Joins the three parts with single blanks for warning texts; a blank part leaves two blanks next
// to each other.
QString placeText(const QString &file, const QString &section, const QString &key) {
  return file + QLatin1Char(' ') + section + QLatin1Char(' ') + key;
}

// The default value of a class key's CurVer subkey ("Word.Application.11").
QString readCurVer(const QString &classKey) {
  // The registry path is HKEY_CLASSES_ROOT, the class key and CurVer, joined by backslashes.
  return readRegPathString(QStringLiteral("HKEY_CLASSES_ROOT\\") + classKey +
                               QStringLiteral("\\CurVer"),
                           QString());
}

}  // namespace

QString readIni(const QString &file, const QString &section, const QString &key,
                const QString &def) {
  // A blank section or key answers an empty text, not def: readIniBool then gives false even with
  // def true, and readIniInt gives whatever strToIntSafe makes of "".
  if (isEmpty(section)) {
    LogInternalWarning(QStringLiteral("no section for readini ") + placeText(file, section, key));
    return QString();
  }
  if (isEmpty(key)) {
    LogInternalWarning(QStringLiteral("no key for readini ") + placeText(file, section, key));
    return QString();
  }
  QString value;
  // With an empty file name nothing is opened; value stays empty and def is answered.
  if (!isEmpty(file)) {
    try {
      value = TIniFile(file).ReadString(section, key, def);
    } catch (const Exception &e) {
      // After the error box value is still empty, so def is answered.
      ReportException(e, nullptr, QStringLiteral("readIni()"));
    }
  }
  // ReadString already falls back to def for a missing key; this also maps a key present with an
  // empty value ("Key=") to def.
  return value.isEmpty() ? def : value;
}

QString readIniStr(const QString &file, const QString &section, const QString &key) {
  return readIni(file, section, key, QString());
}

bool readIniBool(const QString &file, const QString &section, const QString &key, bool def) {
  const QString value = readIni(file, section, key, def ? QStringLiteral("1") : QStringLiteral("0"));
  // Only the exact text "1" is true; "true", "yes" or "2" all read as false.
  return ansiLowerCase(value) == QLatin1String("1");
}

int readIniInt(const QString &file, const QString &section, const QString &key, int def) {
  // def goes in as text, so a missing key yields def; a value present but unreadable yields
  // whatever strToIntSafe answers, not def.
  return strToIntSafe(readIni(file, section, key, QString::number(def)));
}

bool writeIni(const QString &file, const QString &section, const QString &key,
              const QString &value, bool reportErrors) {
  // An empty file name answers false without an error box, whatever reportErrors says.
  if (file.isEmpty())
    return false;
  try {
    TIniFile(file).WriteString(section, key, value);
    return true;
  } catch (const Exception &e) {
    // With reportErrors false the exception is swallowed and only the false result tells of the
    // failure.
    if (reportErrors)
      ReportException(e, nullptr, QStringLiteral("writeIni()"));
  }
  return false;
}

void writeIniBool(const QString &file, const QString &section, const QString &key, bool value) {
  // Errors are always shown here; the write's result is dropped.
  writeIni(file, section, key, value ? QStringLiteral("1") : QStringLiteral("0"), true);
}

void writeIniInt(const QString &file, const QString &section, const QString &key, int value) {
  writeIni(file, section, key, QString::number(value), true);
}

int readIniSection(const QString &file, const QString &section, TStringList &list,
                   bool valuesOnly) {
  // The blank section is shown in a box, answers 0 and leaves the list untouched.
  if (isEmpty(section)) {
    showError(QStringLiteral("no section for readini ") + file + QLatin1Char(' ') + section);
    return 0;
  }
  // A blank file name keeps any entries the list already held, so the caller may see stale entries
  // counted.
  if (isEmpty(file))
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
    // Only the first '=' splits, so "a=b=c" becomes "b=c".
    const qsizetype eq = list[k].indexOf(QLatin1Char('='));
    list.SetStrings(k, eq < 0 ? QString() : list[k].mid(eq + 1));
  }
}

int readIniSectionKeysValues(const QString &file, const QString &section, TStringList &keys,
                             TStringList &values, bool upperKeys) {
  // Both lists are cleared here, so stale entries never survive, even for a blank file name.
  keys.Clear();
  values.Clear();
  TStringList entries;
  readIniSection(file, section, entries, false);
  for (int k = 0; k < entries.Count(); ++k) {
    const QString &entry = entries[k];
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    // The key is trimmed but the value is not, so the value keeps its spaces around the text.
    const QString key = Trim(eq < 0 ? entry : entry.left(eq));
    keys.Add(upperKeys ? ansiUpperCase(key) : key);
    values.Add(eq < 0 ? QString() : entry.mid(eq + 1));
  }
  return entries.Count();
}

int readIniSectionPairs(const QString &file, const QString &section, TStringList &keys,
                        TStringList &values, bool upperKeys, bool sortKeys) {
  const int count = readIniSectionKeysValues(file, section, keys, values, upperKeys);
  // Only keys are sorted, so pairs split apart: keys B,A with values 2,1 become keys A,B with
  // values still 2,1.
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
      if (!isNumeric(keys[k], 0, false))
        values.SetStrings(k, QString());
  return count;
}

bool readIniMultiLine(const TMemIniFile &ini, const QString &section, const QString &key,
                      QString &text) {
  text = ini.ReadString(section, key, QString());
  if (isEmpty(text)) {
    // A text that isEmpty judges empty is dropped before the continuation keys are gathered.
    text.clear();
    for (int n = 1;; ++n) {
      const QString part =
          ini.ReadString(section, key + QLatin1Char('#') + QString::number(n), QString());
      // The first empty part ends the text, so a gap (key#1, key#3) drops key#3 and everything
      // after it.
      if (part.isEmpty())
        break;
      text += part + QStringLiteral("\r\n");
    }
    // Every part got CR LF appended; key#1="a" and key#2="b" give "a\r\nb\r\n", trimmed here to
    // "a\r\nb".
    while (text.endsWith(QStringLiteral("\r\n")))
      text.chop(2);
  }
  return !isEmpty(text);
}

QString wordVersionText(const QString &name) {
  return wordVersionText(name, readCurVer(QStringLiteral("Word.Application")));
}

QString wordVersionText(const QString &name, const QString &curVer) {
  const QString product = getToken(name, QStringLiteral("."), 1);
  // The version number taken from curVer picks the year; any other number, including one that
  // cannot be read, answers curVer unchanged.
  switch (strToIntSafe(getToken(curVer, QStringLiteral("."), 3))) {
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
  const int version = strToIntSafe(getLastToken(curVer, QStringLiteral(".")));
  // A missing or non-numeric last token gives 0 or less and thus an empty text.
  return version > 0 ? name + QLatin1Char(' ') + QString::number(version) : QString();
}
