// A libzip data source that hands the archive one file already deflated:
// the file is read in chunks of 1 MiB, a round of chunks is compressed side
// by side on worker threads (each chunk primed with the 32 KiB before it),
// and the pieces join into one deflate stream that every zip reader reads
// as one. Memory stays at two chunks per worker whatever the file's size.
//
// The same stream can be made while the file is written (TStreamingDeflate):
// the writer hands over its bytes, worker threads deflate the chunks as they
// fill, and the stream waits in a spool file until an archive adds the file.
// The first chunk's bytes may be rewritten until the stream finishes.
// One more thread sums the bytes' MD5 meanwhile, so that the file's sidecar
// need not read it again, unless the first chunk was rewritten.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct zip;
struct zip_source;

// Files smaller than this are left to libzip's own single-threaded deflate.
inline constexpr long long parallelDeflateMinSize = 2LL << 20;
// The deflate level of every archive entry.
inline constexpr int zipDeflateLevel = 6;

// Creates a source for the file at the given deflate level, to be added
// with zip_file_add and ZIP_CM_DEFLATE; the archive then owns it. The entry
// gets the file's size, modification time and Unix mode as libzip's own
// file source gives them. When a stream made while the file was written was
// kept for it (keepDeflatedStream) and the file is unchanged since, the
// source serves that stream and deflates nothing. On failure answers
// nullptr and sets errorText. A read error while the archive is written
// fails zip_close with it.
zip_source *parallelDeflateSource(zip *archive, const QString &fileName, int level, QString &errorText);

// The source of the stream kept for the file (keepDeflatedStream) while the
// file is unchanged since, as parallelDeflateSource makes it; nullptr, with
// errorText empty, when none is kept.
zip_source *keptDeflateSource(zip *archive, const QString &fileName, int level, QString &errorText);

struct StreamingDeflateState;

// The deflate stream of a file that is being written, made on worker
// threads while the writer goes on. Append the file's bytes in order from
// its first; the writer waits only when the workers are behind by more than
// two chunks each, so memory stays flat (the first chunk is held besides). The bytes' MD5 is summed on a
// thread of its own, chunk by chunk in order. A failure (a chunk that does not
// deflate, a spool write that fails) only makes the stream unusable: an
// archive then deflates the file itself.
class TStreamingDeflate {
 public:
  explicit TStreamingDeflate(int level = zipDeflateLevel);
  // Waits for the chunks under way and removes the spool.
  ~TStreamingDeflate();
  TStreamingDeflate(const TStreamingDeflate &) = delete;
  TStreamingDeflate &operator=(const TStreamingDeflate &) = delete;

  void Append(const char *data, qint64 size);
  // The bytes appended so far.
  qint64 Size() const;
  // Replaces bytes appended before, as the file's writer rewrote them in
  // place. Only the first chunk's bytes can be: it waits until the stream
  // finishes and is deflated again then, so that a count rewritten in a
  // file's first block costs no second deflate of the file. False, with
  // nothing changed, for bytes beyond it (or within the window the next
  // chunk was primed with) and once the stream finished: the caller then
  // keeps no stream for the file. The MD5 summed meanwhile is not kept
  // for the file when the bytes had been summed already.
  bool Rewrite(qint64 at, const QByteArray &bytes);

 private:
  friend struct StreamingDeflateAccess;
  std::unique_ptr<StreamingDeflateState> state_;
};

// Keeps the stream for the file that was written through it, now closed
// and whole on disk; first waits for the chunks still under way. The next
// archive that adds the file while its size and modification time are
// still those of now takes the stream (once); a file whose size differs
// from the bytes appended keeps nothing. A few streams are kept at most;
// the oldest gives way.
void keepDeflatedStream(const QString &fileName, std::unique_ptr<TStreamingDeflate> stream);
// The MD5 (32 lower-case hex digits) summed from the bytes of the stream kept
// for the file while the file is unchanged since (the same identity as
// above); empty when none is kept or its sum did not take every byte
// appended (a stream that failed). Leaves the stream kept.
QString keptStreamMd5(const QString &fileName);
