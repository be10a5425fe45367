// CRC-32 (the polynomial of zip and gzip) of bytes, continued from an
// earlier sum: the check of a transport file keeps one per chunk.
#pragma once

#include <QtGlobal>

// The CRC-32 of size bytes at data, continuing sum (0 starts one).
quint32 crc32Of(quint32 sum, const char *data, qint64 size);
