// Number ranges: new SID values drawn from the number-range table kvd_S99.
#pragma once

#include <QString>

class TnmqClientDataSet;
class TnmqCustomConnection;

// The next number of table's key column field, read and advanced through
// dataSet (a TnmqClientDataSet with its remote server set). -1 or
// -(number of failed records) on failure, after the error was shown.
int nextS99(TnmqClientDataSet *dataSet, const QString &table, const QString &field);

// Why the installation has no data id to draw numbers with, as a draw
// says it: "Fehler: kein Datensatz in Tabelle S00 gefunden." or "Fehler: zu
// viele Datensaetze in Tabelle S00 gefunden." when kvd_S00 does not hold
// exactly one row, the database's text when it cannot be read; empty when
// it holds one. Shows nothing.
QString dataIdFault(TnmqCustomConnection *connection);
