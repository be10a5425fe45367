// Names of the field types as the class library lists them.
#include "platform/dataset/dataset_types.h"

// The names are indexed by the enumeration's value: ftMemo, 16, answers "Memo"; a negative value,
// or 40 and over (past the table's 40 names), answers "Unknown".
QString FieldTypeName(TFieldType type) {
  static const char *const names[] = {
      "Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float", "Currency", "BCD",
      "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic",
      "FmtMemo", "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString",
      "Largeint", "ADT", "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant",
      "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd", "FixedWideChar", "WideMemo"};
  const int index = int(type);
  if (index < 0 || index >= int(sizeof names / sizeof names[0])) return QStringLiteral("Unknown");
  return QString::fromLatin1(names[index]);
}
