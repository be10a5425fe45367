// Formatting of protocol message templates written with the class library's
// format specifiers ("%s", "%d", "%5.2f", "%1:s", "%%").
#pragma once

#include <QString>
#include <QVariantList>

// The template with each specifier replaced by the next argument (or the
// one its index names) and "%%" by "%". Never fails: an argument whose type
// does not fit its specifier is written as its text, a specifier without an
// argument and an incomplete specifier stay as written.
QString formatProtocolTemplate(const QString &text, const QVariantList &args);
