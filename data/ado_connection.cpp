// TnmqADOConnection: components, the two login paths, the provider's
// statement with its conversion and parameters, statements, scripts and
// transactions on MS SQL Server.
#include "data/ado_connection.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "data/ado_statements.h"
#include "data/sql_dialect.h"
#include "data/sql_surgery.h"
#include "data/statement_splitter.h"
#include "data/udl_connection_text.h"
#include "foundation/connect_ini.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_text_tests.h"
#include "foundation/stop_watch.h"
#include "foundation/system_information.h"
#include "platform/ansi_codec.h"
#include "platform/dataset/dataset_provider.h"

namespace {

// Ends every line of the error texts and log entries built here, and ends each line of a script
// block in blockText.
const QString kCrLf = QStringLiteral("\r\n");
const QString kMdacMinimum = QStringLiteral("2.71");

// The bracketed prefixes of a driver message ("[FreeTDS][SQL Server]") are
// its source; the rest is the description.
void splitDiagnostic(const QString &message, QString &source, QString &description) {
  // The loop skips each leading bracket group. For "[A][B C]text", the first ']' is at 2, so i
  // becomes 3; the next ']' is at 7, so i becomes 8; then 't' stops it. The source is "[A][B C]"
  // and the description is "text". A message with no leading '[' has an empty source.
  int i = 0;
  while (i < message.size() && message[i] == u'[') {
    const qsizetype close = message.indexOf(u']', i);
    // An unmatched '[' stops the scan, and that bracket and everything after it stay in the
    // description.
    if (close < 0) break;
    i = int(close) + 1;
  }
  source = message.left(i);
  description = message.mid(i);
}

// The lines of a text; a final line break opens no further line.
QStringList textLines(const QString &text) {
  QString t = text;
  // CR LF is folded first so that no line keeps a trailing '\r'; a lone '\r' stays in its line.
  t.replace(kCrLf, QStringLiteral("\n"));
  QStringList lines = t.split(u'\n');
  // "a\nb\n" splits into "a", "b", "" and the empty tail is dropped, leaving 2 lines. Only one
  // empty line is dropped, so "a\n\n" keeps "a", "". An empty text gives an empty list.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The blocks of a script, each ended by a line "go"; the last one is the
// rest after the last "go".
QList<TSqlScriptStatement> goBlocks(const QString &script) {
  TSqlSplitRules rules;
  rules.goLines = true;
  rules.rawPieces = true;
  // Each piece carries its text and whether a "go" line ended it; exec_script_file relies on that
  // flag.
  return splitSqlStatements(script, rules);
}

// A block as it is run: its lines, each ended by CR LF.
QString blockText(const QString &piece) {
  QString block;
  // "select 1\nselect 2" becomes "select 1\r\nselect 2\r\n". An empty piece gives an empty block,
  // which runScriptBlock skips.
  for (const QString &line : textLines(piece)) block += line + kCrLf;
  return block;
}

// "sid" matches after trimming and in any case, so " SID " counts. The "_sid" ending is tested
// untrimmed, so "a_sid" counts but "a_sid " does not.
bool isSidName(const QString &name) {
  return name.trimmed().compare(QLatin1String("sid"), Qt::CaseInsensitive) == 0 ||
         name.endsWith(QLatin1String("_sid"), Qt::CaseInsensitive);
}

// An empty text reads as 0 and " 42 " reads as 42. A text of blanks only is not empty; it trims to
// nothing, fails to convert and raises, as does "4x".
qint64 integerValue(const QString &text) {
  const QString value = text.isEmpty() ? QStringLiteral("0") : text;
  bool ok = false;
  const qint64 n = value.trimmed().toLongLong(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'") + value + QStringLiteral("' ist kein gültiger Integerwert"));
  return n;
}

// With a dataset named "q1" of class TFoo, the result is "op (q1): falscher Klassentyp, " followed
// by the expected text and "TFoo". A null dataset leaves both the name and the class empty.
QString wrongClass(const char *operation, TDataSet *dataSet, const QString &expected) {
  return QLatin1String(operation) + QStringLiteral(" (") + (dataSet ? dataSet->Name() : QString()) +
         QStringLiteral("): falscher ") + QStringLiteral("Klassentyp, ") + expected +
         (dataSet ? dataSet->ClassName() : QString());
}

QString readScriptFile(const QString &fileName) {
  QFile file(fileName);
  // A file that cannot be opened raises EInOutError instead of answering an empty script.
  if (!file.open(QIODevice::ReadOnly)) throw EInOutError(QStringLiteral("Datei nicht lesbar: ") + fileName);
  const QByteArray bytes = file.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  // The whole file is decoded in one call, so any invalid UTF-8 anywhere makes the whole file read
  // through fromAnsi instead.
  return utf8.hasError() ? fromAnsi(bytes) : text;
}

// Works on a copy, so the caller's statement stays unchanged; removeSqlCommentsEx's returned text
// is what is used.
QString withoutComments(const QString &sql) {
  QString text = sql, cleaned;
  return removeSqlCommentsEx(text, true, false, false, cleaned);
}

}  // namespace

// Nothing is built here: the connection and the datasets come from DoAfterCreate.
TnmqADOConnection::TnmqADOConnection(QObject *owner) : TnmqCustomConnection(owner) {}

TnmqADOConnection::~TnmqADOConnection() {
  // The provider is detached before providerDataSet_ is deleted, so it keeps no pointer to a
  // deleted dataset; Provider() may be null here.
  if (Provider()) Provider()->SetDataSet(nullptr);
  // Both datasets are also children of this object; Qt drops a deleted child from its parent, so
  // the base destructor does not delete them again.
  delete providerDataSet_;
  delete openSqlQuery_;
  command_.reset();
}

QString TnmqADOConnection::elapsed() const { return stopWatchText(true); }

// Without an ADO connection the result is only the message and CR LF. Errors yields records only
// when the driver's last error has this very message, so an exception from elsewhere, such as a
// conversion, picks up no earlier driver records.
QString TnmqADOConnection::GetErrorText(const Exception &e) const {
  QString text = e.Message() + kCrLf;
  if (!ado_) return text;
  for (const DbDiagnostic &record : ado_->Errors(e.Message())) {
    QString source, description;
    splitDiagnostic(record.message, source, description);
    text += QStringLiteral("#%1 %2\r\n").arg(record.nativeError).arg(source) + kCrLf + description + kCrLf +
            record.sqlState + kCrLf;
  }
  return text;
}

// ---- Creation ----------------------------------------------------------------------

void TnmqADOConnection::DoAfterCreate() {
  TnmqCustomConnection::DoAfterCreate();
  // An ADO connection is created only when none is flagged as external and none exists yet; a
  // handed-in connection keeps its own settings.
  if (!externalConnection_ && !ado_) {
    ado_ = new TADOConnection(this);
    ado_->LoginPrompt = false;
    ado_->Mode = cmShareDenyNone;
    ado_->ConnectionTimeout = 60;
  }
  // Reached when an external connection was flagged but setExternalConnection got null or an
  // object that is not a TADOConnection.
  if (!ado_) throw Exception(QStringLiteral("TnmqADOConnection.DoAfterCreate : Externe Conenction nicht gesetzt"));
  // The components are built only on the first call; a later DoAfterCreate just reattaches the
  // provider and resets the warning flag.
  if (!providerDataSet_) {
    // Rows are held in memory once fetched, so they outlive a commit or a
    // rollback without further settings.
    providerDataSet_ = new TADODataSet(this);
    providerDataSet_->setObjectName(QStringLiteral("a0"));
    providerDataSet_->CursorType = ctStatic;
    providerDataSet_->EnableBCD = false;
    setDatasetConnection(providerDataSet_);
    hookDataSet(providerDataSet_);
    openSqlQuery_ = new TADOQuery(this);
    openSqlQuery_->setObjectName(QStringLiteral("qOpenSql"));
    openSqlQuery_->CursorType = ctStatic;
    openSqlQuery_->LockType = ltBatchOptimistic;
    openSqlQuery_->EnableBCD = false;
    setDatasetConnection(openSqlQuery_);
    hookDataSet(openSqlQuery_);
    command_ = std::make_unique<TADOCommand>(ado_);
    command_->ParamCheck = false;
  }
  // Unlike the destructor, this dereferences Provider() without a check, so a provider must exist
  // by now.
  Provider()->SetDataSet(providerDataSet_);
  // Cleared so that checkMdac may warn once more after each creation.
  mdacWarned_ = false;
}

void TnmqADOConnection::setExternalConnection(QObject *dbConnection) {
  // qobject_cast yields null for any other class, which makes DoAfterCreate raise when the
  // connection is flagged as external.
  ado_ = qobject_cast<TADOConnection *>(dbConnection);
}

void TnmqADOConnection::setDatasetConnection(TDataSet *dataSet) {
  // Each class gets the current ado_; a dataset of any other class is left unchanged without
  // notice.
  if (auto *d = qobject_cast<TADODataSet *>(dataSet))
    d->SetADOConnection(ado_);
  else if (auto *q = qobject_cast<TADOQuery *>(dataSet))
    q->SetADOConnection(ado_);
  else if (auto *other = qobject_cast<TDriverQuery *>(dataSet))
    other->SetConnection(ado_ ? &ado_->Driver() : nullptr);
}

TDataSetProvider *TnmqADOConnection::AddProvider(const QString &) { return nullptr; }

QObject *TnmqADOConnection::GetDBConnection() const { return ado_; }

TDataSet *TnmqADOConnection::openSqlDataSet() const { return openSqlQuery_; }

// A missing ADO connection counts as not connected.
bool TnmqADOConnection::GetConnected() const { return ado_ && ado_->Connected(); }

// ---- Login -----------------------------------------------------------------------------

void TnmqADOConnection::checkMdac() {
  // The warning comes at most once per creation, and only when CheckMDAC is set and a version is
  // known.
  const TnmqConnectIni &s = *Settings();
  // Compared as plain text, so "10.0" counts as older than "2.71".
  if (!s.CheckMDAC || mdacWarned_ || isEmpty(s.MDACVersion) || s.MDACVersion >= kMdacMinimum) return;
  mdacWarned_ = true;
  reportError(QStringLiteral("Die MDAC-Version auf diesem System ist veraltet: ") + s.MDACVersion + kCrLf + kCrLf +
              QStringLiteral("Bei MDAC-Versionen vor ") + kMdacMinimum +
              QStringLiteral(" kann es zu Problemen während der Programmausführung kommen. ") +
              QStringLiteral("Benachrichtigen Sie bitte Ihren System-Administrator zur Aktualisierung Ihres Systems."));
}

bool TnmqADOConnection::openConnection(bool logIn, bool keepIfConnected) {
  // The MDAC check runs even when the existing connection is then kept.
  checkMdac();
  // Returns before the timeouts and the cursor location below are applied again.
  if (keepIfConnected && GetConnected()) return true;
  const TnmqConnectIni &s = *Settings();
  // The settings' timeout goes to all four components on each call, so a changed setting takes
  // effect at the next open.
  providerDataSet_->SetQueryTimeout(s.CommandTimeout);
  openSqlQuery_->SetQueryTimeout(s.CommandTimeout);
  command_->CommandTimeout = s.CommandTimeout;
  ado_->CommandTimeout = s.CommandTimeout;
  logSql(QStringLiteral("CommandTimeout: ") + QString::number(s.CommandTimeout), true);
  const TCursorLocation location = s.CursorLocationUseServer ? clUseServer : clUseClient;
  ado_->CursorLocation = location;
  providerDataSet_->CursorLocation = location;
  logSql(providerDataSet_->CursorLocation == clUseServer ? QStringLiteral("CursorLocation: UseServer")
                                                         : QStringLiteral("CursorLocation: UseClient"),
         true);
  // Answers true without connecting, so true here does not mean connected.
  if (!logIn && !s.AutoLogin) return true;
  const bool ok = connect(s.IniUser, s.IniPassw, s.IniAlias) == 0;
  // A failure inside buildConnectionString was already reported there and leaves the last error
  // empty, because connect clears it first; so nothing is reported twice.
  if (!ok && !isEmpty(LastErrorText())) reportError(LastErrorText());
  return ok;
}

int TnmqADOConnection::connect(const QString &, const QString &, const QString &) {
  sysFieldUser_.clear();
  serverVersion_.clear();
  setLastError(QString());
  // The old session is closed before the string is rebuilt, so a failed build leaves the
  // connection closed.
  ado_->Close();
  if (!buildConnectionString()) return -1;
  const QString udlFile = Settings()->UdlFile;
  try {
    ado_->Open();
    logSql(QStringLiteral("connect file: ") + udlFile, true);
    logSql(user_ + QStringLiteral(" connected on ") + getAlias(), true);
  } catch (const Exception &e) {
    setLastError(QStringLiteral("connect: [") + udlFile + QStringLiteral("] ") + e.Message() + kCrLf +
                 QStringLiteral("User: ") + user_ + QStringLiteral(" Alias: ") + getAlias());
    logSql(QStringLiteral("Fehler beim Login: ") + GetErrorText(e), true);
    return -1;
  }
  // These session options are set after every successful login; their answers are ignored.
  exec_sql(QStringLiteral("SET ANSI_PADDING OFF"));
  exec_sql(QStringLiteral("SET CONCAT_NULL_YIELDS_NULL OFF"));
  // An empty answer from open_sql means success. The version is kept only when there is at least
  // one row and one field; otherwise it stays empty, as cleared above.
  if (open_sql(QStringLiteral("/* PondoServer - Version */") + kCrLf + QStringLiteral("SELECT @@version")).isEmpty() &&
      !openSqlQuery_->IsEmpty() && openSqlQuery_->FieldCount() > 0)
    serverVersion_ = openSqlQuery_->Fields()[0]->AsString();
  return 0;
}

int TnmqADOConnection::disconnect(const QString &) {
  ado_->Close();
  // -1 when the connection is still open after Close.
  return ado_->Connected() ? -1 : 0;
}

// The connection string is cleared first, so a failure leaves none.
bool TnmqADOConnection::buildConnectionString() {
  ado_->ConnectionString.clear();
  QString text;
  // A UDL file in the settings wins over the single items of the connection file.
  const bool built = isEmpty(Settings()->UdlFile) ? connectionStringFromSettings(text) : connectionStringFromUdl(text);
  // A build that succeeds but yields an empty text also fails.
  if (!built || text.isEmpty()) return false;
  ado_->ConnectionString = text;
  return true;
}

// Values are quoted where ADO needs it, so that a ";" in a password cannot
// add items of its own.
bool TnmqADOConnection::connectionStringFromSettings(QString &text) {
  const TnmqConnectIni &s = *Settings();
  // Provider, user, database and server are checked in this order. Only the first missing one is
  // reported, and the partly built text is then discarded by buildConnectionString.
  if (isEmpty(s.Provider)) {
    reportError(QStringLiteral("Es wurde kein Provider in der Connection-Datei angegeben"));
    return false;
  }
  text = QStringLiteral("Provider=") + s.Provider;
  if (s.NT_Auth) {
    text += QStringLiteral(";Integrated Security=SSPI");
    // With Windows authentication no password is sent, and the logged user is taken from
    // getUserName.
    user_ = getUserName();
  } else if (isEmpty(s.IniUser)) {
    reportError(QStringLiteral("Es wurde kein Login-Nutzer in der Connection-Datei angegeben"));
    return false;
  } else {
    // Example: "Provider=P;User ID=u;Password=p;Initial Catalog=d;Data Source=s", where each value
    // is passed through adoQuotedValue.
    text += QStringLiteral(";User ID=") + adoQuotedValue(s.IniUser) + QStringLiteral(";Password=") +
            adoQuotedValue(s.IniPassw);
    user_ = s.IniUser;
  }
  if (isEmpty(s.Database)) {
    reportError(QStringLiteral("Es wurde keine Datenbank in der Connection-Datei angegeben"));
    return false;
  }
  text += QStringLiteral(";Initial Catalog=") + adoQuotedValue(s.Database);
  if (isEmpty(s.Server)) {
    reportError(QStringLiteral("Es wurde kein Datenbank-Server in der Connection-Datei angegeben"));
    return false;
  }
  text += QStringLiteral(";Data Source=") + adoQuotedValue(s.Server);
  // The options are appended unquoted, so they may add several items of their own.
  if (!isEmpty(s.MSSQLOptions)) text += QLatin1Char(';') + s.MSSQLOptions;
  return true;
}

bool TnmqADOConnection::connectionStringFromUdl(QString &text) {
  // Not const: the server and database read from the UDL file are written back into the settings.
  TnmqConnectIni &s = *Settings();
  QString file = s.UdlFile;
  // The copy is handed to CheckFileName, and whatever it leaves in file is the name used in the
  // string below.
  if (!TnmqConnectIni::CheckFileName(file)) {
    reportError(isEmpty(s.UdlFile) ? QStringLiteral("Login: Es wurde keine UDL-Datei angegeben.")
                                   : QStringLiteral("Login: UDL-Datei \"") + file +
                                         QStringLiteral("\" wurde nicht gefunden."));
    text.clear();
    return false;
  }
  // Only the file name goes into the connection string. The provider line is read just to fill the
  // user, server and database for logs and settings.
  text = QStringLiteral("FILE NAME=") + adoQuotedValue(file);
  QString line;
  readUdlProviderLine(file, line);
  user_ = connectionTextValue(line, QStringLiteral("User ID"));
  s.Server = connectionTextValue(line, QStringLiteral("Data Source"));
  s.Database = connectionTextValue(line, QStringLiteral("Initial Catalog"));
  return true;
}

// A missing or empty path keeps both the previous file and its extra items. With "a.udl" set,
// SetUdlFile("none.udl", "y") still answers "a.udl".
QString TnmqADOConnection::SetUdlFile(const QString &udlFile, const QString &extra) {
  if (!isEmpty(udlFile) && QFileInfo::exists(udlFile)) {
    udlFile_ = udlFile;
    udlExtra_ = extra;
  }
  return udlFile_;
}

// The line may hold a password: it is shown and logged only masked.
int TnmqADOConnection::ConnectUDL() {
  if (isEmpty(udlFile_)) {
    reportError(QStringLiteral("Keine UDL-Datei angegeben."));
    return -1;
  }
  if (!QFileInfo::exists(udlFile_)) {
    reportError(QStringLiteral("UDL-Datei ") + udlFile_ + QStringLiteral(" nicht gefunden."));
    return -1;
  }
  QString line;
  try {
    readUdlProviderLine(udlFile_, line);
    // The extra items are set over the values read from the file's line.
    line = setConnectionTextValues(line, udlExtra_);
    ado_->ConnectionString = QStringLiteral("Provider=") + line;
    ado_->Open();
  } catch (const Exception &e) {
    ReportException(e, this, QStringLiteral("ConnectUDL"));
    return -1;
  }
  // Open can return without raising yet leave the connection closed; that case is reported with
  // the line masked.
  if (!ado_->Connected()) {
    reportError(QStringLiteral("Connect2 failed, Connectionstring : ") + maskConnectionText(line));
    return -1;
  }
  return 0;
}

// ---- Transactions ------------------------------------------------------------------------

int TnmqADOConnection::startTransaction() {
  // An open transaction and a failure both answer 1, and only a failure sets the last error.
  if (ado_->InTransaction()) return 1;
  try {
    ado_->BeginTrans();
    return 0;
  } catch (const Exception &e) {
    setLastError(QStringLiteral("startTransaction: ") + GetErrorText(e));
    reportError(LastErrorText());
    return 1;
  }
}

int TnmqADOConnection::commit() {
  // Without an open transaction nothing is sent to the server.
  if (!ado_->InTransaction()) return 99;
  try {
    ado_->CommitTrans();
    return 0;
  } catch (const Exception &e) {
    setLastError(QStringLiteral("commit: ") + GetErrorText(e));
    reportError(LastErrorText());
    return 1;
  }
}

int TnmqADOConnection::rollback() {
  if (!ado_->InTransaction()) return 99;
  try {
    ado_->RollbackTrans();
    return 0;
  } catch (const Exception &e) {
    setLastError(QStringLiteral("rollback: ") + GetErrorText(e));
    reportError(LastErrorText());
    return 1;
  }
}

// ---- The provider's dataset ----------------------------------------------------------------

int TnmqADOConnection::prepareDataRequest(TDataSet *providerDataSet, QString &sql) {
  // The dataset is closed before its statement is rewritten.
  providerDataSet->Close();
  int result = 0;
  const int mode = Settings()->ConvertMode;
  if (mode > 0) {
    try {
      // If the conversion raises, the assignment never happens, so sql stays unconverted and is
      // still prepared below.
      sql = sqlConvertBySysDll(sql, mode);
    } catch (const Exception &e) {
      setLastError(QStringLiteral("DataRequest Convert: ") + GetErrorText(e) + kCrLf + sql);
      reportError(LastErrorText());
      result = -1;
    }
  }
  // Only an ADO dataset takes the cursor location; other classes skip it.
  if (auto *d = qobject_cast<TADODataSet *>(providerDataSet))
    d->CursorLocation = Settings()->CursorLocationUseServer ? clUseServer : clUseClient;
  // "ado." is removed in each of these four clause kinds, e.g. "select * from ado.t" becomes
  // "select * from t".
  for (const char *keyword : {"from", "into", "update", "table"})
    sql = sqlReplaceInClause(sql, QStringLiteral("ado."), QString(), QLatin1String(keyword));
  return result;
}

void TnmqADOConnection::setDatasetSql(TDataSet *dataSet, const QString &sql, QString &sqlSet,
                                      const QStringList &values, const QStringList &names) {
  auto *d = qobject_cast<TADODataSet *>(dataSet);
  // A null dataset also fails the cast and raises, with an empty name and class in the message.
  if (!d) throw Exception(wrongClass("setDatasetSql", dataSet, QStringLiteral("kein TADODataSet: ")));
  if (d->CommandText() != sql) d->SetCommandText(sql);
  TParams &params = d->Params();
  // Without names, all parameters are dropped.
  if (names.isEmpty()) {
    params.Clear();
  } else if (names.size() == 1 && params.Count() == 1 && params[0].Name() == QLatin1Char(':') + names[0]) {
    params[0].SetAsString(values.value(0));
  } else {
    // Otherwise the parameters are rebuilt. A missing value gives an empty text, or 0 for an
    // integer: names "a_sid","n" with values "7" give a_sid = 7 and n = "".
    params.Clear();
    for (int i = 0; i < names.size(); ++i) {
      const bool integer = isSidName(names[i]);
      TParam &param = params.CreateParam(integer ? ftInteger : ftString, names[i], ptInput);
      if (integer)
        param.SetValue(Variant(integerValue(values.value(i))));
      else
        param.SetAsString(values.value(i));
    }
  }
  // sqlSet is read back from the dataset, so it holds the text the dataset actually carries.
  sqlSet = getDatasetSql(d);
}

QString TnmqADOConnection::getDatasetSql(TDataSet *dataSet) const {
  if (auto *d = qobject_cast<TADODataSet *>(dataSet)) return d->CommandText();
  // A query answers its SQL text; any other class, null included, raises.
  if (auto *q = qobject_cast<TADOQuery *>(dataSet)) return q->SQLText();
  throw Exception(wrongClass("getDatasetSql", dataSet, QStringLiteral("kein TADODataSet oder TADOQuery: ")));
}

// ---- Statements ---------------------------------------------------------------------------

QString TnmqADOConnection::open_sql(const QString &sql) { return openSqlOn(openSqlQuery_, sql); }

QString TnmqADOConnection::exec_sql(const QString &sql, const QStringList &values) {
  setLastError(QString());
  startStopWatch();
  logSql(QStringLiteral("exec_sql: ") + sql, true);
  // Only the bare word matches, in any case and with blanks around it; "commit;" is sent like any
  // other statement.
  if (sql.trimmed().compare(QLatin1String("commit"), Qt::CaseInsensitive) == 0) {
    // Every statement commits by itself here; a commit of its own would fail.
    logSql(QStringLiteral("exec_sql: commit wird bei SQL-Server unterdrückt"), true);
    logSql(QStringLiteral("exec_sql: ") + elapsed() + QStringLiteral(" Ok"), false);
    return QString();
  }
  QString statement = sql;
  try {
    // With SendAsWritten the comments stay in the statement.
    if (!SendAsWritten()) statement = withoutComments(sql);
    if (Settings()->ConvertMode > 0) {
      try {
        statement = sqlConvertBySysDll(statement, Settings()->ConvertMode);
      } catch (const Exception &e) {
        setLastError(QStringLiteral("Exec_Sql Convert: ") + e.Message() + kCrLf + statement);
        reportError(LastErrorText());
      }
    }
    // exec_sql reuses the query of open_sql, so a result still open from open_sql is discarded
    // here.
    if (openSqlQuery_->Active()) openSqlQuery_->Close();
    logSql(QStringLiteral("CommandTimeout: ") + QString::number(openSqlQuery_->QueryTimeout()) + QStringLiteral(" (") +
               QString::number(ado_->CommandTimeout) + QLatin1Char(')'),
           true);
    // The values given become the statement's parameters through setExecStatement.
    setExecStatement(openSqlQuery_, statement, values);
    openSqlQuery_->ExecSQL();
    logSql(QStringLiteral("exec_sql: ") + elapsed() + QStringLiteral(" Ok"), false);
    return QString();
  } catch (const Exception &e) {
    setLastError(
        QStringLiteral("exec_sql: ") + elapsed() + QStringLiteral(" ") + kCrLf + GetErrorText(e) + kCrLf + statement,
        GetErrorText(e));
    logSql(LastErrorText(), false);
    // An empty answer means success; a failure answers the full last error, including the
    // statement.
    return LastErrorText();
  }
}

void TnmqADOConnection::runScriptBlock(const QString &block) {
  // An empty block is skipped without a log line.
  if (isEmpty(block)) return;
  logSql(QStringLiteral("CommandTimeout: ") + QString::number(command_->CommandTimeout) + QStringLiteral(" (") +
             QString::number(ado_->CommandTimeout) + QLatin1Char(')'),
         true);
  command_->CommandText = block;
  command_->Execute();
}

QString TnmqADOConnection::exec_script(const QString &script) {
  setLastError(QString());
  startStopWatch();
  logSql(QStringLiteral("exec_script: ") + script, true);
  QString block;
  try {
    // Comments are removed before splitting, so a "go" inside a comment does not split the script.
    // The last piece runs too, even without a closing "go".
    for (const TSqlScriptStatement &piece : goBlocks(withoutComments(script))) {
      block = blockText(piece.sql);
      // Blocks run in order and the first failure stops the rest; blocks already run are not
      // undone here.
      runScriptBlock(block);
    }
    logSql(QStringLiteral("exec_script: ") + elapsed() + QStringLiteral(" Ok"), false);
    return QString();
  } catch (const Exception &e) {
    setLastError(QStringLiteral("exec_script: ") + elapsed() + QStringLiteral(" Fehler") + kCrLf + GetErrorText(e) +
                 kCrLf + block);
    logSql(LastErrorText(), false);
    // The caller gets only the driver's error text, while the last error and the log also carry
    // the elapsed time and the failed block.
    return GetErrorText(e);
  }
}

int TnmqADOConnection::exec_script_file(const QString &fileName) {
  setLastError(QString());
  startStopWatch();
  logSql(QStringLiteral("exec_script_file: ") + fileName, true);
  QString block;
  try {
    // Unlike exec_script, the file's comments are not removed before splitting.
    for (const TSqlScriptStatement &piece : goBlocks(readScriptFile(fileName))) {
      block = blockText(piece.sql);
      // A rest with no closing "go" is not run; it stays in block, so the warning below is logged.
      // For "a\ngo\nb", "a\r\n" runs and "b" is only warned about.
      if (!piece.terminated) break;
      command_->CommandText = block;
      if (Settings()->ShowBeforeExecuteSql)
        logSql(QStringLiteral("exec_sript:  ") + fileName + QStringLiteral(", Block wird ausgeführt ") + kCrLf + block,
               true);
      // Runs directly rather than through runScriptBlock, so no timeout line is logged per block.
      command_->Execute();
      // Cleared after each success, so block afterwards holds only an unrun rest or, on failure,
      // the block that failed.
      block.clear();
    }
    if (!block.trimmed().isEmpty())
      logSql(QStringLiteral("exec_script_file: extra lines at end of file will be ignored (not ended by \"go\" )"),
             true);
    logSql(QStringLiteral("exec_script_file: ") + elapsed() + QStringLiteral(" Ok"), false);
    return 0;
  } catch (const Exception &e) {
    // Kept as the connection's last failure, as every operation that
    // answers -1 does.
    setLastError(GetErrorText(e));
    logSql(QStringLiteral("exec_script_file: ") + elapsed() + QStringLiteral(" failed: ") + LastErrorText(), false);
    // The failed block goes into the script error entry together with the error text.
    logScriptError(QStringLiteral("EXEC_SCRIPT_ERR"), QStringLiteral("Fehler beim Ausführen eines Script-Files"), block,
                   LastErrorText());
    return -1;
  }
}

QString TnmqADOConnection::storedProcWrite(const QString &, const QString &) { return QString(); }
