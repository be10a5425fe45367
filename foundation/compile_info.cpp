// The program's build facts.
#include "foundation/compile_info.h"

namespace {
// These are the component version texts answered by programCompVersion. They are fixed in the
// build.
const char kCompVersionOracle[] = "6.20.0.11";
const char kCompVersionConnection[] = "1.0";
}  // namespace

// Unknown codes answer 65535, the largest quint16, which sets them apart from the known answers 1,
// 2006 and 2.
quint16 CompileInfo(quint16 code) {
  switch (code) {
    case 21: return 1;
    case 22: return 2006;
    case 23: return 2;
    default: return 65535;
  }
}

// Codes 122 and 123 share the Oracle text. Any other code gives an empty string.
QString programCompVersion(quint16 code) {
  switch (code) {
    case 122:
    case 123: return QString::fromLatin1(kCompVersionOracle);
    case 124: return QString::fromLatin1(kCompVersionConnection);
    default: return QString();
  }
}
