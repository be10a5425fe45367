// The work datasource and replication object of a hand-started transport
// export.
#include "replication/trees/transport_export_replica.h"

#include <memory>

#include "data/datasource.h"
#include "data/temp_datasource.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/message_output.h"
#include "platform/exceptions.h"
#include "replication/trees/trans_replica.h"

namespace {

// Returns the first blank-separated word of the first ";" entry, after trimming. For example,
// "KUNDE KDNR;POS KDNR link=KUNDE.KDNR" gives "KUNDE", and an empty text gives an empty name.
QString rootTableOf(const QString &definition) {
  return definition.section(QLatin1Char(';'), 0, 0).trimmed().section(QLatin1Char(' '), 0, 0);
}

}  // namespace

bool transportExportReplicaInit(TnmqCustomConnection *connection, std::unique_ptr<TempDatasource> &datasource,
                                TTransReplica *&replica, const QString &definitionName) {
  // Both outputs are cleared first, so every failure leaves them null.
  datasource.reset();
  replica = nullptr;
  try {
    // The new objects stay in local owners until both exist, so an exception between the steps
    // frees whatever was already made.
    auto own = std::make_unique<TTransReplica>();
    // One text serves as the definition and, through its first word, as the root table's name. A
    // blank text skips Parse.
    if (definitionName.trimmed().isEmpty() || !own->Parse(connection, rootTableOf(definitionName), definitionName)) {
      setGloError(QStringLiteral("Es ist wurde keine gültige Transport-Export-Definition gefunden.\r\n") + definitionName);
      return false;
    }
    auto work = std::make_unique<TempDatasource>(connection, false);
    TnmqStandardFieldParams *params = (*work)->nmqStandardFieldParams();
    params->SetShowInactive(true);
    params->SetShowDeleted(true);
    params->HasFieldID = false;
    params->HasFieldSID = false;
    params->HasFieldDeleted = false;
    datasource = std::move(work);
    // From here on, the caller owns the raw replica pointer, and transportExportReplicaClose
    // deletes it.
    replica = own.release();
    return true;
  } catch (const Exception &e) {
    ReportException(e, nullptr, QStringLiteral("transportExportReplicaInit()"));
    return false;
  }
}

bool transportExportReplicaClose(std::unique_ptr<TempDatasource> &datasource, TTransReplica *&replica,
                                 const QString &fileName, bool interactive, bool exportResult) {
  try {
    delete replica;
    replica = nullptr;
    datasource.reset();
  } catch (const Exception &e) {
    ReportException(e, nullptr, QStringLiteral("transportExportReplicaClose()"));
  }
  // The objects are freed before this test, so a missing file name still releases them. It then
  // answers False with no message, whatever exportResult says.
  if (fileName.isEmpty()) return false;
  if (interactive) {
    if (exportResult) showInfo(QStringLiteral("Die Transportdatei ") + fileName + QStringLiteral(" wurde erstellt."));
    else showInfo(QStringLiteral("Beim Transportexport in die Datei ") + fileName +
                  QStringLiteral(" traten Fehler auf:\r\n\r\n") + gloError());
  }
  return exportResult;
}
