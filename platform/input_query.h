// InputQuery, the one-line input box: a caption, a prompt and an edit with
// OK and Cancel. The box itself is the widget library's
// (platform/ui/input_query_dialog.h), installed at start-up; it runs
// modally through the UI service (so tests script it and an unattended run
// answers Cancel at once).
#pragma once

#include <QString>
#include <functional>

// Asks for a text; value holds the proposal on entry. True and the entry in
// value for OK; False and value unchanged otherwise, and always False while
// no box is installed.
bool InputQuery(const QString &caption, const QString &prompt, QString &value);

using TInputQueryProc = std::function<bool(const QString &caption, const QString &prompt, QString &value)>;
// Installs the box (empty: none) and answers the one it replaces.
TInputQueryProc setInputQueryProc(TInputQueryProc proc);
const TInputQueryProc &inputQueryProc();
