// Statements that return no rows (DML, DDL, blocks, "commit", stored
// procedure calls) and scripts of several statements, run on the in-process
// connection. Every executed statement is appended with its outcome to the
// statement log in the global parameter GloError; errors are never raised
// (except those of Oracle's stored-procedure call), they are logged, kept
// in GloReconcileText and answered as false or as a count.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class TnmqCustomConnection;
class TnmqDatasource;
class TempDatasource;

// Runs one statement; true on success and for a blank one. The text
// "GloCacheManagerClearAll" (ignoring case) reaches no database: it clears
// the caches instead. The expected error of "drop table"/"drop view" of a
// missing object is no error. A failure leaves the error in
// GloReconcileText and the database's own message (its second line) in
// GloReconcileTextLast, which success empties.
// values are bound to the statement's ":name" parameters by position
// (exec_sql of the connection). The statement is sent as it stands: no
// macro pass, no split into statements. This is the route for statements
// built from database text, which must not run a macro's side effects.
bool execSql(TnmqCustomConnection *connection, const QString &statement, const QStringList &values = {});
// execSql, and after success a "commit" unless on MS SQL, as ExecSqlScriptEx
// ends a script; false when either failed.
bool execSqlCommit(TnmqCustomConnection *connection, const QString &statement, const QStringList &values);
// Hands the whole script to the connection's script execution; true on
// success and for a blank script. GloReconcileText := its error text.
bool execScript(TnmqCustomConnection *connection, const QString &script);
// Runs «[exec_proc] name( 'a', b )» as a stored procedure call; on failure
// GloReconcileText receives (or is extended by) the failed call. Oracle's
// stored-procedure call raises its errors.
bool exec_proc(TnmqCustomConnection *connection, const QString &statement);
// The stored-procedure call behind exec_proc: success and its message.
// parameters are the ","-separated values without their quotes. On MS SQL
// the "EXEC" statement is sent as it stands (execSql): its values were
// expanded with their script and are not expanded a second time.
std::pair<bool, QString> execStoredProc(TnmqCustomConnection *connection, const QString &name,
                                        const QString &parameters);
// Appends the statement's entry to GloError (and sets GloLastSQL); true
// when errorText is empty.
bool appendStatementLog(const QString &statement, const QString &errorText);

// Run the script with a TnmqExceSQLRunner and answer its number of failed
// statements; the Ex form sends a final "commit" on Oracle.
int ExecSqlScript(TnmqCustomConnection *connection, const QString &script);
int ExecSqlScriptEx(TnmqCustomConnection *connection, const QString &script);

// Who clears the caches when a script says "GloCacheManagerClearAll"; the
// program installs the table cache's clearing at start-up. Without a
// handler nothing is cleared.
void setCacheClearAllHandler(std::function<void()> handler);
bool cacheClearAllHandlerInstalled();

// Splits a script into statements and runs them one by one: queries as
// data requests, exec_proc lines as stored procedure calls, anything else
// through execSql. A failed statement may be corrected by the user and run
// again; the run goes on with the next statement either way.
class TnmqExceSQLRunner {
 public:
  TnmqExceSQLRunner(TnmqCustomConnection *connection, const QString &script, bool commitAtEnd);
  ~TnmqExceSQLRunner();
  TnmqExceSQLRunner(const TnmqExceSQLRunner &) = delete;
  TnmqExceSQLRunner &operator=(const TnmqExceSQLRunner &) = delete;

  // Runs the script; answers the number of failed statements (0 for a
  // script without statements), also left in GloReconcileCode.
  int Execute();

 private:
  QString prepared() const;
  void runStatement(QString statement);
  bool runQuery(const QString &statement);
  bool runCommand(const QString &statement);
  bool correct(const QString &statement, bool &ok);

  TnmqCustomConnection *connection_;
  QString script_;
  bool commitAtEnd_;
  int errorCount_ = 0;
  bool lastWasCommit_ = false;
  std::unique_ptr<TempDatasource> datasource_;  // made for the first query, freed after the run
};
