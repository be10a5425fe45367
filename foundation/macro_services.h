// What the macro language and the standard filter conditions borrow from
// the data layer: temporary datasources on provider "p0" of the default
// connection, look-ups, a datasource's field as text, dialect markers and
// plug-in calls.
//
// The data layer installs its implementation when it sets its default
// connection. Until then the foundation answers as a process without a
// database: no temporary datasource, empty look-ups and fields, markers left
// as they are, no plug-in run, no Oracle connection. Tests install a
// scripted implementation.
//
// Every call runs on the GUI thread. Database errors are reported by the
// data layer as it reports them elsewhere; the calls here answer empty
// texts (or a non-zero code) after such an error. Exceptions of the data
// layer pass through to the caller.
#pragma once

#include <QString>
#include <memory>

class TStringList;
class TnmqCustomConnection;  // the data layer's in-process connection
class TnmqDatasource;        // the data layer's datasource

// A temporary datasource with its client dataset; freeing it frees both.
class TMacroDataset {
 public:
  virtual ~TMacroDataset() = default;
  // The standard filters of a look-up of settings: function-area and area
  // filters on, client filter off, rows marked deleted or inactive hidden.
  virtual void UseStandardFilters() = 0;
  // Fetches the rows of sql (data_request). params holds the values of the
  // statement's ":name" parameters, ";"-separated in statement order; they
  // are bound, never pasted into the text. Answers 0 on success, otherwise
  // the data layer's result code; the rows are then empty.
  virtual int data_request(const QString &sql, const QString &params, const QString &requestName) = 0;
  // The current row: Eof after the last one.
  virtual bool Eof() const = 0;
  virtual void Next() = 0;
  // The current row's field as text; empty for an unknown field.
  virtual QString asString(const QString &field) const = 0;
};

class TMacroServices {
 public:
  virtual ~TMacroServices() = default;

  // CreateRemoteDataset on provider "p0" of the default connection. Null when
  // there is no connection; the caller owns the result.
  virtual std::unique_ptr<TMacroDataset> CreateRemoteDataset() = 0;
  // dbLookup and CacheLookup: the result fields of the row whose key fields
  // hold keyValues (several separated by ";"), joined by separator. A null
  // connection means the default connection. Empty when nothing matches.
  virtual QString dbLookup(TnmqCustomConnection *connection, const QString &table, const QString &skz,
                           const QString &keyValues, const QString &keyFields, const QString &resultFields,
                           const QString &separator) = 0;
  virtual QString CacheLookup(const QString &table, const QString &skz, const QString &keyValues,
                              const QString &keyFields, const QString &resultFields,
                              const QString &separator) = 0;
  // LookupValue: the field of the first row of sql as text; empty when none.
  virtual QString LookupValue(const QString &sql, const QString &field) = 0;
  // TnmqDatasource.asString: the datasource's field of its current row.
  virtual QString asString(TnmqDatasource *datasource, const QString &field) = 0;
  // ExecPlugin: runs the plug-in that the key=value lines name. True when
  // it ran; failures are reported by the plug-in call itself.
  virtual bool ExecPlugin(TStringList &params, bool batch) = 0;
  // ApplyDialectMarkers for the default connection's dialect.
  virtual QString ApplyDialectMarkers(const QString &sql) = 0;
  // The connection is the framework's Oracle connection.
  virtual bool isOracleConnection(const TnmqCustomConnection *connection) = 0;
};

// The installed services; the "no database" answers until one is installed.
TMacroServices &macroServices();
// Installs services and answers the ones they replace (null for the
// built-in default). Null reinstates the default.
std::unique_ptr<TMacroServices> installMacroServices(std::unique_ptr<TMacroServices> services);
