// TnmqODACConnection: the in-process connection for Oracle. It owns a
// database session (unless one is handed in), the provider's query, the
// query of open_sql and exec_sql, a script runner and a stored-procedure
// call. The session's alias decides the engine (see ora_session.h).
#pragma once

#include <memory>

#include "data/custom_connection.h"

class TOraSession;
class TOraScript;
class TOraStoredProc;
class TnmqSmartQuery;

class TnmqODACConnection : public TnmqCustomConnection {
  Q_OBJECT

 public:
  explicit TnmqODACConnection(QObject *owner = nullptr);
  ~TnmqODACConnection() override;

  QString GetErrorText(const Exception &e) const override;
  // Closes the provider's query and gives it the request's updating table.
  int prepareDataRequest(TDataSet *providerDataSet, QString &sql) override;
  // Raises "setDatasetSql (name): falscher Klassentyp, keine SmartQuery
  // class" for another dataset and "... abweichende Parameterzahl ..." when
  // the number of values is not the statement's number of parameters.
  // The values are bound by position, as texts.
  void setDatasetSql(TDataSet *dataSet, const QString &sql, QString &sqlSet, const QStringList &values,
                     const QStringList &names) override;
  QString getDatasetSql(TDataSet *dataSet) const override;
  // Keeps an open session when asked to; connects with the settings' login
  // when logIn or AutoLogin is set (reporting a failure), else answers true
  // unconnected.
  bool openConnection(bool logIn, bool keepIfConnected) override;
  QString open_sql(const QString &sql) override;
  // Raises "TnmqODACConnection.DoAfterCreate : Externe Conenction nicht
  // gesetzt" when an external session was announced but none was given.
  void DoAfterCreate() override;
  // Takes the object as the session when it is a TOraSession (not owned).
  void setExternalConnection(QObject *dbConnection) override;
  bool IsMSSQL() const override { return false; }
  bool IsOracle() const override { return true; }
  // Logs in with the alias trimmed; the log line names user and alias, the
  // password never appears.
  int connect(const QString &user, const QString &password, const QString &alias) override;
  int disconnect(const QString &alias = QString()) override;
  TDataSetProvider *AddProvider(const QString &name) override;
  int startTransaction() override;
  int commit() override;
  int rollback() override;
  QObject *GetDBConnection() const override;
  QString getErrorPosition(const QString &operation) override;
  QString exec_script(const QString &script) override;
  int exec_script_file(const QString &fileName) override;
  QString exec_sql(const QString &sql, const QStringList &values = {}) override;
  QString storedProcWrite(const QString &name, const QString &value) override;
  void setDatasetConnection(TDataSet *dataSet) override;
  bool GetConnected() const override;

  TOraSession *Session() const { return session_; }
  TnmqSmartQuery *ProviderQuery() const { return providerQuery_; }
  TnmqSmartQuery *OpenSqlQuery() const { return openSqlQuery_; }

 protected:
  TDataSet *openSqlDataSet() const override;

 private:
  TnmqSmartQuery *newQuery(const QString &name);
  void scriptError(TOraScript &script, const QString &error);
  QString elapsed() const;

  TOraSession *session_ = nullptr;  // a child unless handed in
  TnmqSmartQuery *providerQuery_ = nullptr;
  TnmqSmartQuery *openSqlQuery_ = nullptr;
  std::unique_ptr<TOraScript> script_;
  std::unique_ptr<TOraStoredProc> storedProc_;
};

// The Oracle access component's version that the program declares.
QString GetODACVersion();
// The server's version text begins with "10" or "11".
bool IsOracle10or11(const TnmqCustomConnection *connection);
