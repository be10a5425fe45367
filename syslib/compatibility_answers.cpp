// The library's compatibility answers.
#include "syslib/compatibility_answers.h"

#include "foundation/compile_info.h"

namespace {
const char kEmpty[] = "";
const char kOracleComponent[] = "6.20.0.11";
const char kConnectionComponent[] = "1.0";
}  // namespace

// Forwarding to the program's CompileInfo keeps the library's answers the same as the program's.
quint16 libraryCompileInfo(quint16 code) { return CompileInfo(code); }

const char *libraryCompVersion(quint16 code) {
  switch (code) {
    case 122:
    // Both codes share one static array, so the pointer stays valid for the library's life.
    case 123: return kOracleComponent;
    case 124: return kConnectionComponent;
    // Any other code gets an empty text, never null.
    default: return kEmpty;
  }
}
