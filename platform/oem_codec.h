// The OEM code page of a German console (850): conversion of text to its
// bytes, for programs that read OEM text.
#pragma once

#include <QByteArray>
#include <QString>

// Every character the code page holds becomes its byte; any other
// character becomes '?'.
QByteArray toOem(const QString &text);
