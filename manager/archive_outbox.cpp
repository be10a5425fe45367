// Staging, publishing and settling a participant's archives.
#include "manager/archive_outbox.h"

#include <QRegularExpression>

#include "foundation/file_routines.h"
#include "foundation/path_routines.h"
#include "platform/fault_point.h"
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

void TArchiveOutbox::Hold(TOwnFolder folder) {
  folder_ = std::move(folder);
  staged_.clear();
}

// One archive copied whole into its staged name, made anew: nothing that
// lies there, a link say, is written through.
bool TArchiveOutbox::stageOne(const TOwnFolder &from, const QString &archive) {
  if (folder_.Holds(archive)) {
    error_ = QStringLiteral("Die Datei ") + folder_.Path() + archive +
             QStringLiteral(" ist im Ausgangsverzeichnis schon vorhanden.");
    return false;
  }
  const TFileDescriptor in = from.ReadFile(archive);
  TFileDescriptor out = in.valid() ? folder_.CreateFile(StagedName(archive)) : TFileDescriptor();
  if (out.valid()) {
    if (copyOpenFile(in.get(), out.get()) == 0 && out.close() == 0) return true;
    folder_.RemoveFile(StagedName(archive));  // made here, so it goes
  }
  error_ = copyFailure(from.Path() + archive, folder_.Path());
  return false;
}

bool TArchiveOutbox::Stage(const TOwnFolder &from, const QStringList &archives) {
  QStringList staged;
  for (const QString &archive : archives) {
    if (!stageOne(from, archive)) {
      for (const QString &name : staged) folder_.RemoveFile(StagedName(name));
      return false;
    }
    staged << archive;
    faultPoint("stage-done");
  }
  staged_ += staged;
  return true;
}

bool TArchiveOutbox::publishOne(const QString &finalName) const {
  return folder_.RenameFile(StagedName(finalName), folder_, finalName);
}

bool TArchiveOutbox::Publish() {
  while (!staged_.isEmpty()) {
    const QString finalName = staged_.first();
    if (!publishOne(finalName)) {
      error_ = renameFailure(folder_.Path() + StagedName(finalName), folder_.Path() + finalName);
      return false;
    }
    staged_.removeFirst();
    faultPoint("publish");
  }
  return true;
}

void TArchiveOutbox::Discard() {
  for (const QString &name : staged_) folder_.RemoveFile(StagedName(name));
  staged_.clear();
}

bool TArchiveOutbox::Settle(const QString &code, TDateTime lastRepli, QString &error) const {
  // A stamp holds whole seconds; half a second spares the rounding.
  const TDateTime stamped = lastRepli > 0.0 ? lastRepli + 0.5 / 86400.0 : -1.0;
  for (const QString &name : folder_.Files(QStringLiteral("*.part"))) {
    const TDateTime runTime = stagedRunTime(name, code);
    if (runTime < 0.0) continue;
    const QString finalName = name.chopped(5);  // ".part"
    if (runTime <= stamped) {
      if (!publishOne(finalName)) {
        error = renameFailure(folder_.Path() + name, folder_.Path() + finalName);
        return false;
      }
    } else if (!folder_.RemoveFile(name)) {
      error = deleteFailure(folder_.Path() + name);
      return false;
    }
  }
  return true;
}
