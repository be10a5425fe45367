// The chunks of a transport file as its check read them: a CRC-32 of
// each 64 KB.
#include "replication/file/transport_file_chunks.h"

#include "platform/crc32.h"
#include "platform/protocol_text.h"

void TTransportFileChunks::Add(const char *data, qint64 size) {
  while (size > 0) {
    // take stops at the end of the current chunk: with size_ 65000 and 2000 bytes to add, take is
    // 536, which closes that chunk, and the remaining 1464 bytes start the next.
    const qint64 take = qMin(size, kChunkSize - size_ % kChunkSize);
    open_ = crc32Of(open_, data, take);
    size_ += take;
    data += take;
    size -= take;
    // Each whole chunk's sum is stored in order and open_ restarts at 0.
    if (size_ % kChunkSize == 0) {
      sums_.push_back(open_);
      open_ = 0;
    }
  }
}

bool TTransportFileChunks::Matches(qint64 offset, const char *data, qint64 size) const {
  if (offset < 0 || offset % kChunkSize != 0 || offset >= size_) return false;
  // Only the last chunk may be shorter than kChunkSize.
  if (size != qMin(kChunkSize, size_ - offset)) return false;
  const size_t chunk = size_t(offset / kChunkSize);
  // A last, short chunk has no entry in sums_, so it is compared with open_.
  const quint32 expected = chunk < sums_.size() ? sums_[chunk] : open_;
  return crc32Of(0, data, size) == expected;
}

QString transportFileChangedText(const QString &shownName) {
  return protocolText(u"Die Datei %1 wurde während ihres Imports verändert.", shownName);
}
