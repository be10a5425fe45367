// CRC-32 through zlib.
#include "platform/crc32.h"

#include <zlib.h>

quint32 crc32Of(quint32 sum, const char *data, qint64 size) {
  // crc32_z takes a z_size_t length, so large chunks pass whole.
  return quint32(crc32_z(sum, reinterpret_cast<const Bytef *>(data), z_size_t(size)));
}
