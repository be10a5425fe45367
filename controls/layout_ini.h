// Pieces of the ini layout text shared by the grid and the tree list.
#pragma once

#include <QString>

class TMemIniFile;

// A column's section: layout, "_Col_" and the field name, or "_Col_TEMP_"
// and the index for a column without a field, so that lists sharing an ini
// file keep apart.
QString LayoutColumnSection(const QString &layout, const QString &fieldName, int index);
// An integer value; def when missing or not a number.
int ReadLayoutInt(const TMemIniFile &ini, const QString &section, const char *key, int def);
// Erases the layout's own section and those named layout + one of the
// suffixes + anything; other sections of the file stay.
void EraseLayoutSections(TMemIniFile &file, const QString &layout, const QStringList &suffixes);
