// Fuzz target: the uudecoder must take any bytes without reading outside
// them, and decoding what the encoder wrote must give the bytes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/uu_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  UUDecodeText(input);
  if (UUDecodeText(UUEncodeText(input)) != input) std::abort();
  return 0;
}
