// TZipArchive's writing half over libzip; entry data deflated in parallel.
#include "platform/zip_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include "platform/parallel_deflate.h"

namespace {

constexpr int deflateLevel = 6;

QString zipErrorText(zip_error_t *error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

QString archiveErrorText(zip_t *archive) { return zipErrorText(zip_get_error(archive)); }

// The entry's data: the file deflated by several threads, which libzip
// copies as it is; its stat gives size, time and method before reading and
// the checksum and compressed size once the data has ended.
class DeflatedFileSource {
 public:
  DeflatedFileSource(const QString &fileName, const QFileInfo &info)
      : deflate_(fileName, deflateLevel), info_(info) {
    zip_error_init(&error_);
  }
  ~DeflatedFileSource() { zip_error_fini(&error_); }

  static zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<DeflatedFileSource *>(state)->run(data, length, command);
  }

 private:
  zip_int64_t run(void *data, zip_uint64_t length, zip_source_cmd_t command);
  zip_int64_t fail(int code) {
    zip_error_set(&error_, code, errno);
    return -1;
  }
  zip_int64_t stat(void *data, zip_uint64_t length);
  zip_int64_t attributes(void *data, zip_uint64_t length);

  TParallelDeflate deflate_;
  QFileInfo info_;
  bool ended_ = false;
  zip_error_t error_;
};

zip_int64_t DeflatedFileSource::run(void *data, zip_uint64_t length, zip_source_cmd_t command) {
  switch (command) {
    case ZIP_SOURCE_OPEN:
      ended_ = false;
      return deflate_.Open() ? 0 : fail(ZIP_ER_OPEN);
    case ZIP_SOURCE_READ: {
      const qint64 n = deflate_.Read(static_cast<char *>(data), qint64(std::min<zip_uint64_t>(length, 1u << 30)));
      if (n < 0) return fail(ZIP_ER_READ);
      if (n == 0) ended_ = true;
      return n;
    }
    case ZIP_SOURCE_CLOSE:
      deflate_.Close();
      return 0;
    case ZIP_SOURCE_STAT: return stat(data, length);
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: return attributes(data, length);
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
    case ZIP_SOURCE_FREE:
      delete this;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default: return fail(ZIP_ER_OPNOTSUPP);
  }
}

zip_int64_t DeflatedFileSource::stat(void *data, zip_uint64_t length) {
  if (length < sizeof(zip_stat_t)) return fail(ZIP_ER_INVAL);
  auto *st = static_cast<zip_stat_t *>(data);
  zip_stat_init(st);
  st->valid = ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME | ZIP_STAT_SIZE;
  st->comp_method = ZIP_CM_DEFLATE;
  st->mtime = time_t(info_.lastModified().toSecsSinceEpoch());
  st->size = zip_uint64_t(ended_ ? deflate_.Size() : info_.size());
  if (ended_) {
    st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
    st->crc = deflate_.Crc();
    st->comp_size = zip_uint64_t(deflate_.CompressedSize());
  }
  return sizeof(zip_stat_t);
}

// As libzip describes a file of its own: Unix mode bits and the deflate
// level's hint bits.
zip_int64_t DeflatedFileSource::attributes(void *data, zip_uint64_t length) {
  if (length < sizeof(zip_file_attributes_t)) return fail(ZIP_ER_INVAL);
  auto *attributes = static_cast<zip_file_attributes_t *>(data);
  zip_file_attributes_init(attributes);
  struct stat st {};
  if (::stat(QFile::encodeName(info_.filePath()).constData(), &st) == 0) {
    attributes->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
    attributes->host_system = ZIP_OPSYS_UNIX;
    attributes->external_file_attributes = zip_uint32_t(st.st_mode & 0xffff) << 16;
  }
  attributes->valid |= ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
  attributes->general_purpose_bit_mask = 0x0006;
  attributes->general_purpose_bit_flags = deflateLevel < 3 ? 2 << 1 : deflateLevel > 7 ? 1 << 1 : 0;
  return sizeof(zip_file_attributes_t);
}

// Adds one file under its bare name; empty on success, else the reason.
QString addEntry(zip_t *archive, const QString &fileName) {
  const QFileInfo info(fileName);
  auto *state = new DeflatedFileSource(fileName, info);
  zip_source_t *source = zip_source_function(archive, &DeflatedFileSource::callback, state);
  if (!source) {
    delete state;
    return archiveErrorText(archive);
  }
  const QByteArray entry = info.fileName().toUtf8();
  const zip_int64_t index = zip_file_add(archive, entry.constData(), source,
                                         ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return archiveErrorText(archive);
  }
  if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, deflateLevel) < 0)
    return archiveErrorText(archive);
  return {};
}

}  // namespace

TZipArchive::TZipArchive(const QString &archiveName) : archiveName_(archiveName) {}

QStringList TZipArchive::expandedFiles(QString &error) const {
  QStringList files;
  for (const QString &arg : fileArgs_) {
    const QFileInfo info(arg);
    const QString name = info.fileName();
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
      if (!info.isFile()) error = arg + QStringLiteral(": Datei nicht gefunden");
      files << arg;
      continue;
    }
    QDir folder = info.dir();
    folder.setNameFilters({name});
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QString &match : folder.entryList()) files << folder.filePath(match);
  }
  return files;
}

int TZipArchive::Add() {
  successCount_ = 0;
  errorText_.clear();
  const QStringList files = expandedFiles(errorText_);
  if (!errorText_.isEmpty()) return 0;
  int zipError = 0;
  zip_t *archive = zip_open(QFile::encodeName(archiveName_).constData(), ZIP_CREATE, &zipError);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, zipError);
    errorText_ = zipErrorText(&error);
    zip_error_fini(&error);
    return 0;
  }
  for (const QString &file : files) {
    errorText_ = addEntry(archive, file);
    if (!errorText_.isEmpty()) {
      zip_discard(archive);
      return 0;
    }
  }
  // zip_close writes a temporary file beside the archive and renames it.
  if (zip_close(archive) < 0) {
    errorText_ = archiveErrorText(archive);
    zip_discard(archive);
    return 0;
  }
  successCount_ = int(files.size());
  return successCount_;
}

bool TZipArchive::Works() {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t *archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  bool ok = archive != nullptr;
  if (archive) {
    static const char text[] = "ok";
    zip_source_t *entry = zip_source_buffer(archive, text, sizeof text - 1, 0);
    ok = entry && zip_file_add(archive, "ok", entry, 0) >= 0;
    if (!ok && entry) zip_source_free(entry);
    zip_discard(archive);
  } else if (buffer) {
    zip_source_free(buffer);
  }
  zip_error_fini(&error);
  return ok;
}
