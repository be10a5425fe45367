// Running numbers written and taken back record by record.
#include "data/running_number_writes.h"

#include "data/datasource.h"
#include "platform/dataset/dataset.h"

namespace {

void cancelEdit(TnmqDatasource &ds) {
  TDataSet *dataSet = ds.DataSet();
  if (dataSet && dataSet->State() != dsBrowse) dataSet->Cancel();
}

}  // namespace

bool TRunningNumberWrites::Write(int number) {
  const Variant key = ds_.asVariant(keyField_);
  const int before = ds_.AsInteger(numberField_);
  if (!ds_.asInteger(numberField_, number)) return true;  // already so
  bool posted = false;
  try {
    posted = ds_.post();
  } catch (...) {
    Abandon();
    throw;
  }
  if (!posted) {
    Abandon();
    return false;
  }
  written_.emplace_back(key, before);
  return true;
}

void TRunningNumberWrites::Abandon() {
  cancelEdit(ds_);
  Undo();
}

void TRunningNumberWrites::Undo() {
  while (!written_.empty()) {
    const auto [key, before] = written_.back();
    written_.pop_back();
    if (!ds_.locate(keyField_, key)) continue;
    // The command's first error is its answer; one in taking back only
    // leaves that record's edit cancelled.
    try {
      if (ds_.asInteger(numberField_, before) && !ds_.post()) cancelEdit(ds_);
    } catch (...) {
      cancelEdit(ds_);
    }
  }
}
