// Dataset routines that read or delete through a query, and the SQL
// conditions built from dates and fields.
#include "data/dataset_lookup_routines.h"

#include "data/apply_updates.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/sql_surgery.h"
#include "data/temp_datasource.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/date_time_format.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Rows per deletion pass: the Oracle block condition is "rownum < 101", the MS SQL one "select top
// 100", and DeleteAllRows divides the row count by it.
constexpr int BlockSize = 100;

// A missing field (null) or a NULL value gives the default, so callers need not test either case.
Variant valueOrDefault(const TField *field, const Variant &defaultValue) {
  if (!field || field->IsNull()) return defaultValue;
  return field->Value();
}

// Lower case outside single-quoted literals: a literal compares with
// letter case on Oracle, so it must stay as written.
QString lowerOutsideLiterals(const QString &sql) {
  QString result = sql;
  bool inLiteral = false;
  // A doubled quote inside a literal flips the state twice, so the text after it still counts as
  // inside the literal.
  for (QChar &c : result) {
    if (c == QLatin1Char('\'')) inLiteral = !inLiteral;
    else if (!inLiteral) c = c.toLower();
  }
  return result;
}

// Builds the count query. The select list that sqlGetClause finds is replaced at its first
// case-insensitive occurrence, and everything from the first "order by" on, wherever it stands, is
// cut. When no select list is found, the statement keeps its columns.
QString countStatement(const QString &sql) {
  QString statement = sql;
  const QString selectList = sqlGetClause(sql, QStringLiteral("select"));
  const int at = statement.indexOf(selectList, 0, Qt::CaseInsensitive);
  if (!selectList.isEmpty() && at >= 0)
    statement.replace(at, selectList.size(), QStringLiteral(" count(*) as Anzahl "));
  const int orderBy = statement.indexOf(QStringLiteral("order by"), 0, Qt::CaseInsensitive);
  if (orderBy >= 0) statement.truncate(orderBy);
  return statement;
}

// The datasource's own connection comes first, then its remote server if that is a
// TnmqCustomConnection; the result is null when neither is.
TnmqCustomConnection *connectionOf(TnmqDatasource *datasource) {
  if (datasource->Connection()) return datasource->Connection();
  return dynamic_cast<TnmqCustomConnection *>(datasource->GetRemoteServer());
}

// Limits the statement to one block. On MS SQL every "select" is replaced, subqueries included.
// That replace is case-sensitive, which is why DeleteAllRows lower-cases the statement first.
QString blockStatement(const QString &sql, bool isMSSQL) {
  if (!isMSSQL)
    return sqlAddWhere(sql, QStringLiteral("rownum < ") + QString::number(BlockSize + 1), false);
  QString block = sql;
  return block.replace(QStringLiteral("select"), QStringLiteral("select top ") + QString::number(BlockSize));
}

// One pass: 1 when the request found no row, 0 after deleting a block
// (saved or not), -1 when the request failed.
int deleteBlock(TnmqDatasource *datasource, const QString &block) {
  // reopen is true, so each pass requests the rows again and sees only what earlier passes left.
  if (data_request_noparams(nullptr, datasource, block, QString(), true) != 0) return -1;
  if (datasource->DataSet()->IsEmpty()) return 1;
  // Row by row as the datasource deletes; stops when a row stays.
  for (int rows = datasource->RecordCount(); rows > 0; ) {
    datasource->Delete(false);
    const int left = datasource->RecordCount();
    // A delete that does not shrink the count ends the loop, so a row the datasource will not
    // remove cannot make it spin.
    if (left >= rows) break;
    rows = left;
  }
  // A failed save is only shown; the pass still answers 0, so DeleteAllRows goes on with the next
  // pass.
  if (apply_updates_ds(nullptr, datasource, false) != 0)
    showError(QStringLiteral("Fehler beim Löschen (applyUpdates) von ") + CRLF + block);
  return 0;
}

// A whole date has a zero time fraction; any other value counts as carrying a time of day.
bool hasTimeOfDay(TDateTime value) { return TimeOf(value) != 0.0; }

// The German date forms whatever the regional settings say, as the
// statements' to_date and convert(..., 104) read them.
QString dateText(TDateTime value) { return FormatDateTime(QStringLiteral("dd.mm.yyyy"), value); }

// The quoted day and time, read through the dialect's conversion: convert with style 104 on MS
// SQL, to_date with the matching format mask elsewhere.
QString dateTimeLiteral(TDateTime value, bool isMSSQL) {
  const QString text = QLatin1Char('\'') +
                       FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), value) +
                       QLatin1Char('\'');
  if (isMSSQL) return QStringLiteral("convert( datetime, ") + text + QStringLiteral(", 104)");
  return QStringLiteral("to_date( ") + text + QStringLiteral(", 'dd.mm.yyyy hh24:mi:ss')");
}

QString lowerBound(const QString &field, TDateTime from, bool isMSSQL) {
  if (hasTimeOfDay(from)) return field + QStringLiteral(" >= ") + dateTimeLiteral(from, isMSSQL);
  return field + QStringLiteral(" >= '") + dateText(from) + QLatin1Char('\'');
}

// A whole-day upper bound takes everything before the following day, so rows with any time on the
// day of to are included; a bound with a time compares inclusively.
QString upperBound(const QString &field, TDateTime to, bool isMSSQL) {
  if (hasTimeOfDay(to)) return field + QStringLiteral(" <= ") + dateTimeLiteral(to, isMSSQL);
  return field + QStringLiteral(" < '") + dateText(IncDay(to, 1)) + QLatin1Char('\'');
}

// Only these four types go in bare; every other type is quoted as text.
bool isNumericField(const TField *field) {
  switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The false flag matches CountRows with standardFilters true, so the standard filters apply to the
// lookup too.
Variant LookupValue(TnmqCustomConnection *connection, const QString &sql, const QString &field,
                    const Variant &defaultValue) {
  if (isEmpty(sql) || isEmpty(field)) return defaultValue;
  TempDatasource pair(connection, false);
  // No row gives the default; otherwise the first row's field is read.
  if (!data_request_exists(pair.get(), sql, QString(), true)) return defaultValue;
  return valueOrDefault(pair.get()->FindField(field), defaultValue);
}

QString LookupValueStr(TnmqCustomConnection *connection, const QString &sql, const QString &field) {
  return LookupValue(connection, sql, field, Variant(QString())).ToString();
}

Variant LookupValueDs(TnmqDatasource *datasource, const QString &sql, const Variant &defaultValue) {
  if (isEmpty(sql)) return defaultValue;
  std::unique_ptr<TempDatasource> pair;
  // Without a datasource a temporary one without connection is made; the unique_ptr frees it at
  // return, after the value has been read.
  if (!datasource) {
    pair = std::make_unique<TempDatasource>(nullptr, false);
    datasource = pair->get();
  }
  // With a caller's datasource, the result rows stay in it after the call.
  if (!data_request_exists(datasource, sql, QString(), true)) return defaultValue;
  TDataSet *dataSet = datasource->DataSet();
  return dataSet->FieldCount() > 0 ? valueOrDefault(dataSet->Fields()[0], defaultValue) : defaultValue;
}

int CountRows(TnmqCustomConnection *connection, const QString &sql, bool standardFilters, bool direct) {
  TempDatasource pair(connection, !standardFilters);
  TnmqDatasource *datasource = pair.get();
  // This takes effect only on a client dataset; other dataset classes ignore it.
  datasource->SetUseServerCursor(true);
  const QString statement = countStatement(sql);
  // The direct path skips data_request and opens the statement in data mode 1; a failed open gives
  // 0, like a failed request.
  if (direct) {
    datasource->SetRemoteServer(connection);
    datasource->SetDataMode(1);
    datasource->setSQL(statement);
    if (!datasource->open()) return 0;
  } else if (data_request_noparams(connection, datasource, statement, QStringLiteral("Anzahl holen"), true) != 0) {
    return 0;
  }
  // Reads the "Anzahl" alias that countStatement put into the select list.
  return datasource->AsInteger(QStringLiteral("Anzahl"));
}

bool DeleteAllRows(TnmqDatasource *datasource, const QString &sql) {
  if (isEmpty(sql)) return false;
  THourGlass waitCursor;
  // The count and the blocks both use the lowered text, so the case-sensitive "select" replace in
  // blockStatement finds its keyword.
  const QString lowered = lowerOutsideLiterals(sql);
  TnmqCustomConnection *connection = connectionOf(datasource);
  // Integer division: 250 rows give 2, so the loop allows 4 passes. Those are 100, 100 and 50
  // rows, then one pass that finds no row and answers true.
  const int blocks = CountRows(connection, lowered, true, false) / BlockSize;
  const QString block = blockStatement(lowered, IsMSSQL(connection));
  // A failed request (-1) does not end the loop. Only a pass that finds no row does, and running
  // out of passes answers false.
  for (int pass = 0; pass < blocks + 2; ++pass)
    if (deleteBlock(datasource, block) == 1) return true;
  return false;
}

QString SqlDateRangeCondition(TnmqCustomConnection *, const QString &field, bool isMSSQL, TDateTime from,
                              TDateTime to) {
  // A zero date means that bound is absent.
  const QString lower = from != 0.0 ? lowerBound(field, from, isMSSQL) : QString();
  const QString upper = to != 0.0 ? upperBound(field, to, isMSSQL) : QString();
  // With both bounds as whole days on field d, the result is " (d >= 'from') and (d < 'day after
  // to') ".
  if (!lower.isEmpty() && !upper.isEmpty())
    return QStringLiteral(" (") + lower + QStringLiteral(") and (") + upper + QStringLiteral(") ");
  return lower.isEmpty() ? upper : lower;
}

QString SqlDateRangeConditionAuto(TnmqCustomConnection *connection, const QString &field, TDateTime from,
                                  TDateTime to) {
  return SqlDateRangeCondition(connection, field, IsMSSQL(connection), from, to);
}

QString FieldEqualsText(const TField *field) {
  if (!field) return {};
  if (isNumericField(field)) return field->FieldName() + QStringLiteral(" = ") + field->AsString();
  // Doubled so that a quote in the value cannot end the literal.
  return field->FieldName() + QStringLiteral(" = '") + doubleQuotes(field->AsString()) + QLatin1Char('\'');
}
