// TnmqDatasource: record copies and duplication (placeholder bodies).
#include "data/datasource.h"

bool TnmqDatasource::duplicate() { return false; }
bool TnmqDatasource::duplicateNmq() { return false; }
bool TnmqDatasource::CopyRecord(TDataSet *, bool) { return false; }
bool TnmqDatasource::CopyRecordsTo(TDataSet *) { return false; }
bool TnmqDatasource::DeleteAllRecords() { return false; }
