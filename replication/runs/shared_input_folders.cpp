// Which participants read the same input folder, compared by the folders
// their paths open.
#include "replication/runs/shared_input_folders.h"

#include <QSet>

#include "platform/own_folder.h"

QStringList participantsReading(const TOwnFolder &input, const QList<TParticipantFolder> &participants) {
  QStringList codes;
  for (const TParticipantFolder &p : participants)
    if (!p.inPath.trimmed().isEmpty() && input.IsFolder(p.inPath)) codes << p.code;
  return codes;
}

QList<TSharedInputFolder> sharedInputFolders(const QList<TParticipantFolder> &participants) {
  QList<TSharedInputFolder> shared;
  QSet<QString> grouped;
  for (const TParticipantFolder &p : participants) {
    if (grouped.contains(p.code) || p.inPath.trimmed().isEmpty()) continue;
    TOwnFolder folder;
    if (!folder.Open(p.inPath)) continue;
    const QStringList codes = participantsReading(folder, participants);
    if (codes.size() < 2) continue;
    for (const QString &code : codes) grouped.insert(code);
    shared.append({folder.Path(), codes});
  }
  return shared;
}
