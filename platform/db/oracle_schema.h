// What the statement rewrites of the embedded engine ask of the database's
// schema: the columns of a table or view, which of them hold dates, and
// what a table enforces on its rows.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

struct OracleSchemaColumn {
  QString name;  // lower case
  bool isDate = false;
  QString declaredType;  // as the table declares it ("VARCHAR2(40)"), may be empty
};

// A set of columns no two rows of a table share (NULLs never clash): a
// UNIQUE index or PRIMARY KEY without WHERE and without expressions.
struct OracleSchemaKey {
  QStringList columns;     // lower case
  QStringList collations;  // as the index compares each column, upper case
};

// What a table enforces on its rows beyond their columns' types.
struct OracleSchemaRules {
  std::vector<OracleSchemaKey> unique;
  bool otherUnique = false;            // a partial or expression unique index, or an INTEGER PRIMARY KEY
  QHash<QString, QString> collations;  // lower-case column name to its collation, upper case
  QStringList notNull;                 // lower-case names of the NOT NULL columns
  bool rowChecks = false;              // a CHECK, a STRICT type check or a trigger acts on its rows
};

class OracleSchema {
 public:
  virtual ~OracleSchema() = default;
  // The columns of a table or view in their order (name compared without
  // regard to case); nullptr when there is no such table.
  virtual const std::vector<OracleSchemaColumn> *columns(const QString &table) const = 0;
  // The rules of a table; nullptr when there is no such table or they are
  // unknown.
  virtual const OracleSchemaRules *rules(const QString &) const { return nullptr; }
  // Whether an index of the database holds function(column) among its
  // expressions, function "upper" or "lower", column a name without its
  // table (in lower case).
  virtual bool hasCaseIndex(const QString &function, const QString &column) const {
    (void)function;
    (void)column;
    return false;
  }
};
