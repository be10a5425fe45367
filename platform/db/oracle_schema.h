// What the statement rewrites of the embedded engine ask of the database's
// schema: the columns of a table or view, and which of them hold dates.
#pragma once

#include <QString>
#include <vector>

struct OracleSchemaColumn {
  QString name;  // lower case
  bool isDate = false;
  QString declaredType;  // as the table declares it ("VARCHAR2(40)"), may be empty
};

class OracleSchema {
 public:
  virtual ~OracleSchema() = default;
  // The columns of a table or view in their order (name compared without
  // regard to case); nullptr when there is no such table.
  virtual const std::vector<OracleSchemaColumn> *columns(const QString &table) const = 0;
};
