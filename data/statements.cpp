// Statement execution, the statement log and the SQL script runner.
#include "data/statements.h"

#include <QRegularExpression>

#include "data/custom_connection.h"
#include "data/ora_error_code.h"
#include "data/sql_dialect.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/server_procedures.h"
#include "data/statement_splitter.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "foundation/failure_text.h"
#include "foundation/controls_services.h"
#include "foundation/macro_language.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_text_tests.h"
#include "foundation/string_routines.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A function-local static holds the handler, so it is empty until setCacheClearAllHandler installs
// one; calling an empty std::function would throw, hence the checks before each call.
std::function<void()> &cacheClearAll() {
  static std::function<void()> handler;
  return handler;
}

// Removes every repetition of tail at the end, not just one: "a;;" with tail ";" gives "a".
QString chopRepeated(QString text, const QString &tail) {
  while (text.endsWith(tail)) text.chop(tail.size());
  return text;
}

// Returns the first blank-separated word after trimming, or empty for a blank text.
QString firstWord(const QString &text) { return text.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0); }

bool startsWithText(const QString &text, const char *prefix) {
  return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// The expected error of dropping an object that is not there.
bool isMissingObjectOfDrop(TnmqCustomConnection *connection, const QString &statement, const QString &error) {
  // simplified() folds runs of blanks, so "DROP   TABLE x" still matches "drop table".
  const QString s = statement.simplified();
  if (!startsWithText(s, "drop table") && !startsWithText(s, "drop view")) return false;
  // Outside MS SQL the check only compares the error code with 942; on MS SQL it looks for any of
  // the listed message fragments.
  if (!connection->IsMSSQL()) return oraErrorCode(error) == 942;
  for (const char *text : {"löschen von ", "löschen des ", "Verwenden Sie DROP "})
    if (error.contains(QString::fromUtf8(text), Qt::CaseInsensitive)) return true;
  return false;
}

// Plain words and numbers pass as they are; any other value becomes a
// literal, so a value cannot end the EXEC statement. A value taken from a
// literal still has its quotes doubled: they are undone first.
QString execArgument(const QString &value) {
  // Accepts identifiers and optionally signed decimals: "abc" and "-1.5" pass unchanged, while "x
  // y" becomes 'x y'.
  static const QRegularExpression plain(QStringLiteral("^(?:[A-Za-z_][A-Za-z0-9_]*|[+-]?[0-9]+(?:\\.[0-9]+)?)$"));
  if (plain.match(value).hasMatch()) return value;
  // Doubled quotes are first reduced to single ones, then doubleQuotes runs, so "it''s" is quoted
  // once rather than twice.
  return QLatin1Char('\'') + doubleQuotes(QString(value).replace(QLatin1String("''"), QLatin1String("'"))) +
         QLatin1Char('\'');
}

QString execArguments(const QString &parameters) {
  if (parameters.trimmed().isEmpty()) return QString();
  // Splits on every comma, so a value that itself holds a comma becomes two arguments.
  QStringList values = parameters.split(QLatin1Char(','));
  for (QString &v : values) v = execArgument(v.trimmed());
  return values.join(QLatin1Char(','));
}

QString databaseMessage(const QString &error) {
  // Takes the second CRLF-separated line: "A\r\nB\r\nC" gives "B", while a one-line or empty error
  // gives an empty message.
  const QStringList lines = error.split(kCrLf);
  return lines.size() >= 2 ? lines[1] : QString();
}

}  // namespace

void setCacheClearAllHandler(std::function<void()> handler) { cacheClearAll() = std::move(handler); }
bool cacheClearAllHandlerInstalled() { return bool(cacheClearAll()); }

bool appendStatementLog(const QString &statement, const QString &errorText) {
  // Strips trailing CRLFs, then semicolons, then CRLFs again, so "x\r\n;\r\n" becomes "x" and each
  // entry ends with exactly one ";".
  QString s = chopRepeated(chopRepeated(chopRepeated(statement, kCrLf), QStringLiteral(";")), kCrLf);
  s += QLatin1Char(';') + kCrLf;
  s += errorText.isEmpty() ? QStringLiteral("-- OK") : QStringLiteral("-- Fehler: ") + errorText;
  s += kCrLf + kCrLf;
  // GloError only grows; Execute empties it before a run.
  setGloParamStr("GloError", gloParamStr("GloError") + s);
  setGloParamStr("GloLastSQL", statement);
  return errorText.isEmpty();
}

bool execSql(TnmqCustomConnection *connection, const QString &statement, const QStringList &values) {
  if (isEmpty(statement)) return true;
  const QString sql = statement.trimmed();
  QString error, said;
  // The text is compared after trimming, and the built-in cache clearing runs even without a
  // handler.
  if (sql.compare(QLatin1String("GloCacheManagerClearAll"), Qt::CaseInsensitive) == 0) {
    gloCacheClearAll();
    if (cacheClearAll()) cacheClearAll()();
  } else if (!connection) {
    error = said = QStringLiteral("Keine Datenbankverbindung");
  } else {
    error = connection->exec_sql(sql, values);
    said = connection->LastErrorSaid();
    // A dropped missing object leaves error empty, so nothing reaches GloReconcileText and the
    // entry is logged as OK.
    if (!error.isEmpty() && isMissingObjectOfDrop(connection, sql, error)) error.clear();
  }
  if (!error.isEmpty()) setGloFailure(QStringLiteral("GloReconcileText"), {error, said});
  // Set on every call; an empty error yields an empty message, which correct() reads as "nothing
  // to correct".
  setGloParamStr("GloReconcileTextLast", databaseMessage(error));
  return appendStatementLog(sql, error);
}

bool execSqlCommit(TnmqCustomConnection *connection, const QString &statement, const QStringList &values) {
  if (!execSql(connection, statement, values)) return false;
  // The commit runs only after the statement succeeded, and never on MS SQL.
  return !connection || connection->IsMSSQL() || execSql(connection, QStringLiteral("commit"));
}

bool execScript(TnmqCustomConnection *connection, const QString &script) {
  if (isEmpty(script)) return true;
  // Unlike execSql, GloReconcileText is overwritten even on success, and GloReconcileTextLast is
  // left untouched.
  const QString error = connection ? connection->exec_script(script) : QStringLiteral("Keine Datenbankverbindung");
  setGloFailure(QStringLiteral("GloReconcileText"), {error, connection ? connection->LastErrorSaid() : error});
  return appendStatementLog(script, error);
}

std::pair<bool, QString> execStoredProc(TnmqCustomConnection *connection, const QString &name,
                                        const QString &parameters) {
  // Without a live connection the call fails with an empty message and nothing is logged.
  if (!connection || !connection->Connected()) return {false, QString()};
  QString procedure = name;
  bool ok = false;
  if (connection->IsMSSQL()) {
    procedure.replace(QLatin1String("nmq_sys."), QLatin1String("dbo."), Qt::CaseInsensitive);
    ok = execSql(connection, QStringLiteral("EXEC ") + procedure + QLatin1Char(' ') + execArguments(parameters));
  } else {
    ok = connection->storedProcWrite(procedure, parameters).isEmpty();
  }
  const QString what = QStringLiteral("<") + procedure + QStringLiteral("> <") + parameters + QLatin1Char('>');
  return {ok, ok ? QStringLiteral("Stored Procedure: ") + what + QStringLiteral(" erfolgreich ausgeführt")
                 : QStringLiteral("Fehler beim Ausführen einer Stored Procedure: ") + what};
}

bool exec_proc(TnmqCustomConnection *connection, const QString &statement) {
  QString call = statement.trimmed();
  if (firstWord(call).compare(QLatin1String("exec_proc"), Qt::CaseInsensitive) == 0)
    call = call.mid(firstWord(call).size()).trimmed();
  // Everything before the first "(" is the name, and one trailing ")" is dropped: "exec_proc p(
  // 'a', b )" gives name "p" and parameters "'a', b" before unquoting.
  const int open = int(call.indexOf(QLatin1Char('(')));
  const QString name = (open < 0 ? call : call.left(open)).trimmed();
  QString parameters = open < 0 ? QString() : call.mid(open + 1).trimmed();
  if (parameters.endsWith(QLatin1Char(')'))) parameters.chop(1);
  parameters = unquoteTokens(parameters.trimmed(), QLatin1Char('\''), QStringLiteral(","));
  if (execStoredProc(connection, name, parameters).first) return appendStatementLog(statement, QString());
  const QString failure = QStringLiteral("Fehler beim Ausführen einer Stored Procedure (\"exec_proc ") + name +
                          QStringLiteral("( ") + parameters + QStringLiteral(" )\"):") + kCrLf + statement;
  // The failure is appended to any earlier text after a blank line, and that whole text becomes
  // the log entry's error.
  const QString before = gloParamStr("GloReconcileText");
  setGloParamStr("GloReconcileText", before.isEmpty() ? failure : before + kCrLf + kCrLf + failure);
  return appendStatementLog(statement, gloParamStr("GloReconcileText"));
}

int ExecSqlScript(TnmqCustomConnection *connection, const QString &script) {
  return TnmqExceSQLRunner(connection, script, false).Execute();
}

int ExecSqlScriptEx(TnmqCustomConnection *connection, const QString &script) {
  return TnmqExceSQLRunner(connection, script, true).Execute();
}

// ---- TnmqExceSQLRunner ---------------------------------------------------------------

TnmqExceSQLRunner::TnmqExceSQLRunner(TnmqCustomConnection *connection, const QString &script, bool commitAtEnd)
    : connection_(connection), script_(script), commitAtEnd_(commitAtEnd) {}

// Defined here, where TempDatasource is complete, because unique_ptr needs the full type to delete
// it.
TnmqExceSQLRunner::~TnmqExceSQLRunner() = default;

// Comments are removed before the dialect markers and macro pass, then again to remove comments in
// their output.
QString TnmqExceSQLRunner::prepared() const {
  QString text = script_, result;
  removeSqlComments(text, true, false, result);
  if (connection_) ApplyDialectMarkers(connection_, text);
  strReplaceGloVar(text, false, nullptr, true, true, true, result);
  removeSqlComments(text, true, false, result);
  return text;
}

int TnmqExceSQLRunner::Execute() {
  // The counters are reset so one runner can execute more than once.
  errorCount_ = 0;
  lastWasCommit_ = false;
  setGloCancel(false);
  const QString text = prepared();
  bool block = false;
  // A line consisting only of "begin" anywhere switches the whole script to "\" separation, so ";"
  // then separates nothing.
  for (const QString &line : text.split(QLatin1Char('\n')))
    if (line.trimmed().toLower() == QLatin1String("begin")) block = true;
  // Separated by ";" and "\" outside brackets, literals and quoted names;
  // a PL/SQL block only by "\".
  TSqlSplitRules rules;
  rules.separators = block ? QStringLiteral("\\") : QStringLiteral(";\\");
  rules.outsideBrackets = true;
  const QList<TSqlScriptStatement> statements = splitSqlStatements(text, rules);
  setGloParamStr("GloError", QString());
  setGloParamStr("GloReconcileText", QString());
  // A script with no statements leaves GloReconcileCode untouched and shows no hourglass.
  if (!statements.isEmpty()) {
    hourGlassOn();
    // The hourglass is switched off even when a statement throws, as Oracle's stored-procedure
    // call can.
    try {
      for (const TSqlScriptStatement &statement : statements) runStatement(statement.sql);
    } catch (...) {
      hourGlassOff();
      throw;
    }
    hourGlassOff();
    // The final commit is skipped when the script already ended with "commit", when any statement
    // failed, and on MS SQL.
    if (commitAtEnd_ && !lastWasCommit_ && connection_ && !connection_->IsMSSQL() && errorCount_ == 0)
      execSql(connection_, QStringLiteral("commit"));
    setGloParamInt(QStringLiteral("GloReconcileCode"), errorCount_);
  }
  datasource_.reset();
  return errorCount_;
}

void TnmqExceSQLRunner::runStatement(QString statement) {
  statement = statement.trimmed();
  // The marker disables the final commit for the rest of this run and for later Execute calls on
  // the same runner.
  if (statement.contains(QLatin1String("::no_commit::"), Qt::CaseInsensitive)) {
    commitAtEnd_ = false;
    statement.remove(QLatin1String("::no_commit::"), Qt::CaseInsensitive);
  }
  // Statements starting with "--" are skipped and not counted as failures.
  if (isEmpty(statement) || statement.startsWith(QLatin1String("--"))) return;
  lastWasCommit_ = statement.compare(QLatin1String("commit"), Qt::CaseInsensitive) == 0;
  bool ok = false;
  if (isSelectStatement(statement)) {
    ok = runQuery(statement);
  } else {
    ok = runCommand(statement);
    // Correction repeats until the statement succeeds or correct() gives up; queries are never
    // corrected.
    while (!ok && correct(statement, ok)) {
    }
  }
  if (!ok) ++errorCount_;
}

bool TnmqExceSQLRunner::runQuery(const QString &statement) {
  // The datasource is created once for the first query and reused by the later ones.
  if (!datasource_) datasource_ = std::make_unique<TempDatasource>(connection_, false);
  const bool ok = data_request_noparams(connection_, datasource_->get(), statement, QString(), true) == 0;
  // A query that succeeded is logged as such, whatever error an earlier
  // statement left behind.
  return appendStatementLog(statement, ok ? QString() : gloParamStr("GloReconcileText")) || ok;
}

bool TnmqExceSQLRunner::runCommand(const QString &statement) {
  if (firstWord(statement).compare(QLatin1String("exec_proc"), Qt::CaseInsensitive) == 0)
    return exec_proc(connection_, statement);
  return execSql(connection_, statement);
}

// One round of the correction of a failed statement: false ends it; ok
// receives the outcome of the statement run again.
bool TnmqExceSQLRunner::correct(const QString &statement, bool &ok) {
  // With no database message left by the last execSql there is nothing to show, so correction
  // stops.
  const QString message = gloParamStr("GloReconcileTextLast");
  if (isEmpty(message)) return false;
  if (retryMissingView(connection_, statement)) {
    ok = runCommand(statement);
    return true;
  }
  const QString caption = QStringLiteral("SQL-Fehler: ") + message;
  // When GloReconcileActive is off, the error only goes to the debug log, with no dialog.
  if (!gloParamBool("GloReconcileActive", true)) {
    LogDebugLine(caption + kCrLf + statement);
    return false;
  }
  QString edited = statement;
  // Cancelling the dialog ends the correction, and the statement counts as failed.
  if (!ShowMemoDlgSQLError(caption, edited, true, GetConnectionErrorPos(connection_))) return false;
  // The edited text runs through execSql, not runCommand, so an edited exec_proc line is sent as
  // plain SQL; clearing first leaves an empty GloReconcileText after a successful retry.
  setGloParamStr("GloReconcileText", QString());
  ok = execSql(connection_, edited);
  return true;
}
