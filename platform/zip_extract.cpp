// TZipExtract: the archive component's reading half over libzip.
#include "platform/zip_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/system_error_text.h"
#include "platform/writer_temp_files.h"

namespace {

QString libzipText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

// What a file that libzip does not take for an archive is: empty, cut
// short on its way (it begins like an archive but lacks the directory at
// its end), or something else.
QString notAnArchiveText(const QString &archiveName) {
  QFile file(archiveName);
  if (file.open(QIODevice::ReadOnly)) {
    if (file.size() == 0) return QStringLiteral("Die Archivdatei ist leer (0 Byte)");
    if (file.read(4) == QByteArrayLiteral("PK\x03\x04"))
      return QStringLiteral("Das Archiv ist unvollständig (abgeschnitten)");
  }
  return QStringLiteral("Die Datei ist kein Zip-Archiv");
}

// Why libzip could not read the archive, in the words the protocol uses.
QString zipErrorText(int code, const QString &archiveName = {}) {
  switch (code) {
    case ZIP_ER_NOZIP: return notAnArchiveText(archiveName);
    case ZIP_ER_EOF: return QStringLiteral("Das Archiv ist unvollständig (abgeschnitten)");
    case ZIP_ER_INCONS: return QStringLiteral("Das Archiv ist beschädigt oder unvollständig");
    case ZIP_ER_CRC: return QStringLiteral("Ein Eintrag des Archivs ist beschädigt (Prüfsummenfehler)");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("Die gepackten Daten des Archivs sind beschädigt");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("Das Packverfahren des Archivs wird nicht unterstützt");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("Verschlüsselte Archive werden nicht unterstützt");
    case ZIP_ER_MULTIDISK: return QStringLiteral("Mehrteilige Archive werden nicht unterstützt");
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN: return QStringLiteral("Das Archiv kann nicht geöffnet werden");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK: return QStringLiteral("Das Archiv kann nicht gelesen werden");
    default: return QStringLiteral("Fehler im Archiv: ") + libzipText(code);
  }
}

// The archive opened read-only, closed when it goes.
class TArchiveHandle {
 public:
  explicit TArchiveHandle(const QString &name, QString &error) {
    int code = 0;
    archive_ = zip_open(QFile::encodeName(name).constData(), ZIP_RDONLY, &code);
    if (!archive_) error = zipErrorText(code, name);
  }
  ~TArchiveHandle() {
    if (archive_) zip_discard(archive_);
  }
  TArchiveHandle(const TArchiveHandle &) = delete;
  TArchiveHandle &operator=(const TArchiveHandle &) = delete;
  zip_t *get() const { return archive_; }

 private:
  zip_t *archive_ = nullptr;
};

struct TEntry {
  zip_uint64_t index = 0;
  QString name;  // "/" as separator
};

QString storedName(zip_t *archive, zip_uint64_t index) {
  const char *raw = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
  return raw ? QString::fromUtf8(raw).replace(QLatin1Char('\\'), QLatin1Char('/')) : QString();
}

std::vector<TEntry> sortedEntries(zip_t *archive) {
  std::vector<TEntry> entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i)
    entries.push_back({zip_uint64_t(i), storedName(archive, zip_uint64_t(i))});
  std::sort(entries.begin(), entries.end(),
            [](const TEntry &a, const TEntry &b) { return a.name < b.name; });
  return entries;
}

bool isLinkEntry(zip_t *archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) < 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// No step below the folder that exists already may be a link: writing
// through it could leave the folder.
bool passesNoLink(const QString &folder, const QString &name) {
  QString path = folder;
  const QStringList steps = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString &step : steps) {
    path += QLatin1Char('/') + step;
    if (QFileInfo(path).isSymLink()) return false;
  }
  return true;
}

// Why an entry is refused: it would leave the folder, or it lies in a
// subfolder where only the folder's own level is wanted; empty when it is
// taken.
QString refusalOf(zip_t *archive, const TEntry &entry, const QString &folder, bool topLevelOnly) {
  const QString entryText = QStringLiteral("Der Eintrag ") + entry.name;
  if (entry.name.isEmpty()) return QStringLiteral("Das Archiv enthält einen Eintrag ohne Namen");
  if (entry.name.startsWith(QLatin1Char('/')) || (entry.name.size() > 1 && entry.name.at(1) == QLatin1Char(':')))
    return entryText + QStringLiteral(" hat einen absoluten Pfad");
  if (entry.name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
    return entryText + QStringLiteral(" führt mit \"..\" aus dem Zielordner hinaus");
  if (isLinkEntry(archive, entry.index)) return entryText + QStringLiteral(" ist ein symbolischer Link");
  if (!passesNoLink(folder, entry.name))
    return entryText + QStringLiteral(" führt über einen Link aus dem Zielordner hinaus");
  if (topLevelOnly && entry.name.contains(QLatin1Char('/')))
    return entryText + QStringLiteral(" liegt in einem Unterordner und würde nicht importiert");
  return {};
}

bool syncHandle(int handle) { return ::fsync(handle) == 0; }

QString megabytes(qint64 bytes) { return QString::number(bytes >> 20) + QStringLiteral(" MB"); }

QString entryTooLarge(const QString &name, qint64 limit) {
  return QStringLiteral("Der Eintrag ") + name + QStringLiteral(" ist entpackt größer als ") + megabytes(limit);
}

QString archiveTooLarge(qint64 limit) {
  return QStringLiteral("Die Einträge des Archivs sind entpackt zusammen größer als ") + megabytes(limit);
}

QString ratioTooHigh(const QString &name, qint64 ratio) {
  return QStringLiteral("Der Eintrag ") + name + QStringLiteral(" wächst beim Entpacken auf mehr als das ") +
         QString::number(ratio) + QStringLiteral("-Fache seiner gepackten Größe");
}

QString writeFailure(const QString &name, int error) {
  return QStringLiteral("Der Eintrag ") + name + QStringLiteral(" konnte nicht geschrieben werden: ") +
         systemErrorText(error);
}

// Whether inflated bytes exceed ratio times packed bytes, without the
// product overflowing.
bool beyondRatio(quint64 inflated, quint64 packed, qint64 ratio) {
  return inflated > 0 && packed <= (inflated - 1) / quint64(qMax<qint64>(ratio, 1));
}

// Why an entry is refused before anything is written: a method this
// reader does not take, or sizes its directory states beyond the limits
// (claimed adds up the stated sizes); empty when it may be read.
QString statedRefusal(zip_t *archive, const TEntry &entry, const TUnpackLimits &limits, quint64 &claimed) {
  zip_stat_t st;
  if (zip_stat_index(archive, entry.index, 0, &st) != 0) return zipErrorText(zip_error_code_zip(zip_get_error(archive)));
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    return zipErrorText(ZIP_ER_ENCRNOTSUPP);
  if (!(st.valid & ZIP_STAT_COMP_METHOD) || (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE))
    return zipErrorText(ZIP_ER_COMPNOTSUPP);
  if (!(st.valid & ZIP_STAT_SIZE)) return {};
  if (st.size > quint64(limits.maxEntryBytes)) return entryTooLarge(entry.name, limits.maxEntryBytes);
  claimed += st.size;
  if (claimed > quint64(limits.maxArchiveBytes)) return archiveTooLarge(limits.maxArchiveBytes);
  if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > quint64(limits.ratioFloorBytes) &&
      beyondRatio(st.size, st.comp_size, limits.maxRatio))
    return ratioTooHigh(entry.name, limits.maxRatio);
  return {};
}

// An entry's bytes as the archive stores them, inflated here, so that the
// packed bytes behind the inflated ones are known. Closed when it goes.
class TEntryReader {
 public:
  TEntryReader(zip_t *archive, zip_uint64_t index, bool deflated) : deflated_(deflated) {
    file_ = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
    if (!file_) {
      error_ = zipErrorText(zip_error_code_zip(zip_get_error(archive)));
    } else if (deflated_) {
      inflating_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
      if (!inflating_) error_ = zipErrorText(ZIP_ER_ZLIB);
    }
  }
  ~TEntryReader() {
    if (inflating_) inflateEnd(&stream_);
    if (file_) zip_fclose(file_);
  }
  TEntryReader(const TEntryReader &) = delete;
  TEntryReader &operator=(const TEntryReader &) = delete;

  const QString &Error() const { return error_; }
  // The packed bytes taken so far: read, less what waits for inflating.
  quint64 PackedRead() const { return packed_ - (deflated_ ? stream_.avail_in : 0); }
  // Inflates the next bytes into buffer: their count, 0 at the entry's
  // end, -1 with Error when the data are damaged or cannot be read.
  qint64 Read(char *buffer, qint64 size) {
    if (!deflated_) return readPacked(buffer, size);
    stream_.next_out = reinterpret_cast<Bytef *>(buffer);
    stream_.avail_out = uInt(size);
    while (stream_.avail_out == uInt(size) && !ended_) {
      if (stream_.avail_in == 0) {
        const qint64 read = readPacked(input_, sizeof input_);
        if (read < 0) return -1;
        if (read == 0) return damaged();  // the stream stops before its end
        stream_.next_in = reinterpret_cast<Bytef *>(input_);
        stream_.avail_in = uInt(read);
      }
      const int rc = inflate(&stream_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) ended_ = true;
      else if (rc != Z_OK && !(rc == Z_BUF_ERROR && stream_.avail_in == 0)) return damaged();
    }
    return size - qint64(stream_.avail_out);
  }

 private:
  qint64 readPacked(char *buffer, qint64 size) {
    const zip_int64_t read = zip_fread(file_, buffer, zip_uint64_t(size));
    if (read < 0) error_ = zipErrorText(zip_error_code_zip(zip_file_get_error(file_)));
    else packed_ += quint64(read);
    return read;
  }
  qint64 damaged() {
    error_ = zipErrorText(ZIP_ER_COMPRESSED_DATA);
    return -1;
  }

  zip_file_t *file_ = nullptr;
  bool deflated_;
  bool inflating_ = false;
  bool ended_ = false;
  z_stream stream_{};
  char input_[1 << 16];
  quint64 packed_ = 0;
  QString error_;
};

bool writeAll(int handle, const char *data, qint64 size) {
  while (size > 0) {
    const ssize_t written = ::write(handle, data, size_t(size));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// Copies the entry into the open file handle, counting what it inflates
// to against the limits (inflated adds up the archive's entries); empty on
// success, else why not.
QString copyEntry(zip_t *archive, const TEntry &entry, int handle, const TUnpackLimits &limits,
                  qint64 &inflated) {
  zip_stat_t st;
  if (zip_stat_index(archive, entry.index, 0, &st) != 0) return zipErrorText(zip_error_code_zip(zip_get_error(archive)));
  TEntryReader reader(archive, entry.index, st.comp_method == ZIP_CM_DEFLATE);
  if (!reader.Error().isEmpty()) return reader.Error();
  const bool sized = st.valid & ZIP_STAT_SIZE;
  QByteArray buffer(1 << 16, Qt::Uninitialized);
  uLong crc = crc32(0, nullptr, 0);
  quint64 written = 0;
  for (;;) {
    const qint64 read = reader.Read(buffer.data(), buffer.size());
    if (read < 0) return reader.Error();
    if (read == 0) break;
    written += quint64(read);
    inflated += read;
    if (written > quint64(limits.maxEntryBytes)) return entryTooLarge(entry.name, limits.maxEntryBytes);
    if (inflated > limits.maxArchiveBytes) return archiveTooLarge(limits.maxArchiveBytes);
    if (written > quint64(limits.ratioFloorBytes) && beyondRatio(written, reader.PackedRead(), limits.maxRatio))
      return ratioTooHigh(entry.name, limits.maxRatio);
    if (sized && written > st.size) return zipErrorText(ZIP_ER_INCONS);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(read));
    if (!writeAll(handle, buffer.constData(), read)) return writeFailure(entry.name, errno);
  }
  if (sized && written != st.size) return zipErrorText(ZIP_ER_INCONS);
  if ((st.valid & ZIP_STAT_CRC) && crc != st.crc) return zipErrorText(ZIP_ER_CRC);
  if (!syncHandle(handle)) return writeFailure(entry.name, errno);
  return {};
}

// Entries written under temporary names, waiting to be renamed; a file not
// renamed is removed when this goes.
class TPendingFiles {
 public:
  explicit TPendingFiles(const TUnpackLimits &limits) : limits_(limits) {}
  // The file stays open, and so locked, until it is renamed.
  QString Write(zip_t *archive, const TEntry &entry, const QString &targetName) {
    auto file = std::make_unique<QTemporaryFile>(writerTempTemplate(QFileInfo(targetName).path()));
    if (!file->open() || !lockWriterTempFile(int(file->handle()))) return writeFailure(entry.name, errno);
    const QString error = copyEntry(archive, entry, int(file->handle()), limits_, inflated_);
    if (error.isEmpty()) pending_.push_back({std::move(file), targetName});
    return error;
  }
  // Renames every written file to its name; empty on success.
  QString Commit() {
    for (Pending &p : pending_) {
      if (std::rename(QFile::encodeName(p.file->fileName()).constData(),
                      QFile::encodeName(p.target).constData()) != 0)
        return p.target + QStringLiteral(": ") + systemErrorText(errno);
      p.file->setAutoRemove(false);
    }
    return {};
  }

 private:
  struct Pending {
    std::unique_ptr<QTemporaryFile> file;
    QString target;
  };
  const TUnpackLimits &limits_;
  qint64 inflated_ = 0;
  std::vector<Pending> pending_;
};

}  // namespace

TZipExtract::TZipExtract(const QString &archiveName) : archiveName_(archiveName) {}

bool TZipExtract::List(QStringList &entries) {
  entries.clear();
  errorText_.clear();
  TArchiveHandle archive(archiveName_, errorText_);
  if (!archive.get()) return false;
  for (const TEntry &entry : sortedEntries(archive.get())) entries << entry.name;
  return true;
}

int TZipExtract::Count() {
  QStringList entries;
  return List(entries) ? int(entries.size()) : -1;
}

QString TZipExtract::FirstEntryName() {
  QStringList entries;
  List(entries);
  for (const QString &entry : entries)
    if (!entry.endsWith(QLatin1Char('/'))) return QFileInfo(entry).fileName();
  return {};
}

bool TZipExtract::ReadEntry(const QString &name, QByteArray &bytes, qint64 maxBytes) {
  bytes.clear();
  errorText_.clear();
  TArchiveHandle archive(archiveName_, errorText_);
  if (!archive.get()) return false;
  for (const TEntry &entry : sortedEntries(archive.get())) {
    if (entry.name != name) continue;
    zip_stat_t st;
    if (zip_stat_index(archive.get(), entry.index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > zip_uint64_t(maxBytes))
      return false;
    zip_file_t *file = zip_fopen_index(archive.get(), entry.index, 0);
    if (!file) return false;
    bytes.resize(qsizetype(st.size));
    const zip_int64_t read = zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    return read == zip_int64_t(st.size);
  }
  return false;
}

int TZipExtract::Extract(const QString &folder) {
  successCount_ = 0;
  errorText_.clear();
  TArchiveHandle archive(archiveName_, errorText_);
  if (!archive.get()) return 0;
  const QString base = QDir::cleanPath(folder);
  const std::vector<TEntry> entries = sortedEntries(archive.get());
  quint64 claimed = 0;
  for (const TEntry &entry : entries) {
    errorText_ = refusalOf(archive.get(), entry, base, topLevelOnly_);
    if (errorText_.isEmpty() && !entry.name.endsWith(QLatin1Char('/')))
      errorText_ = statedRefusal(archive.get(), entry, limits_, claimed);
    if (!errorText_.isEmpty()) return 0;
  }
  TPendingFiles pending(limits_);
  for (const TEntry &entry : entries) {
    const QString target = base + QLatin1Char('/') + entry.name;
    const QString targetFolder = entry.name.endsWith(QLatin1Char('/')) ? target : QFileInfo(target).path();
    // A folder that is there is not made again: its mkdir may fail for
    // reasons that do not matter to it (a full disk).
    if (!QFileInfo(targetFolder).isDir() && !QDir().mkpath(targetFolder)) {
      errorText_ = targetFolder + QStringLiteral(": Ordner kann nicht angelegt werden (") + lastSystemErrorText() +
                   QLatin1Char(')');
      return 0;
    }
    if (entry.name.endsWith(QLatin1Char('/'))) continue;
    errorText_ = pending.Write(archive.get(), entry, target);
    if (!errorText_.isEmpty()) return 0;
  }
  errorText_ = pending.Commit();
  if (!errorText_.isEmpty()) return 0;
  successCount_ = int(entries.size());
  return successCount_;
}

bool syncFileToDisk(const QString &fileName, QString &error) {
  const int handle = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
  if (handle < 0 || !syncHandle(handle)) error = systemErrorText(errno);
  if (handle >= 0) ::close(handle);
  return error.isEmpty();
}
