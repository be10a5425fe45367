// Conversions between the stored cells of a dataset and the values that
// fields, filters, parameters and drivers speak, by field type.
#pragma once

#include <QString>

#include "platform/dataset/dataset_types.h"
#include "platform/dataset/filter_expression.h"
#include "platform/dataset/record_store.h"
#include "platform/date_time.h"
#include "platform/variant.h"

class DbValue;

StorageKind StorageKindOf(TFieldType type);
bool IsTextFieldType(TFieldType type);      // string, memo and their wide forms, GUID
bool IsBinaryFieldType(TFieldType type);    // bytes and blobs
bool IsDateFieldType(TFieldType type);      // date, time, date-time, time stamp

// Text readers under the fixed German settings. Raise EConvertError with
// the class library's German texts.
qint64 TextToInteger(const QString &text);
double TextToFloat(const QString &text);
TDateTime TextToDateTime(const QString &text);
// The date-time of a text, false when it is none.
bool TryTextToDateTime(const QString &text, TDateTime &result);

// The value of a cell as the class library's AsString gives it.
QString CellToString(const Cell &cell, TFieldType type);
Variant CellToVariant(const Cell &cell, TFieldType type);
FilterValue CellToFilterValue(const Cell &cell, TFieldType type);
// A variant converted for a column of that type; Empty and Null give NULL.
Cell VariantToCell(const Variant &value, TFieldType type);
// A text converted for a column of that type; an empty text gives NULL for
// every type but the texts.
Cell TextToCell(const QString &text, TFieldType type);

// Database values in and out. Dates travel as wall-clock date-times.
Cell DbValueToCell(const DbValue &value, TFieldType type);
DbValue CellToDbValue(const Cell &cell, TFieldType type);
DbValue VariantToDbValue(const Variant &value);

// Day counts and wall-clock dates.
double DateTimeFromParts(const QDate &date, const QTime &time);
