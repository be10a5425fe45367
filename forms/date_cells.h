// The display rule of date cells in the forms' lists.
#pragma once

#include <QString>

// Empty for the framework's placeholder dates; any other text (also one
// that is no date) as shown.
QString dateCellDisplayText(const QString &text);
