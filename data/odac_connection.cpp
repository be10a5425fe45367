// TnmqODACConnection: components, login, statements on the Oracle session,
// scripts and the stored-procedure call.
#include "data/odac_connection.h"

#include "data/ora_session.h"
#include "data/ora_stored_proc.h"
#include "data/smart_query.h"
#include "data/sql_script_runner.h"
#include "foundation/connect_ini.h"
#include "foundation/small_text_routines.h"
#include "foundation/stop_watch.h"
#include "foundation/string_routines.h"
#include "platform/dataset/dataset_provider.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A null dataset also raises, with empty name and class in the message.
TnmqSmartQuery *asSmartQuery(TDataSet *dataSet, const char *operation) {
  auto *query = qobject_cast<TnmqSmartQuery *>(dataSet);
  if (!query)
    throw Exception(QLatin1String(operation) + QStringLiteral(" (") + (dataSet ? dataSet->Name() : QString()) +
                    QStringLiteral("): falscher ") + QStringLiteral("Klassentyp, keine SmartQuery ") +
                    (dataSet ? dataSet->ClassName() : QString()));
  return query;
}

// A string list's text: every item followed by CR LF.
QString listText(const QStringList &items) {
  QString text;
  for (const QString &item : items) text += item + kCrLf;
  return text;
}

}  // namespace

TnmqODACConnection::TnmqODACConnection(QObject *owner) : TnmqCustomConnection(owner) {}

TnmqODACConnection::~TnmqODACConnection() = default;

QString TnmqODACConnection::GetErrorText(const Exception &e) const { return e.Message(); }

QString TnmqODACConnection::elapsed() const { return stopWatchText(true); }

// ---- Creation --------------------------------------------------------------------

void TnmqODACConnection::DoAfterCreate() {
  // NUMBER columns up to precision 10 become integer fields: the drivers'
  // field mapping does so already.
  TnmqCustomConnection::DoAfterCreate();
  // A session is created only when none was flagged as external and none is set. When an external
  // session was expected but setExternalConnection gave none, session_ is still null and the call
  // raises.
  if (!externalConnection_ && !session_) session_ = new TOraSession(this);
  if (!session_)
    throw Exception(QStringLiteral("TnmqODACConnection.DoAfterCreate : Externe Conenction nicht gesetzt"));
  // The components are created once and tied to the session present at that time; later calls only
  // point the provider at the provider query again.
  if (!providerQuery_) {
    providerQuery_ = newQuery(QStringLiteral("qProvider"));
    openSqlQuery_ = newQuery(QStringLiteral("qOpenSql"));
    script_ = std::make_unique<TOraScript>(session_);
    script_->OnError = [this](TOraScript &sender, const QString &error) { scriptError(sender, error); };
    storedProc_ = std::make_unique<TOraStoredProc>(session_);
  }
  Provider()->SetDataSet(providerQuery_);
}

// The query is bound to the session's connection at creation, so session_ must already be set.
TnmqSmartQuery *TnmqODACConnection::newQuery(const QString &name) {
  auto *query = new TnmqSmartQuery(this);
  query->setObjectName(name);
  setDatasetConnection(query);
  hookDataSet(query);
  return query;
}

void TnmqODACConnection::setExternalConnection(QObject *dbConnection) {
  // A non-session object becomes null here, which DoAfterCreate then reports.
  session_ = qobject_cast<TOraSession *>(dbConnection);
}

TDataSetProvider *TnmqODACConnection::AddProvider(const QString &name) {
  TnmqSmartQuery *query = newQuery(name);
  TDataSetProvider *provider = newProvider(this);
  provider->SetDataSet(query);
  setUpProvider(provider, name);
  return provider;
}

void TnmqODACConnection::setDatasetConnection(TDataSet *dataSet) {
  // Only driver queries are bound; with no session their connection is cleared.
  if (auto *query = qobject_cast<TDriverQuery *>(dataSet))
    query->SetConnection(session_ ? &session_->Connection() : nullptr);
}

QObject *TnmqODACConnection::GetDBConnection() const { return session_; }

TDataSet *TnmqODACConnection::openSqlDataSet() const { return openSqlQuery_; }

// ---- Login -----------------------------------------------------------------------

bool TnmqODACConnection::openConnection(bool logIn, bool keepIfConnected) {
  // Settings are applied before they are read. Without logIn or AutoLogin, the result is true with
  // no login attempted, and an empty error text is not reported.
  if (keepIfConnected && GetConnected()) return true;
  applySettings();
  const TnmqConnectIni &s = *Settings();
  if (!logIn && !s.AutoLogin) return true;
  const bool ok = connect(s.IniUser, s.IniPassw, s.IniAlias) == 0;
  if (!ok && !isEmpty(LastErrorText())) reportError(LastErrorText());
  return ok;
}

// Previous error, version and user fields are reset before the old session is dropped. The session
// receives the user as given, while the trimmed copy is kept for logging.
int TnmqODACConnection::connect(const QString &user, const QString &password, const QString &alias) {
  setLastError(QString());
  sysFieldUser_.clear();
  serverVersion_.clear();
  user_ = user.trimmed();
  alias_ = alias.trimmed();
  session_->Disconnect();
  session_->LoginPrompt = false;
  session_->Server = alias_;
  session_->Username = user;
  session_->Password = password;
  if (session_->Connect())
    logSql(user_ + QStringLiteral(" connected on ") + getAlias(), true);
  else
    setLastError(QStringLiteral("connect: ") + session_->ErrorText() + kCrLf + QStringLiteral("User: ") + user +
                 QStringLiteral(" Alias: ") + getAlias());
  // Success is judged by the session's Connected state, not by Connect's return value. Settings
  // are applied again once connected.
  if (!session_->Connected()) return -1;
  applySettings();
  serverVersion_ = session_->ServerVersion();
  return 0;
}

// The alias is ignored; the result is -1 while the session still reports being connected.
int TnmqODACConnection::disconnect(const QString &) {
  session_->Disconnect();
  return session_->Connected() ? -1 : 0;
}

bool TnmqODACConnection::GetConnected() const { return session_ && session_->Connected(); }

// Always 0, so callers learn of failures only through exceptions raised by the session.
int TnmqODACConnection::startTransaction() {
  session_->StartTransaction();
  return 0;
}

int TnmqODACConnection::commit() {
  session_->Commit();
  return 0;
}

int TnmqODACConnection::rollback() {
  session_->Rollback();
  return 0;
}

// ---- The provider's query ------------------------------------------------------------

int TnmqODACConnection::prepareDataRequest(TDataSet *providerDataSet, QString &) {
  providerDataSet->Close();
  if (auto *query = qobject_cast<TnmqSmartQuery *>(providerDataSet)) query->SetUpdatingTable(UpdatingTable());
  return 0;
}

void TnmqODACConnection::setDatasetSql(TDataSet *dataSet, const QString &sql, QString &sqlSet,
                                       const QStringList &values, const QStringList &) {
  TnmqSmartQuery *query = asSmartQuery(dataSet, "setDatasetSql");
  // The statement text is replaced only when it differs; an identical request leaves the query's
  // statement untouched.
  if (query->SQLText() != sql) query->SetSQLText(sql);
  // For example, 2 values against 3 parameters raise an error listing the values and the SQL. The
  // names argument is not used.
  if (values.size() != query->ParamCount())
    throw Exception(QStringLiteral("setDatasetSql (") + dataSet->Name() +
                    QStringLiteral("): abweichende Parameterzahl :") + kCrLf + QStringLiteral("Parameter : ") +
                    listText(values) + kCrLf + QStringLiteral("SQL:") + sql);
  for (int i = 0; i < values.size(); ++i) query->Params()[i].SetAsString(values[i]);
  sqlSet = getDatasetSql(query);
}

QString TnmqODACConnection::getDatasetSql(TDataSet *dataSet) const {
  return asSmartQuery(dataSet, "getDatasetSql")->SQLText();
}

QString TnmqODACConnection::getErrorPosition(const QString &operation) {
  // A data_request returns the provider query's character offset alone. Other operations return
  // "line;column" only when both are at least 1, for example "3;7".
  if (operation.compare(QLatin1String("data_request"), Qt::CaseInsensitive) == 0) {
    const int offset = providerQuery_ ? providerQuery_->ErrorOffset() : -1;
    return offset >= 0 ? QString::number(offset) : QString();
  }
  if (ErrorLine() < 1 || ErrorColumn() < 1) return QString();
  return QString::number(ErrorLine()) + QLatin1Char(';') + QString::number(ErrorColumn());
}

// ---- Statements ------------------------------------------------------------------------

QString TnmqODACConnection::open_sql(const QString &sql) { return openSqlOn(openSqlQuery_, sql); }

QString TnmqODACConnection::exec_sql(const QString &sql, const QStringList &values) {
  setLastError(QString());
  startStopWatch();
  logSql(QStringLiteral("exec_sql: ") + sql, true);
  try {
    // This query is shared with open_sql, so a result left open by it is closed first.
    if (openSqlQuery_->Active()) openSqlQuery_->Close();
    setExecStatement(openSqlQuery_, sql, values);
    openSqlQuery_->ExecSQL();
    logSql(QStringLiteral("exec_sql: ") + elapsed() + QStringLiteral(" Ok"), false);
    return QString();
  } catch (const Exception &e) {
    int row = 0, col = 0;
    // An offset below zero leaves the position at 0;0.
    if (openSqlQuery_->ErrorOffset() >= 0) scriptRowCol(sql, openSqlQuery_->ErrorOffset(), row, col);
    setErrorPosition(row, col);
    setLastError(QStringLiteral("exec_sql: ") + elapsed() + QStringLiteral(" ") + kCrLf + GetErrorText(e) + kCrLf + sql,
                 GetErrorText(e));
    logSql(LastErrorText(), false);
    return LastErrorText();
  }
}

QString TnmqODACConnection::exec_script(const QString &script) {
  // The position is reset first, so a later success does not keep an old error location.
  setErrorPosition(0, 0);
  setLastError(QString());
  startStopWatch();
  logSql(QStringLiteral("exec_script: ") + script, true);
  script_->SQL = script;
  try {
    script_->Execute();
    logSql(QStringLiteral("exec_script: ") + elapsed() + QStringLiteral(" Ok"), false);
    return QString();
  } catch (const Exception &e) {
    int row = 0, col = 0;
    scriptRowCol(script, script_->CurrentOffset(), row, col);
    setErrorPosition(row, col);
    setLastError(QStringLiteral("exec_script: ") + elapsed() + QStringLiteral(" Fehler") + kCrLf + GetErrorText(e),
                 GetErrorText(e));
    logSql(LastErrorText(), false);
    return LastErrorText();
  }
}

// Called by the script runner for each failing statement: it logs the statement and records where
// it stands in the script text.
void TnmqODACConnection::scriptError(TOraScript &script, const QString &error) {
  logSql(QStringLiteral("Fehler beim Ausfuehren eines Scriptes: ") + error, true);
  int row = 0, col = 0;
  scriptRowCol(script.SQL, script.CurrentOffset(), row, col);
  setErrorPosition(row, col);
  logSql(QStringLiteral("SQL: ") + script.CurrentStatement(), false);
  logScriptError(QStringLiteral("EXEC_SCRIPT"), QStringLiteral("Fehler beim Ausfuehren eines SQL-Scriptes"),
                 script.CurrentStatement(), error);
}

// Reports 0 or -1; unlike exec_script, it sets no error position.
int TnmqODACConnection::exec_script_file(const QString &fileName) {
  setLastError(QString());
  startStopWatch();
  logSql(QStringLiteral("exec_script_file: ") + fileName, true);
  try {
    script_->ExecuteFile(fileName);
    logSql(QStringLiteral("exec_script_file: ") + elapsed() + QStringLiteral(" Ok"), false);
    return 0;
  } catch (const Exception &e) {
    setLastError(GetErrorText(e));
    logSql(QStringLiteral("exec_script_file: ") + elapsed() + QStringLiteral(" failed: ") + LastErrorText(), false);
    logScriptError(QStringLiteral("EXEC_SCRIPT_ERR"), QStringLiteral("Fehler beim Ausführen eines Script-Files"),
                   QStringLiteral("File: ") + fileName, LastErrorText());
    return -1;
  }
}

// Always returns an empty text; nothing from ExecProc is turned into an error text here.
QString TnmqODACConnection::storedProcWrite(const QString &name, const QString &value) {
  storedProc_->StoredProcName = name;
  storedProc_->ExecProc(value);
  return QString();
}

// A fixed text that is not read from the component itself.
QString GetODACVersion() { return QStringLiteral("6.20.0.11"); }

// A null connection gives false. Only the prefix is checked, so "11.2" is true and "12.1" is
// false.
bool IsOracle10or11(const TnmqCustomConnection *connection) {
  const QString version = connection ? connection->GetServerVersion() : QString();
  return version.startsWith(QLatin1String("10")) || version.startsWith(QLatin1String("11"));
}
