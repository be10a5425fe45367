// Fuzz target: the RTF reader must take any text without reading outside
// it, and hand back unchanged every text that is not RTF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString input = QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const QString text = rtfPlainText(input);
  if (!input.startsWith(QLatin1String("{\\rtf")) && text != input) std::abort();
  rtfPlainText(QStringLiteral("{\\rtf1 ") + input);
  return 0;
}
