// TnmqCustomConnection: the process's database connection and, at the same
// time, its application server. Client datasets name it as their remote
// server and fetch and save through its one provider "p0"; behind the
// provider it runs the statements, fills the system columns of saved rows,
// marks the fields that belong to the table being saved, and writes the SQL
// log. The class is abstract: TnmqODACConnection (Oracle) and the MS SQL
// connection create the database components and implement the database
// operations.
//
// Results follow the data layer: 0 for success, -1 for failure; the text
// of the last failure stays in LastErrorText(). Operations that answer an
// error text answer an empty text on success.
//
// Lifecycle: created (no settings, no provider) -> loaded
// (LoadFromConnectionFile or AttachConnection: provider, database
// components, settings) -> connected (openConnection / connect) ->
// disconnected -> destroyed.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

#include "data/sql_log.h"
#include "platform/dataset/dataset_types.h"
#include "platform/dataset/local_connection.h"
#include "platform/variant.h"

class Exception;
class TDataSet;
class TDataSetProvider;
class TDriverQuery;
class TnmqConnectIni;
class TnmqProtokoll;

class TnmqCustomConnection : public TLocalConnection {
  Q_OBJECT

 public:
  explicit TnmqCustomConnection(QObject *owner = nullptr);
  ~TnmqCustomConnection() override;

  // ---- Operations of the descendants ------------------------------------
  virtual QString GetErrorText(const Exception &e) const = 0;
  // Prepares the provider's dataset for a request; may rewrite the
  // statement. 0, or -1 to refuse. The base answers 0.
  virtual int prepareDataRequest(TDataSet *providerDataSet, QString &sql);
  // The provider's OnDataRequest: puts the request's statement and the
  // pending parameters on the provider's dataset and answers the statement
  // as set. When that fails the error is kept in LastErrorText() and the
  // next open of that dataset fails with it.
  Variant doDataRequest(TDataSetProvider *provider, const Variant &request);
  // Puts the statement and the parameter values on the dataset; sqlSet
  // receives the statement as the dataset holds it. Raises on misuse.
  virtual void setDatasetSql(TDataSet *dataSet, const QString &sql, QString &sqlSet,
                             const QStringList &values, const QStringList &names) = 0;
  virtual QString getDatasetSql(TDataSet *dataSet) const = 0;
  virtual bool applySettings();
  // Connects with the settings' login (see the descendants); the base
  // answers false.
  virtual bool openConnection(bool logIn, bool keepIfConnected);
  // Opens the statement on the descendant's own query; answers the error
  // text, empty on success.
  virtual QString open_sql(const QString &sql);
  // Creates the provider "p0" and the field-list cache and draws the
  // connection number. Descendants call it first.
  virtual void DoAfterCreate();
  // DoAfterCreate, then the settings of the connection file. Answers 0.
  virtual int LoadFromConnectionFile(const QString &fileName);
  // Works over a database connection object made elsewhere (not owned):
  // DoAfterCreate, then default settings. Answers 0. Raises when the
  // descendant cannot use the object.
  virtual int AttachConnection(QObject *dbConnection);
  // The settings of the server settings file "PondoSrv.ini" in the
  // program's folder; does not run DoAfterCreate. Answers 0.
  virtual int LoadFromServerIni();
  virtual void setExternalConnection(QObject *dbConnection) = 0;
  virtual QString GetServerVersion() const { return serverVersion_; }
  virtual bool IsMSSQL() const = 0;
  virtual bool IsOracle() const = 0;
  // 0 when connected, -1 with the reason in LastErrorText(). The base
  // answers -1.
  virtual int connect(const QString &user, const QString &password, const QString &alias);
  virtual int disconnect(const QString &alias = QString());
  // A further provider of that name over a new query of the connection,
  // owned by the connection and registered with it.
  virtual TDataSetProvider *AddProvider(const QString &name) = 0;
  virtual bool setCommitOnPost(bool on);
  // The descendants answer 0 and raise the database's error; the base 1.
  virtual int startTransaction();
  virtual int commit();
  virtual int rollback();
  virtual QObject *GetDBConnection() const = 0;
  // The position of the last error: for "data_request" the offset in the
  // provider's statement, otherwise line + ";" + column; empty when none.
  virtual QString getErrorPosition(const QString &operation);
  virtual QString exec_script(const QString &script);
  // 0, or -1 with the reason in LastErrorText().
  virtual int exec_script_file(const QString &fileName);
  // Runs one statement without rows: empty on success, else the error
  // text (also in LastErrorText()). values are bound, as texts, to the
  // statement's ":name" parameters by position (one per distinct name, in
  // the order of first appearance); without values every parameter binds
  // NULL, and a number of values other than the number of parameters is an
  // error.
  virtual QString exec_sql(const QString &sql, const QStringList &values = {});
  // Calls a stored procedure with one parameter; raises on failure.
  virtual QString storedProcWrite(const QString &name, const QString &value);
  virtual void setDatasetConnection(TDataSet *dataSet) = 0;
  virtual bool GetConnected() const { return false; }

  // True: openConnection (or, with the settings switch on, setAppParam
  // "inialias" with the alias); false: disconnect.
  void SetConnected(bool connected);
  bool Connected() const { return GetConnected(); }

  // ---- Field lists of tables ----------------------------------------------
  // ";" + each upper-case field name + ";" + ";" («;ID;NAME;;»), read once
  // per table (ignoring case) and kept; empty for a blank name. Raises
  // when the table cannot be read (after open_sql reported it).
  QString getMainFields(const QString &table);
  // The table has no field list, or lacks one of the ";"-separated fields.
  bool fieldsMissing(const QString &table, const QString &fields);

  // ---- Request parameters -------------------------------------------------
  // A blank name resets both lists to the blank name and the value;
  // otherwise name + ";" and value + ";" are appended.
  void AddRequestParam(const QString &name, const QString &value);
  const QString &PendingParamNames() const { return paramNames_; }
  const QString &PendingParamValues() const { return paramValues_; }

  // ---- Settings by name ---------------------------------------------------
  // The settings' property of that name: Boolean, integer or text; an empty
  // text for any other name.
  Variant getAppParam(const QString &name) const;
  // 0 done, -1 refused or failed: "inialias" (with the settings switch on)
  // reloads the settings and reconnects; "username" and "commitonpost" set
  // their values; any other name sets an integer or Boolean property. Text
  // properties are refused.
  int setAppParam(const QString &name, const QString &value);
  void SetSystemFields(const QString &value) { systemFields_ = value == QLatin1String("1"); }
  bool SystemFields() const { return systemFields_; }
  QString SetLoginText(const QString &text);
  void SetProtUse(bool on);
  bool GetProtUse() const;
  // On: SetConnected and "inialias" hand the alias to a remote server; off
  // (the default): the connection logs in with its own settings.
  void SetSettingsSwitch(bool on) { settingsSwitch_ = on; }
  bool SettingsSwitch() const { return settingsSwitch_; }
  TnmqConnectIni *Settings() const { return settings_.get(); }
  // While on, exec_sql sends each statement as written: no comment removal
  // on the way (MS SQL's dialect conversion stays; it keeps literals). For
  // statements that carry text a check has read, which must reach the
  // server as it was checked. Off by default.
  void SetSendAsWritten(bool on) { sendAsWritten_ = on; }
  bool SendAsWritten() const { return sendAsWritten_; }

  // ---- State ----------------------------------------------------------------
  int ConnectionNumber() const { return connectionNumber_; }
  int nextStatementNumber() { return ++statementCounter_; }
  int ErrorLine() const { return errorLine_; }
  int ErrorColumn() const { return errorCol_; }
  const QString &LastErrorText() const { return lastError_; }
  // What the error channel says of the last failure: the engine's or
  // driver's words, without the operation's timing and the statement that
  // LastErrorText() carries for the protocol and the SQL log.
  const QString &LastErrorSaid() const { return lastErrorSaid_; }
  QString getAlias() const;
  QString getUser() const { return user_; }
  const QString &SystemFieldUser() const { return sysFieldUser_; }
  const QString &UpdatingTable() const { return updatingTable_; }
  const QString &ServerSettingsFile() const { return serverIniFile_; }
  bool ExternalConnection() const { return externalConnection_; }
  // The provider "p0"; nullptr before DoAfterCreate.
  TDataSetProvider *Provider() const { return provider_; }

  // ---- SQL log --------------------------------------------------------------
  void logSql(const QString &text, bool counted) { writeSqlLog(text, counted, false); }
  void writeSqlLog(const QString &text, bool counted, bool raise) { log_.write(text, counted, raise); }
  void sendLogCommand(const QString &command, const QString &text) const {
    log_.sendCommand(command, text);
  }
  // Shows the text as an error, then logs "FEHLER: " + text and, while the
  // log is on, raises it.
  void reportError(const QString &text);
  // Shows said on the error channel and writes text to the SQL log.
  void reportError(const QString &text, const QString &said);
  // Sends the viewer the command "init" with the login.
  void InitAppParams();
  // The run protocol that receives script errors (not owned; may be null).
  TnmqProtokoll *Protokoll() const { return protokoll_; }
  void SetProtokoll(TnmqProtokoll *protokoll) { protokoll_ = protokoll; }
  // With a run protocol attached, an error entry: code kind, text title,
  // info 1 "Fehler:" + error + "SQL:" + statement, info 2 the error
  // position (when known), info 3 the statement's first line, info 4 the
  // error.
  void logScriptError(const QString &kind, const QString &title, const QString &statement,
                      const QString &error) const;

  // ---- Information ----------------------------------------------------------
  QString GetInfoText() const;
  // 1: program and server lines, 2: the settings, 0: both.
  QString GetSystemInfo(int part) const;

  // ---- Hooks ------------------------------------------------------------------
  // The provider's BeforeUpdateRecord.
  void UpdateRecord(TDataSetProvider *sender, TDataSet *sourceDS, TDataSet *deltaDS,
                    TUpdateKind updateKind, bool &applied);
  // Fills the system columns of the delta row and, when fieldList is not
  // blank, lets only its fields be written; the key is id, else sid.
  void doBeforeUpdateRecord(const QString &fieldList, TUpdateKind updateKind, TDataSet *deltaDS);
  // Every database dataset's AfterOpen: all fields writable.
  void doAfterOpen(TDataSet *dataSet);

 protected:
  // The dataset that open_sql opens, nullptr before DoAfterCreate.
  virtual TDataSet *openSqlDataSet() const = 0;
  // A new provider of the connection's class: the base's plain dataset
  // provider.
  virtual TDataSetProvider *newProvider(QObject *owner) const;
  // Gives the provider the options, update mode, handlers and name that
  // every provider of the connection has, and registers it.
  void setUpProvider(TDataSetProvider *provider, const QString &name);
  // Gives a database dataset the before-open log and doAfterOpen.
  void hookDataSet(TDataSet *dataSet);
  void setLastError(const QString &text) { setLastError(text, text); }
  void setLastError(const QString &text, const QString &said) {
    lastError_ = text;
    lastErrorSaid_ = said;
  }
  // open_sql on the connection's query: "" when it opened, else the error
  // ("open_sql: ", the error text, CR LF, the statement), kept and reported.
  QString openSqlOn(TDriverQuery *query, const QString &sql);
  // Sets the statement of exec_sql and binds values as exec_sql says;
  // raises Exception for a number of values that does not fit.
  static void setExecStatement(TDriverQuery *query, const QString &sql, const QStringList &values);
  void setErrorPosition(int line, int col) {
    errorLine_ = line;
    errorCol_ = col;
  }
  // Loads the settings object; the log follows it.
  void loadSettings(const QString &fileName, bool fullSettings);

  QString user_;
  QString sysFieldUser_;
  QString alias_;
  QString serverVersion_;
  bool externalConnection_ = false;

 private:
  void beforeOpenLog(TDataSet *dataSet);
  void beforeExecuteLog(TDataSetProvider *provider);
  void afterOpenLog(TDataSetProvider *provider, TDataSet *dataPacket);
  void logRequestParams(const QString &title, int indent);
  void putStatementOnDataSet(TDataSet *dataSet, QString &sql);
  QString loggedStatement(TDataSet *dataSet) const;
  int setIniAlias(const QString &value);
  void fillSystemFields(TUpdateKind updateKind, TDataSet *deltaDS);
  void markUpdateFields(const QString &fieldList, TDataSet *deltaDS);

  int connectionNumber_ = 0;
  int statementCounter_ = 0;
  int errorLine_ = 0;
  int errorCol_ = 0;
  QString lastError_;
  QString lastErrorSaid_;
  std::unique_ptr<TnmqConnectIni> settings_;
  bool systemFields_ = true;
  QString serverIniFile_;
  QString paramNames_;
  QString paramValues_;
  QString updatingTable_;
  QHash<QString, QString> fieldLists_;  // upper-case table name -> field list
  TDataSetProvider *provider_ = nullptr;
  bool settingsSwitch_ = false;
  bool sendAsWritten_ = false;
  TDataSet *failedRequest_ = nullptr;  // its next open fails with lastError_
  int packetRecordCount_ = 0;
  TnmqSqlLog log_;
  TnmqProtokoll *protokoll_ = nullptr;
};
