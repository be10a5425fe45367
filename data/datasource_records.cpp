// TnmqDatasource: new records with the standard columns, soft delete,
// delete and refresh.
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/number_ranges.h"
#include "foundation/context_values.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/clock.h"
#include "platform/dataset/dataset.h"
#include "platform/exceptions.h"

namespace {

// Separator placed between the parts of the error text that Delete shows.
const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

// ---- New records ---------------------------------------------------------------------

bool TnmqDatasource::appendNmq(bool insertBefore) {
  // With running numbers active, the new record's number is computed before insert or append moves
  // the cursor. Inserting takes the current record's number. Appending goes to the last record and
  // adds one: a last LFDNR of 7 gives 8.
  const bool numbered = LfdNrActive();
  const QString numberField = standardFieldParams_->FieldNameLfdNr;
  int number = 0;
  if (numbered) {
    if (insertBefore) {
      number = AsInteger(numberField);
    } else {
      last();
      number = AsInteger(numberField) + 1;
    }
  }
  // If the insert or append fails, false is returned and no column is filled.
  if (!(insertBefore ? insert() : append())) return false;
  const bool result = appendNmqFields();
  // fillStandardColumns writes 0 into a column named LFDNR when one exists, so the computed number
  // is written after it to keep it.
  if (numbered) asInteger(numberField, number);
  // False when the SID draw failed or appendNmqFields reported an exception. The new record still
  // stays in the dataset.
  return result;
}

bool TnmqDatasource::appendNmqFields() {
  try {
    bool numberDrawn = true;
    // ID, SID and the standard columns are filled only with standard fields enabled. fillMainId
    // runs in either case.
    if (standardFieldParams_->Enabled) {
      if (standardFieldParams_->HasFieldID && FindField(QStringLiteral("ID")))
        asString(QStringLiteral("ID"), NewGuidString());
      if (standardFieldParams_->HasFieldSID && FindField(QStringLiteral("SID"))) numberDrawn = fillSid();
      fillStandardColumns();
    }
    fillMainId();
    return numberDrawn;
  } catch (const Exception &e) {
    report(e, QStringLiteral("TnmqDatasource.appendNmqFields"));
    return false;
  }
}

// A failed draw leaves SID NULL: a negative number would be saved as a key.
bool TnmqDatasource::fillSid() {
  TnmqClientDataSet *cds = nmqClientDataSet();
  if (!cds)
    throw Exception(QStringLiteral("TnmqDatasource.appendNmqFields: nextS99 (SID) ist nur fuer ClientDataset implementiert ") +
                    ComponentPath(this));
  // The number-range dataset is created once per datasource and then reused.
  if (!numberRangeDataSet_) {
    numberRangeDataSet_ = std::make_unique<TnmqClientDataSet>();
    numberRangeDataSet_->SetProviderName(QStringLiteral("p0"));
  }
  // The remote server is set again on each draw, so it follows the client dataset's current
  // server.
  numberRangeDataSet_->SetRemoteServer(cds->RemoteServer());
  // Without a table name no number is drawn and SID stays unset, yet the draw counts as a success.
  if (TableName().isEmpty()) return true;
  const int sid = nextS99(numberRangeDataSet_.get(), TableName(), QStringLiteral("sid"));
  if (sid < 0) return false;
  asInteger(QStringLiteral("SID"), sid);
  return true;
}

void TnmqDatasource::fillStandardColumns() {
  // A missing MANDANT column only logs a warning with the last SQL. The remaining columns are
  // still filled.
  if (FindField(QStringLiteral("MANDANT")))
    asString(QStringLiteral("MANDANT"), gloParamStr("GloMandantSID"));
  else
    LogInternalWarning(QStringLiteral("Feld Mandant fehlt in der Datenmenge, LastSQL: ") + GetInternLastInfo());
  for (const char *name : {"FB", "FB0", "ZB"}) {
    if (FindField(QLatin1String(name))) asString(QLatin1String(name), QStringLiteral("%"));
  }
  const std::pair<const char *, int> numbers[] = {{"VIP", 1}, {"LFDNR", 0}, {"ZUGRIFF", 0}};
  for (const auto &[name, value] : numbers) {
    if (FindField(QLatin1String(name))) asInteger(QLatin1String(name), value);
  }
  if (FindField(QStringLiteral("INS_USER"))) asString(QStringLiteral("INS_USER"), gloParamStr("GloUserSID"));
  if (FindField(QStringLiteral("INS_DATE"))) asDateTime(QStringLiteral("INS_DATE"), Now());
  // DELETED is written on the strength of the HasFieldDeleted flag alone, without looking the
  // field up.
  if (standardFieldParams_->HasFieldDeleted) asInteger(QStringLiteral("DELETED"), 0);
}

// Links a new detail record to its master by copying the main datasource's current ID into
// MainIDFieldName. Any missing piece makes it return silently.
void TnmqDatasource::fillMainId() {
  const TnmqMainTableParams &main = *mainTableParams_;
  if (!main.Enabled || !main.MainDataSource || !main.MainDataSource->DataSet() || !DataSet()) return;
  if (!main.MainDataSource->FindField(QStringLiteral("ID"))) return;
  if (main.MainIDFieldName.trimmed().isEmpty() || !FindField(main.MainIDFieldName)) return;
  asString(main.MainIDFieldName, main.MainDataSource->asString(QStringLiteral("ID")));
}

// ---- Soft delete ---------------------------------------------------------------------

bool TnmqDatasource::SetDelInactive(bool deleted) {
  // No data gives false.
  if (!HasData()) return false;
  // A record that was inserted and never saved is removed outright, without confirmation, and
  // counts as done.
  if (DataSet()->UpdateStatus() == usInserted) {
    Delete(false);
    return true;
  }
  if (TField *field = FindField(QStringLiteral("DELETED"))) {
    DataSet()->Edit();
    // deleted true marks the record -2, false marks it -1.
    field->SetAsInteger(deleted ? -2 : -1);
    if (TField *user = FindField(QStringLiteral("DEL_USER"))) user->SetAsString(gloParamStr("GloUserSID"));
    if (TField *date = FindField(QStringLiteral("DEL_DATE"))) date->SetAsDateTime(Now());
    DataSet()->Post();
    return true;
  }
  // Without a DELETED column the record is hard deleted and false is returned, so callers can tell
  // it is gone for good. The warning appears only with CheckSystemFields.
  if (standardFieldParams_->CheckSystemFields)
    LogInternalWarning(QStringLiteral("CheckSystemFields in TnmqDatasource.SetDelInactive : Feld 'DELETED' nicht "
                                      "gefunden, Datensatz wird hart geloescht"));
  Delete(false);
  return false;
}

bool TnmqDatasource::SetDelInactiveAll(bool deleted, bool advanceAlways) {
  disableControls();
  try {
    first();
    while (!eof()) {
      // When SetDelInactive removes the record, the record count drops and the cursor already
      // stands on the following record, so next() is skipped. With 3 records and a hard delete,
      // the count goes from 3 to 2 and the cursor stays. A record only marked leaves the count
      // unchanged, so the walk advances. advanceAlways forces the step.
      const int count = RecordCount();
      SetDelInactive(deleted);
      if (advanceAlways || RecordCount() == count) next();
    }
  } catch (...) {
    // Controls are re-enabled before the exception is passed on.
    enableControls();
    throw;
  }
  enableControls();
  // Returns false in every case.
  return false;
}

// ---- Delete and refresh -----------------------------------------------------------------

bool TnmqDatasource::Delete(bool confirm) {
  // An inactive or read-only datasource, or one without records, returns true. So does cancelling
  // at the prompt.
  if (!isActive() || isReadOnly() || RecordCount() <= 0) return true;
  if (confirm && !askOkCancel(QStringLiteral("Wollen Sie den Datensatz wirlich löschen ?"))) return true;
  try {
    // Pending edits are posted before the row is deleted. Any Exception from either step is shown
    // with the datasource's name, reported, and turned into false.
    post();
    DataSet()->Delete();
    return true;
  } catch (const Exception &e) {
    showError(QStringLiteral("DataSource: ") + objectName() + kCrLf + QStringLiteral("Delete fehlgeschlagen ") +
              kCrLf + e.Message());
    report(e, QStringLiteral("TnmqDatasource.delete"));
    return false;
  }
}

void TnmqDatasource::refresh() {
  // The check lies outside the try, so this exception reaches the caller, while failures inside
  // the try are only reported.
  if (dataMode_ != 0 || !clientDataSet())
    throw Exception(QStringLiteral("TnmqDatasource.refresh: nur fuer ClientDataset implementiert ") +
                    ComponentPath(this));
  try {
    TnmqClientDataSet *cds = nmqClientDataSet();
    // Without a last statement there is nothing to repeat.
    if (GetInternLastInfo().trimmed().isEmpty() || !cds) return;
    // The record position is saved, the last statement is requested again with its last parameter
    // values, and the position is restored.
    saveRecno();
    data_request(qobject_cast<TnmqCustomConnection *>(cds->RemoteServer()), this, GetInternLastInfo(),
                 QStringLiteral("Datasource - refresh"), cds->InternLastValues(), true);
    resetRecno();
  } catch (const Exception &e) {
    report(e, QStringLiteral("TnmqDatasource.refresh"));
  }
}
