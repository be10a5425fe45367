// The form in which the embedded engine stores dates, "yyyy-mm-dd hh:nn:ss",
// read and written by hand: both run once for every date a statement binds
// or fetches.
#pragma once

#include "platform/db/db_value.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

// Reads "yyyy-mm-dd", "yyyy-mm-dd hh:nn" or "yyyy-mm-dd hh:nn:ss" (also with
// "T" between date and time; one final line end is allowed). False for any
// other shape or a day or time that does not exist.
bool parseStoredDate(const char *text, qsizetype size, DbDateTime &result);
bool parseStoredDate(QStringView text, DbDateTime &result);
// The same as a local date-time; invalid when the text has another shape.
QDateTime parseStoredDate(const QString &text);

// Reads a date as the system writes one in a text: "dd.mm.yyyy",
// "dd.mm.yyyy hh:nn" or "dd.mm.yyyy hh:nn:ss" (day, month and hour may have
// one digit), or one of the shapes of parseStoredDate. Blanks around it
// are ignored. False for any other text or a day or time that does not exist.
bool parseDateText(QStringView text, DbDateTime &result);

// Writes the 19 characters of the stored form. False when the value is
// invalid or its year has no four-digit form.
bool writeStoredDate(const QDate &date, const QTime &time, char (&out)[19]);

// The stored form as text; empty for an invalid value.
QString storedDateText(const DbDateTime &value);
QString storedDateText(const QDateTime &value);
