// data_request and its wrappers: a query's rows into a datasource's client
// dataset, with the provider choice, the dialect rewrites, the repeated
// request of a parameterised statement, the statement's preparation, the
// parameter binding per dialect, the error recording and the user's retry.
#include "data/data_request.h"

#include <QCoreApplication>

#include "data/ado_connection.h"
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/datasource.h"
#include "data/odac_connection.h"
#include "data/ora_error_code.h"
#include "data/sql_dialect.h"
#include "foundation/context_values.h"
#include "foundation/controls_services.h"
#include "foundation/date_routines.h"
#include "foundation/file_text.h"
#include "foundation/macro_language.h"
#include "foundation/macro_values_only.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_search.h"
#include "foundation/sql_text_tests.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "foundation/txt_file.h"
#include "platform/clock.h"
#include "platform/dataset/local_connection.h"
#include "platform/dataset/params.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSemicolon = QStringLiteral(";");

// Function-local static, built on first use; setSqlProtocolHook replaces it, and finish calls it
// only when one is set.
TSqlProtocolHook &protocolHook() {
  static TSqlProtocolHook hook;
  return hook;
}

// Off by default: errors then go only to the debug channel, and handleError ends without the
// correction dialog.
bool gloReconcileActive() { return gloParamBool(QStringLiteral("GloReconcileActive"), false); }

// The debug window's line, or the debugger output before the message output
// exists.
void debugChannel(const QString &text) {
  if (TnmqWinIO *io = nmqWinIO())
    io->DebugLine(text);
  else
    debugOutput(text);
}

// An error that a person should see; only a debug line while errors are
// merely recorded.
void showRequestError(const QString &text) {
  if (gloReconcileActive())
    showError(text);
  else
    debugChannel(text);
}

// Doubles each single quote, e.g. O'Brien becomes 'O''Brien'.
QString sqlLiteral(const QString &value) {
  return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Trims, then parses as a 64-bit integer: " 42 " is true, "4.2" and "" are false.
bool isInteger(const QString &text) {
  bool ok = false;
  text.trimmed().toLongLong(&ok);
  return ok;
}

// The MS SQL lines that declare and set one parameter. Every value is a
// Unicode text of its own length, so none is cut or loses a character
// outside the server's code page; the server converts it where a number
// or a date is compared.
QString prologueLines(const QString &name, const QString &value) {
  // Values of up to 4000 characters use nvarchar(4000), longer ones nvarchar(max). For name id and
  // value 7 this gives "declare @id nvarchar(4000)", CR LF, "set @id = N'7'", CR LF.
  const QString type = value.size() <= 4000 ? QStringLiteral(" nvarchar(4000)") : QStringLiteral(" nvarchar(max)");
  return QStringLiteral("declare @") + name + type + kCrLf + QStringLiteral("set @") + name + QStringLiteral(" = N") +
         sqlLiteral(value) + kCrLf;
}

// Sets the command text and rebuilds the parameters from it; a parameter
// that keeps its name keeps its value.
void setCommandText(TClientDataSet *cds, const QString &sql) {
  cds->SetCommandText(sql);
  cds->Params().ParseSQL(sql, true);
}

// Sets the command text; with GloUseSQLParams the former parameters come
// back when the new text brought none.
void setCommandKeepingParams(TClientDataSet *cds, const QString &sql) {
  // The copy is taken first because ParseSQL replaces the parameter list.
  const TParams saved = cds->Params();
  setCommandText(cds, sql);
  if (gloParamBool(QStringLiteral("GloUseSQLParams"), false) && cds->Params().Count() == 0)
    cds->Params().Assign(saved);
}

// Every whole-word "sys_guid()" outside single-quoted literals replaced.
QString replaceBareSysGuid(const QString &sql, const QString &replacement) {
  // Single quotes toggle the quoted state, and only the preceding character is checked for a word
  // boundary. In "select sys_guid() from t where a='sys_guid()'" only the first occurrence is
  // replaced.
  static const QString word = QStringLiteral("sys_guid()");
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < sql.size();) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'')) quoted = !quoted;
    const bool starts = !quoted && sql.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
                        (i == 0 || !isWordChar(sql[i - 1]));
    if (starts) {
      out += replacement;
      i += word.size();
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Statement text before the first ":" outside quotes, after comments and
// every "::" are gone: a parameter follows when that ":" is not the last
// character.
bool hasParameters(const QString &sql) {
  // Works on a copy because removeSqlComments changes its argument. Removing "::" keeps casts from
  // counting as parameters. Only the first unquoted ":" decides: "where id = :id" gives true,
  // "select 'a:b' from t" gives false.
  QString copy = sql;
  QString cleaned;
  removeSqlComments(copy, true, false, cleaned);
  cleaned.remove(QStringLiteral("::"));
  bool quoted = false;
  for (qsizetype i = 0; i < cleaned.size(); ++i) {
    if (cleaned[i] == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && cleaned[i] == QLatin1Char(':')) return i + 1 < cleaned.size();
  }
  return false;
}

// The caller's comment as a block comment: ":" would read as a parameter,
// and "*/" would end the block early.
QString commentBlock(QString &comment) {
  comment.replace(QLatin1Char(':'), QLatin1Char('-'));
  comment.replace(QStringLiteral("*/"), QStringLiteral("* /"));
  return QStringLiteral("/* ") + comment + QStringLiteral(" */") + kCrLf;
}

// Only MS SQL connections take the cursor location, and only with GloSetCursorLocationUseServer
// on.
bool useServerCursorSetting(TnmqCustomConnection *connection) {
  return gloParamBool(QStringLiteral("GloSetCursorLocationUseServer"), false) && connection->IsMSSQL();
}

// One call of data_request, step by step.
class DataRequestRun {
 public:
  // All five tick stamps start at construction, so a step that never runs shows a duration of 0 in
  // the protocol.
  DataRequestRun(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                 const QString &comment, const QStringList &values, bool reopen, bool bindOnServer = false)
      : connection_(connection), datasource_(datasource), sql_(sql), comment_(comment), values_(values),
        reopen_(reopen), bindOnServer_(bindOnServer) {
    const quint32 now = GetTickCount();
    start_ = before_ = after_ = opened_ = end_ = now;
  }

  int execute();
  void finish();

 private:
  bool checkArguments();
  void rewriteDialect();
  bool repeatRequest();
  void prepare();
  bool skipIdentical() const;
  void resetDataset();
  void bindParameters();
  void sendLoop();
  bool sendOnce();
  bool handleError(const Exception &e);
  void restoreIndex();
  void setCursorLocation();
  void setLastValues() {
    cds_->SetInternLastInfo2(values_.join(kSemicolon));
    cds_->SetInternLastValues(values_);
  }
  // Collects text only while GloSQLtraceOn was on at prepare; execute writes it to the trace file
  // once, after sending.
  void trace(const QString &text) {
    if (traceOn_) trace_ += text;
  }

  TnmqCustomConnection *connection_;
  TnmqDatasource *datasource_;
  TnmqClientDataSet *cds_ = nullptr;
  QString sql_, comment_;
  QStringList values_;  // the parameters' values in statement order
  bool reopen_;
  bool bindOnServer_;  // values bound by the driver on every dialect
  bool msSql_ = false;
  // True when the statement has parameters. It is cleared after MS SQL prologue binding, so the
  // statement then goes out as plain text behind the prologue.
  bool paramFlag_ = false;
  // The MS SQL declare/set lines that are put in front of the statement; empty otherwise.
  QString prologue_;
  // The command text as the provider answered it, used by the error dialog and the missing-view
  // retry.
  QString shownStatement_;
  QString savedIndexName_, savedIndexFields_;
  bool traceOn_ = false;
  QString trace_;
  TDateTime traceStart_ = 0.0;
  // -1 until a request succeeds; after a database error it holds the error's Oracle code.
  int result_ = -1;
  quint32 start_, before_, after_, opened_, end_;
};

// Order: check arguments, attach the provider, rewrite the dialect, detect parameters, try the
// repeat shortcut, then the full path under the dataset lock. The lock is released on every exit,
// also when an exception is rethrown.
int DataRequestRun::execute() {
  if (!checkArguments()) return -1;
  if (selectProvider(connection_, datasource_) != 0) return -1;
  msSql_ = connection_->IsMSSQL();
  rewriteDialect();
  paramFlag_ = hasParameters(sql_);
  // A parameterised statement without values gets the single value "-9999". Further parameters get
  // empty text, because values_.value(i) answers empty past the end.
  if (paramFlag_ && values_.isEmpty()) values_ = QStringList{QStringLiteral("-9999")};
  // repeatRequest takes its own lock, so it runs before the lock here.
  if (repeatRequest()) return result_;
  datasource_->lockDataset();
  try {
    prepare();
    if (skipIdentical()) {
      result_ = 0;
    } else {
      resetDataset();
      bindParameters();
      sendLoop();
      // When an identical statement is skipped, no trace is written and the index is not restored.
      if (traceOn_) AppendTextLine(gloParamStr(QStringLiteral("GloTempPath")) + QStringLiteral("sqlTrace.txt"), trace_);
      restoreIndex();
    }
  } catch (...) {
    datasource_->unlockDataset();
    throw;
  }
  datasource_->unlockDataset();
  return result_;
}

// The connection comes from the argument, else the datasource's remote server, else the client
// dataset's. Each failure is logged internally and the request answers -1.
bool DataRequestRun::checkArguments() {
  if (!datasource_) {
    LogInternalError(QStringLiteral("data_request : DataSource oder DataSet not Assigned"));
    return false;
  }
  TDataSet *dataSet = datasource_->DataSet();
  if (!dataSet) {
    LogInternalError(QStringLiteral("data_request : DataSource ") + datasource_->objectName() +
                     QStringLiteral(" DataSet not Assigned"));
    return false;
  }
  cds_ = qobject_cast<TnmqClientDataSet *>(dataSet);
  if (!cds_) {
    LogInternalError(QStringLiteral("data_request unterstuetzt nur noch die Klasse TnmqClientDataSet"));
    return false;
  }
  if (isEmpty(sql_)) {
    LogInternalError(QStringLiteral("data_request ohne SQL nicht zulaessig"));
    return false;
  }
  if (!connection_) connection_ = qobject_cast<TnmqCustomConnection *>(datasource_->GetRemoteServer());
  if (!connection_) connection_ = qobject_cast<TnmqCustomConnection *>(cds_->RemoteServer());
  if (!connection_) {
    LogInternalError(QStringLiteral("data_request : Connection konnte nicht ermittelt werden"));
    return false;
  }
  return true;
}

// The MS SQL rewrite applies only while connected. Otherwise bare sys_guid() is wrapped in
// rawtohex. For MS SQL, "select sys_guid() id from dual" becomes "select replace( newID(), '-', ''
// ) id from dual", and sysDate becomes getDate().
void DataRequestRun::rewriteDialect() {
  if (connection_->Connected() && msSql_) {
    sql_ = replaceBareSysGuid(sql_, QStringLiteral("replace( newID(), '-', '' )"));
    sql_ = replaceSqlWord(sql_, QStringLiteral("sysDate"), QStringLiteral("getDate()"));
  } else {
    sql_ = sqlOracleSysGuid(sql_);
  }
}

// Passes the client dataset's server-cursor choice as "1" or "0" before each sending;
// setAppParam's result is not checked.
void DataRequestRun::setCursorLocation() {
  if (useServerCursorSetting(connection_))
    connection_->setAppParam(QStringLiteral("CursorLocationUseServer"),
                             cds_->UseServerCursor() ? QStringLiteral("1") : QStringLiteral("0"));
}

// The same parameterised statement with other values: the last prepared
// statement goes out again with the new values. False when the full path
// must run.
bool DataRequestRun::repeatRequest() {
  // InternLastInfo holds the caller's text as set in prepare, so the same parameterised text
  // called again takes this shortcut. Without parameters on the client dataset it falls through to
  // the full path.
  if (cds_->InternLastInfo() != sql_ || !paramFlag_) return false;
  checkValuesOnlyStatement(cds_->InternLastSQL());  // prepared maybe before a scope was opened
  // Clears the pending request parameters before the new values are added.
  connection_->AddRequestParam(QString(), QString());
  datasource_->lockDataset();
  bool done = false;
  try {
    TParams &params = cds_->Params();
    if (params.Count() > 0) {
      if (cds_->Active()) {
        cds_->EmptyDataSet();
        cds_->Close();
        selectProvider(connection_, datasource_);
      }
      QString prologue;
      // Values go by position, and a missing value becomes empty text. On MS SQL without server
      // binding they go into the prologue; otherwise onto the parameters and the pending request
      // parameters.
      for (int i = 0; i < params.Count(); ++i) {
        const QString value = values_.value(i);
        if (msSql_ && !bindOnServer_) {
          prologue += prologueLines(params[i].Name(), value);
        } else {
          params[i].SetAsString(value);
          connection_->AddRequestParam(params[i].Name(), value);
        }
      }
      setLastValues();
      cds_->SetInternLastInfo3(prologue);
      setCursorLocation();
      before_ = GetTickCount();
      if (msSql_ && !bindOnServer_) {
        params.Clear();
        // Clearing the parameters makes the statement travel only as prologue plus text. The
        // provider's answer becomes the command text.
        setCommandText(cds_, cds_->DataRequest(Variant(prologue + cds_->InternLastSQL())).ToString());
      } else {
        setCommandKeepingParams(cds_, cds_->DataRequest(Variant(cds_->InternLastSQL())).ToString());
      }
      after_ = GetTickCount();
      // Close, then Open, forces a fresh fetch with the new values.
      cds_->Close();
      cds_->Open();
      opened_ = GetTickCount();
      result_ = 0;
      done = true;
    }
  } catch (const Exception &e) {
    // done stays false, so after showing the message the full path runs as a second attempt. Any
    // other exception unlocks and propagates.
    showRequestError(e.Message());
  } catch (...) {
    datasource_->unlockDataset();
    throw;
  }
  datasource_->unlockDataset();
  return done;
}

// InternLastInfo is set before tabs, dialect markers and comments are changed, so repeatRequest
// compares against the caller's text. The caller's comment is added last so that comment removal
// does not strip it.
void DataRequestRun::prepare() {
  traceStart_ = Now();
  setGloParamStr(QStringLiteral("GloLastSQL"), sql_);
  traceOn_ = gloParamBool(QStringLiteral("GloSQLtraceOn"), false);
  trace(kCrLf + kCrLf + QStringLiteral("SQL-DataRequest: ") + nowStr() + kCrLf);
  cds_->SetInternLastInfo(sql_);
  sql_.replace(QLatin1Char('\t'), QLatin1Char(' '));
  ApplyDialectMarkers(connection_, sql_);
  QString result;
  removeSqlComments(sql_, true, false, result);
  sql_ = datasource_->prepareRequestSql(sql_);
  expandClob2Str(sql_, result);
  checkValuesOnlyStatement(sql_);
  if (!isEmpty(comment_)) sql_ = commentBlock(comment_) + sql_;
}

bool DataRequestRun::skipIdentical() const {
  // Without reopen, an open dataset whose last statement matches the new one (by
  // isSameTextNoBlanks) is left as it is, and the request answers 0.
  return !reopen_ && cds_->Active() && isSameTextNoBlanks(cds_->InternLastSQL(), sql_);
}

// The command text keeps its parameters when the statement has any, so bindParameters finds them.
// The index is cleared only on datasets without master fields or a master source, and is saved for
// restoreIndex.
void DataRequestRun::resetDataset() {
  cds_->SetInternLastInfo2(QString());
  cds_->SetInternLastValues(QStringList());
  cds_->SetInternLastSQL(sql_);
  trace(sql_ + kCrLf);
  if (paramFlag_)
    setCommandKeepingParams(cds_, sql_);
  else
    setCommandText(cds_, sql_);
  if (cds_->Active()) {
    cds_->EmptyDataSet();
    cds_->Close();
  }
  if (cds_->MasterFields().isEmpty() && !cds_->MasterSource()) {
    savedIndexName_ = cds_->IndexName();
    savedIndexFields_ = cds_->IndexFieldNames();
    cds_->SetIndexName(QString());
    cds_->SetIndexFieldNames(QString());
  }
  cds_->SetFilter(QString());
  cds_->SetFiltered(false);
  selectProvider(connection_, datasource_);
  connection_->AddRequestParam(QString(), QString());
}

// On MS SQL without server binding each parameter gets a prologue line and ":name" becomes
// "@name". With value 5 for kdnr, "where kdnr = :kdnr" becomes "where kdnr = @kdnr" behind
// "declare @kdnr ...". Otherwise values are set as strings and queued as pending request
// parameters for doDataRequest.
void DataRequestRun::bindParameters() {
  if (!paramFlag_) return;
  TParams &params = cds_->Params();
  for (int i = 0; i < params.Count(); ++i) {
    const QString name = params[i].Name();
    const QString value = values_.value(i);
    if (msSql_ && !bindOnServer_) {
      prologue_ += prologueLines(name, value);
      sql_ = strReplace(sql_, QLatin1Char(':') + name, QLatin1Char('@') + name, true, true);
    } else {
      params[i].SetAsString(value);
      connection_->AddRequestParam(name, value);
    }
  }
  if (msSql_ && !bindOnServer_) paramFlag_ = false;
}

// Repeats until sendOnce ends the loop: on success, on an error that is not corrected, or when no
// missing-view retry applies. It keeps going for as long as the user submits corrected statements.
void DataRequestRun::sendLoop() {
  while (!sendOnce()) {
  }
}

// One sending; true when the loop ends.
bool DataRequestRun::sendOnce() {
  try {
    // With UseSQLParams "False", the values are written into the text as literals and the
    // parameters are cleared. InternLastInfo then holds the substituted text, so a later identical
    // call no longer takes the repeat shortcut.
    if (paramFlag_ && !bindOnServer_ &&
        connection_->getAppParam(QStringLiteral("UseSQLParams")).ToString() == QLatin1String("False")) {
      QStringList names, values;
      for (int i = 0; i < cds_->Params().Count(); ++i) {
        names << cds_->Params()[i].Name();
        values << cds_->Params()[i].AsString();
      }
      cds_->Params().Clear();
      values_.clear();
      sql_ = substituteSqlParams(sql_, names, values);
      cds_->SetInternLastInfo(sql_);
    }
    // Stores the values, prologue and statement before sending, for the next repeatRequest and
    // skipIdentical.
    setLastValues();
    cds_->SetInternLastInfo3(prologue_);
    cds_->SetInternLastSQL(sql_);
    setCursorLocation();
    before_ = GetTickCount();
    // With parameters still set, only the statement goes out and the values travel as pending
    // request parameters. Otherwise the prologue (empty on Oracle) goes in front.
    if (paramFlag_)
      setCommandKeepingParams(cds_, cds_->DataRequest(Variant(sql_)).ToString());
    else
      setCommandText(cds_, cds_->DataRequest(Variant(prologue_ + sql_)).ToString());
    // Taken before Open, so a failing open still has the statement for the dialog.
    shownStatement_ = cds_->CommandText();
    after_ = GetTickCount();
    cds_->Open();
    datasource_->FilterSync();
    opened_ = GetTickCount();
    // Only unfiltered datasets without a master source are checked, and a mismatch is logged but
    // does not fail the request.
    if (!cds_->Filtered() && !cds_->MasterSource() && cds_->RecordCount() != cds_->InternalRecordCount())
      LogInternalError(QStringLiteral("abweichender Recordcount: Internalrecordcount=") +
                       QString::number(cds_->InternalRecordCount()) + kCrLf + QStringLiteral(" ds.Recordcount=") +
                       QString::number(cds_->RecordCount()) + kCrLf + cds_->CommandText());
    trace(QStringLiteral("beendet : ") + nowStr() + kCrLf + QStringLiteral("Dauer   : ") +
          durationText(traceStart_, Now()) + QStringLiteral(" LogChanges=") +
          (cds_->LogChanges() ? QStringLiteral("1") : QStringLiteral("0")));
    result_ = 0;
    return true;
  } catch (const Exception &e) {
    return handleError(e);
  }
}

// Records the error; true when the loop ends, false to send again.
bool DataRequestRun::handleError(const Exception &e) {
  // The text and code are stored in the global parameters, and result_ takes the code. The
  // missing-view retry comes first and resends without a dialog. A confirmed, edited statement
  // replaces sql_ and is resent as edited, without prepare's rewrites.
  const QString message = e.Message();
  setGloParamStr(QStringLiteral("GloReconcileText"), message);
  const int code = oraErrorCode(message);
  setGloParamInt(QStringLiteral("GloReconcileCode"), code);
  result_ = code;
  trace(QStringLiteral("Fehler: ") + nowStr() + kCrLf + message);
  if (retryMissingView(connection_, shownStatement_)) return false;
  if (!gloReconcileActive()) return true;
  QString statement = shownStatement_;
  if (!ShowMemoDlgSQLError(QStringLiteral("SQL-Fehler : ") + message, statement, true,
                           connection_->getErrorPosition(QStringLiteral("data_request"))))
    return true;
  sql_ = statement;
  cds_->SetInternLastInfo(sql_);
  return false;
}

void DataRequestRun::restoreIndex() {
  // The saved index name is restored only if the dataset still has it. The index fields are
  // restored only if their first ";"-token is a field of the new result, e.g. NAME for "NAME;ID".
  if (!savedIndexName_.isEmpty() && HasIndexName(cds_, savedIndexName_)) cds_->SetIndexName(savedIndexName_);
  if (!savedIndexFields_.isEmpty() && cds_->FindField(getToken(savedIndexFields_, kSemicolon, 1)))
    cds_->SetIndexFieldNames(savedIndexFields_);
}

// Durations in ticks: preparation, DataRequest, open, rest and total. Unsigned subtraction stays
// correct across tick wrap, e.g. from 4294967290 to 10 gives 16. Rows is -1 when the dataset is
// closed.
void DataRequestRun::finish() {
  end_ = GetTickCount();
  if (!protocolHook() || !connection_ || !datasource_) return;
  const int rows = datasource_->DataSet() && datasource_->DataSet()->Active() ? datasource_->DataSet()->RecordCount() : -1;
  auto ms = [](quint32 from, quint32 to) { return QString::number(qint64(to - from)); };
  protocolHook()(connection_, datasource_, comment_, ms(start_, before_), ms(before_, after_), ms(after_, opened_),
                 ms(opened_, end_), ms(start_, end_), QString::number(rows));
}

}  // namespace

void setSqlProtocolHook(TSqlProtocolHook hook) { protocolHook() = std::move(hook); }

namespace {

// The values of a ";"-separated parameter text, each trimmed.
QStringList valuesOfText(const QString &params) {
  QStringList values;
  const int count = getTokenCount(params, kSemicolon);
  for (int i = 1; i <= count; ++i) values << getToken(params, kSemicolon, i);
  return values;
}

// finish runs exactly once, also when execute throws.
int runRequest(DataRequestRun &run) {
  int result = -1;
  try {
    result = run.execute();
  } catch (...) {
    run.finish();
    throw;
  }
  run.finish();
  return result;
}

}  // namespace

int data_request(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                 const QString &comment, const QString &params, bool reopen, bool lastFlag) {
  // The list form leaves lastFlag unused.
  return data_request(connection, datasource, sql, comment, valuesOfText(params), reopen, lastFlag);
}

int data_request(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                 const QString &comment, const QStringList &values, bool reopen, bool) {
  DataRequestRun run(connection, datasource, sql, comment, values, reopen);
  return runRequest(run);
}

int data_request_bound(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                       const QString &comment, const QString &params, bool reopen) {
  return data_request_bound(connection, datasource, sql, comment, valuesOfText(params), reopen);
}

int data_request_bound(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                       const QString &comment, const QStringList &values, bool reopen) {
  // bindOnServer makes MS SQL bind through the provider's parameters too, instead of the
  // declare/set prologue.
  DataRequestRun run(connection, datasource, sql, comment, values, reopen, true);
  return runRequest(run);
}

int data_request_noparams(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                          const QString &comment, bool reopen, bool lastFlag) {
  return data_request(connection, datasource, sql, comment, QString(), reopen, lastFlag);
}

bool data_request_exists(TnmqDatasource *datasource, const QString &sql, const QString &comment, bool reopen,
                         bool lastFlag) {
  // No connection is passed, so checkArguments takes the datasource's. A failed request (non-zero)
  // short-circuits before the dataset is read.
  return data_request_noparams(nullptr, datasource, sql, comment, reopen, lastFlag) == 0 &&
         datasource->DataSet()->RecordCount() > 0;
}

bool data_request_params_exists(TnmqDatasource *datasource, const QString &sql, const QString &comment,
                                const QString &params, bool reopen, bool lastFlag) {
  return data_request(nullptr, datasource, sql, comment, params, reopen, lastFlag) == 0 &&
         datasource->DataSet()->RecordCount() > 0;
}

int selectProvider(TnmqCustomConnection *connection, TnmqDatasource *datasource) {
  TDataSet *dataSet = datasource->DataSet();
  auto *cds = qobject_cast<TnmqClientDataSet *>(dataSet);
  if (!cds) {
    LogInternalError(QStringLiteral("data_request unterstuetzt nur noch die Klasse TnmqClientDataSet, erhalten : ") +
                     (dataSet ? QString::fromLatin1(dataSet->metaObject()->className()) : QString()) +
                     QStringLiteral(" ds : ") + datasource->objectName() + QStringLiteral(" ds.dataset ") +
                     (dataSet ? dataSet->objectName() : QString()));
    return -1;
  }
  // A dataset that already has an application server is accepted without further checks.
  if (cds->HasAppServer()) return 0;
  // A blank provider name means "p0". pDOA and pADO require their own connection classes, and
  // unknown names starting with "s" are refused. Every accepted name ends as "p0" on the
  // connection's provider.
  const QString name = isEmpty(cds->ProviderName()) ? QStringLiteral("p0") : cds->ProviderName().trimmed();
  if (name.compare(QLatin1String("pDOA"), Qt::CaseInsensitive) == 0 && !qobject_cast<TnmqODACConnection *>(connection)) {
    LogInternalError(QStringLiteral("SpezialPrvider pDOA erfordert eine eigene Connection"));
    return -1;
  }
  if (name.compare(QLatin1String("pADO"), Qt::CaseInsensitive) == 0 && !qobject_cast<TnmqADOConnection *>(connection)) {
    LogInternalError(QStringLiteral("SpezialPrvider pADO erfordert eine eigene Connection"));
    return -1;
  }
  const bool known = name.compare(QLatin1String("p0"), Qt::CaseInsensitive) == 0 ||
                     name.compare(QLatin1String("pDOA"), Qt::CaseInsensitive) == 0 ||
                     name.compare(QLatin1String("pADO"), Qt::CaseInsensitive) == 0;
  if (!known && name.startsWith(QLatin1Char('s'), Qt::CaseInsensitive)) {
    LogInternalError(QStringLiteral("In dieser Programmversion werden keine dynamischen Provider unterstuetzt"));
    return -1;
  }
  cds->SetRemoteServer(connection);
  if (cds->ProviderName() != QLatin1String("p0")) cds->SetProviderName(QStringLiteral("p0"));
  cds->SetAppServer(connection->Provider());
  return 0;
}

// Each name is replaced in its own pass. A match needs no ":" before it (so "::name" stays), a
// following end or one of CR, LF, space, ")", ",", ";", and an even quote count so far. sid or
// *_sid with an integer value goes in bare: names kdnr and sid with values O'B and " 12" give
// "kdnr = 'O''B' and sid = 12".
QString substituteSqlParams(const QString &sql, const QStringList &names, const QStringList &values) {
  QString text = sql;
  for (int n = 0; n < names.size(); ++n) {
    const QString token = QLatin1Char(':') + names[n];
    const QString value = values.value(n);
    const bool bare = (names[n].compare(QLatin1String("sid"), Qt::CaseInsensitive) == 0 ||
                       names[n].endsWith(QLatin1String("_sid"), Qt::CaseInsensitive)) &&
                      isInteger(value);
    const QString replacement = bare ? value.trimmed() : sqlLiteral(value);
    QString out;
    qsizetype quotes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
      const bool match = text.mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0;
      if (match) {
        const QChar before = i > 0 ? text[i - 1] : QLatin1Char(' ');
        const qsizetype after = i + token.size();
        const bool endOk = after >= text.size() || QStringLiteral("\r\n ),;").contains(text[after]);
        if (before != QLatin1Char(':') && endOk && quotes % 2 == 0) {
          out += replacement;
          i = after;
          continue;
        }
      }
      if (text[i] == QLatin1Char('\'')) ++quotes;
      out += text[i++];
    }
    text = out;
  }
  return text;
}

QString sqlOracleSysGuid(const QString &sql) {
  // Text without sys_guid() is returned untouched.
  if (!sql.contains(QStringLiteral("sys_guid()"), Qt::CaseInsensitive)) return sql;
  static const QString wrapped = QStringLiteral("rawtohex(sys_guid())");
  static const QString placeholder = QStringLiteral("\x02\x02");
  // Already wrapped calls are parked under a placeholder so that they are not wrapped twice.
  // "select sys_guid(), rawtohex(sys_guid()) from dual" ends with both wrapped once.
  QString text = strReplace(sql, wrapped, placeholder, true, true);
  text = replaceBareSysGuid(text, wrapped);
  return text.replace(placeholder, wrapped);
}

QString ApplyDialectMarkers(TnmqCustomConnection *connection, QString &sql) {
  // Writes the resolved text back into sql and also returns it.
  sql = resolveDialectMarkers(sql, connection->IsMSSQL(), gloParamStr(QStringLiteral("GloDBVersionMain")));
  return sql;
}

bool retryMissingView(TnmqCustomConnection *connection, const QString &statement) {
  // Shared by every call and connection: only one retry is allowed per statement in a row, and the
  // counter restarts when a different statement fails.
  static QString lastStatement;
  static int counter = 0;
  const QString error = gloParamStr(QStringLiteral("GloReconcileText"));
  // A missing object is recognised by the MS SQL message text or by Oracle code 942.
  const bool missing = connection->IsMSSQL() ? containsText(QStringLiteral("ungültiger objektname"), error)
                                             : oraErrorCode(error) == 942;
  if (!missing) return false;
  const QString identifier = wordAtRowCol(statement, connection->getErrorPosition(QString()));
  // Only identifiers whose second character is "$" qualify, e.g. "v$session".
  if (identifier.mid(1, 1).toLower() != QLatin1String("$")) return false;
  if (statement != lastStatement) {
    lastStatement = statement;
    counter = 0;
  }
  if (++counter > 1) return false;
  const QString text = QStringLiteral("V$-Fehler: View ") + identifier + QStringLiteral(" wurde nicht gefunden.");
  if (gloReconcileActive())
    ShowMemoDlg(text, statement, false);
  else
    debugChannel(text + kCrLf + statement);
  // Waits 200 while handling messages before returning true, which makes sendLoop send the
  // statement again.
  waitWithMessages(200);
  return true;
}
