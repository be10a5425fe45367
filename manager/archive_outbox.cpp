// Staging, publishing and settling a participant's archives.
#include "manager/archive_outbox.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "foundation/file_routines.h"
#include "foundation/path_routines.h"
#include "platform/fault_point.h"
#include "platform/file_listing.h"
#include "replication/archives.h"

namespace {

QString copyFailure(const QString &archive, const QString &folder) {
  return QStringLiteral("Die Datei ") + archive + QStringLiteral(" konnte nicht nach ") + folder +
         QStringLiteral(" kopiert werden.");
}

QString renameFailure(const QString &staged, const QString &finalName) {
  return QStringLiteral("Die Datei ") + staged + QStringLiteral(" konnte nicht in ") + finalName +
         QStringLiteral(" umbenannt werden.");
}

QString deleteFailure(const QString &file) {
  return QStringLiteral("Die Datei ") + file + QStringLiteral(" konnte nicht gelöscht werden.");
}

// The participant's code as its archive names carry it.
QString archiveCode(const QString &code) {
  QString name = getFileName(zipFileName(code));
  name.chop(4);  // ".zip"
  return name;
}

// The run time in a staged archive name of the participant, or -1 when
// the name is not one of its staged archives.
TDateTime stagedRunTime(const QString &name, const QString &code) {
  static const QRegularExpression pattern(QStringLiteral("^REPLI_(\\d\\d)(\\d\\d)(\\d\\d)_(\\d\\d)(\\d\\d)(\\d\\d)_(.+)_"
                                                         "\\d+_\\d+_trp\\.zip\\.part$"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = pattern.match(name);
  if (!m.hasMatch() || m.captured(7) != archiveCode(code)) return -1.0;
  TDateTime date = 0.0, time = 0.0;
  if (!TryEncodeDate(2000 + m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), date) ||
      !TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), 0, time))
    return -1.0;
  return date + time;
}

}  // namespace

bool TArchiveOutbox::Stage(const QStringList &archives, const QString &outFolder) {
  const QString folder = includeBackslash(unixPath(outFolder));
  QStringList staged;
  for (const QString &archive : archives) {
    const QString finalName = folder + getFileName(archive);
    QString error;
    if (QFileInfo::exists(finalName) || QFileInfo(finalName).isSymLink())
      error = QStringLiteral("Die Datei ") + finalName + QStringLiteral(" ist im Ausgangsverzeichnis schon vorhanden.");
    else if (!copyFile(archive, StagedName(finalName), false))
      error = copyFailure(archive, folder);
    if (!error.isEmpty()) {
      for (const QString &name : staged) deleteFileQuiet(StagedName(name));
      error_ = error;
      return false;
    }
    staged << finalName;
    faultPoint("stage-done");
  }
  staged_ += staged;
  return true;
}

bool TArchiveOutbox::Publish() {
  while (!staged_.isEmpty()) {
    const QString finalName = staged_.first();
    if (!renameFile(StagedName(finalName), finalName)) {
      error_ = renameFailure(StagedName(finalName), finalName);
      return false;
    }
    staged_.removeFirst();
    faultPoint("publish");
  }
  return true;
}

void TArchiveOutbox::Discard() {
  for (const QString &name : staged_) deleteFileQuiet(StagedName(name));
  staged_.clear();
}

bool TArchiveOutbox::Settle(const QString &outFolder, const QString &code, TDateTime lastRepli, QString &error) {
  const QString folder = includeBackslash(unixPath(outFolder));
  // A stamp holds whole seconds; half a second spares the rounding.
  const TDateTime stamped = lastRepli > 0.0 ? lastRepli + 0.5 / 86400.0 : -1.0;
  const QStringList names = filesMatching(QDir(folder), QStringLiteral("*.part"), QDir::Files, QDir::Name);
  for (const QString &name : names) {
    const TDateTime runTime = stagedRunTime(name, code);
    if (runTime < 0.0) continue;
    QString finalName = folder + name;
    finalName.chop(5);  // ".part"
    if (runTime <= stamped) {
      if (!renameFile(folder + name, finalName)) {
        error = renameFailure(folder + name, finalName);
        return false;
      }
    } else if (!deleteFileQuiet(folder + name)) {
      error = deleteFailure(folder + name);
      return false;
    }
  }
  return true;
}
