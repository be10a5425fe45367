// The archive component's reading half over libzip: listing an archive and
// extracting it into a folder. Stored names may use "\" as separator (as
// peers on other systems write them); listings are sorted by name.
//
// An archive whose entries would land outside the target folder (an
// absolute name, a ".." step, a symbolic link, a folder on the way that is
// a link leading out) is refused whole: nothing is written. Every entry is
// first written under a temporary name beside its target (a writer's
// locked temporary file, platform/writer_temp_files.h) and synced to disk;
// only when all are whole are they renamed to their names (overwriting),
// so a failed extraction leaves no half file. Texts of ErrorText are
// German and say why (not an archive, cut short, damaged, an entry that
// would leave the folder ...).
#pragma once

#include <QString>
#include <QStringList>

class TZipExtract {
 public:
  explicit TZipExtract(const QString &archiveName);

  // The entry names with "/" as separator, sorted by name, folders
  // included (ending in "/"). False with ErrorText when the file cannot be
  // read as an archive.
  bool List(QStringList &entries);
  // The number of entries; -1 when the archive cannot be read.
  int Count();
  // The first file entry of the listing without its folder; empty when
  // there is none or the archive cannot be read.
  QString FirstEntryName();
  // The bytes of the file entry of that name (as List gives it). False with
  // ErrorText when the archive cannot be read, and false when there is no
  // such entry or it holds more than maxBytes.
  bool ReadEntry(const QString &name, QByteArray &bytes, qint64 maxBytes);

  // With on, an entry in a subfolder (or a folder entry) refuses the
  // archive as well, for readers that take only the folder's own level.
  void SetTopLevelOnly(bool on) { topLevelOnly_ = on; }

  // Extracts every entry below folder, keeping the entries' folders and
  // overwriting files of the same name; missing folders are created.
  // Answers the number of entries extracted (a folder entry counts once
  // its folder exists): all of them, or 0 with ErrorText saying why
  // (nothing is then written into folder but folders on the way).
  int Extract(const QString &folder);
  int SuccessCnt() const { return successCount_; }
  QString ErrorText() const { return errorText_; }

 private:
  QString archiveName_;
  int successCount_ = 0;
  QString errorText_;
  bool topLevelOnly_ = false;
};

// Forces a written file's bytes to disk, so that an archive counts as packed
// only once a crash can no longer take it. False with error when the file
// cannot be opened or synced.
bool syncFileToDisk(const QString &fileName, QString &error);
