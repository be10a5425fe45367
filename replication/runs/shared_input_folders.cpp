// Which participants read the same input folder, compared by the folders
// their paths open, and whether a participant's folder tells the sender.
#include "replication/runs/shared_input_folders.h"

#include <QSet>
#include <memory>

#include "data/db_utils.h"
#include "platform/clock.h"
#include "platform/db/db_driver.h"
#include "platform/own_folder.h"
#include "replication/bookkeeping/installation_upgrade.h"
#include "replication/bookkeeping/own_table_queries.h"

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

namespace {

const QString kTable = QStringLiteral("kvd_d1728");

// The folder as the row notes it: its path and its identity, so that a
// path re-pointed and a folder swapped or renamed read as another.
QString notedFolder(const TOwnFolder &folder) { return folder.Path() + u'|' + folder.Identity(); }

// Whether the folder holds anything an import would still read: archives,
// transport files, or files a run took into its subfolder "Import".
bool holdsTransportFiles(const TOwnFolder &folder) {
  return !folder.Files(QStringLiteral("*.zip")).isEmpty() || !folder.Files(QStringLiteral("*.trp")).isEmpty() ||
         folder.Holds(QStringLiteral("Import"));
}

}  // namespace

bool inputFolderTellsSender(TnmqCustomConnection *connection, const QString &code, const TOwnFolder &input,
                            bool shared, bool &told, QString &error) {
  told = false;
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  const QString folder = notedFolder(input), participant = code.trimmed();
  bool same = false, wasTold = false;
  {
    const std::unique_ptr<DbStatement> st = runOwnStatement(
        connection, QStringLiteral("select folder, told from ") + kTable + QStringLiteral(" where code = :C"),
        {{QStringLiteral("C"), participant}}, error);
    if (!st) return false;
    if (st->next()) {
      same = st->value(0).toText() == folder;
      wasTold = st->value(1).toText() == u"1";
    } else if (st->lastError().isError()) {
      error = st->lastError().text;
      return false;
    }
  }
  told = same && wasTold && !shared;
  // Another folder, or none noted, tells nothing until a run empties it,
  // which notes it then. Only the folder noted as telling, now shared, is
  // noted as telling no more before its files are read.
  if (!(same && wasTold && shared)) return true;
  return runOwnStatement(connection,
                         QStringLiteral("update ") + kTable + QStringLiteral(" set told = 0, upd_date = ") +
                             boundDateTimeSql(connection, QStringLiteral("N")) + QStringLiteral(" where code = :C"),
                         {{QStringLiteral("C"), participant}, {QStringLiteral("N"), boundDateText(Now())}},
                         error) != nullptr;
}

bool noteInputFolderEmptied(TnmqCustomConnection *connection, const QString &code, const QString &path,
                            QString &error) {
  TOwnFolder folder;
  // A folder gone or replaced by a link meanwhile tells nothing yet.
  if (!folder.Open(path) || holdsTransportFiles(folder)) return true;
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  const TBoundTexts values{{QStringLiteral("C"), code.trimmed()},
                           {QStringLiteral("F"), notedFolder(folder)},
                           {QStringLiteral("N"), boundDateText(Now())},
                           {QStringLiteral("I"), NewGuidString()}};
  const QString date = boundDateTimeSql(connection, QStringLiteral("N"));
  const std::unique_ptr<DbStatement> updated =
      runOwnStatement(connection,
                      QStringLiteral("update ") + kTable + QStringLiteral(" set folder = :F, told = 1, upd_date = ") +
                          date + QStringLiteral(" where code = :C"),
                      values.mid(0, 3), error);
  if (!updated) return false;
  if (updated->rowsAffected() > 0) return true;
  return runOwnStatement(connection,
                         QStringLiteral("insert into ") + kTable +
                             QStringLiteral(" (id, code, folder, told, upd_date) values (:I, :C, :F, 1, ") + date +
                             QStringLiteral(")"),
                         values, error) != nullptr;
}

bool noteInputFolderShared(TnmqCustomConnection *connection, const QString &code, QString &error) {
  return ensureInstallationTable(connection, kTable, error) &&
         runOwnStatement(connection,
                         QStringLiteral("update ") + kTable + QStringLiteral(" set told = 0, upd_date = ") +
                             boundDateTimeSql(connection, QStringLiteral("N")) +
                             QStringLiteral(" where code = :C and told = 1"),
                         {{QStringLiteral("C"), code.trimmed()}, {QStringLiteral("N"), boundDateText(Now())}},
                         error) != nullptr;
}
