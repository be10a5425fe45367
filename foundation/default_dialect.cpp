// The installed dialect query of the default connection.
#include "foundation/default_dialect.h"

namespace {

TDialectQuery &dialectQuery() {
  static TDialectQuery query;
  return query;
}

}  // namespace

void setDefaultConnectionDialect(TDialectQuery isMsSql) { dialectQuery() = std::move(isMsSql); }

bool defaultConnectionIsMsSql() { return dialectQuery() && dialectQuery()(); }
