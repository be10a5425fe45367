// TDataSetRecordSource.
#include "replication/export/dataset_record_source.h"

#include "platform/ansi_codec.h"
#include "platform/dataset/cell_convert.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

#include <typeinfo>

namespace {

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

// A field of the platform's own classes gives its text or bytes as they
// are stored; a class of its own may give them otherwise.
bool givesWhatIsStored(const TField &field) {
  const std::type_info &type = typeid(field);
  return type == typeid(TStringField) || type == typeid(TWideStringField) || type == typeid(TMemoField) ||
         type == typeid(TBlobField) || type == typeid(TBytesField) || type == typeid(TVarBytesField) ||
         type == typeid(TGraphicField);
}

}  // namespace

bool TDataSetRecordSource::Eof() const { return dataSet_.Eof(); }

int TDataSetRecordSource::FieldCount() const { return dataSet_.FieldCount(); }

QString TDataSetRecordSource::FieldName(int index) const {
  return dataSet_.Fields()[index]->FieldName();
}

QByteArray TDataSetRecordSource::FieldBytes(int index) const {
  QByteArray bytes;
  AppendFieldBytes(index, bytes);
  return bytes;
}


// A value is appended from where the row holds it when that is what the
// field gives: a long text is then never built as a text of its own.
void TDataSetRecordSource::AppendFieldBytes(int index, QByteArray &out) const {
  const TField &field = *dataSet_.Fields()[index];
  if (field.IsNull()) return;
  const bool raw = travelsRaw(field);
  const char *data = nullptr;
  qsizetype size = 0;
  bool wide = false;
  const bool stored = givesWhatIsStored(field) && dataSet_.StoredValue(&field, data, size, wide);
  bool complete = true;
  // A long value takes exactly its room: grown by appending it would take
  // twice its size.
  if (stored) out.reserve(out.size() + (wide ? size / 2 : size));
  if (raw) {
    if (stored && StorageKindOf(field.DataType()) == StorageKind::Bytes) out.append(data, size);
    else out += field.AsBytes();
    return;
  }
  if (stored && wide)
    appendAnsi(out, QStringView(reinterpret_cast<const char16_t *>(data), size / 2), complete);
  else if (stored)
    appendAnsiLatin1(out, data, size, complete);
  else
    appendAnsi(out, field.AsString(), complete);
  if (!complete && OnReplacedChars) OnReplacedChars(index);
}
