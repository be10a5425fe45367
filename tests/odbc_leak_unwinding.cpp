// The SQLite ODBC driver keeps what it read of a data source name, through
// the driver manager's ini reader, until the process ends (tests/lsan.supp).
// Driver and reader are unloaded with the last connection, and a leak report
// then shows their frames as an unknown module that no suppression can name.
// Loaded here once for good, both stay mapped, so the leak checker's cheap
// frame-pointer stacks name them.
#include <dlfcn.h>

namespace {

const bool kDriverPinned = [] {
  dlopen("/usr/lib/" NMQ_LIBRARY_ARCHITECTURE "/odbc/libsqlite3odbc.so", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  return true;
}();

}  // namespace
