// Small library routines shared by the profiles, the forms and the data
// layer: a text's default, replacing the time of a date-time, appending to
// a separated list, and testing a variant's type.
#pragma once

#include <QList>
#include <QString>

#include "platform/date_time.h"

class Variant;

// The text, or the default when the text is blank.
QString DefaultText(const QString &text, const QString &defaultText);
// The date of value with the time of day of time.
TDateTime ReplaceTimeOf(TDateTime value, TDateTime time);
// A non-blank item is appended, after the separator when the list is not
// empty. Answers the list.
QString AppendSeparated(QString &list, const QString &item, const QString &separator);
// True when the value's variant type code is one of allowed.
bool CheckVariantType(const Variant &value, const QList<int> &allowed);
