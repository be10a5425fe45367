// TZipExtract: the archive component's reading half over libzip.
#include "platform/zip_extract.h"
#include "platform/writer_temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

// Copies the entry into an open temporary file; empty on success.
QString copyEntry(zip_t *archive, zip_uint64_t index, QTemporaryFile &target) {
  zip_file_t *source = zip_fopen_index(archive, index, 0);
  if (!source) return zipErrorText(zip_error_code_zip(zip_get_error(archive)));
  QByteArray buffer(1 << 16, Qt::Uninitialized);
  QString error;
  for (;;) {
    const zip_int64_t read = zip_fread(source, buffer.data(), zip_uint64_t(buffer.size()));
    if (read < 0) {
      error = zipErrorText(zip_error_code_zip(zip_file_get_error(source)));
      break;
    }
    if (read == 0) break;
    if (target.write(buffer.constData(), read) != read) {
      error = target.errorString();
      break;
    }
  }
  const int closed = zip_fclose(source);
  if (error.isEmpty() && closed != 0) error = zipErrorText(closed);
  if (error.isEmpty() && (!target.flush() || !syncHandle(int(target.handle()))))
    error = target.errorString();
  return error;
}

// Entries written under temporary names, waiting to be renamed.
class TPendingFiles {
 public:
  // The file stays open, and so locked, until it is renamed.
  QString Write(zip_t *archive, const TEntry &entry, const QString &targetName) {
    auto file = std::make_unique<QTemporaryFile>(writerTempTemplate(QFileInfo(targetName).path()));
    if (!file->open()) return file->errorString();
    if (!lockWriterTempFile(int(file->handle()))) return QString::fromLocal8Bit(strerror(errno));
    const QString error = copyEntry(archive, entry.index, *file);
    if (error.isEmpty()) pending_.push_back({std::move(file), targetName});
    return error;
  }
  // Renames every written file to its name; empty on success.
  QString Commit() {
    for (Pending &p : pending_) {
      if (std::rename(QFile::encodeName(p.file->fileName()).constData(),
                      QFile::encodeName(p.target).constData()) != 0)
        return p.target + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
      p.file->setAutoRemove(false);
    }
    return {};
  }

 private:
  struct Pending {
    std::unique_ptr<QTemporaryFile> file;
    QString target;
  };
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
  for (const TEntry &entry : entries) {
    errorText_ = refusalOf(archive.get(), entry, base, topLevelOnly_);
    if (!errorText_.isEmpty()) return 0;
  }
  TPendingFiles pending;
  for (const TEntry &entry : entries) {
    const QString target = base + QLatin1Char('/') + entry.name;
    const QString targetFolder = entry.name.endsWith(QLatin1Char('/')) ? target : QFileInfo(target).path();
    if (!QDir().mkpath(targetFolder)) {
      errorText_ = targetFolder + QStringLiteral(": Ordner kann nicht angelegt werden");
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
  if (handle < 0 || !syncHandle(handle)) error = QString::fromLocal8Bit(strerror(errno));
  if (handle >= 0) ::close(handle);
  return error.isEmpty();
}
