// The option lines of a form ("name=value", text after "--" on a line is a
// comment): reading an option, and merging an object's options with its
// role's options into the form's option lines.
#pragma once

#include <QString>

class TStringList;

// The value of name in option lines (names compared ignoring case,
// comments dropped, trimmed); def when missing.
QString optionValue(const QString &lines, const QString &name, const QString &def = QString());
// True when the value begins with "1"; def when the name is missing or its
// value is blank.
bool optionBool(const QString &lines, const QString &name, bool def);
// The integer value (0 when not a number); def when missing or blank.
int optionInt(const QString &lines, const QString &name, int def);
// The object's options, each taking its role value where the role gives a
// non-empty one (role names the object lacks are not taken), as
// "name=value" lines.
QString mergeRoleOptions(const QString &objectOptions, const QString &roleOptions);
// Sets every name with a non-empty value of the merged lines in params
// (added when missing).
void applyMergedOptions(TStringList &params, const QString &merged);
