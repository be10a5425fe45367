// A row's latest change and the rule at the same latest change.
#include "replication/rules/latest_change.h"

#include <algorithm>
#include <cmath>

#include "platform/dataset/cell_convert.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

namespace {

// Ends each WHEN pair in greaterContentsSql, so the generated CASE reads one column per line.
const QString crlf = QStringLiteral("\r\n");

// Of the columns in contentOrder, one CASE takes this many (two WHENs a
// column), so that it stays within the 255 arguments older Oracle servers
// allow; the next ones follow in its ELSE.
constexpr qsizetype kColumnsPerCase = 60;

bool isChecksum(const QString &column) {
  return column.trimmed().compare(QLatin1String("checksum"), Qt::CaseInsensitive) == 0;
}

// A code unit's place in code point order: the surrogates, which stand for
// the characters beyond the BMP, after every other unit.
int codePointRank(char16_t unit) {
  // Units E000–FFFF move down to D800–F7FF and surrogates move up to F800–FFFF. Surrogates
  // therefore rank after every other unit, as their UTF-8 lead bytes do. Example: 0xFF01 ranks
  // 0xF701, while high surrogate 0xD83D ranks 0xF83D.
  if (unit >= 0xE000) return unit - 0x800;
  if (unit >= 0xD800) return unit + 0x2000;
  return unit;
}

template <typename T>
int sign(T a, T b) {
  // Only operator< is used, so the same template serves ints, qsizetype and doubles.
  return a < b ? -1 : (b < a ? 1 : 0);
}

bool isNone(const Cell &cell) {
  return cell.kind == Cell::Null || (cell.kind == Cell::Text && cell.text.isEmpty()) ||
         (cell.kind == Cell::Bytes && cell.bytes.isEmpty());
}

bool isNumber(const Cell &cell) { return cell.kind == Cell::Int || cell.kind == Cell::Float; }

QByteArray bytesOf(const Cell &cell, TFieldType type) {
  return cell.kind == Cell::Bytes ? cell.bytes : CellToString(cell, type).toUtf8();
}

int compareNumbers(const Cell &a, const Cell &b, TFieldType type) {
  // Dates are day counts. Scaling by 86400 and rounding compares whole seconds. Example: 0.5 and
  // 0.500001 both round to 43200, so the result is 0.
  if (IsDateFieldType(type))
    return sign(std::llround((a.kind == Cell::Int ? double(a.i) : a.f) * 86400.0),
                std::llround((b.kind == Cell::Int ? double(b.i) : b.f) * 86400.0));
  // Two Ints compare directly, without converting to double.
  if (a.kind == Cell::Int && b.kind == Cell::Int) return sign(a.i, b.i);
  return sign(a.kind == Cell::Int ? double(a.i) : a.f, b.kind == Cell::Int ? double(b.i) : b.f);
}

// "(W.c IS NOT NULL AND (O.c IS NULL OR W.c > O.c))": true where W's value
// is the greater, a NULL the lowest; never NULL.
QString greaterSql(const QString &winner, const QString &other, const QString &column, bool lob) {
  const QString w = winner + QLatin1Char('.') + column, o = other + QLatin1Char('.') + column;
  // For LOB columns dbms_lob.compare stands in for >. The IS NOT NULL and IS NULL guards keep the
  // whole test TRUE or FALSE, never NULL.
  const QString greater = lob ? QStringLiteral("dbms_lob.compare( ") + w + QStringLiteral(", ") + o +
                                    QStringLiteral(") > 0")
                              : w + QStringLiteral(" > ") + o;
  return QStringLiteral("(") + w + QStringLiteral(" IS NOT NULL AND (") + o + QStringLiteral(" IS NULL OR ") + greater +
         QStringLiteral("))");
}

}  // namespace

TDateTime noChange() { return EncodeDate(1920, 12, 31); }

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

// The checksum column is dropped before sorting. stable_sort on trimmed upper-case names keeps
// names that differ only in case in their input order. Example: {"b", "CHECKSUM", "A"} gives {"A",
// "b"}.
QStringList contentOrder(const QStringList &columns) {
  QStringList order;
  for (const QString &column : columns)
    if (!isChecksum(column)) order << column;
  std::stable_sort(order.begin(), order.end(), [](const QString &a, const QString &b) {
    return a.trimmed().toUpper() < b.trimmed().toUpper();
  });
  return order;
}

int compareTexts(QStringView a, QStringView b) {
  const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  // The first differing unit decides. When one text is a prefix of the other, the shorter is the
  // lesser: "ab" < "abc".
  if (x != a.end() && y != b.end()) return sign(codePointRank(x->unicode()), codePointRank(y->unicode()));
  return sign(a.size(), b.size());
}

int compareCellValues(const Cell &a, const Cell &b, TFieldType type) {
  // Asking sameCellValue first makes its notion of equal, such as floats that print alike, yield 0
  // before any ordering is tried.
  if (sameCellValue(a, b, type)) return 0;
  if (isNone(a) || isNone(b)) return isNone(a) ? -1 : 1;
  // Binary columns compare byte by byte through QByteArrayView::compare. A cell that is not Bytes
  // contributes its text's UTF-8.
  if (type == ftBlob || IsBinaryFieldType(type)) {
    const int order = QByteArrayView(bytesOf(a, type)).compare(bytesOf(b, type));
    return sign(order, 0);
  }
  if (isNumber(a) && isNumber(b)) return compareNumbers(a, b, type);
  if (a.kind == Cell::Text && b.kind == Cell::Text) return compareTexts(a.text, b.text);
  // Cells of mixed kinds are ordered by their texts as CellToString gives them.
  return compareTexts(CellToString(a, type), CellToString(b, type));
}

int compareContents(const TDataSet *row, const TDataSet *target) {
  QStringList shared;
  const TFields &fields = row->Fields();
  for (int i = 0; i < fields.Count(); ++i)
    if (target->FindField(fields[i]->FieldName())) shared << fields[i]->FieldName();
  for (const QString &name : contentOrder(shared)) {
    const TField *from = row->FindField(name), *to = target->FindField(name);
    if (sameValue(from, to)) continue;
    const TFieldType type = from->DataType();
    // Both values are converted with row's field type, so the two cells are compared under one
    // type.
    return compareCellValues(VariantToCell(from->AsVariant(), type), VariantToCell(to->AsVariant(), type), type);
  }
  return 0;
}

QString greaterContentsSql(const QStringList &columns, const QStringList &lobColumns, const QString &winner,
                           const QString &other) {
  const QStringList order = contentOrder(columns);
  QString sql;
  // Each pass opens one CASE of at most 60 columns, and its ELSE leads into the next CASE.
  // Example: 130 columns give CASE(60) ELSE CASE(60) ELSE CASE(10) ELSE 0 END END END = 1. Rows
  // equal in every column reach 0, which makes the condition false.
  for (qsizetype at = 0; at < order.size(); at += kColumnsPerCase) {
    sql += QStringLiteral("CASE");
    for (qsizetype i = at; i < std::min(order.size(), at + kColumnsPerCase); ++i) {
      // Membership in lobColumns ignores letter case.
      const bool lob = lobColumns.contains(order[i], Qt::CaseInsensitive);
      sql += QStringLiteral(" WHEN ") + greaterSql(winner, other, order[i], lob) + QStringLiteral(" THEN 1") + crlf +
             QStringLiteral("     WHEN ") + greaterSql(other, winner, order[i], lob) + QStringLiteral(" THEN 0") + crlf +
             QStringLiteral("    ");
    }
    sql += QStringLiteral(" ELSE ");
  }
  // With no columns, "1 = 2" is always false, so the winner's contents never count as greater.
  if (sql.isEmpty()) return QStringLiteral("1 = 2");
  sql += QStringLiteral("0");
  for (qsizetype at = 0; at < order.size(); at += kColumnsPerCase) sql += QStringLiteral(" END");
  return sql + QStringLiteral(" = 1");
}

bool sameValue(const TField *a, const TField *b) {
  return a->DataType() == ftBlob ? a->AsBytes() == b->AsBytes() : a->AsString() == b->AsString();
}

bool sameCellValue(const Cell &a, const Cell &b, TFieldType type) {
  // A Bytes cell compares its raw bytes and any other kind its UTF-8 text, so a Text cell and a
  // Bytes cell holding the same bytes match.
  if (type == ftBlob) return bytesOf(a, type) == bytesOf(b, type);
  // Cells of one kind compare without their texts; a number or date that
  // differs may still read alike.
  if (a.kind == b.kind) {
    switch (a.kind) {
      case Cell::Null: return true;
      case Cell::Int: return a.i == b.i;
      case Cell::Text: return a.text == b.text;
      case Cell::Bytes: return a.bytes == b.bytes;
      case Cell::Float:
        if (a.f == b.f) return true;
        break;
    }
  }
  return CellToString(a, type) == CellToString(b, type);
}
