// The input box behind InputQuery (platform/input_query.h): a caption, a
// prompt and an edit with OK and Cancel, run modally through the UI service.
#pragma once

class QString;

// The box; the contract is InputQuery's.
bool InputQueryDialog(const QString &caption, const QString &prompt, QString &value);
// Makes it InputQuery's box (installPlatformUi does).
void installInputQueryDialog();
