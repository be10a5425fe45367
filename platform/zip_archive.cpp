// TZipArchive's writing half over libzip.
#include "platform/zip_archive.h"

#include <zip.h>

#include <QDir>
#include <QFileInfo>

#include "platform/parallel_deflate.h"
#include "platform/system_error_text.h"

namespace {

// A failure of the system (a full disk, a refused write) in the system's
// words; libzip's own otherwise.
QString zipErrorText(zip_error_t *error) {
  // Only an error of system type with a nonzero errno goes to systemErrorText; any other,
  // including a system type with code 0, gets libzip's own message.
  if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
    return systemErrorText(zip_error_code_system(error));
  return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString archiveErrorText(zip_t *archive) { return zipErrorText(zip_get_error(archive)); }

// Adds one file under its bare name; empty on success, else the reason.
QString addEntry(zip_t *archive, const QString &fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  // A stream made while the file was written, or a large file deflated on
  // all cores: libzip copies the ready stream.
  QString error;
  zip_source_t *source = keptDeflateSource(archive, fileName, zipDeflateLevel, error);
  const bool large = QFileInfo(fileName).size() >= parallelDeflateMinSize;
  // A nonempty error from keptDeflateSource means that it failed rather than had no stream, so no
  // other source is tried and that error is answered.
  if (!source && error.isEmpty())
    source = large ? parallelDeflateSource(archive, fileName, zipDeflateLevel, error)
                   : zip_source_file(archive, path.constData(), 0, -1);  // -1: to the end
  // When a source call fails without a text of its own, the archive's error is answered.
  if (!source) return error.isEmpty() ? archiveErrorText(archive) : error;
  // Only the name part becomes the entry, so dir/a.txt and other/a.txt both go in as a.txt and the
  // later one replaces the earlier through ZIP_FL_OVERWRITE.
  const QByteArray entry = QFileInfo(fileName).fileName().toUtf8();
  const zip_int64_t index = zip_file_add(archive, entry.constData(), source,
                                         ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // A source that zip_file_add refused stays the caller's and is freed here; once added, the
    // archive owns it.
    zip_source_free(source);
    return archiveErrorText(archive);
  }
  // Compression is set on the added index, so it can only follow zip_file_add.
  if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zipDeflateLevel) < 0)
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
    // A name without "*" or "?" passes as it stands. A mask that matches nothing adds nothing and
    // raises no error.
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
      files << arg;
      continue;
    }
    QDir folder = info.dir();
    folder.setNameFilters({name});
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QString &match : folder.entryList()) files << folder.filePath(match);
  }
  files += fileNames_;
  for (const QString &file : files)
    if (!QFileInfo(file).isFile()) error = file + QStringLiteral(": Datei nicht gefunden");
  return files;
}

int TZipArchive::Add() {
  successCount_ = 0;
  errorText_.clear();
  const QStringList files = expandedFiles(errorText_);
  // The check comes before zip_open, so a missing file never creates an archive.
  if (!errorText_.isEmpty()) return 0;
  int zipError = 0;
  // With ZIP_CREATE an existing archive is opened with its entries, otherwise a new one is made.
  zip_t *archive = zip_open(QFile::encodeName(archiveName_).constData(), ZIP_CREATE, &zipError);
  if (!archive) {
    zip_error_t error;
    // zip_open gives only a code, so it is wrapped in a zip_error_t to reach zipErrorText.
    zip_error_init_with_code(&error, zipError);
    errorText_ = zipErrorText(&error);
    zip_error_fini(&error);
    return 0;
  }
  for (const QString &file : files) {
    errorText_ = addEntry(archive, file);
    if (!errorText_.isEmpty()) {
      // Discarding drops every entry added so far and leaves the archive on disk as it was.
      zip_discard(archive);
      return 0;
    }
  }
  // zip_close writes a temporary file beside the archive and renames it.
  if (zip_close(archive) < 0) {
    // After a failed close the handle is still open, so its error is read first and the handle is
    // then discarded.
    errorText_ = archiveErrorText(archive);
    zip_discard(archive);
    return 0;
  }
  // This counts listed files, e.g. a mask matching 3 files plus one named file gives 4.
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
    // A static array outlives the archive: this buffer source (freep 0) neither copies nor frees
    // the text.
    static const char text[] = "ok";
    zip_source_t *entry = zip_source_buffer(archive, text, sizeof text - 1, 0);
    ok = entry && zip_file_add(archive, "ok", entry, 0) >= 0;
    if (!ok && entry) zip_source_free(entry);
    zip_discard(archive);
  } else if (buffer) {
    // The buffer is freed here only when opening failed; once opened, zip_discard releases it with
    // the archive.
    zip_source_free(buffer);
  }
  zip_error_fini(&error);
  return ok;
}
