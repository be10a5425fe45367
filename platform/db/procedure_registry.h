// The server procedures that the embedded engine runs for anonymous blocks
// ("BEGIN nmq_sys.set_objcode('A'); END;"): C++ functions registered by name.
#pragma once

#include "platform/db/db_driver.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

// A server procedure. Gets the calling connection and the evaluated
// arguments; on failure fills error (text "ORA-nnnnn: ...", code) and
// returns false.
using DbProcedure =
    std::function<bool(DbConnection &connection, const std::vector<DbValue> &arguments, DbError &error)>;

class ProcedureRegistry {
 public:
  // A registry with the session procedures of session_procedures.h.
  ProcedureRegistry();
  // The registry that connections use unless they are given their own.
  static ProcedureRegistry &global();

  // Registers or replaces a procedure. The name may carry a package
  // ("nmq_sys.set_objcode"); case and blanks around points do not count.
  void add(const QString &name, DbProcedure procedure);
  void remove(const QString &name);
  // The procedure for a called name, nullptr when there is none. A call with
  // a package also finds a procedure registered without one.
  const DbProcedure *find(const QString &name) const;

 private:
  QHash<QString, DbProcedure> procedures_;
};
