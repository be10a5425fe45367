// The run protocol's table logger on KVD_D91.
#include "data/db_logger.h"

#include <QMetaObject>

#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "foundation/message_output.h"
#include "platform/clock.h"
#include "platform/dataset/client_dataset.h"
#include "platform/exceptions.h"

namespace {

// Returns no rows; serves for appending.
const QString kOpenSql = QStringLiteral("SELECT * \r\nFROM KVD_D91 \r\nWHERE ID = '-99999' \r\n");
// Shared warning text for Log and Save when the datasource is not open.
const QString kNotOpen = QStringLiteral("TnmqDBLogger.Log: DataSource nicht offen");

}  // namespace

TnmqDBLogger::TnmqDBLogger(TnmqCustomConnection *server, TnmqDatasource *datasource, int saveThreshold)
    : server_(server), datasource_(datasource), saveThreshold_(saveThreshold) {}

// datasource_ is a QPointer, so a destroyed datasource reads as null here and counts as not open.
bool TnmqDBLogger::datasourceOpen() const {
  return datasource_ && datasource_->DataSet() && datasource_->DataSet()->Active();
}

// A non-zero data mode opens the datasource directly. Mode 0 goes through data_request on server_,
// which must return 0 and leave the dataset active.
bool TnmqDBLogger::openTable() {
  if (!datasource_) return false;
  if (datasource_->DataMode() != 0) {
    datasource_->setSQL(kOpenSql);
    datasource_->open();
    return datasourceOpen();
  }
  return data_request(server_, datasource_, kOpenSql) == 0 && datasourceOpen();
}

void TnmqDBLogger::Open() {
  if (!openTable()) {
    const QString text = QStringLiteral("Fehler beim Oeffnen der Protokoll-Tabelle");
    // Without the message output there is no box, but the run must still stop.
    if (!nmqWinIO()) throw Exception(text);
    nmqWinIO()->Error(text, QStringLiteral("ERR_OPEN_D91"), QStringLiteral("Open"), this, true);
  }
  // REF_LFDNR counts the rows written since this Open.
  runningNumber_ = 0;
}

void TnmqDBLogger::fillRow(const TnmqProtEntry &e) {
  TnmqDatasource &ds = *datasource_;
  ds.asString(QStringLiteral("ID"), e.ID);
  ds.asString(QStringLiteral("TV_OWN"), e.ParentID);
  ds.asInteger(QStringLiteral("TV_POS"), e.Position);
  ds.asInteger(QStringLiteral("TV_LVL"), e.Depth);
  ds.asString(QStringLiteral("CODE"), e.Code);
  ds.asString(QStringLiteral("BEZ"), e.Text);
  ds.asString(QStringLiteral("BEM"), e.Remark);
  ds.asInteger(QStringLiteral("MLEVEL"), e.Level);
  ds.asString(QStringLiteral("REF_CODE"), e.Section);
  ds.asString(QStringLiteral("REF_CODE0"), e.OuterSection);
  // Log increments runningNumber_ before filling, so the first row after Open gets 1.
  ds.asInteger(QStringLiteral("REF_LFDNR"), runningNumber_);
  ds.asInteger(QStringLiteral("PROT_STEP"), e.Step);
  // Without a sender, CLASSNAME and NAME are left unwritten.
  if (e.Sender) {
    ds.asString(QStringLiteral("CLASSNAME"), QString::fromLatin1(e.Sender->metaObject()->className()));
    ds.asString(QStringLiteral("NAME"), e.Sender->objectName());
  }
  for (const char *name : {"REF_ID", "REF_OBJ", "REF_TABLE"}) ds.asString(QLatin1String(name), QString());
  // The four info and count pairs map index i to INFO_(i+1) and COUNT_(i+1), so Info[0] goes to
  // INFO_1.
  for (int i = 0; i < 4; ++i) {
    const QString n = QString::number(i + 1);
    ds.asString(QStringLiteral("INFO_") + n, e.Info[i]);
    ds.asInteger(QStringLiteral("COUNT_") + n, e.Count[i]);
  }
  // A single Now() makes INS_DATE and UPD_DATE equal.
  const TDateTime now = Now();
  ds.asDateTime(QStringLiteral("INS_DATE"), now);
  ds.asDateTime(QStringLiteral("UPD_DATE"), now);
}

void TnmqDBLogger::Log(const TnmqProtEntry &entry) {
  if (!datasourceOpen()) {
    protocolWarning(kNotOpen, QStringLiteral("Log"));
    return;
  }
  ++runningNumber_;
  datasource_->append();
  fillRow(entry);
  datasource_->post();
  // Applies the row only when the threshold is reached.
  save(false);
}

void TnmqDBLogger::save(bool force) {
  if (!datasourceOpen()) {
    protocolWarning(kNotOpen, QStringLiteral("Save"));
    return;
  }
  if (datasource_->DataMode() != 0) return;  // direct queries write on post
  auto *cds = qobject_cast<TClientDataSet *>(datasource_->DataSet());
  // Pending changes come from the client dataset's change count. Any other dataset counts 0.
  const int pending = cds ? cds->ChangeCount() : 0;
  // With a threshold of 50, 49 pending rows wait and the 50th triggers the save. A negative
  // threshold, or a threshold of 0, never waits. force skips this test.
  if (!force && saveThreshold_ >= 0 && pending < saveThreshold_) return;
  // A failed apply only warns.
  if (apply_updates(server_, datasource_, QStringLiteral("J")) != 0)
    protocolWarning(QStringLiteral("TnmqDBLogger.Log: Fehler beim apply_update"), QStringLiteral("InternSave"));
}

void TnmqExProtokoll::AddDBLogger(TnmqCustomConnection *connection, TnmqDatasource *datasource,
                                  int saveThreshold) {
  AddLogger(QStringLiteral("DB"), std::make_unique<TnmqDBLogger>(connection, datasource, saveThreshold));
}
