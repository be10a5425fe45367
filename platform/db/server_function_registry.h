// The server's table functions that the embedded engine answers for
// "TABLE(pkg.fn(args))" in a FROM clause: C++ functions registered by name.
#pragma once

#include "platform/db/db_driver.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

// A table function. Gets the evaluated arguments and fills the rows of its
// one column (COLUMN_VALUE); on failure fills error (text "ORA-nnnnn: ...")
// and returns false.
using DbTableFunction =
    std::function<bool(const std::vector<DbValue> &arguments, std::vector<DbValue> &rows, DbError &error)>;

class ServerFunctionRegistry {
 public:
  // The registry the embedded engine's connections use.
  static ServerFunctionRegistry &global();

  // Registers or replaces a function. The name may carry a package
  // ("nmqUtils.Get_FB2Kurzb"); case and blanks around points do not count.
  void add(const QString &name, DbTableFunction function);
  void remove(const QString &name);
  // The function for a called name, nullptr when there is none. A call with
  // a package also finds a function registered without one.
  const DbTableFunction *find(const QString &name) const;

 private:
  QHash<QString, DbTableFunction> functions_;
};
