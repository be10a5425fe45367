// A file deflated by several threads into one standard raw deflate stream.
//
// The file is cut into pieces; each piece is deflated on its own thread
// with the 32 KiB before it as its dictionary and ended on a byte boundary
// (sync flush), the last one finished. Joined in order, the pieces are one
// stream that any zip reader inflates. Memory stays at a few pieces per
// thread, whatever the size of the file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <deque>
#include <future>

class TParallelDeflate {
 public:
  TParallelDeflate(const QString &fileName, int level);
  ~TParallelDeflate();
  TParallelDeflate(const TParallelDeflate &) = delete;
  TParallelDeflate &operator=(const TParallelDeflate &) = delete;

  // Opens the file (again) from its start; false with ErrorText.
  bool Open();
  // Up to maxSize bytes of the stream; 0 at its end, -1 on failure.
  qint64 Read(char *out, qint64 maxSize);
  void Close();

  // Of the bytes read so far: final once Read answered 0.
  quint32 Crc() const { return crc_; }
  qint64 Size() const { return size_; }
  qint64 CompressedSize() const { return compressedSize_; }
  QString ErrorText() const { return errorText_; }

 private:
  struct Piece {
    QByteArray compressed;
    quint32 crc = 0;
    qint64 size = 0;
  };
  void startPieces();
  bool nextPiece();

  QString fileName_;
  int level_;
  int inFlight_;
  QFile file_;
  bool inputDone_ = true;
  QByteArray dictionary_;
  std::deque<std::future<Piece>> pending_;
  QByteArray current_;
  qint64 currentPos_ = 0;
  quint32 crc_ = 0;
  qint64 size_ = 0, compressedSize_ = 0;
  QString errorText_;
};
