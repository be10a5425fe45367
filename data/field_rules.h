// Field-name normalising and the field-type tests: rules on names and
// types alone, with Qt Core only, so the system library's statement
// builder can use them without the dataset stack.
#pragma once

#include <QStringList>

#include "platform/dataset/dataset_types.h"

// Makes every name file-name safe and at most 30 characters long; names that
// then occur more than once, ignoring letter case, are numbered in list
// order ("A_1", "A_2"), keeping them within 30 characters. A number whose
// name another entry has is passed over, so afterwards no two names are
// equal, ignoring case.
void normalizeFieldNames(QStringList &names);

// Blob, memo, Oracle BLOB and Oracle CLOB.
bool IsBlobType(TFieldType type);
// Every number: the whole-number and the fraction types of the dataset
// layer (IsIntegerFieldType, IsFloatFieldType). Grids, trees, grouping,
// summaries and the filter row decide by it.
bool IsNumericType(TFieldType type);
// Date, time and date-time.
bool IsDateTimeType(TFieldType type);
