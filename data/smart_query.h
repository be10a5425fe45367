// TnmqSmartQuery: the Oracle connection's query (the provider's dataset and
// the one open_sql and exec_sql use). Its only rule of its own is the key
// of the application's tables, which comes from the table's name instead
// of the dictionary.
#pragma once

#include "platform/dataset/driver_query.h"

class TnmqSmartQuery : public TDriverQuery {
  Q_OBJECT

 public:
  explicit TnmqSmartQuery(QObject *owner = nullptr);

  // A name beginning exactly with "KVD_", "GLO_", "WKD_" or "TSIS_" (and
  // without a schema) has the key column tableKeyColumn(name), upper case;
  // any other name is looked up in the dictionary.
  QStringList KeyFieldNames(const QString &table) override;
};

// Whether the key of the table is decided by its name.
bool isNamedKeyTable(const QString &table);
