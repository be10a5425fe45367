// Fuzz target: the profile blob reader must take any bytes without reading
// outside them or allocating beyond them, and what it read must write and
// read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/profile_blob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TnmqProfileList list;
  readProfileBlob(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), list);
  const QByteArray written = profileBlobBytes(list);
  TnmqProfileList again;
  readProfileBlob(written, again);
  if (profileBlobBytes(again) != written) std::abort();
  return 0;
}
