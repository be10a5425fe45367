// TnmqCustomConnection: creation and settings, the data request, the logs
// around opening, the update hook, field lists, settings by name and the
// information texts.
#include "data/custom_connection.h"

#include "data/connection_app_params.h"
#include "data/sql_surgery.h"
#include "foundation/connect_ini.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/file_info.h"
#include "foundation/ini_routines.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/run_protocol.h"
#include "foundation/small_text_routines.h"
#include "foundation/stop_watch.h"
#include "foundation/system_information.h"
#include "platform/clock.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/dataset_provider.h"
#include "platform/dataset/driver_query.h"
#include "platform/dataset/field.h"
#include "platform/ui_service.h"

namespace {

// Line separator used in every log and error text built here.
const QString kCrLf = QStringLiteral("\r\n");

// Removes any number of trailing CR LF pairs, e.g. "select 1\r\n\r\n" becomes "select 1". A lone
// CR or LF at the end stays.
QString withoutTrailingCrLf(QString text) {
  while (text.endsWith(kCrLf)) text.chop(2);
  return text;
}

// A pending list ("A;B;") as its items; trailing ";" and blanks removed.
QStringList pendingItems(const QString &text) {
  QString t = text.trimmed();
  if (t.endsWith(QLatin1Char(';'))) t.chop(1);
  // Examples: "A;B;" gives ["A","B"] and "" gives an empty list. ";" alone gives one empty item,
  // because the text did contain a separator. Items inside are not trimmed.
  return t.isEmpty() && !text.contains(QLatin1Char(';')) ? QStringList() : t.split(QLatin1Char(';'));
}

// Matches the password property ignoring case and surrounding blanks, so setAppParam can hide its
// value in the log.
bool isPasswordName(const QString &name) {
  return name.trimmed().compare(QLatin1String("IniPassw"), Qt::CaseInsensitive) == 0;
}

// Converts the trimmed text, e.g. " 12 " gives 12, while "1a" throws EConvertError quoting the raw
// text. setAppParam catches that exception and reports its message.
int toIntOrRaise(const QString &value) {
  bool ok = false;
  const int n = value.trimmed().toInt(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'") + value + QStringLiteral("' ist kein gültiger Integerwert"));
  return n;
}

// Writes the field only when its text differs, so an unchanged row is not
// touched; a missing, read-only or calculated field is left alone.
void putIfDiffers(TDataSet *dataSet, const QString &name, const Variant &value) {
  TField *field = dataSet->FindField(name);
  if (!field || field->ReadOnly() || field->FieldKind() != fkData) return;
  // Compared as text, so a value whose text equals the field's current text leaves the row
  // untouched and in browse state.
  if (field->AsString() == value.ToString()) return;
  // Edit is only called from browse. A dataset already in edit or insert state is written
  // directly.
  if (dataSet->State() == dsBrowse) dataSet->Edit();
  field->SetAsVariant(value);
}

// Numbers connections program-wide through the context's global parameter GloConnSequence, read
// and then stored incremented. For example, 4 gives 5 and stores 5. Without a context, a local
// counter starting at 1 is used instead.
int drawConnectionNumber() {
  static int withoutContext = 0;
  TnmqContext *context = nmqContext();
  if (!context) return ++withoutContext;
  const int number = context->GetGloParamInt(QStringLiteral("GloConnSequence"), 0) + 1;
  context->SetGloParamInt(QStringLiteral("GloConnSequence"), number);
  return number;
}

}  // namespace

// Settings are built from an empty file name at once, so settings_ is set before any load.
TnmqCustomConnection::TnmqCustomConnection(QObject *owner)
    : TLocalConnection(owner), settings_(std::make_unique<TnmqConnectIni>(QString(), false)) {}

// Providers() is copied into a vector first, because deleting a provider unregisters it and
// changes the list being walked. Only providers parented to this object are deleted in the loop.
// The default provider, which has no parent, goes through provider_.
TnmqCustomConnection::~TnmqCustomConnection() {
  // Providers unregister themselves, so they must go while this object is
  // still whole.
  for (TDataSetProvider *p : std::vector<TDataSetProvider *>(Providers()))
    if (p->parent() == this) delete p;
  delete provider_;
}

// ---- Creation and settings -----------------------------------------------------

void TnmqCustomConnection::DoAfterCreate() {
  // Resets per-connection state and replaces the default provider. LoadFromConnectionFile and
  // AttachConnection call this again, so the old provider is deleted before the new one is made.
  sysFieldUser_.clear();
  systemFields_ = true;
  updatingTable_.clear();
  delete provider_;
  // The provider is created without an owner, so the destructor deletes it through provider_.
  provider_ = newProvider(nullptr);
  setUpProvider(provider_, QStringLiteral("p0"));
  fieldLists_.clear();
  // Every call draws a fresh number, so a reloaded connection gets a new number and log tag.
  connectionNumber_ = drawConnectionNumber();
  log_.setDataTag(connectionNumber_);
}

// Creates the provider that setUpProvider configures: a plain TDataSetProvider with the given
// owner.
TDataSetProvider *TnmqCustomConnection::newProvider(QObject *owner) const {
  return new TDataSetProvider(owner);
}

void TnmqCustomConnection::setUpProvider(TDataSetProvider *provider, const QString &name) {
  // Command text lets doDataRequest receive SQL from the client. upWhereKeyOnly locates rows by
  // key fields only, which is why markUpdateFields gives id or sid the pfInKey flag.
  provider->SetOptions({poAllowCommandText, poRetainServerOrder});
  provider->SetUpdateMode(upWhereKeyOnly);
  // The handlers capture this, so they rely on the connection living as long as the provider. The
  // destructor deletes the providers it owns.
  provider->OnDataRequest = [this](TDataSetProvider *sender, const Variant &input) {
    return doDataRequest(sender, input);
  };
  provider->OnGetData = [this](TDataSetProvider *sender, TDataSet *dataPacket) {
    afterOpenLog(sender, dataPacket);
  };
  provider->BeforeUpdateRecord = [this](TDataSetProvider *sender, TDataSet *sourceDS, TDataSet *deltaDS,
                                        TUpdateKind kind, bool &applied) {
    UpdateRecord(sender, sourceDS, deltaDS, kind, applied);
  };
  provider->BeforeExecute = [this](TDataSetProvider *sender) { beforeExecuteLog(sender); };
  provider->setObjectName(name);
  // Registration comes last, after the handlers and the name are set.
  RegisterProvider(provider);
}

// Replaces any earlier BeforeOpen and AfterOpen handlers of the dataset with the connection's open
// logging and field unlocking.
void TnmqCustomConnection::hookDataSet(TDataSet *dataSet) {
  dataSet->BeforeOpen = [this](TDataSet *ds) { beforeOpenLog(ds); };
  dataSet->AfterOpen = [this](TDataSet *ds) { doAfterOpen(ds); };
}

// Assigning settings_ destroys the previous settings object, so log_ is pointed at the new one
// right away.
void TnmqCustomConnection::loadSettings(const QString &fileName, bool fullSettings) {
  settings_ = std::make_unique<TnmqConnectIni>(fileName, fullSettings);
  log_.setSettings(settings_.get());
}

// DoAfterCreate runs before the load, giving a fresh provider, an empty field-list cache and a new
// number. Always answers 0.
int TnmqCustomConnection::LoadFromConnectionFile(const QString &fileName) {
  DoAfterCreate();
  loadSettings(fileName, false);
  return 0;
}

// The connection is marked external and the driver connection handed over before DoAfterCreate.
// The settings come from an empty file name.
int TnmqCustomConnection::AttachConnection(QObject *dbConnection) {
  externalConnection_ = true;
  setExternalConnection(dbConnection);
  DoAfterCreate();
  loadSettings(QString(), false);
  return 0;
}

// Loads full settings from PondoSrv.ini in the program folder and keeps that path for setIniAlias.
// Unlike the other loads, this one does not call DoAfterCreate.
int TnmqCustomConnection::LoadFromServerIni() {
  serverIniFile_ = applicationPath() + QStringLiteral("PondoSrv.ini");
  loadSettings(serverIniFile_, true);
  return 0;
}

// ---- Base answers of the database operations -------------------------------

int TnmqCustomConnection::prepareDataRequest(TDataSet *, QString &) { return 0; }
bool TnmqCustomConnection::applySettings() { return true; }
bool TnmqCustomConnection::openConnection(bool, bool) { return false; }
QString TnmqCustomConnection::open_sql(const QString &) { return QString(); }
// -1 means not connected. ConnectWithLogin treats any nonzero answer as a failed login.
int TnmqCustomConnection::connect(const QString &, const QString &, const QString &) { return -1; }
int TnmqCustomConnection::disconnect(const QString &) { return -1; }
bool TnmqCustomConnection::setCommitOnPost(bool) { return true; }
int TnmqCustomConnection::startTransaction() { return 1; }
int TnmqCustomConnection::commit() { return 1; }
int TnmqCustomConnection::rollback() { return 1; }
QString TnmqCustomConnection::getErrorPosition(const QString &) { return QString(); }
QString TnmqCustomConnection::exec_script(const QString &) { return QString(); }
int TnmqCustomConnection::exec_script_file(const QString &) { return -1; }
QString TnmqCustomConnection::exec_sql(const QString &, const QStringList &) { return QString(); }
QString TnmqCustomConnection::storedProcWrite(const QString &, const QString &) { return QString(); }

// With settingsSwitch_ set, connecting goes through setAppParam("inialias", alias_), which reloads
// the settings and then opens. Otherwise the connection opens directly.
void TnmqCustomConnection::SetConnected(bool connected) {
  if (!connected)
    disconnect();
  else if (settingsSwitch_)
    setAppParam(QStringLiteral("inialias"), alias_);
  else
    openConnection(true, false);
}

// Oracle connections report alias_; others report the Database setting.
QString TnmqCustomConnection::getAlias() const { return IsOracle() ? alias_ : settings_->Database; }

// ---- Data request --------------------------------------------------------------

Variant TnmqCustomConnection::doDataRequest(TDataSetProvider *provider, const Variant &request) {
  // Without a provider or dataset, an empty text is answered and nothing changes, not even
  // failedRequest_.
  TDataSet *dataSet = provider ? provider->DataSet() : nullptr;
  if (!dataSet) return Variant(QString());
  // Cleared first, so only a failure of this request makes beforeOpenLog refuse the next open.
  failedRequest_ = nullptr;
  QString sql = request.ToString();
  // The table being updated is kept for UpdateRecord, which fetches its field list when provider
  // flags are in use.
  updatingTable_ = sqlGetFromTable(sql, 1, true);
  if (isEmpty(sql)) LogInternalWarning(QStringLiteral("doDataRequest : SQL-Anweisung ist leer"));
  // prepareDataRequest may rewrite sql before it is put on the dataset. The base version leaves it
  // unchanged.
  prepareDataRequest(dataSet, sql);
  putStatementOnDataSet(dataSet, sql);
  // Answers the statement as set on the dataset, with trailing line breaks removed.
  return Variant(withoutTrailingCrLf(sql));
}

// Sets the statement and the pending parameters and logs them. A failure is
// kept so that the dataset does not open with parameters left NULL.
void TnmqCustomConnection::putStatementOnDataSet(TDataSet *dataSet, QString &sql) {
  // sqlSet starts as the incoming statement, so a failure leaves sql unchanged when it is copied
  // back at the end.
  QString sqlSet = sql;
  try {
    const QStringList names = pendingItems(paramNames_);
    QStringList values = pendingItems(paramValues_);
    while (values.size() < names.size()) values.append(QString());
    // Values are padded with empty texts or cut to the number of names. With names "A;B;C;" and
    // values "1;" the values become 1, "", "". With names "A;" and values "1;2;3;" only 1 remains.
    values = values.mid(0, names.size());
    setDatasetSql(dataSet, sql, sqlSet, values, names);
    sqlSet = withoutTrailingCrLf(getDatasetSql(dataSet));
    if (settings_->ShowDatarequestSql) {
      if (!isEmpty(updatingTable_))
        logSql(QStringLiteral("DataRequest (UpdatingTable): ") + updatingTable_, false);
      logRequestParams(QStringLiteral("DataRequest (Params): "), 22);
      logSql(QStringLiteral("DataRequest (SQL): ") + dataSet->Name() + kCrLf + sqlSet, true);
    }
  } catch (const Exception &e) {
    setLastError(QStringLiteral("DataRequest: ") + dataSet->Name() + kCrLf + e.Message() + kCrLf + sql,
                 QStringLiteral("DataRequest: ") + dataSet->Name() + kCrLf + e.Message());
    logSql(lastError_, true);
    // Remembered so that beforeOpenLog throws lastError_ when this dataset is opened.
    failedRequest_ = dataSet;
  }
  // On success sql becomes the dataset's statement without trailing CR LF. On failure it keeps the
  // incoming text.
  sql = sqlSet;
}

// Writes one log line per name. The first line starts with title and later ones with indent
// blanks, so the names line up. A missing value shows as empty.
void TnmqCustomConnection::logRequestParams(const QString &title, int indent) {
  const QStringList names = pendingItems(paramNames_);
  const QStringList values = pendingItems(paramValues_);
  for (int i = 0; i < names.size(); ++i) {
    const QString lead = i == 0 ? title : QString(indent, QLatin1Char(' '));
    logSql(lead + names[i] + QStringLiteral(" = ") + values.value(i), false);
  }
}

// An empty name replaces both texts with the given ones instead of appending. Otherwise each call
// appends name and value, each followed by ';', e.g. ("ID","5") then ("NR","7") gives "ID;NR;" and
// "5;7;".
void TnmqCustomConnection::AddRequestParam(const QString &name, const QString &value) {
  if (isEmpty(name)) {
    paramNames_ = name;
    paramValues_ = value;
    return;
  }
  paramNames_ += name + QLatin1Char(';');
  paramValues_ += value + QLatin1Char(';');
}

// ---- Logs around opening ---------------------------------------------------------

QString TnmqCustomConnection::loggedStatement(TDataSet *dataSet) const { return getDatasetSql(dataSet); }

// Resets the error position and starts the stop watch whose text afterOpenLog writes.
void TnmqCustomConnection::beforeOpenLog(TDataSet *dataSet) {
  errorLine_ = 0;
  errorCol_ = 0;
  startStopWatch();
  // This throw sits outside the try, so the open itself fails with the message of the failed data
  // request.
  if (dataSet == failedRequest_) throw EDatabaseError(lastError_);
  QString sql;
  try {
    // Nothing is logged when ShowBeforeOpenSql is off. An exception raised while logging is caught
    // and logged, not passed on, so the open goes ahead.
    if (!settings_->ShowBeforeOpenSql) return;
    sql = loggedStatement(dataSet);
    QString line = QStringLiteral("BeforeOpen (SQL): ") + dataSet->Name() + kCrLf + sql;
    if (!isEmpty(paramNames_))
      line += kCrLf + QStringLiteral("Params: ") + paramNames_ + QStringLiteral(" = ") + paramValues_;
    logSql(line, true);
  } catch (const Exception &e) {
    setLastError(QStringLiteral("BeforeOpen: ") + dataSet->Name() + kCrLf + e.Message() + kCrLf + sql,
                 QStringLiteral("BeforeOpen: ") + dataSet->Name() + kCrLf + e.Message());
    logSql(lastError_, true);
  }
}

// Unlocks every field after opening, since markUpdateFields may later lock fields that are not in
// the table's list. A failure is reported, not passed on.
void TnmqCustomConnection::doAfterOpen(TDataSet *dataSet) {
  try {
    for (int i = 0; i < dataSet->FieldCount(); ++i) dataSet->Fields()[i]->SetReadOnly(false);
  } catch (const Exception &) {
    reportError(QStringLiteral("Fehler im doAfterOpen"));
  }
}

// Works like beforeOpenLog but without the stop watch and the failed-request check. A logging
// failure is shown through reportError instead of only being logged.
void TnmqCustomConnection::beforeExecuteLog(TDataSetProvider *provider) {
  errorLine_ = 0;
  errorCol_ = 0;
  TDataSet *dataSet = provider->DataSet();
  if (!dataSet) return;
  QString sql;
  try {
    if (!settings_->ShowBeforeExecuteSql) return;
    sql = loggedStatement(dataSet);
    logSql(QStringLiteral("BeforeExecute (SQL): ") + dataSet->Name() + kCrLf + sql, true);
  } catch (const Exception &e) {
    setLastError(QStringLiteral("BeforeExecute: ") + dataSet->Name() + kCrLf + e.Message() + kCrLf + sql,
                 QStringLiteral("BeforeExecute: ") + dataSet->Name() + kCrLf + e.Message());
    reportError(lastError_, lastErrorSaid_);
  }
}

void TnmqCustomConnection::afterOpenLog(TDataSetProvider *provider, TDataSet *dataPacket) {
  // Kept even when logging is off; 0 when there is no packet.
  packetRecordCount_ = dataPacket ? dataPacket->RecordCount() : 0;
  TDataSet *dataSet = provider->DataSet();
  if (!dataSet) return;
  QString sql;
  try {
    if (!settings_->ShowAfterOpenSql) return;
    sql = loggedStatement(dataSet);
    logRequestParams(QStringLiteral("AfterOpen  (Params): "), 21);
    QString line = QStringLiteral("AfterOpen  (SQL): ") + dataSet->Name() + QLatin1Char(' ');
    // Only the dataset named "a0" gets the marker: (S) for a server cursor, (C) for a client
    // cursor.
    if (dataSet->Name() == QLatin1String("a0"))
      line += settings_->CursorLocationUseServer ? QStringLiteral("(S) ") : QStringLiteral("(C) ");
    // The timing text comes from the stop watch started in beforeOpenLog.
    line += stopWatchText(true) + QStringLiteral(" Recordcount: ") + QString::number(packetRecordCount_) +
            kCrLf + withoutTrailingCrLf(sql) + kCrLf;
    logSql(line, true);
  } catch (const Exception &e) {
    setLastError(QStringLiteral("AfterOpen: ") + dataSet->Name() + kCrLf + e.Message() + kCrLf + sql,
                 QStringLiteral("AfterOpen: ") + dataSet->Name() + kCrLf + e.Message());
    logSql(lastError_, true);
  }
}

// ---- Saving ------------------------------------------------------------------------

void TnmqCustomConnection::UpdateRecord(TDataSetProvider *, TDataSet *, TDataSet *deltaDS,
                                        TUpdateKind updateKind, bool &) {
  // fieldList stays empty unless provider flags are enabled and updatingTable_ is known.
  // markUpdateFields then only fixes the key flags.
  QString fieldList;
  if (settings_->SetProviderflags) {
    if (isEmpty(updatingTable_))
      LogInternalWarning(QStringLiteral("UpdateRecord : UpdatingTable ist leer"));
    else
      fieldList = getMainFields(updatingTable_);
  }
  doBeforeUpdateRecord(fieldList, updateKind, deltaDS);
}

void TnmqCustomConnection::doBeforeUpdateRecord(const QString &fieldList, TUpdateKind updateKind,
                                                TDataSet *deltaDS) {
  // System fields are filled before the provider flags are marked.
  if (systemFields_) fillSystemFields(updateKind, deltaDS);
  if (settings_->SetProviderflags) markUpdateFields(fieldList, deltaDS);
}

void TnmqCustomConnection::fillSystemFields(TUpdateKind updateKind, TDataSet *deltaDS) {
  // Deletes get no system fields, and neither does an empty delta in browse state.
  if (updateKind == ukDelete) return;
  if (deltaDS->State() == dsBrowse && deltaDS->IsEmpty()) return;
  // A disabled setting gives an empty user or a zero time. The loops below skip those, so the
  // fields keep their values.
  const QString user = settings_->RecordUpdateUser ? sysFieldUser_.toUpper() : QString();
  const TDateTime time = settings_->RecordUpdateDate ? Now() : TDateTime(0.0);
  QStringList userFields{QStringLiteral("upd_user")}, dateFields{QStringLiteral("upd_date")};
  if (updateKind == ukInsert) {
    TField *id = deltaDS->FindField(QStringLiteral("id"));
    // On insert, a string id left empty gets a new GUID text. ins_user and ins_date come before
    // upd_user and upd_date.
    if (id && id->DataType() == ftString && isEmpty(id->AsString()))
      putIfDiffers(deltaDS, QStringLiteral("id"), Variant(newGuidStr()));
    userFields.prepend(QStringLiteral("ins_user"));
    dateFields.prepend(QStringLiteral("ins_date"));
  }
  for (const QString &name : userFields)
    if (!isEmpty(user)) putIfDiffers(deltaDS, name, Variant(user));
  for (const QString &name : dateFields)
    if (double(time) != 0.0) putIfDiffers(deltaDS, name, Variant(time));
}

void TnmqCustomConnection::markUpdateFields(const QString &fieldList, TDataSet *deltaDS) {
  if (!isEmpty(fieldList)) {
    // Wrapping both sides in ';' matches whole names only: ";ID;" is not found inside ";USERID;".
    const QString list = QLatin1Char(';') + fieldList.toUpper() + QLatin1Char(';');
    QString current;
    try {
      for (int i = 0; i < deltaDS->FieldCount(); ++i) {
        TField *field = deltaDS->Fields()[i];
        current = QLatin1Char(';') + field->FieldName().toUpper() + QLatin1Char(';');
        // Listed fields become update fields; all others are set read-only, so they stay out of
        // the update.
        if (list.contains(current))  // a NULL to be inserted as such stays one
          field->SetProviderFlags(field->ProviderFlags().Contains(pfInsertNull)
                                      ? TProviderFlags{pfInUpdate, pfInsertNull}
                                      : TProviderFlags{pfInUpdate});
        else
          field->SetReadOnly(true);
      }
    } catch (const Exception &e) {
      // The report names the field that was being checked when the failure happened.
      lastError_ = QStringLiteral("doBeforeUpdateRecord: Fehler beim Überprüfen der JOIN-Felder, ") + kCrLf +
                   e.Message() + kCrLf + current;
      reportError(lastError_);
    }
  }
  // The key is id if present, otherwise sid. Unless it is already a key field, it gets pfInUpdate
  // and pfInKey, as the provider's key-only update mode needs.
  TField *key = deltaDS->FindField(QStringLiteral("id"));
  if (!key) key = deltaDS->FindField(QStringLiteral("sid"));
  if (key && !key->ProviderFlags().Contains(pfInKey)) key->SetProviderFlags({pfInUpdate, pfInKey});
}

// ---- Field lists -------------------------------------------------------------------

QString TnmqCustomConnection::getMainFields(const QString &table) {
  if (isEmpty(table)) return QString();
  // The cache key is the trimmed upper-case name, so each table is queried once until
  // DoAfterCreate clears the cache.
  const QString key = table.trimmed().toUpper();
  const auto cached = fieldLists_.constFind(key);
  if (cached != fieldLists_.constEnd()) return cached.value();
  // The prefix is checked on the name as given. The query is meant to fetch no rows: only its
  // columns are read.
  const bool appTable = table.startsWith(QLatin1String("KVD_")) || table.startsWith(QLatin1String("GLO_")) ||
                        table.startsWith(QLatin1String("WKD_"));
  const QString sql = QStringLiteral("/* getMainFields - Feldliste ermitteln */") + kCrLf +
                      QStringLiteral("select * ") + kCrLf + QStringLiteral("from ") + table + kCrLf +
                      (appTable ? QStringLiteral(" where id = '-9999'") : QStringLiteral(" where 1 = 2 "));
  const QString error = open_sql(sql);
  // A failed query throws EDatabaseError instead of answering empty, and nothing is cached.
  if (!error.isEmpty()) throw EDatabaseError(error);
  QString names = QStringLiteral(";");
  const TDataSet *dataSet = openSqlDataSet();
  for (int i = 0; i < dataSet->FieldCount(); ++i)
    names += dataSet->Fields()[i]->FieldName().toUpper() + QLatin1Char(';');
  // Columns id and name give ";ID;NAME;;": every name is enclosed in ';' and one more ';' closes
  // the list.
  names += QLatin1Char(';');
  fieldLists_.insert(key, names);
  return names;
}

// Answers true when the table has no list or any listed field is absent. For example, "id; name"
// checks ";id;" and ";name;" ignoring case. A trailing empty item checks ";;", which every list
// from getMainFields ends with.
bool TnmqCustomConnection::fieldsMissing(const QString &table, const QString &fields) {
  const QString list = getMainFields(table);
  if (list.isEmpty()) return true;
  for (const QString &field : fields.split(QLatin1Char(';')))
    if (!list.contains(QLatin1Char(';') + field.trimmed() + QLatin1Char(';'), Qt::CaseInsensitive)) return true;
  return false;
}

// ---- Settings by name ------------------------------------------------------------

Variant TnmqCustomConnection::getAppParam(const QString &name) const { return readAppParam(*settings_, name); }

int TnmqCustomConnection::setAppParam(const QString &name, const QString &value) {
  // The password value is logged as "***", both here and in the texts built below.
  const QString shown = isPasswordName(name) ? QStringLiteral("***") : value;
  logSql(QStringLiteral("setAppParam: [") + name + QStringLiteral("], Value: [") + shown + QLatin1Char(']'), true);
  int result = -1;
  try {
    // The three special names are matched trimmed and in lower case. Every other name goes through
    // the property table.
    const QString lower = name.trimmed().toLower();
    if (lower == QLatin1String("inialias")) {
      result = setIniAlias(value);
    } else if (lower == QLatin1String("username")) {
      settings_->Username = value;
    } else if (lower == QLatin1String("commitonpost")) {
      // Only the exact text "1" switches commit-on-post on; anything else switches it off.
      setCommitOnPost(value == QLatin1String("1"));
    } else {
      const QString text = QStringLiteral("Parameter <") + name + QStringLiteral("> <") + shown + QLatin1Char('>');
      const TAppParamKind kind = appParamKind(name);
      // Boolean and integer properties are converted, written and then applied through
      // applySettings, answering 0.
      if (kind == TAppParamKind::Boolean || kind == TAppParamKind::Integer) {
        writeAppParamInt(*settings_, name, toIntOrRaise(value));
        applySettings();
        logSql(text, true);
        result = 0;
      } else {
        // Text properties cannot be set by number, so they are refused
        // like unknown names.
        lastError_ = text;
        logSql(text, false);
      }
    }
  } catch (const Exception &e) {
    // Conversion errors and other exceptions are reported, and the answer is whatever result held
    // when the exception was thrown.
    reportError(e.Message());
  }
  return result;
}

int TnmqCustomConnection::setIniAlias(const QString &value) {
  // Only works with settingsSwitch_ set. Otherwise a warning is logged and -1 answered.
  if (!settingsSwitch_) {
    LogInternalWarning(QStringLiteral("setAppParam \"inialias\" wird nicht mehr unterstuetzt"));
    return -1;
  }
  QString file = serverIniFile_;
  if (!isEmpty(value)) {
    // Reads the file named for this alias from the server ini. Only a name CheckFileName accepts
    // replaces the server ini itself as the settings file.
    QString named = readIni(serverIniFile_, QStringLiteral("inialias"), value, QString());
    if (TnmqConnectIni::CheckFileName(named)) file = named;
  }
  // The connection is closed before the settings are reloaded, so the reopen uses the new ones.
  disconnect();
  settings_->LoadFromIni(file);
  return openConnection(true, false) ? 0 : -1;
}

// Sets the user written into ins_user and upd_user, where it is upper-cased.
QString TnmqCustomConnection::SetLoginText(const QString &text) {
  sysFieldUser_ = text;
  return text;
}

void TnmqCustomConnection::SetProtUse(bool on) {
  TnmqConnectIni &s = *settings_;
  s.ProtUse = on;
  // Turning logging on with all four Show flags off also turns on ShowAfterOpenSql, so the log has
  // something to write.
  if (on && !s.ShowDatarequestSql && !s.ShowBeforeExecuteSql && !s.ShowBeforeOpenSql && !s.ShowAfterOpenSql)
    s.ShowAfterOpenSql = true;
}

bool TnmqCustomConnection::GetProtUse() const { return settings_->ProtUse; }

// ---- Reports ---------------------------------------------------------------------

void TnmqCustomConnection::reportError(const QString &text) { reportError(text, text); }

// A person at the program sees the full text; otherwise the shorter said text is shown. The SQL
// log always gets the full text prefixed with "FEHLER: ".
void TnmqCustomConnection::reportError(const QString &text, const QString &said) {
  // A person at the program reads the statement too.
  showError(uiService().canPersonAnswer() ? text : said);
  writeSqlLog(QStringLiteral("FEHLER: ") + text, true, true);
}

// Sends the init log command with the database user and alias; app_Caption is user@alias.
void TnmqCustomConnection::InitAppParams() {
  const QString alias = getAlias();
  sendLogCommand(QStringLiteral("init"),
                 QStringLiteral("db_user=") + user_ + kCrLf + QStringLiteral("db_alias=") + alias + kCrLf +
                     QStringLiteral("app_Caption=") + user_ + QLatin1Char('@') + alias + kCrLf +
                     QStringLiteral("app_user=") + gloParamStr(QStringLiteral("GloUser")) + kCrLf +
                     QStringLiteral("app_username=") + gloParamStr(QStringLiteral("GloUserName")) + kCrLf);
}

void TnmqCustomConnection::logScriptError(const QString &kind, const QString &title, const QString &statement,
                                          const QString &error) const {
  // Does nothing without protokoll_. A position is only given when both line and column are above
  // 0.
  if (!protokoll_) return;
  const QString position = errorLine_ > 0 && errorCol_ > 0
                               ? QStringLiteral("Zeile: ") + QString::number(errorLine_) + QStringLiteral(" Spalte ") +
                                     QString::number(errorCol_)
                               : QString();
  const QString text = QStringLiteral("Fehler:") + kCrLf + error + kCrLf + kCrLf + QStringLiteral("SQL:") + kCrLf +
                       statement;
  protokoll_->Log(mmError, kind, title, nullptr, QVariant(), text, position, firstLine(statement), error);
}

// ---- Information -------------------------------------------------------------------

QString TnmqCustomConnection::GetSystemInfo(int part) const {
  // Each line is prefixed with CR LF, so the program block starts with a line break.
  auto line = [](const QString &text) { return kCrLf + text; };
  QString program;
  if (!isEmpty(settings_->UdlFile)) program += line(QStringLiteral("UDL-Datei               : ") + settings_->UdlFile);
  // The data-packet library is part of the program itself.
  program += line(QStringLiteral("Midas-Version           : ") + fileVersionText(QString()) + QStringLiteral(" (") +
                  applicationFileName() + QLatin1Char(')'));
  program += line(QStringLiteral("DOA Version             : 3.4.6.1"));
  program += line(settings_->History ? QStringLiteral("Historie                : aktiviert")
                                     : QStringLiteral("Historie                : deaktiviert"));
  program += line(QStringLiteral("Prozess-Priorität       : ") + priorityClassName());
  program += line(QStringLiteral("Datei                   : ") + applicationFileName());
  program += line(QStringLiteral("Dateidatum              : ") + fileDateText(QString()));
  program += line(QStringLiteral("Dateiversion            : ") + fileVersionText(QString()));
  program += line(QStringLiteral("Datum/Uhrzeit am Server : ") + nowStr());
  const QString settingsText = settings_->GetInfoText() + kCrLf;
  // Part 1 answers the program lines and part 2 the settings text. Any other value answers both,
  // separated by a blank line.
  if (part == 1) return program;
  if (part == 2) return settingsText;
  return program + kCrLf + kCrLf + settingsText;
}

QString TnmqCustomConnection::GetInfoText() const {
  QString version = GetServerVersion();
  while (version.endsWith(QLatin1Char('\r')) || version.endsWith(QLatin1Char('\n'))) version.chop(1);
  return GetSystemInfo(1) + kCrLf + QStringLiteral("DB User                 : ") + user_ + QLatin1Char('@') +
         getAlias() + kCrLf + kCrLf + version + kCrLf +
         (IsOracle() ? QStringLiteral("OCI ") + kCrLf + kCrLf : QString()) + QString(50, QLatin1Char('-')) +
         kCrLf + kCrLf + GetSystemInfo(2) + kCrLf;
}

// Throws when values are given but their count differs, e.g. 2 values for 3 parameters. With no
// values at all, every parameter is cleared.
void TnmqCustomConnection::setExecStatement(TDriverQuery *query, const QString &sql, const QStringList &values) {
  query->SetSQLText(sql);
  TParams &params = query->Params();
  if (!values.isEmpty() && values.size() != params.Count())
    throw Exception(QStringLiteral("exec_sql: abweichende Parameterzahl: ") + QString::number(values.size()) +
                    QStringLiteral(" Werte für ") + QString::number(params.Count()) + QStringLiteral(" Parameter"));
  // A value of an earlier call of the same statement must not stay bound.
  for (int i = 0; i < params.Count(); ++i)
    if (i < values.size())
      params[i].SetAsString(values[i]);
    else
      params[i].Clear();
}

// An open query is closed first. On failure the error text with the statement is recorded,
// reported and answered; on success the answer is empty.
QString TnmqCustomConnection::openSqlOn(TDriverQuery *query, const QString &sql) {
  try {
    if (query->Active()) query->Close();
    query->SetSQLText(sql);
    query->Open();
    return QString();
  } catch (const Exception &e) {
    const QString error = QStringLiteral("open_sql: ") + GetErrorText(e) + QStringLiteral("\r\n") + sql;
    const QString said = QStringLiteral("open_sql: ") + GetErrorText(e);
    setLastError(error, said);
    reportError(error, said);
    return error;
  }
}
