// The MS SQL connection's database components over the driver interface:
// the connection (TADOConnection), its dataset and query (driver queries)
// and its command. Cursor type, cursor location, lock type and the
// connection mode are kept as settings only: every dataset holds its rows
// in memory once fetched, whatever cursor was asked for.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dataset/driver_query.h"
#include "platform/db/db_driver.h"

enum TCursorLocation { clUseServer, clUseClient };
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum TADOLockType { ltBatchOptimistic };
enum TConnectMode { cmShareDenyNone };

// Makes the driver connection of a new TADOConnection.
using TAdoDriverFactory = std::function<std::unique_ptr<DbConnection>()>;
// The driver of ADO connections created from now on: ODBC, or what the
// factory makes (tests give the recording driver). An empty factory goes
// back to ODBC.
void setAdoDriverFactory(TAdoDriverFactory factory);

class TADOConnection : public QObject {
  Q_OBJECT

 public:
  // Takes its driver connection from the factory; it lives as long as
  // this object and is opened and closed with it.
  explicit TADOConnection(QObject *owner = nullptr);
  ~TADOConnection() override;

  QString ConnectionString;  // ADO's form; may hold a password, never log it unmasked
  bool LoginPrompt = false;
  TConnectMode Mode = cmShareDenyNone;
  int ConnectionTimeout = 15;
  int CommandTimeout = 30;
  TCursorLocation CursorLocation = clUseClient;

  // Connects with ConnectionString translated to ODBC (closing first).
  // Raises EDatabaseError with the driver's text when the login fails, and
  // Exception when a UDL file it names cannot be read.
  void Open();
  void Close();
  bool Connected() const;

  // Raise EDatabaseError with the driver's text on failure.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const;

  // ADO's error collection for a failure with that message: every
  // diagnostic record of the driver's last failure, or one made of the
  // error itself where the driver gave a text only. None when the message
  // is not the driver's (a failure elsewhere), so no earlier records are
  // listed with it.
  std::vector<DbDiagnostic> Errors(const QString &message) const;

  // The driver connection; the same object for this object's whole life.
  DbConnection &Driver() const { return *driver_; }

 private:
  [[noreturn]] void raiseDriverError() const;
  std::unique_ptr<DbConnection> driver_;
};

// The provider's dataset: a statement (CommandText) with its parameters.
class TADODataSet : public TDriverQuery {
  Q_OBJECT

 public:
  explicit TADODataSet(QObject *owner = nullptr) : TDriverQuery(owner) {}

  QString CommandText() const { return SQLText(); }
  void SetCommandText(const QString &text) { SetSQLText(text); }
  // Runs on the ADO connection's driver (nullptr: none).
  void SetADOConnection(TADOConnection *connection);
  TADOConnection *ADOConnection() const { return adoConnection_; }

  TCursorType CursorType = ctStatic;
  TCursorLocation CursorLocation = clUseClient;
  bool EnableBCD = false;

  // The primary key's columns from the server's information schema
  // ("OWNER.TABLE" or a table of the login's default schema).
  QStringList KeyFieldNames(const QString &table) override;

 private:
  TADOConnection *adoConnection_ = nullptr;
};

// The primary key's columns of a table from the MS SQL server's
// information schema ("OWNER.TABLE" or a table of the login's default
// schema), upper case; empty when they cannot be read.
QStringList serverKeyColumns(DbConnection *db, const QString &table);

// The query of open_sql and exec_sql.
class TADOQuery : public TDriverQuery {
  Q_OBJECT

 public:
  explicit TADOQuery(QObject *owner = nullptr) : TDriverQuery(owner) {}

  void SetADOConnection(TADOConnection *connection);
  TADOConnection *ADOConnection() const { return adoConnection_; }

  TCursorType CursorType = ctStatic;
  TADOLockType LockType = ltBatchOptimistic;
  bool EnableBCD = false;

 private:
  TADOConnection *adoConnection_ = nullptr;
};

// A command without rows: one block of a script, sent as it is.
class TADOCommand {
 public:
  explicit TADOCommand(TADOConnection *connection) : Connection(connection) {}

  TADOConnection *Connection;
  QString CommandText;
  // Off: a ":" in the text is no parameter, and nothing is bound.
  bool ParamCheck = false;
  int CommandTimeout = 30;

  // Runs CommandText; a blank text sends nothing. Raises EDatabaseError
  // with the driver's text on failure.
  void Execute();
};
