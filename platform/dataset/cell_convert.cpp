// Conversions of dataset cells by field type: texts under the German
// settings, variants, filter values and driver values.
#include "platform/dataset/cell_convert.h"

#include "platform/date_time_format.h"
#include "platform/db/db_value.h"

#include <cmath>

// Booleans are kept as integers and dates as floats (day number plus fraction of day); any type
// that is not text, integer, boolean, float or date falls to Bytes.
StorageKind StorageKindOf(TFieldType type) {
  if (IsTextFieldType(type)) return StorageKind::Text;
  if (IsIntegerFieldType(type) || type == ftBoolean) return StorageKind::Int;
  if (IsFloatFieldType(type) || IsDateFieldType(type)) return StorageKind::Float;
  return StorageKind::Bytes;
}

bool IsTextFieldType(TFieldType type) {
  switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftMemo:
    case ftFmtMemo: case ftOraClob: case ftWideMemo: case ftGuid:
      return true;
    default:
      return false;
  }
}

bool IsBinaryFieldType(TFieldType type) {
  switch (type) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob:
      return true;
    default:
      return false;
  }
}

bool IsDateFieldType(TFieldType type) {
  return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

// ---- Texts ---------------------------------------------------------------------

qint64 TextToInteger(const QString &text) {
  bool ok = false;
  // Blanks around the number are dropped, so " 42 " reads as 42; any other text throws
  // EConvertError.
  const qint64 v = text.trimmed().toLongLong(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
  return v;
}

double TextToFloat(const QString &text) {
  QString t = text.trimmed();
  // The decimal comma of the settings; a point is read too, as the
  // databases write it.
  t.replace(u',', u'.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  // An empty or all-blank text throws rather than reading as 0.
  if (!ok || t.isEmpty()) throw EConvertError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(text));
  return v;
}

namespace {

// "dd.mm.yyyy hh:nn:ss", the form files carry, read without the scanner
// to the same value; 0 for a text of that form that is no date, -1 for any
// other text.
int readFullDateTime(QStringView t, TDateTime &result) {
  FixedDateTime p;
  if (!ReadFixedDateTime(t, p)) return -1;
  TDateTime date, time;
  // A text of the fixed form with a day or month out of range, such as day 31 of month 02, answers
  // 0, so the caller says false without trying the general scanners.
  if (!TryEncodeDate(p.year, p.month, p.day, date) || !TryEncodeTime(p.hour, p.minute, p.second, 0, time)) return 0;
  result = TDateTime::Compose(date.DayNumber(), time.Value());
  return 1;
}

}  // namespace

bool TryTextToDateTime(const QString &text, TDateTime &result) {
  // When the fixed form matched, its answer stands; only a text of another form (-1) goes on to
  // the scanners below.
  if (const int full = readFullDateTime(text, result); full >= 0) return full == 1;
  const QString t = text.trimmed();
  // The first blank splits the date from the time.
  const qsizetype blank = t.indexOf(u' ');
  TDateTime date;
  if (!TryStrToDate(blank < 0 ? t : t.left(blank), date)) {
    // A time alone.
    if (blank < 0 && t.contains(u':') && TryStrToTime(t, date)) {
      result = date;
      return true;
    }
    return false;
  }
  if (blank < 0) {
    result = date;
    return true;
  }
  TDateTime time;
  // The part after the blank is trimmed, so several blanks between date and time are accepted.
  if (!TryStrToTime(t.mid(blank + 1).trimmed(), time)) return false;
  result = TDateTime::Compose(date.DayNumber(), time.Value());
  return true;
}

TDateTime TextToDateTime(const QString &text) {
  TDateTime result;
  if (!TryTextToDateTime(text, result))
    throw EConvertError(QStringLiteral("'%1' ist kein gültiges Datum und Uhrzeit").arg(text));
  return result;
}

QString CellToString(const Cell &cell, TFieldType type) {
  switch (cell.kind) {
    case Cell::Null: return QString();
    case Cell::Text: return cell.text;
    // Each byte becomes one character.
    case Cell::Bytes: return QString::fromLatin1(cell.bytes);
    case Cell::Int:
      // A boolean cell shows as "True" or "False", any nonzero integer being true.
      if (type == ftBoolean) return cell.i ? QStringLiteral("True") : QStringLiteral("False");
      return QString::number(cell.i);
    case Cell::Float:
      switch (type) {
        case ftDate: return DateToStr(cell.f);
        case ftTime: return TimeToStr(cell.f);
        case ftDateTime: case ftTimeStamp: return DateTimeToStr(cell.f);
        default: return FloatToStr(cell.f);
      }
  }
  return QString();
}

Variant CellToVariant(const Cell &cell, TFieldType type) {
  switch (cell.kind) {
    case Cell::Null: return Variant::Null();
    case Cell::Text: return Variant(cell.text);
    // Bytes become a varString variant, one character per byte.
    case Cell::Bytes: return Variant::OfTextType(QString::fromLatin1(cell.bytes), varString);
    case Cell::Int:
      if (type == ftBoolean) return Variant(cell.i != 0);
      if (type == ftLargeint) return Variant(cell.i);
      if (type == ftSmallint) return Variant::OfIntType(cell.i, varSmallint);
      if (type == ftWord) return Variant::OfIntType(cell.i, varWord);
      // Integer types other than these three are narrowed to int.
      return Variant(int(cell.i));
    case Cell::Float:
      if (IsDateFieldType(type)) return Variant(TDateTime(cell.f));
      return Variant(cell.f);
  }
  return Variant();
}

FilterValue CellToFilterValue(const Cell &cell, TFieldType type) {
  switch (cell.kind) {
    case Cell::Null: return FilterValue();
    case Cell::Text: return FilterValue::OfText(cell.text);
    case Cell::Bytes: return FilterValue::OfText(QString::fromLatin1(cell.bytes));
    // A filter compares every integer as a double.
    case Cell::Int: return FilterValue::OfNumber(double(cell.i));
    case Cell::Float: return IsDateFieldType(type) ? FilterValue::OfDate(cell.f) : FilterValue::OfNumber(cell.f);
  }
  return FilterValue();
}

namespace {

// A date field drops the time of day and a time field drops the day; other types keep both.
double dateForType(double value, TFieldType type) {
  const TDateTime v(value);
  if (type == ftDate) return DateOf(v);
  if (type == ftTime) return TimeOf(v);
  return value;
}

}  // namespace

Cell TextToCell(const QString &text, TFieldType type) {
  if (IsTextFieldType(type)) return Cell::OfText(text);
  if (IsBinaryFieldType(type)) return Cell::OfBytes(text.toLatin1());
  // Text and binary fields keep a blank text as it is; for every other type a blank text is a null
  // cell.
  if (text.trimmed().isEmpty()) return Cell();
  if (type == ftBoolean) {
    // Only the first character counts: "ja", "Yes" or "true" give 1, "nein" or "false" give 0, and
    // any other first letter throws.
    const QChar first = text.trimmed().at(0).toUpper();
    if (first == u'T' || first == u'Y' || first == u'J') return Cell::OfInt(1);
    if (first == u'F' || first == u'N') return Cell::OfInt(0);
    throw EConvertError(QStringLiteral("'%1' ist kein gültiger boolescher Wert").arg(text));
  }
  if (IsIntegerFieldType(type)) return Cell::OfInt(TextToInteger(text));
  if (IsDateFieldType(type)) return Cell::OfFloat(dateForType(TextToDateTime(text), type));
  return Cell::OfFloat(TextToFloat(text));
}

Cell VariantToCell(const Variant &value, TFieldType type) {
  if (value.IsEmpty() || value.IsNull()) return Cell();
  // A text variant is parsed like a text, so "1,5" into a float field gives 1.5.
  if (value.IsText()) return TextToCell(value.ToString(), type);
  if (IsTextFieldType(type)) return Cell::OfText(value.ToString());
  if (IsBinaryFieldType(type)) return Cell::OfBytes(value.ToString().toLatin1());
  if (type == ftBoolean) return Cell::OfInt(value.ToBool() ? 1 : 0);
  if (IsIntegerFieldType(type)) return Cell::OfInt(value.ToInt64());
  if (IsDateFieldType(type)) return Cell::OfFloat(dateForType(value.ToDouble(), type));
  return Cell::OfFloat(value.ToDouble());
}

// ---- Driver values -------------------------------------------------------------

double DateTimeFromParts(const QDate &date, const QTime &time) {
  // The Julian day of the TDateTime epoch, taken once; subtracting it gives the day number.
  static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
  // An invalid date gives 0.0, the epoch itself; an invalid time adds nothing, so the value stands
  // at midnight.
  if (!date.isValid()) return 0.0;
  // 12:00 gives 43200000 / 86400000 = 0.5 of a day.
  const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / double(MSecsPerDay) : 0.0;
  return TDateTime::Compose(date.toJulianDay() - epoch, fraction);
}

Cell DbValueToCell(const DbValue &value, TFieldType type) {
  switch (value.kind()) {
    case DbValue::Kind::Null: return Cell();
    case DbValue::Kind::Integer:
      if (StorageKindOf(type) == StorageKind::Text) return Cell::OfText(value.toText());
      // An integer going to a float or date field becomes a double; one going to a text field
      // becomes its text.
      return StorageKindOf(type) == StorageKind::Float ? Cell::OfFloat(double(value.toInt())) : Cell::OfInt(value.toInt());
    case DbValue::Kind::Double:
      if (StorageKindOf(type) == StorageKind::Text) return Cell::OfText(value.toText());
      // An integer field takes the nearest whole number, halves away from zero: 2.5 gives 3.
      return StorageKindOf(type) == StorageKind::Int ? Cell::OfInt(qint64(std::llround(value.toDouble())))
                                                    : Cell::OfFloat(value.toDouble());
    case DbValue::Kind::DateTime: {
      if (StorageKindOf(type) == StorageKind::Text) return Cell::OfText(value.toText());
      const DbDateTime wall = value.toWallClock();
      // The wall-clock date and time parts are composed as they stand.
      return Cell::OfFloat(DateTimeFromParts(wall.date, wall.time));
    }
    case DbValue::Kind::Bytes:
      // Bytes going to a short text field show as upper-case hex: the bytes 0x0A and 0xFF give
      // "0AFF".
      if (type == ftString || type == ftFixedChar || type == ftWideString)  // RAW shown as hex
        return Cell::OfText(QString::fromLatin1(value.toBytes().toHex().toUpper()));
      // Other text fields, memos among them, read the bytes as UTF-8.
      if (StorageKindOf(type) == StorageKind::Text) return Cell::OfText(QString::fromUtf8(value.toBytes()));
      return Cell::OfBytes(value.toBytes());
    case DbValue::Kind::Text:
      switch (StorageKindOf(type)) {
        case StorageKind::Text: return Cell::OfText(value.toText());
        case StorageKind::Bytes: return Cell::OfBytes(value.toText().toUtf8());
        case StorageKind::Int: return Cell::OfInt(value.toInt());
        case StorageKind::Float: {
          if (!IsDateFieldType(type)) return Cell::OfFloat(value.toDouble());
          const QDateTime dt = value.toDateTime();
          if (dt.isValid()) return Cell::OfFloat(DateTimeFromParts(dt.date(), dt.time()));
          TDateTime parsed;
          // A text that is neither a driver date nor a readable date text gives a null cell
          // instead of throwing.
          return TryTextToDateTime(value.toText(), parsed) ? Cell::OfFloat(parsed) : Cell();
        }
      }
  }
  return Cell();
}

DbValue CellToDbValue(const Cell &cell, TFieldType type) {
  switch (cell.kind) {
    case Cell::Null: return DbValue();
    case Cell::Int: return DbValue(cell.i);
    case Cell::Float:
      if (IsDateFieldType(type)) {
        const TDateTime v(cell.f);
        // A date field's value goes to the driver as a date and a time split from the TDateTime.
        return DbValue(DbDateTime{v.ToQDate(), v.ToQTime()});
      }
      return DbValue(cell.f);
    case Cell::Text: return DbValue(cell.text);
    case Cell::Bytes: return DbValue(cell.bytes);
  }
  return DbValue();
}

DbValue VariantToDbValue(const Variant &value) {
  if (value.IsEmpty() || value.IsNull()) return DbValue();
  if (value.IsText()) return DbValue(value.ToString());
  // Ordinal variants go as qint64 before the switch is reached.
  if (value.IsOrdinal()) return DbValue(value.ToInt64());
  switch (value.VarType()) {
    // A boolean that reaches the switch goes as the integer 1 or 0.
    case varBoolean: return DbValue(qint64(value.ToBool() ? 1 : 0));
    case varDate: {
      const TDateTime v(value.ToDouble());
      return DbValue(DbDateTime{v.ToQDate(), v.ToQTime()});
    }
    // Every other variant goes as a double.
    default: return DbValue(value.ToDouble());
  }
}
