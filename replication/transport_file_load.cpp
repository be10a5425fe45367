// A transport file read for its load piece by piece against what its
// check saw: a device under the text file that hands out only checked
// pieces.
#include "replication/transport_file_load.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <cstring>

#include "foundation/txt_file.h"
#include "replication/transport_file_pieces.h"

namespace {

// A device over the file that reads it a piece at a time
// (TTransportFilePieces::kPieceSize) and hands a piece out only once it
// matched the check's record. A piece that differs, a file that ends before
// the length the check read or goes on beyond it (the last piece is read
// with one byte more) ends that read short and fails every later one (-1),
// and notes the change in the record. Its size is the length the check read. Read
// only, from the start on; no seek.
class TCheckedFileDevice : public QIODevice {
 public:
  // pieces must outlive the device.
  TCheckedFileDevice(const QString &fileName, TTransportFilePieces &pieces);

  // Opens the file for reading (mode ReadOnly, unbuffered here); false
  // when it cannot be opened or another mode is asked.
  bool open(OpenMode mode) override;
  void close() override;
  qint64 size() const override;
  bool seek(qint64 pos) override { return pos == pos_ && QIODevice::seek(pos); }

 protected:
  qint64 readData(char *data, qint64 maxSize) override;
  qint64 writeData(const char *, qint64) override { return -1; }

 private:
  bool nextPiece();

  QFile file_;
  TTransportFilePieces &pieces_;
  QByteArray piece_;      // the checked piece being handed out
  qint64 pieceAt_ = 0;    // its offset in the file
  qint64 pos_ = 0;        // of the next byte handed out
  bool failed_ = false;
};

// Up to size bytes from file; fewer only at its end or on an error.
qint64 readFully(QFile &file, char *data, qint64 size) {
  qint64 got = 0;
  while (got < size) {
    const qint64 read = file.read(data + got, size - got);
    if (read <= 0) break;
    got += read;
  }
  return got;
}

TCheckedFileDevice::TCheckedFileDevice(const QString &fileName, TTransportFilePieces &pieces)
    : file_(fileName), pieces_(pieces) {}

bool TCheckedFileDevice::open(OpenMode mode) {
  if ((mode & ~QIODevice::Unbuffered) != QIODevice::ReadOnly || !file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return false;
  piece_.clear();
  pieceAt_ = pos_ = 0;
  failed_ = false;
  // An empty file has no last piece whose read would find it going on.
  if (char byte = 0; pieces_.Size() == 0 && readFully(file_, &byte, 1) != 0) {
    failed_ = true;
    pieces_.NoteChanged();
  }
  return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void TCheckedFileDevice::close() {
  file_.close();
  QIODevice::close();
}

qint64 TCheckedFileDevice::size() const { return pieces_.Size(); }

qint64 TCheckedFileDevice::readData(char *data, qint64 maxSize) {
  qint64 given = 0;
  while (given < maxSize && pos_ < pieces_.Size()) {
    if (pos_ == pieceAt_ + piece_.size() && !nextPiece()) return given > 0 ? given : -1;
    const qint64 n = qMin(maxSize - given, pieceAt_ + piece_.size() - pos_);
    std::memcpy(data + given, piece_.constData() + (pos_ - pieceAt_), size_t(n));
    given += n;
    pos_ += n;
  }
  return given;
}

// Reads and checks the piece at pos_; false, the change noted, when it is
// not the check's.
bool TCheckedFileDevice::nextPiece() {
  if (failed_) return false;
  const qint64 length = qMin(TTransportFilePieces::kPieceSize, pieces_.Size() - pos_);
  // The last piece asks for a byte more: a file that goes on has changed.
  const qint64 asked = pos_ + length == pieces_.Size() ? length + 1 : length;
  piece_.resize(asked);
  if (readFully(file_, piece_.data(), asked) != length || !pieces_.Matches(pos_, piece_.constData(), length)) {
    failed_ = true;
    piece_.clear();
    pieceAt_ = pos_;
    pieces_.NoteChanged();
    return false;
  }
  piece_.resize(length);
  pieceAt_ = pos_;
  return true;
}

}  // namespace

bool openTransportFileForLoad(std::unique_ptr<TTxtFile> &file, const QString &fileName,
                              TTransportFilePieces *pieces) {
  file.reset();
  std::unique_ptr<QIODevice> device;
  if (pieces) device = std::make_unique<TCheckedFileDevice>(fileName, *pieces);
  else device = std::make_unique<QFile>(fileName);
  // Opened for reading only: a file gone meanwhile is not made anew.
  if (!device->open(QIODevice::ReadOnly)) return false;
  file = std::make_unique<TTxtFile>(std::move(device), fileName);
  return file->bOpen;
}
