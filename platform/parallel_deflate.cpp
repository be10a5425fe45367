// The chunked deflate source for libzip: reads a file in rounds of chunks,
// deflates each round on worker threads and serves the joined stream; or
// serves the stream that TStreamingDeflate made while the file was written.
//
// Divisions: deflating one chunk; the streaming deflate and the kept
// streams; the libzip source.
#include "platform/parallel_deflate.h"

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/user_folders.h"

namespace {

constexpr qint64 kChunkSize = 1 << 20;
constexpr qsizetype kWindowSize = 32768;  // what a deflate match reaches back
// Room at the spool's start for the first chunk's deflated bytes, which
// are written last: more than a chunk deflates to whatever it holds.
constexpr qint64 kHeadRoom = kChunkSize + kChunkSize / 8 + 4096;

struct Chunk {
  QByteArray dictionary;  // the 32 KiB of the file before the chunk
  QByteArray input;
  QByteArray output;
  uLong crc = 0;
  bool last = false;
  bool ok = false;
  bool done = false;    // deflated (streaming deflate)
  bool summed = false;  // added to the MD5 (streaming deflate)
};

// A raw deflate of one chunk. A chunk that is not the file's last ends on a
// byte boundary (sync flush) without an end-of-stream block, so the next
// chunk's output simply follows it.
void deflateChunk(Chunk &chunk, int level) {
  chunk.crc = crc32(0, reinterpret_cast<const Bytef *>(chunk.input.constData()), uInt(chunk.input.size()));
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  bool ok = chunk.dictionary.isEmpty() ||
            deflateSetDictionary(&zs, reinterpret_cast<const Bytef *>(chunk.dictionary.constData()),
                                 uInt(chunk.dictionary.size())) == Z_OK;
  chunk.output.resize(qsizetype(deflateBound(&zs, uLong(chunk.input.size()))) + 64);
  zs.next_in = reinterpret_cast<Bytef *>(chunk.input.data());
  zs.avail_in = uInt(chunk.input.size());
  const int flush = chunk.last ? Z_FINISH : Z_SYNC_FLUSH;
  for (int rc = Z_OK; ok;) {
    zs.next_out = reinterpret_cast<Bytef *>(chunk.output.data()) + zs.total_out;
    zs.avail_out = uInt(chunk.output.size() - qsizetype(zs.total_out));
    rc = deflate(&zs, flush);
    if (rc == Z_STREAM_END || (rc == Z_OK && zs.avail_out > 0 && !chunk.last)) break;
    if ((rc != Z_OK && rc != Z_BUF_ERROR) || zs.avail_out > 0) ok = false;
    else chunk.output.resize(chunk.output.size() * 2);  // out of room: more and go on
  }
  chunk.output.resize(qsizetype(zs.total_out));
  chunk.ok = ok;
  deflateEnd(&zs);  // a flushed, unfinished stream answers Z_DATA_ERROR here: nothing is lost
}

// Threads that deflate besides the writer (or the first chunk of a round).
int deflateWorkers(unsigned others, unsigned most) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return int(std::clamp(cores > others ? cores - others : 1u, 1u, most));
}

}  // namespace

// --- The streaming deflate -------------------------------------------------------

// Chunks go to the workers in file order and reach the spool in that order;
// the writer thread spools the finished ones at the front. One more thread
// adds them to the MD5 in that order. The first chunk (the head) waits
// until the stream finishes, so that its bytes may still be rewritten: it
// is deflated again then if they were, and goes into the room left for it
// before the others.
struct StreamingDeflateState {
  int level = zipDeflateLevel;
  int workers = 1;
  std::unique_ptr<Chunk> filling;  // the chunk being filled
  QByteArray window;               // the 32 KiB before it
  qint64 appended = 0;
  std::mutex mutex;
  std::condition_variable workReady, sumReady, chunkDone;
  std::deque<Chunk *> todo, toSum;
  std::deque<std::unique_ptr<Chunk>> inFlight;
  std::vector<std::unique_ptr<Chunk>> spare;  // spooled chunks, their buffers kept for the next ones
  std::vector<std::thread> threads;
  bool stopping = false;
  bool failed = false;
  bool finished = false;
  QTemporaryFile spool{scratchFolder() + QStringLiteral("nmq_deflate_XXXXXX")};
  bool headSubmitted = false;
  bool headTaken = false;
  std::unique_ptr<Chunk> head;  // once deflated, until the stream finishes
  bool headRewritten = false;   // after it was deflated and summed
  uLong restCrc = 0;            // of the chunks after the head
  qint64 restBytes = 0;
  qint64 streamStart = 0;  // where the stream begins in the spool, once finished
  uLong crc = 0;           // once finished
  qint64 compressed = 0;
  QCryptographicHash md5{QCryptographicHash::Md5};
  qint64 summedBytes = 0;  // only the summing thread adds, until it is joined
  QString md5Hex;          // once finished: the MD5 of the bytes summed
  bool md5Stale = false;   // bytes summed were rewritten since

  ~StreamingDeflateState() { stop(); }

  // Does the job on the queue's chunks in turn, outside the lock, and marks
  // each with the flag.
  template <class Job>
  void serve(std::deque<Chunk *> &queue, std::condition_variable &ready, bool Chunk::*flag, Job job) {
    std::unique_lock lock(mutex);
    for (;;) {
      ready.wait(lock, [&] { return stopping || !queue.empty(); });
      if (stopping) return;
      Chunk *chunk = queue.front();
      queue.pop_front();
      lock.unlock();
      job(*chunk);
      lock.lock();
      chunk->*flag = true;
      chunkDone.notify_all();
    }
  }

  void startThreads() {
    const auto deflate = [this](Chunk &chunk) { deflateChunk(chunk, level); };
    for (int i = 0; i < workers; ++i)
      threads.emplace_back([this, deflate] { serve(todo, workReady, &Chunk::done, deflate); });
    threads.emplace_back([this] {
      serve(toSum, sumReady, &Chunk::summed, [this](Chunk &chunk) {
        md5.addData(chunk.input);
        summedBytes += chunk.input.size();
      });
    });
  }

  void stop() {
    {
      const std::lock_guard lock(mutex);
      stopping = true;
    }
    workReady.notify_all();
    sumReady.notify_all();
    for (std::thread &thread : threads) thread.join();
    threads.clear();
  }

  // Writes the finished chunks at the front into the spool; with wait, the
  // front one is waited for first.
  void spoolFinished(std::unique_lock<std::mutex> &lock, bool wait) {
    const auto through = [this] { return inFlight.front()->done && inFlight.front()->summed; };
    if (wait) chunkDone.wait(lock, through);
    while (!inFlight.empty() && through()) {
      std::unique_ptr<Chunk> chunk = std::move(inFlight.front());
      inFlight.pop_front();
      if (!headTaken) {
        headTaken = true;
        head = std::move(chunk);
        continue;
      }
      lock.unlock();
      const bool ok = chunk->ok && spool.write(chunk->output) == chunk->output.size();
      lock.lock();
      failed = failed || !ok;
      restCrc = crc32_combine(restCrc, chunk->crc, z_off_t(chunk->input.size()));
      restBytes += chunk->input.size();
      compressed += chunk->output.size();
      spare.push_back(std::move(chunk));
    }
  }

  void submit(bool last) {
    headSubmitted = true;
    std::unique_ptr<Chunk> chunk = std::move(filling);
    chunk->dictionary = window;
    chunk->last = last;
    window = chunk->input.right(kWindowSize);
    std::unique_lock lock(mutex);
    if (threads.empty()) startThreads();
    spoolFinished(lock, false);
    while (inFlight.size() >= size_t(2 * workers)) spoolFinished(lock, true);
    todo.push_back(chunk.get());
    toSum.push_back(chunk.get());
    inFlight.push_back(std::move(chunk));
    workReady.notify_one();
    sumReady.notify_one();
    startChunk();
  }

  // The next chunk to fill: a spooled one reused, or a new one.
  void startChunk() {
    if (spare.empty()) {
      filling = std::make_unique<Chunk>();
      filling->input.reserve(kChunkSize);
      return;
    }
    filling = std::move(spare.back());
    spare.pop_back();
    filling->input.resize(0);  // keeps the buffer
    filling->ok = filling->done = filling->summed = filling->last = false;
  }

  // Replaces bytes appended before within the head; see
  // TStreamingDeflate::Rewrite.
  bool rewrite(qint64 at, const char *data, qint64 size) {
    if (failed || finished || at < 0 || size < 0) return false;
    if (!headSubmitted) {
      QByteArray &input = filling->input;
      if (at + size > input.size()) return false;
      std::memcpy(input.data() + at, data, size_t(size));
      return true;
    }
    std::unique_lock lock(mutex);
    while (!headTaken && !inFlight.empty()) spoolFinished(lock, true);
    // The next chunk was primed with the head's last bytes as they were.
    if (!head || at + size > head->input.size() - kWindowSize) return false;
    std::memcpy(head->input.data() + at, data, size_t(size));
    headRewritten = true;
    md5Stale = true;
    return true;
  }

  // Deflates the rest and waits for every chunk, then writes the head in
  // its room (deflated again when it was rewritten); whether the whole
  // stream is in the spool.
  bool finish() {
    if (finished) return !failed;
    if (!failed) submit(true);
    finished = true;
    std::unique_lock lock(mutex);
    while (!inFlight.empty()) spoolFinished(lock, true);
    lock.unlock();
    stop();
    md5Hex = QString::fromLatin1(md5.result().toHex());
    if (!failed && head) {
      if (headRewritten) deflateChunk(*head, level);
      const qint64 size = head->output.size();
      streamStart = kHeadRoom - size;
      failed = !head->ok || size > kHeadRoom || !spool.seek(streamStart) || spool.write(head->output) != size;
      crc = crc32_combine(head->crc, restCrc, z_off_t(restBytes));
      compressed += size;
    }
    head.reset();
    return !failed && spool.flush();
  }
};

TStreamingDeflate::TStreamingDeflate(int level) : state_(std::make_unique<StreamingDeflateState>()) {
  state_->level = level;
  state_->workers = deflateWorkers(1, 4);
  state_->startChunk();
  // Without a working folder no spool: a relative name would land in the
  // current folder.
  state_->failed = !QDir::isAbsolutePath(state_->spool.fileTemplate()) || !state_->spool.open() ||
                   !state_->spool.seek(kHeadRoom);
}

TStreamingDeflate::~TStreamingDeflate() = default;

void TStreamingDeflate::Append(const char *data, qint64 size) {
  StreamingDeflateState &s = *state_;
  s.appended += size;
  while (size > 0 && !s.failed && !s.finished) {
    QByteArray &input = s.filling->input;
    const qint64 take = std::min(size, kChunkSize - qint64(input.size()));
    input.append(data, qsizetype(take));
    data += take;
    size -= take;
    if (input.size() == kChunkSize) s.submit(false);
  }
}

qint64 TStreamingDeflate::Size() const { return state_->appended; }

bool TStreamingDeflate::Rewrite(qint64 at, const QByteArray &bytes) {
  return state_->rewrite(at, bytes.constData(), bytes.size());
}

// What the archive's source asks of a kept stream.
struct StreamingDeflateAccess {
  static StreamingDeflateState &state(TStreamingDeflate &stream) { return *stream.state_; }
};

namespace {

// A kept stream with the identity of its file when it was kept.
struct KeptStream {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec mtime;
  std::unique_ptr<TStreamingDeflate> stream;
  QString md5;  // of every byte of the file; empty when not all were summed
};

constexpr size_t kMaxKeptStreams = 16;

std::mutex keptMutex;
std::deque<KeptStream> keptStreams;

bool sameFile(const KeptStream &kept, const struct stat &info) {
  return kept.device == info.st_dev && kept.inode == info.st_ino && kept.size == info.st_size &&
         kept.mtime.tv_sec == info.st_mtim.tv_sec && kept.mtime.tv_nsec == info.st_mtim.tv_nsec;
}

// The stream kept for the file as it is now, taken out of the keeping.
std::unique_ptr<TStreamingDeflate> takeKeptStream(const struct stat &info) {
  const std::lock_guard lock(keptMutex);
  for (auto it = keptStreams.begin(); it != keptStreams.end(); ++it) {
    if (!sameFile(*it, info)) continue;
    std::unique_ptr<TStreamingDeflate> stream = std::move(it->stream);
    keptStreams.erase(it);
    return stream;
  }
  return nullptr;
}

}  // namespace

void keepDeflatedStream(const QString &fileName, std::unique_ptr<TStreamingDeflate> stream) {
  // Finished now, so that a kept stream holds no threads while it waits.
  if (!stream || !StreamingDeflateAccess::state(*stream).finish()) return;
  struct stat info {};
  if (::stat(QFile::encodeName(fileName).constData(), &info) != 0 || info.st_size != stream->Size()) return;
  const StreamingDeflateState &state = StreamingDeflateAccess::state(*stream);
  QString md5 = state.summedBytes == stream->Size() && !state.md5Stale ? state.md5Hex : QString();
  std::vector<std::unique_ptr<TStreamingDeflate>> dropped;  // their threads end outside the lock
  const std::lock_guard lock(keptMutex);
  for (auto it = keptStreams.begin(); it != keptStreams.end(); ++it)
    if (it->device == info.st_dev && it->inode == info.st_ino) {
      dropped.push_back(std::move(it->stream));
      keptStreams.erase(it);
      break;
    }
  if (keptStreams.size() >= kMaxKeptStreams) {
    dropped.push_back(std::move(keptStreams.front().stream));
    keptStreams.pop_front();
  }
  keptStreams.push_back({info.st_dev, info.st_ino, info.st_size, info.st_mtim, std::move(stream), std::move(md5)});
}

QString keptStreamMd5(const QString &fileName) {
  struct stat info {};
  if (::stat(QFile::encodeName(fileName).constData(), &info) != 0) return {};
  const std::lock_guard lock(keptMutex);
  for (const KeptStream &kept : keptStreams)
    if (sameFile(kept, info)) return kept.md5;
  return {};
}

namespace {

// --- The libzip source ---------------------------------------------------------------

class DeflateSource {
 public:
  DeflateSource(const QString &fileName, int level, const struct stat &info,
                std::unique_ptr<TStreamingDeflate> kept)
      : file_(fileName), level_(level), info_(info), kept_(std::move(kept)) {
    zip_error_init(&error_);
    workers_ = deflateWorkers(0, 8);
  }
  ~DeflateSource() { zip_error_fini(&error_); }

  static zip_int64_t callback(void *state, void *data, zip_uint64_t len, zip_source_cmd_t command) {
    return static_cast<DeflateSource *>(state)->handle(data, len, command);
  }

 private:
  zip_int64_t handle(void *data, zip_uint64_t len, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN: return open();
      case ZIP_SOURCE_READ: return read(static_cast<char *>(data), len);
      case ZIP_SOURCE_CLOSE: file_.close(); return 0;
      case ZIP_SOURCE_STAT: return stat(data, len);
      case ZIP_SOURCE_GET_FILE_ATTRIBUTES: return attributes(data, len);
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, len);
      case ZIP_SOURCE_FREE: delete this; return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
      default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }

  zip_int64_t fail(int code, int systemError = 0) {
    zip_error_set(&error_, code, systemError);
    return -1;
  }

  zip_int64_t open() {
    if (file_.isOpen()) file_.close();
    if (!file_.open(QIODevice::ReadOnly)) return fail(ZIP_ER_OPEN, errno);
    read_ = 0;
    crc_ = 0;
    compressed_ = 0;
    done_ = false;
    window_.clear();
    round_.clear();
    served_ = 0;
    offset_ = 0;
    if (kept_) openKept();
    return 0;
  }

  // Serves the kept stream from its start; one that failed gives way to
  // deflating the file here.
  void openKept() {
    StreamingDeflateState &kept = StreamingDeflateAccess::state(*kept_);
    if (!kept.finish() || !kept.spool.seek(kept.streamStart)) {
      kept_.reset();
      return;
    }
    read_ = qint64(info_.st_size);
    crc_ = kept.crc;
    compressed_ = kept.compressed;
    done_ = true;
  }

  // Reads the next round of chunks and deflates them side by side.
  bool compressRound() {
    const qint64 size = qint64(info_.st_size);
    round_.clear();
    for (int i = 0; i < workers_ && (read_ < size || (size == 0 && round_.empty())); ++i) {
      Chunk chunk;
      chunk.input = file_.read(std::min(kChunkSize, size - read_));
      if (chunk.input.size() != std::min(kChunkSize, size - read_)) return false;
      read_ += chunk.input.size();
      chunk.last = read_ == size;
      chunk.dictionary = window_;
      window_ = chunk.input.size() >= kWindowSize ? chunk.input.right(kWindowSize)
                                                  : (window_ + chunk.input).right(kWindowSize);
      round_.push_back(std::move(chunk));
    }
    std::vector<std::thread> threads;
    for (size_t i = 1; i < round_.size(); ++i) threads.emplace_back(deflateChunk, std::ref(round_[i]), level_);
    if (!round_.empty()) deflateChunk(round_[0], level_);
    for (std::thread &thread : threads) thread.join();
    for (Chunk &chunk : round_) {
      if (!chunk.ok) return false;
      crc_ = crc32_combine(crc_, chunk.crc, z_off_t(chunk.input.size()));
      compressed_ += chunk.output.size();
      chunk.input.clear();
      chunk.dictionary.clear();
    }
    served_ = 0;
    offset_ = 0;
    done_ = read_ == size;
    return true;
  }

  zip_int64_t read(char *data, zip_uint64_t len) {
    if (kept_) {
      const qint64 n = StreamingDeflateAccess::state(*kept_).spool.read(data, qint64(len));
      return n < 0 ? fail(ZIP_ER_READ, EIO) : zip_int64_t(n);
    }
    zip_uint64_t copied = 0;
    while (copied < len) {
      if (served_ == round_.size()) {
        if (done_) break;
        if (!compressRound()) return fail(ZIP_ER_READ, EIO);
        if (round_.empty()) break;
      }
      const QByteArray &out = round_[served_].output;
      const zip_uint64_t take = std::min(len - copied, zip_uint64_t(out.size() - offset_));
      std::memcpy(data + copied, out.constData() + offset_, take);
      copied += take;
      offset_ += qsizetype(take);
      if (offset_ == out.size()) {
        ++served_;
        offset_ = 0;
      }
    }
    return zip_int64_t(copied);
  }

  zip_int64_t stat(void *data, zip_uint64_t len) {
    if (len < sizeof(zip_stat_t)) return fail(ZIP_ER_INVAL);
    auto *st = static_cast<zip_stat_t *>(data);
    zip_stat_init(st);
    st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    st->size = zip_uint64_t(info_.st_size);
    st->mtime = info_.st_mtime;
    st->comp_method = ZIP_CM_DEFLATE;
    st->encryption_method = ZIP_EM_NONE;
    if (done_ && served_ == round_.size()) {  // known once the stream is served whole
      st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
      st->crc = zip_uint32_t(crc_);
      st->comp_size = zip_uint64_t(compressed_);
    }
    return sizeof(zip_stat_t);
  }

  // Host system and mode as libzip's own file source records them.
  zip_int64_t attributes(void *data, zip_uint64_t len) {
    if (len < sizeof(zip_file_attributes_t)) return fail(ZIP_ER_INVAL);
    auto *attributes = static_cast<zip_file_attributes_t *>(data);
    zip_file_attributes_init(attributes);
    attributes->valid = ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
    attributes->host_system = ZIP_OPSYS_UNIX;
    attributes->external_file_attributes =
        (zip_uint32_t(info_.st_mode) << 16) | ((info_.st_mode & S_IWUSR) ? 0u : 1u);
    return sizeof(zip_file_attributes_t);
  }

  QFile file_;
  int level_;
  struct stat info_;
  std::unique_ptr<TStreamingDeflate> kept_;
  int workers_ = 1;
  zip_error_t error_;
  qint64 read_ = 0;
  uLong crc_ = 0;
  qint64 compressed_ = 0;
  bool done_ = false;
  QByteArray window_;
  std::vector<Chunk> round_;
  size_t served_ = 0;
  qsizetype offset_ = 0;
};

}  // namespace

namespace {

zip_source *newSource(zip *archive, const QString &fileName, int level, const struct stat &info,
                      std::unique_ptr<TStreamingDeflate> kept, QString &errorText) {
  auto *state = new DeflateSource(fileName, level, info, std::move(kept));
  zip_source_t *source = zip_source_function(archive, &DeflateSource::callback, state);
  if (!source) {
    delete state;
    errorText = QString::fromLocal8Bit(zip_error_strerror(zip_get_error(archive)));
  }
  return source;
}

// The stream kept for the file as it is now at this level, or none.
std::unique_ptr<TStreamingDeflate> keptFor(const struct stat &info, int level) {
  std::unique_ptr<TStreamingDeflate> kept = takeKeptStream(info);
  if (kept && StreamingDeflateAccess::state(*kept).level != level) kept.reset();
  return kept;
}

}  // namespace

zip_source *parallelDeflateSource(zip *archive, const QString &fileName, int level, QString &errorText) {
  struct stat info {};
  if (::stat(QFile::encodeName(fileName).constData(), &info) != 0) {
    errorText = fileName + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return nullptr;
  }
  return newSource(archive, fileName, level, info, keptFor(info, level), errorText);
}

zip_source *keptDeflateSource(zip *archive, const QString &fileName, int level, QString &errorText) {
  struct stat info {};
  if (::stat(QFile::encodeName(fileName).constData(), &info) != 0) return nullptr;
  std::unique_ptr<TStreamingDeflate> kept = keptFor(info, level);
  return kept ? newSource(archive, fileName, level, info, std::move(kept), errorText) : nullptr;
}
