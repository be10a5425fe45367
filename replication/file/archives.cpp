// Packing, unpacking, splitting and joining of transport files: the
// archive component of the platform under the engine's routines, with the
// engine's boxes, warnings and progress levels.
#include "replication/file/archives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include "foundation/context_values.h"
#include "foundation/file_routines.h"
#include "foundation/folder_routines.h"
#include "foundation/ini_routines.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/progress_dialog.h"
#include "foundation/temp_folder.h"
#include "platform/own_folder.h"
#include "platform/protocol_text.h"
#include "platform/string_list.h"
#include "platform/system_error_text.h"
#include "platform/zip_archive.h"
#include "replication/file/md5_sidecar.h"

namespace {

// The line end between a box or warning text and its reason in parentheses.
const QString kCrLf = QStringLiteral("\r\n");

// Ends a progress level when it goes, whichever way the routine leaves.
class TProgressLevel {
 public:
  explicit TProgressLevel(TfrmProgressDlg *dialog) : dialog_(dialog) {}
  ~TProgressLevel() { End(); }
  TProgressLevel(const TProgressLevel &) = delete;
  TProgressLevel &operator=(const TProgressLevel &) = delete;
  TfrmProgressDlg *get() const { return dialog_; }
  // Ends the level at most once: the pointer is cleared, so the destructor does nothing after an
  // explicit End, and with a null dialog End does nothing at all.
  void End() {
    if (dialog_) dialog_->EndProgress();
    dialog_ = nullptr;
  }

 private:
  TfrmProgressDlg *dialog_;
};

// Null when no progress is wanted; TProgressLevel accepts that and then ends nothing.
TfrmProgressDlg *messageLevel(bool show, const QString &caption, const QString &message) {
  return show ? BeginProgressMessage(nullptr, caption, message) : nullptr;
}

// Zero-pads to five places: 7 gives "00007" and 12 gives "00012", so numbers of equal width
// compare in their numeric order.
QString fiveDigits(int number) { return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')); }

QString unpackFailure(const QString &archiveName, const QString &reason) {
  return QStringLiteral("Beim Entpacken von ") + archiveName + QStringLiteral(" traten Fehler auf.") + kCrLf +
         QLatin1Char('(') + reason + QLatin1Char(')');
}

// Adds the files, by their names as they stand, and flushes the archive;
// the count of files added, 0 with error on failure.
int addToArchive(const QStringList &files, const QString &archiveName, QString &error) {
  TZipArchive zip(archiveName);
  zip.FileNames() = files;
  const int added = zip.Add();
  error = zip.ErrorText();
  // The archive is synced to the disk only when something was added; a failed sync turns the count
  // into 0 with its reason in error, so the caller sees fewer files than it wanted.
  if (added > 0 && !syncFileToDisk(archiveName, error)) return 0;
  return added;
}

// The files and, with sidecar and a single file, its sidecar when it has
// one: what goes into an archive.
QStringList withOwnSidecar(QStringList files, bool withSidecar) {
  // The sidecar joins only a lone file: with two or more files none is added, and a single file
  // without a sidecar goes in alone.
  if (withSidecar && files.size() == 1 && QFileInfo(md5FileName(files.first())).isFile())
    files << md5FileName(files.first());
  return files;
}

// Packs the files into the archive, with the boxes and the progress level
// of zipFiles.
bool packFiles(const QStringList &files, const QString &archiveName, bool interactive, bool showProgress) {
  TProgressLevel level(messageLevel(showProgress, QStringLiteral("Datei komprimieren"),
                                    QStringLiteral("nach ") + archiveName + QStringLiteral("...")));
  // Creates the archive's folder tree before the archive is written into it.
  createDirectoryTree(getFilePath(unixPath(archiveName)));
  QString error;
  const int added = addToArchive(files, unixPath(archiveName), error);
  // Ends the progress level before any box is shown.
  level.End();
  const int wanted = int(files.size());
  // Success means every file went in: 3 of 3 passes, while 2 of 3 shows the error box, answers
  // false, and the interactive box then reads 2/3.
  const bool ok = added == wanted;
  if (!ok) showError(packFailureText(archiveName, error));
  if (interactive)
    showInfo(QStringLiteral("Es wurden ") + QString::number(added) + QLatin1Char('/') +
             QString::number(wanted) + QStringLiteral(" Dateien an das Archive ") + archiveName +
             QStringLiteral(" angehängt."));
  return ok;
}

}  // namespace

QString zipFileName(const QString &fileName) {
  const QFileInfo info(fileName);
  QString name = info.fileName();
  name.replace(QLatin1Char('.'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
  return getFilePath(fileName) + name + QStringLiteral(".zip");
}

bool zipFiles(const QString &fileMask, const QString &archiveName, bool interactive,
              bool showProgress, bool withSidecar) {
  const QString mask = unixPath(fileMask);
  TStringList found;
  QString joined;
  // found holds bare names that match the mask's file part in its folder, so the folder is put
  // back in front of each.
  listFiles(getFileName(mask), getFilePath(mask), found, true, joined);
  QStringList files;
  for (int i = 0; i < found.Count(); ++i) files << getFilePath(mask) + found[i];
  if (files.isEmpty()) {
    if (interactive) showInfo(QStringLiteral("Es wurden keine Dateien gefunden: ") + fileMask);
    return false;
  }
  return packFiles(withOwnSidecar(files, withSidecar), archiveName, interactive, showProgress);
}

// The file goes in by its name: a "*", "?" or "[" in it is no mask.
bool zipFile(QString &fileName, bool interactive, bool deleteSource, bool showProgress,
             bool withSidecar) {
  // A folder or a missing name is refused before any archive is made.
  if (!QFileInfo(unixPath(fileName)).isFile()) {
    if (interactive) showInfo(QStringLiteral("Es wurde keine Datei gefunden: ") + fileName);
    return false;
  }
  // The long form of the name is taken before zipFileName, so the archive is named after it.
  const QString file = longPathName(unixPath(fileName));
  const QString archiveName = zipFileName(file);
  // Sources are deleted only after a pack that succeeded; on failure fileName keeps its value.
  if (!packFiles(withOwnSidecar({file}, withSidecar), archiveName, interactive, showProgress)) return false;
  if (deleteSource) {
    deleteFileQuiet(file);
    if (withSidecar) deleteFileQuiet(md5FileName(file));
  }
  fileName = archiveName;
  return true;
}

bool packFileWithSidecar(const QString &fileName, QString &error) {
  return packFileWithSidecar(fileName, zipFileName(fileName), error);
}

bool packFileWithSidecar(const QString &fileName, const QString &archiveName, QString &error) {
  const QStringList files = withOwnSidecar({fileName}, true);
  // Compared with the list's size, so a file with a sidecar needs both added: 1 of 2 answers
  // false.
  return addToArchive(files, archiveName, error) == files.size();
}

QString packFailureText(const QString &archiveName, const QString &error) {
  return protocolText(u"Beim Packen von %1 traten Fehler auf.", archiveName) + kCrLf + QLatin1Char('(') + error +
         QLatin1Char(')');
}

TUnpackLimits unpackLimits() {
  TUnpackLimits limits;
  const QString ini = gloParamStr("GloInifile");
  // Without a configuration ini all three limits keep the defaults of TUnpackLimits.
  if (ini.isEmpty()) return limits;
  const auto setting = [&ini](const char *key, qint64 fallback) {
    // 0 is the value for a missing key, so a missing key, 0 or a negative setting all give the
    // fallback.
    const int value = readIniInt(ini, QStringLiteral("Options"), QLatin1String(key), 0);
    return value > 0 ? qint64(value) : fallback;
  };
  // Default and setting are in megabytes: the byte default is shifted down by 20 and the chosen
  // value shifted back up, so a setting of 100 gives 104857600 bytes. The ratio is taken as it
  // stands.
  limits.maxEntryBytes = setting("UnpackMaxEntryMB", limits.maxEntryBytes >> 20) << 20;
  limits.maxArchiveBytes = setting("UnpackMaxArchiveMB", limits.maxArchiveBytes >> 20) << 20;
  limits.maxRatio = setting("UnpackMaxRatio", limits.maxRatio);
  return limits;
}

bool unzipToFolder(const QString &targetFolder, const QString &archiveName, bool interactive,
                   bool showProgress, QString *failure, const TOwnFolder *held) {
  const QString archive = unixPath(archiveName);
  const QString shownArchive = held ? held->Shown(archiveName) : archiveName;
  if (!QFileInfo(archive).isFile()) {
    if (interactive) showInfo(QStringLiteral("Es wurde kein Archiv gefunden: ") + shownArchive);
    // The reason is set even when no box is shown, so a silent caller still learns why.
    if (failure) *failure = QStringLiteral("Das Archiv wurde nicht gefunden");
    return false;
  }
  TProgressLevel level(messageLevel(showProgress, QStringLiteral("Datei dekomprimieren"),
                                    QStringLiteral("von ") + shownArchive + QStringLiteral("...")));
  TZipExtract zip(archive);
  zip.SetTopLevelOnly(held != nullptr);
  zip.SetLimits(unpackLimits());
  // A negative count means the archive could not be read, 0 that it is empty; both skip
  // extraction, the first with the component's text as reason.
  const int entries = zip.Count();
  int extracted = 0;
  QString reason;
  if (entries <= 0) {
    reason = entries == 0 ? QStringLiteral("Die Archivdatei ist leer") : zip.ErrorText();
  } else {
    const QString folder = unixPath(targetFolder);
    // Extracts only when the folder exists or can be made; otherwise extracted stays 0 and,
    // without a text from the component, the reason is "Ordner" and the folder.
    extracted = QFileInfo(folder).isDir() || createDirectoryTree(folder) ? zip.Extract(folder) : 0;
    // A partial extraction fails: 3 of 5 entries gives a reason, and so the answer false.
    if (extracted != entries)
      reason = zip.ErrorText().isEmpty() ? QStringLiteral("Ordner ") + targetFolder : zip.ErrorText();
  }
  // The reason goes through the same Shown as the archive name before it is logged or handed back.
  if (held) reason = held->Shown(reason);
  if (!reason.isEmpty()) LogInternalWarning(unpackFailure(shownArchive, reason));
  if (failure) *failure = reason;
  level.End();
  if (interactive)
    showInfo(QStringLiteral("Es wurden ") + QString::number(extracted) + QLatin1Char('/') +
             QString::number(qMax(entries, 0)) + QStringLiteral(" Dateien aus dem Archive ") +
             shownArchive + QStringLiteral(" entpackt."));
  // The answer rests on the reason alone, which is empty only when every entry was extracted.
  return reason.isEmpty();
}

bool unzipFile(const QString &targetFileName, const QString &archiveName, bool interactive) {
  const QString archive = unixPath(archiveName);
  const QString target = unixPath(targetFileName);
  // The first entry's name decides between unpacking and moving: empty for a file that is no
  // archive or an empty one.
  const QString first = TZipExtract(archive).FirstEntryName();
  if (first.isEmpty()) {
    moveFile(archive, target, false);
    return false;
  }
  const QString folder = getTempPath() + QStringLiteral("unzip/");
  // The whole archive is unpacked, with progress, into the temporary folder "unzip/", and only its
  // first entry is taken from there.
  if (!unzipToFolder(folder, archive, interactive, true)) return false;
  const QString unpacked = folder + first;
  // The first entry must stand in that folder before it is moved to the target.
  return QFileInfo::exists(unpacked) && moveFile(unpacked, target, false);
}

namespace {

// Copies the next partSize bytes of the source (fewer at its end) into a
// new part; false when a byte could not be read or written.
bool writePart(QFile &source, const QString &partName, qint64 partSize) {
  QFile part(partName);
  if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // Reads at most 1 MiB (1 << 20) at a time, so memory stays bounded whatever the part size; stops
  // after partSize bytes or at the source's end.
  for (qint64 rest = partSize; rest > 0 && !source.atEnd();) {
    const QByteArray chunk = source.read(qMin<qint64>(rest, 1 << 20));
    // An empty chunk before the end is a failed read, and a short write fails the part too.
    if (chunk.isEmpty() || part.write(chunk) != chunk.size()) return false;
    rest -= chunk.size();
  }
  part.close();
  // close flushes, so an error that appears only on flushing is still caught by the check after
  // it.
  return part.error() == QFileDevice::NoError;
}

}  // namespace

int splitFile(const QString &fileName, qint64 partSize, QStringList &partNames,
              const QString &partsFolder) {
  partNames.clear();
  QFile source(unixPath(fileName));
  // A source that cannot be opened, or a part size not above 0, gives 0 parts.
  if (!source.open(QIODevice::ReadOnly) || partSize <= 0) return 0;
  // A file that fits, such as 500 bytes with a part size of 1000, answers 1; no part is written
  // and partNames stays empty.
  if (source.size() <= partSize) return 1;
  const QString folder = partsFolder.isEmpty() ? getFilePath(source.fileName())
                                               : includeBackslash(unixPath(partsFolder));
  const QString name = QFileInfo(source.fileName()).fileName();
  // Writes parts until the source is used up: 2500 bytes with a part size of 1000 give .00001 and
  // .00002 of 1000 bytes each and .00003 of 500.
  for (int n = 1; !source.atEnd(); ++n) {
    const QString part = folder + name + QLatin1Char('.') + fiveDigits(n);
    if (!writePart(source, part, partSize)) {
      // A part set that does not hold the whole file must not be taken
      // for one.
      for (const QString &written : partNames + QStringList(part)) QFile::remove(written);
      partNames.clear();
      return 0;
    }
    partNames << part;
  }
  return int(partNames.size());
}

bool joinfiles(const QString &targetFileName, const QString &partsFolder) {
  const QString target = unixPath(targetFileName);
  const QString folder = partsFolder.isEmpty() ? getFilePath(target) : includeBackslash(unixPath(partsFolder));
  QFile out(target);
  // Truncate: an existing target is written afresh from its start.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    showError(QStringLiteral("joinfiles(): ") + out.errorString());
    return false;
  }
  TStringList parts;
  QString joined;
  // "*.0*" matches names whose extension begins with 0, as the five-digit part numbers do.
  listFiles(QStringLiteral("*.0*"), folder, parts, true, joined);
  for (int i = 0; i < parts.Count(); ++i) {
    QFile part(folder + parts.Strings(i));
    if (!part.open(QIODevice::ReadOnly)) {
      showError(QStringLiteral("joinfiles(): ") + part.fileName() + QStringLiteral(": ") + part.errorString());
      return false;
    }
    while (!part.atEnd()) {
      const QByteArray chunk = part.read(1 << 20);
      if (out.write(chunk) != chunk.size()) {
        showError(QStringLiteral("joinfiles(): ") + out.errorString());
        return false;
      }
    }
  }
  // The parts go once the joined file stands whole on the disk.
  QString reason;
  // errno is cleared first, so that a failed flush is not reported with an older cause.
  errno = 0;
  if (!out.flush()) reason = systemErrorText(systemErrorOf(out));
  else if (syncFileToDisk(target, reason)) return true;
  showError(QStringLiteral("joinfiles(): ") + target + QStringLiteral(": ") + reason);
  return false;
}

bool splitAndZipFile(QString &partsFolder, const QString &fileName, qint64 partSize) {
  const QString file = unixPath(fileName);
  // The parts folder is the file's folder plus its base name, so "d/x.trp" gives "d/x/".
  partsFolder = getFilePath(file) + getFileNameWithoutExt(file) + QLatin1Char('/');
  if (!createDirectoryTree(partsFolder)) return false;
  QStringList parts;
  TProgressLevel splitting(BeginProgressMessage(nullptr, QStringLiteral("Datei splitten"), fileName + QStringLiteral("...")));
  const int count = splitFile(file, partSize, parts, partsFolder);
  splitting.End();
  if (count == 1) {
    QString whole = file;
    // A file that fits is packed whole beside itself, with its source deleted; the answer is still
    // false because no parts were made.
    zipFile(whole, false, true, true, false);
    return false;
  }
  // Here count is 0: the file could not be read or a part could not be written.
  if (count < 2) return false;  // a part could not be written
  TProgressLevel packing(BeginProgressCount(nullptr, QStringLiteral("Datei komprimieren"),
                                            QStringLiteral("nach ") + partsFolder + QStringLiteral("..."),
                                            int(parts.size()), true, true, true));
  int packed = 0;
  // part is a copy on each pass because zipFile turns it into the archive's name; every packed
  // part is deleted. A false from StepCountAsk or a failed pack ends the loop, so packed counts
  // only the parts before it.
  for (QString part : parts) {
    if (!packing.get()->StepCountAsk() || !zipFile(part, false, true, true, false)) break;
    ++packed;
  }
  progressLocked = false;
  packing.End();
  return packed == int(parts.size());
}

bool unzipAndJoinFiles(const QString &targetFileName, const QString &partsFolder) {
  const QString target = unixPath(targetFileName);
  // By default the parts folder is the target's name without its extension, the folder
  // splitAndZipFile makes for a file of that name.
  const QString folder = includeBackslash(partsFolder.isEmpty() ? removeFileExt(target) : unixPath(partsFolder));
  TStringList archives;
  QString joined;
  listFiles(QStringLiteral("*.zip"), folder, archives, true, joined);
  hourGlassOn();
  TProgressLevel unpacking(BeginProgressCount(nullptr, QStringLiteral("Dateien dekomprimieren"),
                                              QStringLiteral("nach ") + folder + QStringLiteral("..."),
                                              archives.Count(), true, true, true));
  bool ok = true;
  // ok ends the loop at the first failed unpack or false from StepCountAsk.
  for (int i = 0; ok && i < archives.Count(); ++i) {
    const QString archive = archives.Strings(i);
    ok = unpacking.get()->StepCountAsk() &&
         unzipFile(folder + archive.left(archive.size() - 4) + QLatin1Char('.') + fiveDigits(i + 1),
                   folder + archive, false);
  }
  progressLocked = false;
  unpacking.End();
  if (ok) {
    TProgressLevel joining(BeginProgressMessage(nullptr, QStringLiteral("Datei zusammenführen"), targetFileName + QStringLiteral("...")));
    // A join that fails keeps the parts and fails the whole.
    ok = joinfiles(target, folder);
    // Only the numbered parts are deleted, and only after a join that succeeded; the ".zip"
    // archives do not match "*.0*" and stay.
    if (ok) deleteFiles(folder, QStringLiteral("*.0*"));
  }
  hourGlassOff();
  return ok;
}
