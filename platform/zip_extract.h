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
// would leave the folder or inflate beyond the limits, a full disk ...).
//
// Entries are read as the archive stores them and inflated here, so that
// every inflated byte is counted against the limits below as it is written
// and the packed bytes behind it are known; the sizes the archive's
// directory states only refuse an archive earlier. Stored and deflated
// entries are read; other methods and encrypted entries are refused.
#pragma once

#include <QString>
#include <QStringList>

// Bounds of an extraction, so that a small archive cannot fill the disk:
// an entry inflates to at most maxEntryBytes, all entries of the archive
// together to at most maxArchiveBytes, and an entry past ratioFloorBytes
// to at most maxRatio times the packed bytes read for it so far (so a
// bomb is stopped soon after the floor, whatever its directory says).
struct TUnpackLimits {
  qint64 maxEntryBytes = qint64(4096) << 20;
  qint64 maxArchiveBytes = qint64(4096) << 20;
  qint64 maxRatio = 1000;
  qint64 ratioFloorBytes = qint64(16) << 20;
};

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
  // The bounds Extract holds to (the defaults of TUnpackLimits until set).
  void SetLimits(const TUnpackLimits &limits) { limits_ = limits; }

  // Extracts every entry below folder, keeping the entries' folders and
  // overwriting files of the same name; missing folders are created.
  // Answers the number of entries extracted (a folder entry counts once
  // its folder exists): all of them, or 0 with ErrorText saying why
  // (nothing is then written into folder but folders on the way; an entry
  // beyond the limits is refused before or while it is written and its
  // temporary file goes).
  int Extract(const QString &folder);
  int SuccessCnt() const { return successCount_; }
  QString ErrorText() const { return errorText_; }

 private:
  QString archiveName_;
  int successCount_ = 0;
  QString errorText_;
  bool topLevelOnly_ = false;
  TUnpackLimits limits_;
};

// Forces a written file's bytes to disk, so that an archive counts as packed
// only once a crash can no longer take it. False with error when the file
// cannot be opened or synced.
bool syncFileToDisk(const QString &fileName, QString &error);
