// An archive entry of zeros from a sparse file: a bomb of any size that
// costs neither memory nor disk to make (tests).
#pragma once

#include <zip.h>

#include <QFile>
#include <QString>

// A source of size zero bytes for zip, read from the sparse file it makes
// at sparseFile; the caller removes that file once the archive is closed.
// nullptr when the file cannot be made.
inline zip_source_t *zerosSource(zip_t *zip, const QString &sparseFile, qint64 size) {
  QFile file(sparseFile);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(size)) return nullptr;
  file.close();
  return zip_source_file(zip, QFile::encodeName(sparseFile).constData(), 0, -1);
}

// Writes archiveName with one deflated entry of size zero bytes.
inline bool writeZerosArchive(const QString &archiveName, const char *entry, qint64 size) {
  QFile::remove(archiveName);
  zip_t *zip = zip_open(QFile::encodeName(archiveName).constData(), ZIP_CREATE, nullptr);
  if (!zip) return false;
  const QString sparse = archiveName + QStringLiteral(".zeros");
  zip_source_t *source = zerosSource(zip, sparse, size);
  const bool added = source && zip_file_add(zip, entry, source, 0) >= 0;
  if (!added && source) zip_source_free(source);
  const bool closed = added ? zip_close(zip) == 0 : (zip_discard(zip), false);
  QFile::remove(sparse);
  return closed;
}
