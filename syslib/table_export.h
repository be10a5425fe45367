// The export of a dataset into a database table: the table is created (or
// kept) on the source's connection and filled row by row through the
// provider "p0", saved every 100 rows.
#pragma once

#include <QString>

class TnmqDatasource;

// Copies every row of source into table (trimmed and lower-cased) on the
// source's connection. False without a name, a source or fields. A name
// that is not a plain identifier (isPlainTableName) is refused with an
// error before any statement runs.
//
// Unless keepTable the table is dropped first. A dropped or missing table
// is created for the source's fields (buildCreateTableStatement: MS SQL
// Server types on MS SQL Server, Oracle types otherwise) with keyFields,
// or with firstFieldAsKey the first field, as primary key; a create that
// fails ends the export with the database's error. Rows are copied
// by normalised field name, so every column is filled. With key fields, a
// row whose key equals the row copied just before is skipped and reported
// as "Doppelter Schlüssel ". A progress level "Export: " + table counts the
// rows; a cancel confirmed at "Wollen Sie den Export abbrechen?" stops
// with "Abbruch durch Benutzer". A failed save or copy asks "Trotzdem
// weiter?", and No stops. The errors collected on the way are shown
// together at the end. True when every row was copied and saved without
// error.
bool CreateTableFromDatasource(const QString &table, const QString &keyFields, TnmqDatasource *source,
                               bool firstFieldAsKey, bool keepTable);
// The same, with recordTotal as the progress maximum (0: the source's
// record count); recordTotal receives the maximum used.
bool CreateTableFromDatasource(const QString &table, const QString &keyFields, TnmqDatasource *source,
                               bool firstFieldAsKey, bool keepTable, int &recordTotal);
// Whether table (trimmed and lower-cased) is there on the source's
// connection, asked without reading a row and without an error box; false
// for a name that is not a plain identifier.
bool TableOfDatasourceExists(const QString &table, TnmqDatasource *source);
