// The ODBC driver is built without frame pointers: only the full unwinder
// reaches its frames, which tests/lsan.supp names. The full unwinder makes
// every allocation slow, so only the test programs that load the driver ask
// for it.
extern "C" const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }
