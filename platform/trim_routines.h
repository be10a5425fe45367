// The class library's trimming: removes leading and/or trailing characters
// with codes 0 to 32 (control characters and the blank). Unlike
// QString::trimmed it keeps the no-break space and other Unicode spaces.
#pragma once

#include <QString>

QString Trim(const QString &text);
QString TrimLeft(const QString &text);
QString TrimRight(const QString &text);
