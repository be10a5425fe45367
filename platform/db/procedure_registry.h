// The server procedures that the embedded engine runs for anonymous blocks
// ("BEGIN nmq_sys.set_objcode('A'); END;"): C++ functions registered by name.
#pragma once

#include "platform/db/db_driver.h"
#include "platform/db/named_registry.h"

#include <functional>
#include <vector>

// A server procedure. Gets the calling connection and the evaluated
// arguments; on failure fills error (text "ORA-nnnnn: ...", code) and
// returns false.
using DbProcedure =
    std::function<bool(DbConnection &connection, const std::vector<DbValue> &arguments, DbError &error)>;

class ProcedureRegistry : public NamedRegistry<DbProcedure> {
 public:
  // A registry with the session procedures of session_procedures.h.
  ProcedureRegistry();
  // The registry that connections use unless they are given their own.
  static ProcedureRegistry &global();
};
