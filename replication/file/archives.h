// Packing transport files into zip archives and unpacking them, and cutting
// large files into numbered parts that are packed, unpacked and joined.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/zip_extract.h"

class TOwnFolder;

// The archive a file is packed into: its folder, its name with every "."
// and blank replaced by "_", and ".zip" ("x.trp" -> "x_trp.zip").
QString zipFileName(const QString &fileName);

// Packs the files that the name or mask matches into the archive; with
// sidecar and one matching file its ".md5" sidecar goes along. True when
// every file was added.
bool zipFiles(const QString &fileMask, const QString &archiveName, bool interactive,
              bool showProgress, bool withSidecar);

// Packs one file, taken by its name (no character in it is a mask), into
// zipFileName(fileName); on success fileName becomes the archive's name
// and, with deleteSource, the file (and its sidecar when packed with it)
// is deleted.
bool zipFile(QString &fileName, bool interactive, bool deleteSource, bool showProgress,
             bool withSidecar);

// Packs one file and its sidecar, when it has one, by their names into
// zipFileName(fileName) and leaves both files; shows nothing. False, with the archive
// component's reason in error, when not every file went in.
bool packFileWithSidecar(const QString &fileName, QString &error);
// The same into the archive archiveName, a path.
bool packFileWithSidecar(const QString &fileName, const QString &archiveName, QString &error);
// The error box text of a failed packing into archiveName.
QString packFailureText(const QString &archiveName, const QString &error);

// The bounds of unpacking: the keys UnpackMaxEntryMB, UnpackMaxArchiveMB
// (megabytes, default 4096 each) and UnpackMaxRatio (default 1000) of
// section Options of the configuration ini; a missing value or one not
// above 0 takes the default.
TUnpackLimits unpackLimits();

// Unpacks every entry of the archive into the folder, within unpackLimits.
// True only when every entry was extracted; an archive with an entry that
// would land outside the folder (absolute path, "..", link) or that
// inflates beyond the limits is refused whole and nothing of it stays. On
// failure the reason (German: empty, not an archive, cut short, damaged,
// the entry that would leave the folder or inflates too far, a full disk
// ...) goes into the internal warning and, when given, into failure.
// held: the open folder whose HeldPath the target and the archive are
// given by; only the folder's own level is then taken (an entry in a
// subfolder refuses the archive), and the texts name the files by the
// folder's path.
bool unzipToFolder(const QString &targetFolder, const QString &archiveName, bool interactive,
                   bool showProgress, QString *failure = nullptr, const TOwnFolder *held = nullptr);

// Unpacks the archive's first entry to the target name. A file that is no
// archive (or an empty one) is moved to the target name instead, and the
// answer is False.
bool unzipFile(const QString &targetFileName, const QString &archiveName, bool interactive);

// Cuts the file into parts of partSize bytes in the parts folder (empty:
// the file's folder), named file + "." + five-digit number. Answers the
// number of parts; 1 when the file fits, and then nothing is written; 0
// when the file cannot be read or a part not written whole (the parts
// written are then removed and the list is empty).
int splitFile(const QString &fileName, qint64 partSize, QStringList &partNames,
              const QString &partsFolder);

// Writes the files of the parts folder (empty: the target's folder) that
// match "*.0*", in name order, one after the other into the target. A file
// that cannot be read or written is shown in a box ("joinfiles(): " and
// the reason) and answers False.
bool joinfiles(const QString &targetFileName, const QString &partsFolder);

// Splits the file into its parts folder (the file's folder + its base name)
// and packs each part. True only when every part was written and packed;
// a part that fails or a confirmed cancel stops it. A file that fits is
// packed whole beside itself and the answer is False.
bool splitAndZipFile(QString &partsFolder, const QString &fileName, qint64 partSize);

// Unpacks the parts folder's archives (empty: the target's name without
// extension) into numbered parts and joins them into the target, then
// deletes the parts. False after a failed unpack, a confirmed cancel or a
// failed join (the parts then stay).
bool unzipAndJoinFiles(const QString &targetFileName, const QString &partsFolder);
