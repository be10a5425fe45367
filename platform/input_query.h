// InputQuery, the one-line input box: a caption, a prompt and an edit with
// OK and Cancel, run modally through the UI service (so tests script it and
// an unattended run answers Cancel at once).
#pragma once

#include <QString>

// Asks for a text; value holds the proposal on entry. True and the entry in
// value for OK; False and value unchanged otherwise.
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
