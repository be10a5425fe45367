// Number ranges: new SID values drawn from the number-range table kvd_S99.
#pragma once

#include <QString>

class TnmqClientDataSet;

// The next number of table's key column field, read and advanced through
// dataSet (a TnmqClientDataSet with its remote server set). -1 or
// -(number of failed records) on failure, after the error was shown.
int nextS99(TnmqClientDataSet *dataSet, const QString &table, const QString &field);
