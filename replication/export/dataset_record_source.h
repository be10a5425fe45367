// The transport writer's record source over a dataset: the dataset's end
// test and the current record's fields as they travel.
#pragma once

#include <functional>

#include "replication/file/transport_file.h"

class TDataSet;

class TDataSetRecordSource : public TTransportRecordSource {
 public:
  // The dataset must outlive the source; the source never moves it.
  explicit TDataSetRecordSource(const TDataSet &dataSet) : dataSet_(dataSet) {}

  bool Eof() const override;
  int FieldCount() const override;
  QString FieldName(int index) const override;
  // NULL empty; binary fields (blob, graphic, bytes) their raw bytes; any
  // other field the Windows-1252 bytes of its AsString.
  QByteArray FieldBytes(int index) const override;
  void AppendFieldBytes(int index, QByteArray &out) const override;

  // Called with the field's index when its text held characters outside
  // Windows-1252, which travel as "?".
  std::function<void(int index)> OnReplacedChars;

 private:
  const TDataSet &dataSet_;
};
