// The chunked deflate source for libzip: reads a file in rounds of chunks,
// deflates each round on worker threads and serves the joined stream.
#include "platform/parallel_deflate.h"

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <QFile>
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kChunkSize = 1 << 20;
constexpr qsizetype kWindowSize = 32768;  // what a deflate match reaches back

struct Chunk {
  QByteArray dictionary;  // the 32 KiB of the file before the chunk
  QByteArray input;
  QByteArray output;
  uLong crc = 0;
  bool last = false;
  bool ok = false;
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

class DeflateSource {
 public:
  DeflateSource(const QString &fileName, int level, const struct stat &info)
      : file_(fileName), level_(level), info_(info) {
    zip_error_init(&error_);
    const unsigned cores = std::thread::hardware_concurrency();
    workers_ = int(std::clamp(cores, 1u, 8u));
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
    return 0;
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

zip_source *parallelDeflateSource(zip *archive, const QString &fileName, int level, QString &errorText) {
  struct stat info {};
  if (::stat(QFile::encodeName(fileName).constData(), &info) != 0) {
    errorText = fileName + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return nullptr;
  }
  auto *state = new DeflateSource(fileName, level, info);
  zip_source_t *source = zip_source_function(archive, &DeflateSource::callback, state);
  if (!source) {
    delete state;
    errorText = QString::fromLocal8Bit(zip_error_strerror(zip_get_error(archive)));
  }
  return source;
}
