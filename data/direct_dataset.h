// InmqDirectDataSet: what a datasource asks of the query it owns in the
// direct modes, whichever database answers.
#pragma once

#include <QString>

#include "platform/variant.h"

// Modes 1 to 5 are meaningful: 1 and 2 read forward-only (2 writes back),
// 3 to 5 hold the rows (3 read-only, 4 writes back, 5 keeps changes local).
class InmqDirectDataSet {
 public:
  virtual ~InmqDirectDataSet() = default;

  virtual void initDefaults() = 0;
  virtual void setMode(quint8 mode) = 0;
  virtual void setSQL(const QString &sql, bool updatable) = 0;
  // index is 0-based.
  virtual void setParam(int index, const Variant &value) = 0;
  // Opens the query, or reads its rows again when it is open.
  virtual void fetch() = 0;
  virtual void logInfo() = 0;
};
