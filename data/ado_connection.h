// TnmqADOConnection: the in-process connection for MS SQL Server. It owns
// an ADO connection (unless one is handed in), the provider's dataset, the
// query of open_sql and exec_sql and a script command. Data requests and
// single statements, written in the Oracle dialect, are converted by the
// system library's converter on their way; scripts run as written, block
// by block between lines "go". The login comes from the connection file's
// settings or from a UDL file; either is translated to ODBC.
#pragma once

#include "data/custom_connection.h"

class TADOCommand;
class TADOConnection;
class TADODataSet;
class TADOQuery;

class TnmqADOConnection : public TnmqCustomConnection {
  Q_OBJECT

 public:
  explicit TnmqADOConnection(QObject *owner = nullptr);
  ~TnmqADOConnection() override;

  // The message + CR LF, then for every record of the driver's failure
  // behind it "#" number, blank, source (the message's bracketed
  // prefixes), CR LF, CR LF, description, CR LF, SQLSTATE, CR LF.
  QString GetErrorText(const Exception &e) const override;
  // Converts the request (ConvertMode above 0; -1 when that fails, and the
  // statement goes on unconverted), sets the cursor location and removes
  // the schema prefix "ado." from the tables.
  int prepareDataRequest(TDataSet *providerDataSet, QString &sql) override;
  // Parameters by name: "sid" and names ending in "_sid" are integers (an
  // empty value is 0), all others texts. Raises for another dataset class.
  void setDatasetSql(TDataSet *dataSet, const QString &sql, QString &sqlSet, const QStringList &values,
                     const QStringList &names) override;
  QString getDatasetSql(TDataSet *dataSet) const override;
  bool openConnection(bool logIn, bool keepIfConnected) override;
  QString open_sql(const QString &sql) override;
  // Raises "TnmqADOConnection.DoAfterCreate : Externe Conenction nicht
  // gesetzt" when an external connection was announced but none given.
  void DoAfterCreate() override;
  // Takes the object as the ADO connection when it is a TADOConnection.
  void setExternalConnection(QObject *dbConnection) override;
  bool IsMSSQL() const override { return true; }
  bool IsOracle() const override { return false; }
  // Logs in with the connection string of the settings or the UDL file;
  // the arguments play no part. Then switches ANSI_PADDING and
  // CONCAT_NULL_YIELDS_NULL off and reads the server's version.
  int connect(const QString &user, const QString &password, const QString &alias) override;
  int disconnect(const QString &alias = QString()) override;
  // No further providers on MS SQL Server: nullptr.
  TDataSetProvider *AddProvider(const QString &name) override;
  // 1 when a transaction is open already, else 0; 1 on failure.
  int startTransaction() override;
  // 99 without an open transaction, 0 done, 1 on failure.
  int commit() override;
  int rollback() override;
  QObject *GetDBConnection() const override;
  QString exec_script(const QString &script) override;
  int exec_script_file(const QString &fileName) override;
  // "commit" is not sent (each statement commits itself); any other
  // statement loses its comments (unless SendAsWritten) and is converted.
  QString exec_sql(const QString &sql, const QStringList &values = {}) override;
  // Stored procedures are not called on MS SQL Server: does nothing.
  QString storedProcWrite(const QString &name, const QString &value) override;
  void setDatasetConnection(TDataSet *dataSet) override;
  bool GetConnected() const override;

  // The second login path. SetUdlFile keeps an existing file and the extra
  // items set over its line, and answers the path's current file.
  QString SetUdlFile(const QString &udlFile, const QString &extra);
  // Connects with the UDL file's line and the extra items. 0, or -1 after
  // the failure was reported.
  int ConnectUDL();

  TADOConnection *ADOConnection() const { return ado_; }
  TADODataSet *ProviderDataSet() const { return providerDataSet_; }
  TADOQuery *OpenSqlQuery() const { return openSqlQuery_; }
  bool MdacWarned() const { return mdacWarned_; }

 protected:
  TDataSet *openSqlDataSet() const override;

 private:
  void checkMdac();
  bool buildConnectionString();
  bool connectionStringFromSettings(QString &text);
  bool connectionStringFromUdl(QString &text);
  QString convert(const QString &sql, const QString &title, bool fullError);
  void runScriptBlock(const QString &block);
  QString elapsed() const;

  TADOConnection *ado_ = nullptr;  // a child unless handed in
  TADODataSet *providerDataSet_ = nullptr;
  TADOQuery *openSqlQuery_ = nullptr;
  std::unique_ptr<TADOCommand> command_;
  bool mdacWarned_ = false;
  QString udlFile_;
  QString udlExtra_;
};
