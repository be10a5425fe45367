// TnmqDatasource: duplicating the current record, copying records into
// another dataset, and deleting all records.
#include "data/datasource.h"

#include "data/db_utils.h"
#include "data/record_copy.h"
#include "platform/dataset/dataset.h"

bool TnmqDatasource::duplicate() {
  if (!isActive()) return false;
  const bool copied = RecordCopy(DataSet(), DataSet(), true, QStringLiteral("ID"), false, false);
  if (copied && FindField(QStringLiteral("ID"))) asString(QStringLiteral("id"), NewGuidString());
  return copied;
}

bool TnmqDatasource::duplicateNmq() { return duplicate() && appendNmqFields(); }

bool TnmqDatasource::CopyRecord(TDataSet *destination, bool append) {
  return RecordCopy(DataSet(), destination, append, QString(), false, false);
}

bool TnmqDatasource::CopyRecordsTo(TDataSet *destination) {
  if (RecordCount() == 0) return true;
  const int recNo = recno();
  bool allCopied = true;
  // Each append of the destination posts the copy before; the last copy
  // stays in insert state for the caller.
  for (first(); !eof(); next())
    allCopied = RecordCopy(DataSet(), destination, true, QString(), false, false) && allCopied;
  if (recNo > 0) DataSet()->SetRecNo(recNo);
  return allCopied;
}

bool TnmqDatasource::DeleteAllRecords() { return deleteAllDatasetRecords(DataSet()); }
