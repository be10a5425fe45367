// The server's table functions that the embedded engine answers for
// "TABLE(pkg.fn(args))" in a FROM clause: C++ functions registered by name.
#pragma once

#include "platform/db/db_driver.h"
#include "platform/db/named_registry.h"

#include <functional>
#include <vector>

// A table function. Gets the evaluated arguments and fills the rows of its
// one column (COLUMN_VALUE); on failure fills error (text "ORA-nnnnn: ...")
// and returns false.
using DbTableFunction =
    std::function<bool(const std::vector<DbValue> &arguments, std::vector<DbValue> &rows, DbError &error)>;

class ServerFunctionRegistry : public NamedRegistry<DbTableFunction> {
 public:
  // The registry the embedded engine's connections use.
  static ServerFunctionRegistry &global();
};
