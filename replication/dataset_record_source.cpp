// TDataSetRecordSource.
#include "replication/dataset_record_source.h"

#include "platform/ansi_codec.h"
#include "platform/dataset/dataset.h"

namespace {

// These binary field types pass on their bytes unchanged; every other type goes through its string
// form and the ANSI conversion in AppendFieldBytes.
bool travelsRaw(const TField &field) {
  switch (field.DataType()) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return true;
    default: return false;
  }
}

}  // namespace

bool TDataSetRecordSource::Eof() const { return dataSet_.Eof(); }

int TDataSetRecordSource::FieldCount() const { return dataSet_.FieldCount(); }

QString TDataSetRecordSource::FieldName(int index) const {
  return dataSet_.Fields()[index]->FieldName();
}

// Builds a fresh array, so a null field yields an empty one, just like an empty string.
QByteArray TDataSetRecordSource::FieldBytes(int index) const {
  QByteArray bytes;
  AppendFieldBytes(index, bytes);
  return bytes;
}

void TDataSetRecordSource::AppendFieldBytes(int index, QByteArray &out) const {
  const TField &field = *dataSet_.Fields()[index];
  // A null field appends nothing, so the caller cannot tell it from an empty value by the bytes
  // alone.
  if (field.IsNull()) return;
  if (travelsRaw(field)) {
    out += field.AsBytes();
    return;
  }
  bool complete = true;
  // complete turns false when a character had to be replaced in the ANSI output.
  appendAnsi(out, field.AsString(), complete);
  // The callback is optional and learns only the field index; the replaced bytes are already in
  // out.
  if (!complete && OnReplacedChars) OnReplacedChars(index);
}
