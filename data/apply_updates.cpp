// apply_updates and its wrappers, the client-side system columns and the
// question before changes are lost.
#include "data/apply_updates.h"

#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/dataset_routines.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "foundation/choice_question.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/token_routines.h"
#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "platform/clock.h"
#include "platform/dataset/field.h"
#include "platform/dataset/params.h"

namespace {

enum SaveAnswer { kSave = 0, kDrop = 1, kCancel = 99 };

// Writes the three reconcile globals together. Without a context nothing is written and nothing
// fails.
void setReconcileState(const QString &text, int code, int num) {
  TnmqContext *context = nmqContext();
  if (!context) return;
  context->SetGloParamStr(QStringLiteral("GloReconcileText"), text);
  context->SetGloParamInt(QStringLiteral("GloReconcileCode"), code);
  context->SetGloParamInt(QStringLiteral("GloReconcileNum"), num);
}

// "J" and "N" in either case answer without a dialog. Any other mode, the empty one included, asks
// the user, and the dialog's result is taken as a SaveAnswer as it stands.
SaveAnswer answerOfMode(const QString &mode) {
  const QString upper = mode.toUpper();
  if (upper == QLatin1String("J")) return kSave;
  if (upper == QLatin1String("N")) return kDrop;
  return SaveAnswer(askYesNoCancel(QStringLiteral("Wollen Sie die Änderungen speichern?")));
}

// The datasource's controls stay disabled while the save runs, whatever
// way it ends.
class ControlsDisabled {
 public:
  explicit ControlsDisabled(TnmqDatasource *datasource) : datasource_(datasource) {
    datasource_->disableControls();
  }
  ~ControlsDisabled() { datasource_->enableControls(); }
  ControlsDisabled(const ControlsDisabled &) = delete;
  ControlsDisabled &operator=(const ControlsDisabled &) = delete;

 private:
  TnmqDatasource *datasource_;
};

// The last request's parameter values go back on the dataset and into the
// connection's pending parameters, so the provider's query is prepared as
// it was read.
void restoreRequestParams(TnmqCustomConnection *connection, TnmqClientDataSet *cds) {
  // Values pair with parameters by position, and a parameter beyond the stored list gets an empty
  // string: three parameters with two values leave the third as "". Nothing is touched when no
  // values were stored.
  const QStringList values = cds->InternLastValues();
  if (values.isEmpty()) return;
  TParams &params = cds->Params();
  for (int i = 0; i < params.Count(); ++i) {
    params[i].SetAsString(values.value(i));
    connection->AddRequestParam(params[i].Name(), values.value(i));
  }
}

// Acts only when the global switch is on and the server is MS SQL. The dataset's UseServerCursor
// flag then goes to the connection as "1" or "0".
void setCursorLocation(TnmqCustomConnection *connection, const TnmqClientDataSet *cds) {
  if (!gloParamBool(QStringLiteral("GloSetCursorLocationUseServer"), false) || !connection->IsMSSQL()) return;
  connection->setAppParam(QStringLiteral("CursorLocationUseServer"),
                          cds->UseServerCursor() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Sends the changes; answers the number of rows that failed.
int save(TnmqCustomConnection *connection, TnmqClientDataSet *cds) {
  // Without a connection the changes are applied with no data request beforehand. The request
  // parameters are restored before DataRequest so the provider sees the same statement and values
  // as the last read. On MS SQL the stored parameter prologue is put in front of the SQL.
  if (connection) {
    connection->AddRequestParam(QString(), QString());
    restoreRequestParams(connection, cds);
    setCursorLocation(connection, cds);
    const QString prologue = connection->IsMSSQL() ? cds->InternLastInfo3() : QString();
    cds->DataRequest(Variant(prologue + cds->InternLastSQL()));
  }
  // -1 is passed as the error limit. The failure count is also stored in GloReconcileNum for
  // callers that read the globals.
  const int failed = cds->ApplyUpdates(-1);
  setGloParamInt(QStringLiteral("GloReconcileNum"), failed);
  return failed;
}

// The old position comes back only if it still exists. With recNo 5 and a refresh down to 4 rows,
// the cursor stays where refresh put it.
void refreshAt(TnmqDatasource *datasource, int recNo) {
  datasource->refresh();
  if (recNo > 0 && datasource->RecordCount() >= recNo) datasource->DataSet()->SetRecNo(recNo);
}

}  // namespace

// Only data mode 0 is served; other modes log a warning and answer -1.
int apply_updates(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &mode) {
  if (datasource->DataMode() != 0) {
    LogInternalWarning(
        QStringLiteral("apply_updates darf nur noch fuer Datenmengen im \"Standard-Modus\" aufgerufen werden."),
        datasource);
    return -1;
  }
  // Cleared before anything else, so results read from the globals never belong to an earlier
  // save.
  setReconcileState(QString(), 0, 0);
  TDataSet *dataSet = datasource->DataSet();
  auto *cds = qobject_cast<TnmqClientDataSet *>(dataSet);
  // When there is no active client dataset, the answer is 0 without asking.
  if (!dataSet || !dataSet->Active() || !cds) return 0;
  ControlsDisabled disabled(datasource);
  // Without a given connection the dataset's remote server is used. It may still be null, and save
  // then skips the data request.
  if (!connection) connection = qobject_cast<TnmqCustomConnection *>(cds->RemoteServer());
  // A record still being edited or inserted is posted first, so it counts among the changes.
  if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) dataSet->Post();
  // With nothing pending the answer is 0, and the user is not asked.
  if (cds->ChangeCount() == 0) return 0;
  const SaveAnswer answer = answerOfMode(mode);
  // Taken before the cancel check, but used only for the refresh after a drop or after a
  // successful "j" save.
  const int recNo = dataSet->RecNo();
  if (answer == kCancel) return kCancel;
  int result = answer;
  // Dropping sends nothing; it refreshes and answers 1.
  bool again = answer == kDrop;
  if (answer == kSave) {
    result = save(connection, cds);
    // Only lowercase "j" refreshes after saving, and only when no row failed. "J" leaves the
    // dataset as it is.
    again = mode == QLatin1String("j") && result == 0;
  }
  if (again) refreshAt(datasource, recNo);
  // A nonzero GloReconcileCode set while saving wins over the answer or the failure count.
  const int code = gloParamInt(QStringLiteral("GloReconcileCode"));
  return code != 0 ? code : result;
}

// An inactive or missing dataset still clears the reconcile globals, as apply_updates would, and
// answers 0.
int apply_updates_ds(TnmqCustomConnection *connection, TnmqDatasource *datasource, bool refreshAfter) {
  if (datasource->DataSet() && datasource->DataSet()->Active())
    return apply_updates(connection, datasource, refreshAfter ? QStringLiteral("j") : QStringLiteral("J"));
  setReconcileState(QString(), 0, 0);
  return 0;
}

namespace {

// An empty user writes nothing; any other user is stored in upper case.
void putUser(TDataSet *dataSet, const QString &name, const QString &user) {
  if (!isEmpty(user)) fieldPutString(dataSet, name, user.toUpper());
}

// A zero time writes nothing.
void putTime(TDataSet *dataSet, const QString &name, TDateTime now) {
  if (now != 0.0) fieldPutValue(dataSet, name, Variant(now));
}

// The ins_ columns and a blank string id are filled only for a record seen as new. The upd_
// columns are filled for every record.
void fillSystemColumns(TDataSet *dataSet) {
  const QString user = gloParamStr(QStringLiteral("GloUserSID"));
  const TDateTime now = Now();
  const TField *insDate = dataSet->FindField(QStringLiteral("ins_date"));
  // A record counts as new when there is no ins_date field, or when ins_date is null or holds a
  // date for which validDate gives 0.0.
  const bool isNew = !insDate || validDate(insDate->IsNull() ? TDateTime(0.0) : insDate->AsDateTime()) == 0.0;
  if (isNew) {
    // While browsing an empty dataset there is no record to fill, so no column is written, the
    // upd_ ones included.
    if (dataSet->State() == dsBrowse && dataSet->IsEmpty()) return;
    // Only a blank id of string, wide string or fixed char type gets a new GUID string; ids of
    // other types are left as they are.
    const TField *id = dataSet->FindField(QStringLiteral("id"));
    if (id && (id->DataType() == ftString || id->DataType() == ftWideString || id->DataType() == ftFixedChar) &&
        isEmpty(id->AsString()))
      fieldPutString(dataSet, QStringLiteral("id"), NewGuidString());
    putUser(dataSet, QStringLiteral("ins_user"), user);
    putTime(dataSet, QStringLiteral("ins_date"), now);
  }
  putUser(dataSet, QStringLiteral("upd_user"), user);
  putTime(dataSet, QStringLiteral("upd_date"), now);
}

// The connection fills the system columns again however the save ends.
class ServerSystemFieldsOff {
 public:
  explicit ServerSystemFieldsOff(TnmqCustomConnection *connection) : connection_(connection) {
    SetServerSystemFields(connection_, false);
  }
  ~ServerSystemFieldsOff() { SetServerSystemFields(connection_, true); }
  ServerSystemFieldsOff(const ServerSystemFieldsOff &) = delete;
  ServerSystemFieldsOff &operator=(const ServerSystemFieldsOff &) = delete;

 private:
  TnmqCustomConnection *connection_;
};

}  // namespace

int apply_updates_sysfields(TnmqCustomConnection *connection, TnmqDatasource *datasource) {
  // The columns are filled before setChecksum and before the save.
  if (TDataSet *dataSet = datasource->DataSet()) fillSystemColumns(dataSet);
  datasource->setChecksum();
  // The guard switches the connection's own filling back on at every exit, including a save that
  // raises.
  ServerSystemFieldsOff off(connection);
  // No connection is passed on, so apply_updates takes the dataset's remote server. The given
  // connection is only switched.
  return apply_updates_ds(nullptr, datasource, false);
}

// A missing or unconnected connection gives false and no call, so the guard's switch back then
// does nothing either.
bool SetServerSystemFields(TnmqCustomConnection *connection, bool on) {
  if (!connection || !connection->Connected()) return false;
  connection->SetSystemFields(on ? QStringLiteral("1") : QStringLiteral("0"));
  return true;
}

int AskSaveChanges() {
  const int choice = ShowChoiceDialog(
      nullptr, QStringLiteral("Bestätigen"), QStringLiteral("Wollen Sie die Änderungen speichern?"), QString(),
      QStringLiteral("Speichern und Weiter;Änderungen verwerfen und Weiter;Abbrechen"),
      QStringLiteral("Die Daten werden gespeichert. Die begonnene Aktion wird fortgesetzt.;"
                     "Die Daten werden nicht gespeichert, alle noch nicht gespeicherten Änderungen gehen "
                     "verloren. Die begonnene Aktion wird fortgesetzt.;"
                     "Die begonnene Aktion wird abgebrochen. Die Daten können weiter bearbeitet werden."),
      1, false);
  // Button 1 saves and button 2 drops. Any other result, the third button included, cancels.
  if (choice == 1) return 0;
  if (choice == 2) return 1;
  return 99;
}
