// The direct-mode queries: their mode tables, the parameter index check,
// opening or refreshing, and the write-back of posted changes.
#include "data/direct_queries.h"

#include "data/sql_surgery.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/string_routines.h"
#include "platform/db/db_driver.h"
#include "platform/exceptions.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Valid indexes run from 0 to ParamCount() - 1; with three parameters, -1 or 3 raises, naming the
// index, the value as text and the query's component path.
void checkParamIndex(const TDriverQuery &query, int index, const Variant &value) {
  if (index >= 0 && index < query.ParamCount()) return;
  throw Exception(QStringLiteral("TnmqDatasource.setParam: Parameter-Index nicht gueltig ") + kCrLf +
                  QStringLiteral("index: ") + QString::number(index) + kCrLf + QStringLiteral("parameter: \"") +
                  value.ToString() + QStringLiteral("\" ") + kCrLf + ComponentPath(&query));
}

// The variant goes through a TParam, so write-back values get the same conversion to driver values
// as query parameters do.
DbValue toDbValue(const Variant &value) {
  TParam param;
  param.SetValue(value);
  return param.ToDbValue();
}

}  // namespace

// ---- Write-back ---------------------------------------------------------

QStringList TnmqWriteBackQuery::KeysOrRaise() {
  // Raises when no updating table is known or the table has no key columns, so no update or delete
  // is ever sent without a where clause.
  const QString table = UpdatingTable();
  const QStringList keys = KeyFieldNames(table);
  if (table.isEmpty() || keys.isEmpty())
    throw EDatabaseError(QStringLiteral("Kein Schlüssel für das Zurückschreiben in die Tabelle ") + table);
  return keys;
}

std::vector<Variant> TnmqWriteBackQuery::KeyValues(const QStringList &keys) const {
  std::vector<Variant> values;
  for (const QString &key : keys) values.push_back(FieldByName(key)->AsVariant());
  return values;
}

// The statement is looked up by its text and kept again only after it ran; on a failed execute the
// exception leaves it untaken. Values are bound by position 0, 1, ... in the order of the "?"
// markers.
void TnmqWriteBackQuery::Run(const QString &sql, const std::vector<Variant> &values) {
  if (!Connection()) throw EDatabaseError(QStringLiteral("Missing Connection or ConnectString"));
  auto statement = TakeStatement(sql);
  if (!statement) throw EDatabaseError(Connection()->lastError().text);
  for (size_t i = 0; i < values.size(); ++i) statement->bindValue(int(i), toDbValue(values[i]));
  if (!statement->execute()) throw EDatabaseError(statement->lastError().text);
  KeepStatement(sql, std::move(statement));
}

void TnmqWriteBackQuery::DoBeforeEdit() {
  TnmqSmartQuery::DoBeforeEdit();
  // The key may change in the edit; the row is found by the one it had.
  if (writeBack_) editKey_ = KeyValues(KeysOrRaise());
}

void TnmqWriteBackQuery::DoBeforePost() {
  TnmqSmartQuery::DoBeforePost();
  if (!writeBack_) return;
  const QStringList keys = KeysOrRaise();
  QStringList columns, markers;
  std::vector<Variant> values;
  for (int i = 0; i < FieldCount(); ++i) {
    TField *field = Fields()[i];
    // Only fields of kind fkData become columns; fields of any other kind are left out of insert
    // and update.
    if (field->FieldKind() != fkData) continue;
    columns.append(field->FieldName());
    markers.append(QStringLiteral("?"));
    values.push_back(field->AsVariant());
  }
  // For columns A and B this sends "insert into T (A, B) values (?, ?)" with the two field values.
  if (State() == dsInsert) {
    Run(QStringLiteral("insert into ") + UpdatingTable() + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(") values (") + markers.join(QStringLiteral(", ")) + QStringLiteral(")"),
        values);
    return;
  }
  QStringList sets, where;
  for (const QString &column : columns) sets.append(column + QStringLiteral(" = ?"));
  for (const QString &key : keys) where.append(key + QStringLiteral(" = ?"));
  // Set values come first and the key held since DoBeforeEdit last, matching the marker order:
  // columns A, B and key ID give A, B, old ID.
  values.insert(values.end(), editKey_.begin(), editKey_.end());
  Run(QStringLiteral("update ") + UpdatingTable() + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) +
          QStringLiteral(" where ") + where.join(QStringLiteral(" and ")),
      values);
}

void TnmqWriteBackQuery::DoBeforeDelete() {
  TnmqSmartQuery::DoBeforeDelete();
  if (!writeBack_) return;
  // A delete uses the key values of the current row, since no edit has changed them.
  const QStringList keys = KeysOrRaise();
  QStringList where;
  for (const QString &key : keys) where.append(key + QStringLiteral(" = ?"));
  Run(QStringLiteral("delete from ") + UpdatingTable() + QStringLiteral(" where ") +
          where.join(QStringLiteral(" and ")),
      KeyValues(keys));
}

// ---- Oracle ---------------------------------------------------------------

void TnmqODACQuery::initDefaults() {
  // These four options start true and are all turned off here.
  requiredFields_ = false;
  defaultValues_ = false;
  extendedFieldsInfo_ = false;
  updateAllFields_ = false;
}

void TnmqODACQuery::setMode(quint8 mode) {
  // Set before the mode is checked, so it stays on even when an invalid mode raises.
  queryRecCount_ = true;
  switch (mode) {
    case 1:
    case 2:
      fetchAll_ = false;
      SetUniDirectional(true);
      break;
    case 3:
    case 4:
    case 5:
      SetUniDirectional(false);
      break;
    case 0:
      throw Exception(QStringLiteral("TnmqDatasource.SetDataMode : Modus dm_Default darf nicht gesetzt werden") + kCrLf +
                      ComponentPath(this));
    default:
      throw Exception(QStringLiteral("TnmqDatasource.SetDataMode : unbekannter Dataset-Modus: ") +
                      QString::number(mode) + QStringLiteral(" ") + ComponentPath(this));
  }
  // Mode 1 or 3 gives read-only, 2 or 4 write-back, 5 the change log; localUpdate_ is only ever
  // switched on, never back off by another mode.
  SetReadOnly(mode == 1 || mode == 3);
  if (mode == 5) localUpdate_ = true;
  SetWriteBack(mode == 2 || mode == 4);
  SetLogChangesEnabled(mode == 5);
}

void TnmqODACQuery::setSQL(const QString &sql, bool updatable) {
  SetSQLText(sql);
  // New text must be prepared again before its parameters are set or it is opened.
  prepared_ = false;
  // Only an updatable statement names a table for write-back; that table is taken from the text by
  // sqlGetFromTable.
  if (updatable) SetUpdatingTable(sqlGetFromTable(sql, 1, false));
}

void TnmqODACQuery::setParam(int index, const Variant &value) {
  if (!prepared_) Prepare();
  checkParamIndex(*this, index, value);
  Params().Items(index).SetValue(value);
}

void TnmqODACQuery::fetch() {
  // An open query is refreshed rather than closed and opened again.
  if (Active()) {
    Refresh();
    return;
  }
  if (!prepared_) Prepare();
  Open();
}

// ---- MS SQL ---------------------------------------------------------------

void TnmqMSSQLQuery::initDefaults() {
  cursorType_ = ctStatic;
  enableBCD_ = false;
}

void TnmqMSSQLQuery::setMode(quint8 mode) {
  // Modes outside 1 to 4, mode 5 included, are ignored without error, unlike the Oracle query,
  // which raises.
  if (mode < 1 || mode > 4) return;
  // Only mode 1 sets the timeout; the other modes keep whatever timeout the query had.
  if (mode == 1) SetQueryTimeout(3600);
  cursorType_ = mode <= 2 ? ctOpenForwardOnly : ctStatic;
  SetUniDirectional(mode <= 2);
  cursorLocation_ = clUseClient;
  SetWriteBack(mode == 2 || mode == 4);
}

void TnmqMSSQLQuery::setSQL(const QString &sql, bool) {
  SetSQLText(sql);
  prepared_ = false;
}

void TnmqMSSQLQuery::setParam(int index, const Variant &value) {
  // The query is marked prepared without calling any prepare step.
  prepared_ = true;
  checkParamIndex(*this, index, value);
  Params().Items(index).SetValue(value);
}

QStringList TnmqMSSQLQuery::KeyFieldNames(const QString &table) {
  if (isNamedKeyTable(table)) return TnmqSmartQuery::KeyFieldNames(table);
  return serverKeyColumns(Connection(), table);
}

QString cursorTypeName(int type) {
  static const char *const names[] = {"Unspecified", "OpenForwardOnly", "Keyset", "Dynamic", "Static"};
  // Index 4 gives "Static"; any value outside 0 to 4 gives "unknown".
  return type >= 0 && type < 5 ? QString::fromLatin1(names[type]) : QStringLiteral("unknown");
}

// The driver's statements read forward-only; a driver that could not give
// the cursor asked for says so with "01S02", and the query then has that one.
void TnmqMSSQLQuery::StatementExecuted(const DbStatement &statement) {
  for (const DbDiagnostic &warning : statement.warnings())
    if (warning.sqlState == QLatin1String("01S02")) cursorType_ = ctOpenForwardOnly;
}

void TnmqMSSQLQuery::fetch() {
  if (Active()) {
    Refresh();
    return;
  }
  // The type is kept before Open because StatementExecuted may lower it to forward-only while the
  // query opens.
  const TCursorType before = cursorType_;
  Open();
  // setMode always sets client location, so the warning appears only after SetCursorLocation chose
  // the server.
  if (cursorType_ == before || cursorLocation_ != clUseServer) return;
  // The SQL is cut to 100 characters and its line breaks become spaces, so the warning stays on
  // one line.
  LogInternalWarning(QStringLiteral("Warnung: Cursortyp wurde implizit angepasst: alt: ") + cursorTypeName(before) +
                     QStringLiteral(" neu: ") + cursorTypeName(cursorType_) + QStringLiteral(" SQL: ") +
                     replaceLineBreaks(SQLText().left(100), QLatin1Char(' ')));
}

void TnmqMSSQLQuery::logInfo() {
  LogDebugLine(QStringLiteral("Name           : ") + ClassName() + QStringLiteral("/") + Name());
  LogDebugLine(QStringLiteral("CommandTimeout : ") + QString::number(QueryTimeout()));
  LogDebugLine(QStringLiteral("CursorLocation : ") + QString::number(int(cursorLocation_)));
  LogDebugLine(QStringLiteral("CursorType     : ") + QString::number(int(cursorType_)));
  // This heading is written with no value after it.
  LogDebugLine(QStringLiteral("Poperties      : "));
}
