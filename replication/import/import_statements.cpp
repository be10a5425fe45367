// The import's own statements for a block, and the limits of those that
// carry a header's WHERE.
#include "replication/import/import_statements.h"

#include <optional>

#include "data/custom_connection.h"
#include "data/db_utils.h"
#include "data/statements.h"
#include "foundation/context_values.h"
#include "platform/protocol_text.h"
#include "replication/checks/header_statement_check.h"
#include "replication/import/manager_tables.h"

namespace {

// Builds the SQL text the row-wise import runs for one block from the header's parsed parts and
// fixed words. It checks which tables a header's WHERE may read, and derives and applies the
// limits for the statements that carry that WHERE. execUntrustedSql wraps only its single execSql
// call in the driver's limits and in SendAsWrittenScope.
const QString crlf = QStringLiteral("\r\n");

// Returns sql unchanged when the header has no WHERE text, so the statement then covers every row;
// otherwise the condition starts on a line of its own.
QString withWhere(QString sql, const THeaderStatement &header) {
  const QString where = headerWhereText(header);
  if (!where.isEmpty()) sql += crlf + QStringLiteral("where ") + where;
  return sql;
}

// MS SQL names an aliased target by its alias and the table in a FROM.
bool aliasedOnMsSql(TnmqCustomConnection *connection, const THeaderStatement &header) {
  return !header.alias.isEmpty() && IsMSSQL(connection);
}

// The connection sends its statements as written while the scope lives:
// the server receives a statement as it was checked and built.
class SendAsWrittenScope {
 public:
  // Remembers the connection's setting before switching it on, and the destructor puts that value
  // back, so a nested scope leaves the outer setting as it found it; copying is forbidden so the
  // restore happens once.
  explicit SendAsWrittenScope(TnmqCustomConnection &connection)
      : connection_(connection), before_(connection.SendAsWritten()) {
    connection_.SetSendAsWritten(true);
  }
  ~SendAsWrittenScope() { connection_.SetSendAsWritten(before_); }
  SendAsWrittenScope(const SendAsWrittenScope &) = delete;
  SendAsWrittenScope &operator=(const SendAsWrittenScope &) = delete;

 private:
  TnmqCustomConnection &connection_;
  const bool before_;
};

}  // namespace

// Stops at the first subquery table that is neither the block's own table, readable by the guard,
// nor an installation table the guard would let this file fill (an empty Refusal); the text names
// that table.
QString headerReadRefusal(const THeaderStatement &header, const TManagerTableGuard &guard, const QString &fileName,
                          int block) {
  const QString own = plainTableName(header.table);
  const auto fills = [&](const QString &table) {
    return isManagerTable(table) && guard.Refusal(fileName, block, table).isEmpty();
  };
  for (const QString &table : header.whereTables)
    if (table != own && !guard.MayRead(table) && !fills(table))
      return QStringLiteral("Die Bedingung im Kopf der Transportdatei darf die Tabelle ") + table +
             QStringLiteral(" nicht lesen.") + crlf + headerBlockLine(fileName, block);
  return QString();
}

// 1 = 2 is never true, so the result carries the table's columns and no row.
QString importShapeSql(const QString &table) {
  return QStringLiteral("select * from ") + table + QStringLiteral(" where 1 = 2");
}

QString importKeySql(const QString &table, const QString &key) {
  return QStringLiteral("select * from ") + table + QStringLiteral(" where ") + key + QStringLiteral(" = :ID");
}

QString importSoftDeleteSql(TnmqCustomConnection *connection, const THeaderStatement &header) {
  if (!aliasedOnMsSql(connection, header))
    return softDeleteStatement(connection, header.tableWithAlias(), headerWhereText(header));
  // On MS SQL with an alias, the soft delete names the alias as its target with no condition; the
  // table follows in a FROM, and the WHERE comes after that.
  return withWhere(softDeleteStatement(connection, header.alias, QString()) + crlf + QStringLiteral("from ") +
                       header.tableWithAlias(),
                   header);
}

QString importDeleteSql(TnmqCustomConnection *connection, const THeaderStatement &header) {
  // With alias s on MS SQL this gives "delete s from …"; elsewhere it gives "delete from …", with
  // the WHERE after it either way.
  const QString target = aliasedOnMsSql(connection, header) ? header.alias + QLatin1Char(' ') : QString();
  return withWhere(QStringLiteral("delete ") + target + QStringLiteral("from ") + header.tableWithAlias(), header);
}

QString importSelectedRowsSql(const THeaderStatement &header, const QString &keyColumn, qint64 after) {
  const QString key = keyColumn.isEmpty() ? QString() : QStringLiteral(", ") + keyColumn;
  QString sql = QStringLiteral("select rowid") + key + QStringLiteral(" from ") + header.tableWithAlias();
  QStringList conditions;
  // Brackets keep the WHERE's own OR terms from binding to the rowid condition: WHERE x = 1, key
  // ID and after 100 give select rowid, ID from … where (x = 1 CR LF) and rowid > 100 order by
  // rowid.
  if (const QString where = headerWhereText(header); !where.isEmpty())
    conditions << QStringLiteral("(") + where + crlf + QStringLiteral(")");
  if (after > 0) conditions << QStringLiteral("rowid > ") + QString::number(after);
  if (!conditions.isEmpty()) sql += crlf + QStringLiteral("where ") + conditions.join(QStringLiteral(" and "));
  return sql + crlf + QStringLiteral("order by rowid");
}

QString importRowByRowidSql(TnmqCustomConnection *connection, const THeaderStatement &header,
                            DbUntrustedLimits::Write write, const QString &keyColumn, bool nullKey) {
  QString condition = QStringLiteral("rowid = :R");
  if (!keyColumn.isEmpty())
    condition += QStringLiteral(" and ") + keyColumn + (nullKey ? QStringLiteral(" is null") : QStringLiteral(" = :K"));
  if (write == DbUntrustedLimits::Write::Update) return softDeleteStatement(connection, header.table, condition);
  return QStringLiteral("delete from ") + header.table + QStringLiteral(" where ") + condition;
}

DbUntrustedLimits importStatementLimits(const THeaderStatement &header, DbUntrustedLimits::Write write) {
  DbUntrustedLimits limits;
  limits.writeTable = plainTableName(header.table);
  limits.write = write;
  limits.readTables << limits.writeTable;
  for (const QString &table : header.whereTables)
    if (!limits.readTables.contains(table)) limits.readTables << table;
  limits.functions = header.whereFunctions;
  // The soft delete's own date.
  if (write == DbUntrustedLimits::Write::Update && !limits.functions.contains(QStringLiteral("to_date")))
    limits.functions << QStringLiteral("to_date");
  limits.timeoutMs = importStatementBudgetMs();
  limits.textLimitBytes = importTextLimitBytes();
  limits.valueCopies = kImportValueCopies;
  return limits;
}

QString importMemoryRefusal(const QString &errorText) {
  // Only a text starting with ORA-04030 gets the refusal; >> 20 turns the floor's bytes into whole
  // megabytes, rounding down.
  if (!errorText.startsWith(QLatin1String("ORA-04030"))) return QString();
  return protocolText(u"Die Bedingung des Blocks braucht mehr Speicher, als eine Anweisung aus einer Transportdatei "
                      u"belegen darf: mehr als das %1-fache des längsten Werts, den sie lesen kann, zuzüglich %2 MB "
                      u"(%3).",
                      QString::number(kImportValueCopies), QString::number(kUntrustedMemoryFloorBytes >> 20),
                      errorText);
}

bool execUntrustedSql(TnmqCustomConnection *connection, const QString &sql, const DbUntrustedLimits &limits) {
  // The limits apply only when the connection has a driver, and sending as written only when the
  // connection is not null; both end after execSql returns, in reverse order of creation.
  std::optional<DbUntrustedScope> scope;
  if (DbConnection *driver = connectionDriver(connection)) scope.emplace(*driver, limits);
  std::optional<SendAsWrittenScope> asWritten;
  if (connection) asWritten.emplace(*connection);
  return execSql(connection, sql);
}
