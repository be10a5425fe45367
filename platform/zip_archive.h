// The archive component: zip archives of transport files and their
// sidecars, over libzip. Entries carry bare file names (no folders) and are
// deflated at level 6. The archive is written whole under a temporary name
// beside it and then renamed, so a failed run never leaves a half archive.
#pragma once

#include <QString>
#include <QStringList>

class TZipArchive {
 public:
  // The archive file; it need not exist yet.
  explicit TZipArchive(const QString &archiveName = {});

  QString ArchiveName() const { return archiveName_; }
  void SetArchiveName(const QString &name) { archiveName_ = name; }

  // File names or masks ("*" and "?" in the name part, matched without
  // regard to case) to add with the next Add.
  QStringList &FSpecArgs() { return fileArgs_; }
  // Files to add with the next Add by their names as they stand: a "*" or
  // "?" in a name is part of it, never read as a mask.
  QStringList &FileNames() { return fileNames_; }

  // Adds the files that those names and masks match, and the named files,
  // to the archive (an
  // existing archive keeps its other entries; an entry of the same name is
  // replaced). Answers the number of files added; with any failure nothing
  // is changed, the answer is 0 and ErrorText says why.
  int Add();
  // Files that the last operation handled successfully.
  int SuccessCnt() const { return successCount_; }
  QString ErrorText() const { return errorText_; }

  // Whether the library can pack: one small archive in memory.
  static bool Works();

 private:
  QStringList expandedFiles(QString &error) const;

  QString archiveName_;
  QStringList fileArgs_;
  QStringList fileNames_;
  int successCount_ = 0;
  QString errorText_;
};
