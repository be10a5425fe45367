// Staging, publishing and settling a participant's archives.
#include "manager/archive_outbox.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

#include "foundation/file_routines.h"
#include "foundation/path_routines.h"
#include "platform/fault_point.h"
#include "platform/zip_extract.h"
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

// An archive name of the participant taken apart: the run time in it (-1
// when the name is none of the participant's archives) and the name of the
// transport file it packs. The pattern is fixed; the code is compared as
// text. Archive names make a blank or a dot in a code "_", so the packed
// name, which keeps the code as it is, tells apart codes alike.
struct ParticipantArchive {
  TDateTime runTime = -1.0;
  QString packed;
};

ParticipantArchive participantArchive(const QString &name, const QString &code) {
  static const QRegularExpression pattern(QStringLiteral("^REPLI_(\\d\\d)(\\d\\d)(\\d\\d)_(\\d\\d)(\\d\\d)(\\d\\d)_(.+)_"
                                                         "(\\d+)_(\\d+)_trp\\.zip$"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = pattern.match(name);
  ParticipantArchive archive;
  if (!m.hasMatch() || m.captured(7) != archiveCode(code)) return archive;
  TDateTime date = 0.0, time = 0.0;
  if (!TryEncodeDate(2000 + m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), date) ||
      !TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), 0, time))
    return archive;
  archive.runTime = date + time;
  archive.packed = QStringLiteral("REPLI_") + m.captured(1) + m.captured(2) + m.captured(3) + QLatin1Char('_') +
                   m.captured(4) + m.captured(5) + m.captured(6) + QLatin1Char('_') + code + QLatin1Char('_') +
                   m.captured(8) + QLatin1Char('_') + m.captured(9) + QStringLiteral(".trp");
  return archive;
}

}  // namespace

void TArchiveOutbox::Hold(TOwnFolder folder, TOwnFolder source, const QString &marker) {
  folder_ = std::move(folder);
  source_ = std::move(source);
  marker_ = marker;
  staged_.clear();
}

QString TArchiveOutbox::StagedName(const QString &finalName) const {
  return finalName + QLatin1Char('.') + marker_ + QStringLiteral(".part");
}

QString TArchiveOutbox::ownFinalName(const QString &name) const {
  const QString marked = StagedName(QString());
  if (!marker_.isEmpty() && name.size() > marked.size() && name.endsWith(marked)) return name.chopped(marked.size());
  // Kept for copies left by earlier versions, which carried no identity.
  if (name.endsWith(QStringLiteral(".zip.part"), Qt::CaseInsensitive)) return name.chopped(5);
  return {};
}

// Whether the folder holds the final name, or a staged copy of it that is
// not this run's: another installation's run of a participant with the
// same code in the same second. Names are compared as text.
bool TArchiveOutbox::taken(const QString &finalName) {
  QStringList links;
  QStringList names = folder_.Files(QStringLiteral("*.part"), &links);
  names += links;
  const QString own = StagedName(finalName);
  const QString prefix = finalName + QLatin1Char('.');
  const bool staged = std::any_of(names.begin(), names.end(), [&](const QString &name) {
    return name != own && name.startsWith(prefix) && name.endsWith(QStringLiteral(".part"));
  });
  if (!staged && !folder_.Holds(finalName)) return false;
  error_ = QStringLiteral("Die Datei ") + folder_.Path() + finalName +
           QStringLiteral(" ist im Ausgangsverzeichnis schon vorhanden.");
  return true;
}

// One archive copied whole into its staged name, made anew: nothing that
// lies there, a link say, is written through.
bool TArchiveOutbox::stageOne(const QString &archive) {
  if (taken(archive)) return false;
  const TFileDescriptor in = source_.ReadFile(archive);
  TFileDescriptor out = in.valid() ? folder_.CreateFile(StagedName(archive)) : TFileDescriptor();
  if (out.valid()) {
    if (copyOpenFile(in.get(), out.get()) == 0 && out.close() == 0) return true;
    folder_.RemoveFile(StagedName(archive));  // made here, so it goes
  }
  error_ = copyFailure(source_.Path() + archive, folder_.Path());
  return false;
}

bool TArchiveOutbox::Stage(const QStringList &archives) {
  QStringList staged;
  for (const QString &archive : archives) {
    if (!stageOne(archive)) {
      for (const QString &name : staged) folder_.RemoveFile(StagedName(name));
      return false;
    }
    staged << archive;
    faultPoint("stage-done");
  }
  staged_ += staged;
  return true;
}

bool TArchiveOutbox::publishOne(const QString &staged, const QString &finalName) const {
  return folder_.RenameFileNoReplace(staged, folder_, finalName);
}

bool TArchiveOutbox::Publish() {
  // All of the run's archives go out, or none: a copy that someone moved
  // away is staged again from the run's own folder before any is renamed.
  for (const QString &finalName : staged_)
    if (folder_.HoldsFile(StagedName(finalName)) ? taken(finalName) : !stageOne(finalName)) return false;
  while (!staged_.isEmpty()) {
    const QString finalName = staged_.first();
    const QString staged = StagedName(finalName);
    // One that goes between that look and its rename is staged once more.
    if (!publishOne(staged, finalName) && !(errno == ENOENT && stageOne(finalName) && publishOne(staged, finalName))) {
      error_ = renameFailure(folder_.Path() + staged, folder_.Path() + finalName);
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
    const QString finalName = ownFinalName(name);
    const ParticipantArchive archive = participantArchive(finalName, code);
    if (archive.runTime < 0.0) continue;
    // Another participant's whose code the archive name shows alike. A copy
    // that cannot be read is settled by its name alone.
    const QString packed = TZipExtract(folder_.HeldPath() + name).FirstEntryName();
    if (!packed.isEmpty() && packed != archive.packed) continue;
    if (archive.runTime <= stamped) {
      if (!publishOne(name, finalName)) {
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
