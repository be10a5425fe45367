// The library's routines on the fields of a datasource: the column type of
// a field, a key text from field values, the create-table statement for a
// datasource's fields, and plain text from RTF.
#pragma once

#include <QString>

class QWidget;
class TField;
class TnmqDatasource;

// type := the column type of field in dialect (sqlColumnType); empty for
// nullptr, a kind without a type and any other dialect.
void SqlColumnType(const TField *field, int dialect, QString &type);

// key := the current row's values (asString) of the ";"-separated fields,
// each followed by separator; trailing copies of tail are removed from the
// field list first.
void FieldValuesKey(TnmqDatasource *datasource, const QString &fieldList, const QString &tail,
                    QString &key, const QString &separator);

// statement := the create-table statement for the fields of datasource's
// dataset (buildCreateTableStatement). On failure statement is empty and
// the reason (its message) is shown as information.
void CreateTableStrucFromDatasource(const QString &table, QString &keyFields,
                                    TnmqDatasource *datasource, QString &statement,
                                    bool firstFieldAsKey, int dialect);

// text := the plain text of rtf (rtfPlainText), converted in memory. The
// window is not used. Should the conversion fail, the error
// "Konvertierung Rtf -> Text fehlgeschlagen: " and the reason is shown and
// text is empty.
void RtfToText(QWidget *window, const QString &rtf, QString &text);
