// Dataset routines: writing a field only when its value changes.
#pragma once

#include <QString>

#include "platform/variant.h"

class TDataSet;
class TField;

// False without a field and for an auto-increment, non-data or read-only
// field; otherwise whether the field's value as text differs from value's.
bool fieldValueDiffers(const TField *field, const Variant &value);
// Sets the named field to value when it differs (the dataset goes into
// edit state first); a missing field changes nothing. Always 1.
int fieldPutValue(TDataSet *dataSet, const QString &name, const Variant &value);
// fieldPutStringByField on the named field. A closed dataset gives the
// internal warning "fieldPutString: ds nicht aktiv " + its name, a missing
// field "fieldPutString: feldname '<name>' nicht gefunden in " + its name;
// both answer 0.
int fieldPutString(TDataSet *dataSet, const QString &name, const QString &text);
// When the text differs from the field's value, puts the dataset into edit
// state and sets the field: a blob or memo field to the text, a date or
// date-time field to the date the text holds (NULL for a blank text; a date
// before 31.12.1920 becomes 31.12.1920), any other field through its edit
// text. Answers 1. A text that is no date raises EConvertError.
int fieldPutStringByField(TField *field, const QString &text);
