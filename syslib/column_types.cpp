// Column types per field kind and dialect.
#include "syslib/column_types.h"

#include "data/field_rules.h"

namespace {

// One row of types: Oracle, MS Access, MS SQL Server.
struct TypeRow {
  // The field order follows the dialect numbers 1, 2 and 3 that typeOf switches on.
  const char *oracle;
  const char *access;
  const char *msSql;
};

const char *typeOf(const TypeRow &row, int dialect) {
  switch (dialect) {
    case cdOracle: return row.oracle;
    case cdAccess: return row.access;
    case cdMsSql: return row.msSql;
    // An unknown dialect yields null, which both callers turn into an empty QString.
    default: return nullptr;
  }
}

// Text kinds carry their size: "varchar(n)" or "text(n)".
QString sizedType(int size, int dialect) {
  // For example, size 40 gives "varchar(40)" for Oracle and "text(40)" for Access. The size is not
  // checked, so 0 gives "varchar(0)".
  const char *type = typeOf({"varchar(", "text(", "varchar("}, dialect);
  return type ? QLatin1String(type) + QString::number(size) + QLatin1Char(')') : QString();
}

}  // namespace

QString sqlColumnType(TFieldType kind, int size, int dialect) {
  const char *type = nullptr;
  // Text kinds return early because only they carry the size in their type.
  if (kind == ftString || kind == ftFixedChar || kind == ftWideString) return sizedType(size, dialect);
  if (kind == ftSmallint || kind == ftInteger || kind == ftWord)
    type = typeOf({"number", "integer", "int"}, dialect);
  else if (kind == ftFloat)
    type = typeOf({"number", "double", "float"}, dialect);
  else if (IsDateTimeType(kind))
    type = typeOf({"date", "datetime", "datetime"}, dialect);
  else if (IsBlobType(kind))
    type = typeOf({"varchar(2000)", "memo", "text"}, dialect);
  else if (kind == ftBoolean)
    type = typeOf({"varchar(1)", "text(1)", "varchar(1)"}, dialect);
  // A kind that matches no branch, such as currency, leaves type null and so returns empty.
  return type ? QString::fromLatin1(type) : QString();
}
