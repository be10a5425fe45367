// A row's latest change.
#include "replication/latest_change.h"

#include <algorithm>

#include "platform/dataset/dataset.h"
#include "platform/dataset/cell_convert.h"
#include "platform/dataset/field.h"

TDateTime noChange() { return EncodeDate(1920, 12, 31); }

// The result starts at the floor and only std::max raises it, so a date before 31.12.1920 never
// lowers it. found turns true as soon as either column exists, even when both hold NULL. Example:
// upd_date 05.03.2021 and del_date NULL give 05.03.2021 and true.
bool latestChange(const TDataSet *row, TDateTime &latest) {
  bool found = false;
  latest = noChange();
  for (const char *name : {"upd_date", "del_date"}) {
    const TField *field = row->FindField(QLatin1String(name));
    if (!field) continue;
    found = true;
    if (!field->IsNull()) latest = std::max(latest, field->AsDateTime());
  }
  return found;
}

bool sameContents(const TDataSet *row, const TDataSet *target) {
  const TFields &fields = row->Fields();
  for (int i = 0; i < fields.Count(); ++i) {
    const TField *from = fields[i];
    const TField *to = target->FindField(from->FieldName());
    // A column the target lacks is skipped before any value is read. The checksum test ignores
    // letter case, so CHECKSUM is left out too.
    if (!to || from->FieldName().compare(QLatin1String("checksum"), Qt::CaseInsensitive) == 0) continue;
    if (!sameValue(from, to)) return false;
  }
  return true;
}

bool sameValue(const TField *a, const TField *b) {
  return a->DataType() == ftBlob ? a->AsBytes() == b->AsBytes() : a->AsString() == b->AsString();
}

bool sameCellValue(const Cell &a, const Cell &b, TFieldType type) {
  if (type == ftBlob) {
    // For a BLOB column a Bytes cell gives its raw bytes and any other kind gives its text as
    // UTF-8, so a Text cell and a Bytes cell holding the same bytes count as equal.
    const auto bytes = [type](const Cell &cell) {
      return cell.kind == Cell::Bytes ? cell.bytes : CellToString(cell, type).toUtf8();
    };
    return bytes(a) == bytes(b);
  }
  // Cells of one kind compare without their texts; a number or date that
  // differs may still read alike.
  if (a.kind == b.kind) {
    switch (a.kind) {
      case Cell::Null: return true;
      case Cell::Int: return a.i == b.i;
      case Cell::Text: return a.text == b.text;
      case Cell::Bytes: return a.bytes == b.bytes;
      case Cell::Float:
        // Two Floats that differ by == are not yet unequal; they fall through to the text
        // comparison below.
        if (a.f == b.f) return true;
        break;
    }
  }
  return CellToString(a, type) == CellToString(b, type);
}
