// The pieces of a transport file as its check read them: a CRC-32 (zlib)
// of each 64 KB.
#include "replication/transport_file_pieces.h"

#include <zlib.h>

namespace {

quint32 sumOf(quint32 sum, const char *data, qint64 size) {
  return quint32(crc32_z(sum, reinterpret_cast<const Bytef *>(data), z_size_t(size)));
}

}  // namespace

void TTransportFilePieces::Add(const char *data, qint64 size) {
  while (size > 0) {
    // Takes at most what fills the current piece. Example: with 64 KB pieces (65536 bytes), adding
    // 70000 bytes pushes one sum and leaves 4464 bytes' CRC in open_.
    const qint64 take = qMin(size, kPieceSize - size_ % kPieceSize);
    open_ = sumOf(open_, data, take);
    size_ += take;
    data += take;
    size -= take;
    if (size_ % kPieceSize == 0) {
      sums_.push_back(open_);
      open_ = 0;
    }
  }
}

bool TTransportFilePieces::Matches(qint64 offset, const char *data, qint64 size) const {
  // Only whole-piece checks at piece starts: the offset must begin a piece inside the read length,
  // and the size must equal that piece's length, which is shorter only for the last.
  if (offset < 0 || offset % kPieceSize != 0 || offset >= size_) return false;
  if (size != qMin(kPieceSize, size_ - offset)) return false;
  const size_t piece = size_t(offset / kPieceSize);
  // A piece past the pushed sums is the unfinished last one, whose CRC is in open_.
  const quint32 expected = piece < sums_.size() ? sums_[piece] : open_;
  return sumOf(0, data, size) == expected;
}

QString transportFileChangedText(const QString &shownName) {
  return QStringLiteral("Die Datei ") + shownName + QStringLiteral(" wurde während ihres Imports verändert.");
}
