// TnmqOraLoader: the direct-path loader of the bulk import, tied to an
// Oracle connection and its session. It takes its columns from a table,
// asks its handler for every column of every row in row order, writes the
// rows into a control file and a data file in the temporary working folder
// and has them loaded by Oracle's loader program for a real server; the
// embedded engine's built-in loader takes the rows straight from the
// handler instead.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "platform/db/db_value.h"

class TnmqCustomConnection;
struct BulkLoadError;
class TOraSession;

// A column of the load.
struct TnmqLoaderColumn {
  enum class Kind { String, Number, Date, Clob, Blob };
  QString Name;
  Kind DataType = Kind::String;
  int Size = 0;  // String: the column's size in characters

  bool IsCharacter() const { return DataType == Kind::String; }
  bool IsLob() const { return DataType == Kind::Clob || DataType == Kind::Blob; }
};

class TnmqOraLoader : public QObject {
  Q_OBJECT

 public:
  // The value of a column in a row (1-based). Setting eof ends the rows; the
  // row it was set in is not loaded.
  using GetColumnData = std::function<void(const TnmqLoaderColumn &column, int row, DbValue &value, bool &eof)>;
  // A failed load: the message, the column (may be empty) and the row (0
  // when none is to blame). ignore is False on entry; the load stops either
  // way, as it is all or nothing.
  using LoaderError = std::function<void(const QString &message, const QString &column, int row, bool &ignore)>;

  explicit TnmqOraLoader(QObject *owner = nullptr) : QObject(owner) {}

  // Accepts only a TnmqODACConnection; otherwise raises "TnmqOraLoader.
  // SetConnection : falscher Klassentyp fuer die Connection: " + the
  // connection's component path. Remembers the connection (not owned) and
  // takes its session.
  void SetConnection(TnmqCustomConnection *connection);
  TnmqCustomConnection *Connection() const { return connection_; }
  TOraSession *Session() const { return session_; }

  QString TableName;
  GetColumnData OnGetColumnData;
  LoaderError OnError;
  // The loader program; empty: the built-in loader on the embedded engine,
  // "sqlldr" on a real server.
  QString LoaderProgram;

  // Takes the columns from TableName. Raises Exception with the driver's
  // text when the table cannot be read.
  void CreateColumns();
  const std::vector<TnmqLoaderColumn> &Columns() const { return columns_; }

  // Collects the rows through OnGetColumnData and loads them. A failure of
  // the loader goes to OnError; an exception of the handler, or files that
  // cannot be written, pass to the caller (the built-in loader has then
  // undone its rows). The two files are removed afterwards.
  void Load();

  // Whether the rows go in through this connection's session (the embedded
  // engine's built-in loader), not through a loader program's own session.
  bool UsesBuiltInLoader() const { return UsesBuiltInLoader(session_, LoaderProgram); }
  // The same for a session and the loader program that would be set.
  static bool UsesBuiltInLoader(const TOraSession *session, const QString &loaderProgram);

 private:
  void writeFiles(const QString &control, const QString &data);
  bool runLoader(const QString &control);
  bool loadDirect();
  bool reportError(const BulkLoadError &error);

  TnmqCustomConnection *connection_ = nullptr;
  TOraSession *session_ = nullptr;
  std::vector<TnmqLoaderColumn> columns_;
};
