// The statement that creates a table for the fields of a dataset, and the
// check of a table name that the operator gives. One builder serves the
// library's C export and the routine on a datasource.
#pragma once

#include <QString>
#include <vector>

#include "platform/dataset/dataset_types.h"

// What the builder needs of a field.
struct TTableColumnSource {
  QString name;
  TFieldType kind = ftUnknown;
  int size = 0;
};

// An identifier, optionally owner-qualified ("owner.table"): letters,
// digits, "_", "$" and "#", each part beginning with a letter or "_".
bool isPlainTableName(const QString &name);
// The message that refuses a name isPlainTableName does not accept.
QString tableNameRefusal(const QString &name);

// Builds "create table <table> ( ... )" with CR LF line breaks: one line
// per field with its normalised name (normalizeFieldNames) and its column
// type in dialect (sqlColumnType), then the primary key when there is one.
// The key is keyFields (";"-separated, separators at its end allowed; each
// entry trimmed and mapped to the normalised name of the field of that
// name, spelt exactly, then so but for blanks around the field's name, else
// ignoring case); without key fields but with
// firstFieldAsKey it is the first field, whose name keyFields then
// receives. The constraint is named after the part of the table name
// behind its first "." and "_pk".
// Answers the statement, or an empty one with the reason in message, the
// first that applies: the refusal of a table name that is not plain;
// "Keine Felder für die Tabelle " + table; per field in order "Feld ohne
// Namen an Position " + n (counted from 1) for a blank name or "falscher
// Datentyp " + the name for a kind without a type; "Leerer Eintrag in den
// Schlüsselfeldern \"" + keyFields + "\"" for a blank key entry. message
// is empty on success.
QString buildCreateTableStatement(const QString &table, QString &keyFields,
                                  const std::vector<TTableColumnSource> &fields,
                                  bool firstFieldAsKey, int dialect, QString &message);
