// The pieces of the ini layout text that the grid and the tree list share.
#include "controls/layout_ini.h"

#include <QStringList>

#include "platform/ini_file.h"
#include "platform/string_list.h"

// A blank or all-space field name falls back to the index. For example, layout "Grid1" with index
// 3 gives "Grid1_Col_TEMP_3", while field "Name" gives "Grid1_Col_Name" whatever the index.
QString LayoutColumnSection(const QString &layout, const QString &fieldName, int index) {
  return fieldName.trimmed().isEmpty() ? layout + QStringLiteral("_Col_TEMP_") + QString::number(index)
                                       : layout + QStringLiteral("_Col_") + fieldName;
}

int ReadLayoutInt(const TMemIniFile &ini, const QString &section, const char *key, int def) {
  bool ok = false;
  // Reads the value as text, so a missing key (empty default) and a non-number such as "12x" both
  // fail toInt and give def.
  const int v = ini.ReadString(section, QString::fromLatin1(key), {}).toInt(&ok);
  return ok ? v : def;
}

void EraseLayoutSections(TMemIniFile &file, const QString &layout, const QStringList &suffixes) {
  TStringList sections;
  file.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const QString &s = sections[i];
    // The comparison ignores case. A suffix matches as a prefix, so "_Col_" also erases
    // "Grid1_Col_Name". Erasing is safe during the loop because the loop walks the separate list
    // of names.
    bool own = s.compare(layout, Qt::CaseInsensitive) == 0;
    for (const QString &suffix : suffixes) own = own || s.startsWith(layout + suffix, Qt::CaseInsensitive);
    if (own) file.EraseSection(s);
  }
}
