// A transport file read for its load chunk by chunk against what its
// check saw: a device under the text file that hands out only checked
// chunks.
#include "replication/file/transport_file_load.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <cstring>

#include "foundation/txt_file.h"
#include "replication/file/transport_file_chunks.h"

namespace {

// A device over the file that reads it a chunk at a time
// (TTransportFileChunks::kChunkSize) and hands a chunk out only once it
// matched the check's record. A chunk that differs, a file that ends before
// the length the check read or goes on beyond it (the last chunk is read
// with one byte more) ends that read short and fails every later one (-1),
// and notes the change in the record. Its size is the length the check read. Read
// only, from the start on; no seek.
class TCheckedFileDevice : public QIODevice {
 public:
  // chunks must outlive the device.
  TCheckedFileDevice(const QString &fileName, TTransportFileChunks &chunks);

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
  bool nextChunk();

  QFile file_;
  TTransportFileChunks &chunks_;
  QByteArray chunk_;      // the checked chunk being handed out
  qint64 chunkAt_ = 0;    // its offset in the file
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

TCheckedFileDevice::TCheckedFileDevice(const QString &fileName, TTransportFileChunks &chunks)
    : file_(fileName), chunks_(chunks) {}

bool TCheckedFileDevice::open(OpenMode mode) {
  if ((mode & ~QIODevice::Unbuffered) != QIODevice::ReadOnly || !file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return false;
  chunk_.clear();
  chunkAt_ = pos_ = 0;
  failed_ = false;
  // An empty file has no last chunk whose read would find it going on.
  if (char byte = 0; chunks_.Size() == 0 && readFully(file_, &byte, 1) != 0) {
    failed_ = true;
    chunks_.NoteChanged();
  }
  return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void TCheckedFileDevice::close() {
  file_.close();
  QIODevice::close();
}

qint64 TCheckedFileDevice::size() const { return chunks_.Size(); }

qint64 TCheckedFileDevice::readData(char *data, qint64 maxSize) {
  qint64 given = 0;
  while (given < maxSize && pos_ < chunks_.Size()) {
    if (pos_ == chunkAt_ + chunk_.size() && !nextChunk()) return given > 0 ? given : -1;
    const qint64 n = qMin(maxSize - given, chunkAt_ + chunk_.size() - pos_);
    std::memcpy(data + given, chunk_.constData() + (pos_ - chunkAt_), size_t(n));
    given += n;
    pos_ += n;
  }
  return given;
}

// Reads and checks the chunk at pos_; false, the change noted, when it is
// not the check's.
bool TCheckedFileDevice::nextChunk() {
  if (failed_) return false;
  const qint64 length = qMin(TTransportFileChunks::kChunkSize, chunks_.Size() - pos_);
  // The last chunk asks for a byte more: a file that goes on has changed.
  const qint64 asked = pos_ + length == chunks_.Size() ? length + 1 : length;
  chunk_.resize(asked);
  if (readFully(file_, chunk_.data(), asked) != length || !chunks_.Matches(pos_, chunk_.constData(), length)) {
    failed_ = true;
    chunk_.clear();
    chunkAt_ = pos_;
    chunks_.NoteChanged();
    return false;
  }
  chunk_.resize(length);
  chunkAt_ = pos_;
  return true;
}

}  // namespace

bool openTransportFileForLoad(std::unique_ptr<TTxtFile> &file, const QString &fileName,
                              TTransportFileChunks *chunks) {
  file.reset();
  std::unique_ptr<QIODevice> device;
  if (chunks) device = std::make_unique<TCheckedFileDevice>(fileName, *chunks);
  else device = std::make_unique<QFile>(fileName);
  // Opened for reading only: a file gone meanwhile is not made anew.
  if (!device->open(QIODevice::ReadOnly)) return false;
  file = std::make_unique<TTxtFile>(std::move(device), fileName);
  return file->bOpen;
}
