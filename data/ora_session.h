// TOraSession: the database session of the Oracle connection, over the
// driver interface. The alias decides the engine: ":memory:", a path (it
// contains "/") or a name ending ".db" opens the embedded engine on that
// database; any other alias is an ODBC data source name.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/db/db_driver.h"

// True when the alias names a database of the embedded engine.
bool isEmbeddedAlias(const QString &alias);

// Makes the driver connection of a session whose alias names a data source.
using TOraDriverFactory = std::function<std::unique_ptr<DbConnection>()>;
// The driver of such sessions connecting from now on: ODBC, or what the
// factory makes (tests give the recording driver in the Oracle dialect).
// An empty factory goes back to ODBC.
void setOraDriverFactory(TOraDriverFactory factory);

class TOraSession : public QObject {
  Q_OBJECT

 public:
  explicit TOraSession(QObject *owner = nullptr);
  ~TOraSession() override;

  QString Server;    // the alias
  QString Username;
  QString Password;  // never logged
  bool LoginPrompt = false;  // no login dialog of its own here; kept for callers

  // Opens a new driver connection for Server (closing an open one). False
  // with the reason in ErrorText() when the database cannot be reached or
  // the login fails.
  bool Connect();
  // Closes the driver connection; an open transaction is rolled back.
  void Disconnect();
  bool Connected() const;
  // The server's version text; empty when not connected.
  QString ServerVersion() const;

  // Raise Exception with the driver's error text on failure, or when not
  // connected.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // The session's connection for queries: the same object for the
  // session's whole life, passing every call to the driver connection of
  // the moment; while not connected it is closed and prepare() fails with
  // ORA-03114.
  DbConnection &Connection() const;
  // The driver connection of the moment itself, nullptr while not
  // connected: for tests that watch the embedded engine's own handle. It
  // goes with the next Connect or Disconnect.
  DbConnection *Driver() const { return driver_.get(); }
  // The reason of the last failed Connect.
  const QString &ErrorText() const { return errorText_; }

 private:
  class Forwarder;
  DbConnection &connected() const;
  std::unique_ptr<DbConnection> driver_;
  std::unique_ptr<Forwarder> forwarder_;
  QString errorText_;
};
