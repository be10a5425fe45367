// The registry of the server's table functions.
#include "platform/db/server_function_registry.h"

ServerFunctionRegistry &ServerFunctionRegistry::global() {
  static ServerFunctionRegistry registry;
  return registry;
}
