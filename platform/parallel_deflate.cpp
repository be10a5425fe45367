// TParallelDeflate over zlib, one std::async task per piece.
#include "platform/parallel_deflate.h"

#include <zlib.h>

#include <QThread>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr qsizetype kPieceSize = 256 * 1024;
constexpr qsizetype kWindowSize = 32 * 1024;

// Deflates one piece as raw deflate data: ended by a sync flush, or
// finished when it is the last.
QByteArray deflatePiece(const QByteArray &input, const QByteArray &dictionary, int level, bool last) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  if (!dictionary.isEmpty())
    deflateSetDictionary(&z, reinterpret_cast<const Bytef *>(dictionary.constData()), uInt(dictionary.size()));
  // The bound covers a finished stream; the sync flush adds a few bytes.
  QByteArray out(qsizetype(deflateBound(&z, uLong(input.size()))) + 64, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
  z.avail_in = uInt(input.size());
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  int result = Z_OK;
  do {
    if (qsizetype(z.total_out) == out.size()) out.resize(out.size() * 2);
    z.next_out = reinterpret_cast<Bytef *>(out.data()) + z.total_out;
    z.avail_out = uInt(out.size() - qsizetype(z.total_out));
    result = deflate(&z, flush);
  } while (result == Z_OK && (last || z.avail_out == 0));
  const bool done = last ? result == Z_STREAM_END : result == Z_OK;
  out.resize(qsizetype(z.total_out));
  deflateEnd(&z);
  if (!done) throw std::runtime_error("deflate");
  return out;
}

}  // namespace

TParallelDeflate::TParallelDeflate(const QString &fileName, int level)
    : fileName_(fileName), level_(level), inFlight_(2 * std::max(1, QThread::idealThreadCount())) {}

TParallelDeflate::~TParallelDeflate() { Close(); }

bool TParallelDeflate::Open() {
  Close();
  file_.setFileName(fileName_);
  if (!file_.open(QIODevice::ReadOnly)) {
    errorText_ = file_.errorString();
    return false;
  }
  inputDone_ = false;
  crc_ = quint32(crc32(0, nullptr, 0));
  size_ = compressedSize_ = 0;
  errorText_.clear();
  return true;
}

void TParallelDeflate::Close() {
  for (auto &piece : pending_) piece.wait();
  pending_.clear();
  current_.clear();
  currentPos_ = 0;
  dictionary_.clear();
  inputDone_ = true;
  file_.close();
}

void TParallelDeflate::startPieces() {
  while (!inputDone_ && int(pending_.size()) < inFlight_) {
    const QByteArray input = file_.read(kPieceSize);
    if (file_.error() != QFileDevice::NoError) throw std::runtime_error(file_.errorString().toStdString());
    inputDone_ = input.size() < kPieceSize || file_.atEnd();
    const QByteArray dictionary = dictionary_;
    const bool last = inputDone_;
    const int level = level_;
    pending_.push_back(std::async(std::launch::async, [input, dictionary, level, last] {
      Piece piece;
      piece.compressed = deflatePiece(input, dictionary, level, last);
      piece.crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(input.constData()), uInt(input.size())));
      piece.size = input.size();
      return piece;
    }));
    dictionary_ = input.right(kWindowSize);
  }
}

bool TParallelDeflate::nextPiece() {
  startPieces();
  if (pending_.empty()) return false;
  Piece piece = pending_.front().get();
  pending_.pop_front();
  crc_ = quint32(crc32_combine(crc_, piece.crc, z_off_t(piece.size)));
  size_ += piece.size;
  compressedSize_ += piece.compressed.size();
  current_ = std::move(piece.compressed);
  currentPos_ = 0;
  return true;
}

qint64 TParallelDeflate::Read(char *out, qint64 maxSize) {
  try {
    while (currentPos_ >= current_.size())
      if (!nextPiece()) return 0;
  } catch (const std::exception &e) {
    errorText_ = QString::fromLocal8Bit(e.what());
    return -1;
  }
  const qint64 n = std::min(maxSize, qint64(current_.size() - currentPos_));
  std::memcpy(out, current_.constData() + currentPos_, size_t(n));
  currentPos_ += n;
  return n;
}
