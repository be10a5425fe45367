// German texts of run-time and file error numbers, and a small text search.
#pragma once

#include <QChar>
#include <QString>

// The text of the number's absolute value; "Unbekannte Fehlernummer" for a
// number without one.
QString ErrorNumberText(int errorNumber);
// 1-based position of the last occurrence of c in text, 0 when absent.
int lastCharPos(QChar c, const QString &text);
