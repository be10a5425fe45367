// TnmqDatasource in the direct data modes: the query of the connection's
// kind driven through InmqDirectDataSet, the statement's preparation and
// its SQL log entries, parameters, options, fetching, statement tags and
// the cached row count of the forward-only modes.
#include "data/datasource.h"

#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/dataset_lookup_routines.h"
#include "data/direct_queries.h"
#include "data/sql_dialect.h"
#include "foundation/date_routines.h"
#include "foundation/context_values.h"
#include "foundation/internal_warning.h"
#include "foundation/macro_language.h"
#include "foundation/macro_values_only.h"
#include "foundation/sql_text_tests.h"
#include "platform/clock.h"
#include "platform/exceptions.h"

namespace {

// The statement to the checks of the open values-only scopes; a blank one
// (the mode's reset) is never sent.
void checkDirectStatement(const QString &sql) {
  // Whitespace counts as blank here, so the empty statement that SetDataMode passes through setSQL
  // never reaches the checks of the values-only scopes.
  if (!sql.trimmed().isEmpty()) checkValuesOnlyStatement(sql);
}

// The interface of the dataset, or the misuse exception of the operation.
InmqDirectDataSet *directDataSet(const TnmqDatasource *datasource, const char *operation) {
  // dynamic_cast of a null dataset also gives nullptr, so a datasource without a dataset ends in
  // the same exception with an empty class name; the operation text is appended as the caller
  // spells it.
  TDataSet *dataSet = datasource->DataSet();
  if (auto *direct = dynamic_cast<InmqDirectDataSet *>(dataSet)) return direct;
  throw Exception(QStringLiteral("TnmqDatasource.") + QLatin1String(operation) +
                  QStringLiteral(": ungueltige Dataset-Klasse (interface nicht unterstuetzt): ") +
                  (dataSet ? dataSet->ClassName() : QString()) + QLatin1Char(' ') + ComponentPath(datasource) +
                  QLatin1Char(' ') + ComponentPath(dataSet));
}

}  // namespace

// Only a dataset with the InmqDirectDataSet interface logs; a client dataset in mode 0, or no
// dataset at all, does nothing.
void TnmqDatasource::LogDatasetInfo() {
  if (auto *direct = dynamic_cast<InmqDirectDataSet *>(DataSet())) direct->logInfo();
}

// The same mode returns at once and keeps the current query and its SQL; any other mode replaces
// the dataset with a fresh query.
void TnmqDatasource::SetDataMode(quint8 mode) {
  if (mode == dataMode_) return;
  dataMode_ = mode;
  // Back to 0 so the next GetStatementTag draws a new number from the connection.
  statementNumber_ = 0;
  if (TDataSet *old = DataSet()) {
    old->Close();
    // Detached before the delete so the datasource never points at a freed dataset.
    SetDataSet(nullptr);
    // A dataset someone else made stays theirs to free.
    if (ownsDataSet_ || old->parent() == this) delete old;
    ownsDataSet_ = false;
  }
  // Checked only after the old dataset is gone, so a datasource without a connection is left
  // without a dataset when this raises.
  if (!connection_)
    throw Exception(QStringLiteral("TnmqDatasource.SetDataMode : falsche Initialisierungsreihenfolge, zuerst muss die "
                                   "Connection gesetzt werden ") +
                    ComponentPath(this));
  // Oracle connections get a TnmqODACQuery, every other kind a TnmqMSSQLQuery; either is created
  // with this datasource as parent, which the parent test above relies on to free it later.
  TDriverQuery *query = connection_->IsOracle() ? static_cast<TDriverQuery *>(new TnmqODACQuery(this))
                                                : static_cast<TDriverQuery *>(new TnmqMSSQLQuery(this));
  SetDataSet(query);
  // Makes the next SetDataMode free this query.
  ownsDataSet_ = true;
  // Clears the SQL kept from a former mode; when directSql_ is already empty and no SQL filter
  // changed, setSQL only runs the check and returns.
  setSQL(QString());
  connection_->setDatasetConnection(query);
  InmqDirectDataSet *direct = directDataSet(this, "SetDataMode ");
  direct->initDefaults();
  // Defaults first, then the mode, both after the connection has been handed to the query.
  direct->setMode(mode);
  // Only the MSSQL query takes a timeout, read from the application parameter CommandTimeout.
  if (auto *msSql = qobject_cast<TnmqMSSQLQuery *>(query))
    msSql->SetQueryTimeout(connection_->getAppParam(QStringLiteral("CommandTimeout")).ToInt());
}

// The same SQL with unchanged SQL filters is not prepared again; any difference closes the dataset
// and prepares anew.
void TnmqDatasource::setSQL(const QString &sql) {
  if (sql == directSql_ && !sqlFilterChanged_) {
    checkDirectStatement(preparedSql_);  // prepared maybe before a scope was opened
    return;
  }
  statementNumber_ = 0;
  // A new statement invalidates the counted rows of directRecordCount.
  rowCountCache_ = -1;
  if (DataSet()) DataSet()->Close();
  const quint32 started = GetTickCount();
  QString prepared = sql;
  // With the switch off, the SQL goes out exactly as given.
  if (prepareSwitch_) {
    // Order matters: MSSQL conversion, SysGuid handling, comment removal, tabs to spaces, dialect
    // markers, comments removed again, and only then prepareRequestSql, which expects both already
    // gone.
    if (connection_ && connection_->IsMSSQL()) prepared = sqlConvertBySysDll(prepared, 1);
    prepared = removeSqlCommentLines(sqlOracleSysGuid(prepared));
    prepared.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (connection_) ApplyDialectMarkers(connection_, prepared);
    prepared = prepareRequestSql(removeSqlCommentLines(prepared));
    QString result;
    expandClob2Str(prepared, result);
  }
  checkDirectStatement(prepared);
  // Taken only once prepared: a statement refused there is prepared anew.
  directSql_ = sql;
  preparedSql_ = prepared;
  // GetStatementTag draws the statement number here, since it was reset above; the timing entry
  // comes first, then the full prepared SQL.
  if (connection_) {
    connection_->logSql(GetStatementTag() + QStringLiteral(" prepare(intern): ") + msToTimeStr(qint64(GetTickCount() - started), true),
                        true);
    connection_->logSql(QStringLiteral("SQL: \r\n") + preparedSql_, false);
  }
  // The second argument is true only in modes 2 and 4.
  directDataSet(this, "setSQL")->setSQL(preparedSql_, dataMode_ == 2 || dataMode_ == 4);
}

void TnmqDatasource::setParam(int index, const Variant &value) {
  directDataSet(this, "setParam")->setParam(index, value);
  // A new parameter value can change the row count, so the cache is dropped.
  rowCountCache_ = -1;
}

void TnmqDatasource::setDatasetOption(const QString &name, const QString &value) {
  // Called only for its exception: a dataset without the interface raises before any option is
  // looked at.
  directDataSet(this, "setDatasetOption");
  // The name is compared trimmed and ignoring case, the value exactly, so "useserver" is reported
  // as an invalid value.
  if (name.trimmed().compare(QLatin1String("CursorLocation"), Qt::CaseInsensitive) != 0) {
    LogInternalWarning(QStringLiteral("ungueltiger Parameter '") + name + QLatin1Char('\''));
    return;
  }
  // On a non-MSSQL connection the known option is silently ignored.
  if (!connection_ || !connection_->IsMSSQL()) return;
  auto *query = qobject_cast<TnmqMSSQLQuery *>(DataSet());
  if (value == QLatin1String("UseServer")) {
    if (query) query->SetCursorLocation(clUseServer);
  } else if (value == QLatin1String("UseClient")) {
    if (query) query->SetCursorLocation(clUseClient);
  } else {
    LogInternalWarning(QStringLiteral("ungueltiger Wert fuer Parameter '") + name + QStringLiteral("' : '") + value +
                       QLatin1Char('\''));
  }
}

void TnmqDatasource::fetch() { directDataSet(this, "fetch")->fetch(); }

// Drawn lazily, once per statement; without a connection the number stays 0 and the tag is "#0".
QString TnmqDatasource::GetStatementTag() {
  if (statementNumber_ == 0 && connection_) statementNumber_ = connection_->nextStatementNumber();
  return QStringLiteral("#") + QString::number(statementNumber_);
}

// A count of 0 or more from the dataset is returned as is; a negative one is counted once through
// CountRows on the prepared SQL and kept until setSQL or setParam resets it. Example: the dataset
// says -1, the first call counts 250, and later calls return 250 without a query.
int TnmqDatasource::directRecordCount(int datasetCount) {
  if (datasetCount >= 0) return datasetCount;
  if (rowCountCache_ == -1) rowCountCache_ = CountRows(connection_, preparedSql_, false, false);
  return rowCountCache_;
}
