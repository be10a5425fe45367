// The SQL protocol of data requests: the KVD_D92 row and the plan.
#include "data/sql_protocol.h"

#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/db_utils.h"
#include "data/default_connection.h"
#include "data/sql_dialect.h"
#include "data/sql_protocol_source.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/message_output.h"
#include "foundation/string_routines.h"
#include "foundation/system_information.h"
#include "foundation/text_values.h"
#include "foundation/token_routines.h"
#include "platform/db/db_driver.h"

#include <QHash>

namespace {

// Every built statement and plan text uses CR LF as its line break.
const QString kCrLf = QStringLiteral("\r\n");

// How a column gets its value in the INSERT: Guid through sys_guid(), InsDate and UpdDate through
// sysdate, and Text and Number through a bound ":NAME" parameter. Text and Number build the same
// statement text.
enum class Bound { Guid, Text, Number, InsDate, UpdDate };

struct Column {
  const char *name;
  Bound kind;
};

// In the order of the INSERT.
const Column kColumns[] = {
    {"ID", Bound::Guid},          {"CODE", Bound::Text},        {"BEZ", Bound::Text},
    {"BEM", Bound::Text},         {"WIN_USER_NAME", Bound::Text}, {"WIN_COMP_NAME", Bound::Text},
    {"SESSION_ID", Bound::Text},  {"OBJ_CODE", Bound::Text},    {"DAUER_BEFORE", Bound::Text},
    {"DAUER_DATA_REQUEST", Bound::Number}, {"DAUER_OPEN", Bound::Number}, {"DAUER_AFTER", Bound::Number},
    {"DAUER", Bound::Number},     {"ANZAHL", Bound::Number},    {"SQL_TEXT", Bound::Text},
    {"SQL_FILTER", Bound::Text},  {"SQL_ERROR", Bound::Text},   {"S1711_SID", Bound::Number},
    {"COST", Bound::Number},      {"EXPLAIN_PLAN", Bound::Text}, {"MANDANT", Bound::Number},
    {"INS_DATE", Bound::InsDate}, {"INS_USER", Bound::Number},  {"UPD_DATE", Bound::UpdDate},
    {"UPD_USER", Bound::Number},
};

// Dereferences nmqContext() without a check, so writeSqlProtocol tests for a context before any of
// the helpers below reach it.
TnmqContext &context() { return *nmqContext(); }

// A number for an unquoted column: null when the text is none.
DbValue number(const QString &text) {
  // " 42 " gives 42, while "" or "12ms" gives a null value, so an unreadable time is stored as
  // NULL rather than 0.
  bool ok = false;
  const qint64 n = text.trimmed().toLongLong(&ok);
  return ok ? DbValue(n) : DbValue();
}

// Cuts only whole CR LF pairs from the end: "a\r\n\r\n" becomes "a", but a trailing lone "\n"
// stays.
QString withoutTrailingLineBreaks(QString text) {
  while (text.endsWith(kCrLf)) text.chop(2);
  return text;
}

// Failures of the protocol go only to the debug channel, never to the user or the connection's
// error state, so a failed row cannot disturb the request it records.
void reportFailure(TnmqCustomConnection *connection, const QString &text) {
  LogDebugLine(QStringLiteral("SQL-Protokoll: ") + text, connection);
}

// Runs one statement with bound values on the connection's driver; no
// macros, no commit, no change of the error state. False with the reason
// on the debug channel.
bool runBound(TnmqCustomConnection *connection, const QString &sql, const QHash<QString, DbValue> &values) {
  // Values are bound by name, so the order of the hash does not matter; each key must match a
  // ":NAME" in sql.
  DbConnection *db = connectionDriver(connection);
  if (!db) {
    reportFailure(connection, QStringLiteral("keine Datenbankverbindung"));
    return false;
  }
  std::unique_ptr<DbStatement> st = db->prepare(sql);
  if (!st) {
    reportFailure(connection, db->lastError().text + kCrLf + sql);
    return false;
  }
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) st->bindValue(it.key(), it.value());
  if (st->execute()) return true;
  reportFailure(connection, st->lastError().text + kCrLf + sql);
  return false;
}

// The plan rows for GloSSID: "plan_plus_exp" per row, in order.
QStringList planRows(TnmqCustomConnection *connection) {
  DbConnection *db = connectionDriver(connection);
  if (!db) return {};
  // The whole quoted token '::SSID::', quotes included, becomes the parameter ":SSID" at both of
  // its places, so the session id needs no quoting here.
  std::unique_ptr<DbStatement> st = db->prepare(planTableSql().replace(QStringLiteral("'::SSID::'"), QStringLiteral(":SSID")));
  // The comma expression reports first and then returns an empty list, which readPlan treats as
  // having no plan.
  if (!st) return (reportFailure(connection, db->lastError().text), QStringList());
  st->bindValue(QStringLiteral("SSID"), DbValue(gloParamStr(QStringLiteral("GloSSID"))));
  QStringList rows;
  // Column 0 is the step id, and column 1 is the indented text plan_plus_exp.
  if (st->execute())
    while (st->next()) rows << st->value(1).toText();
  // An error part way through fetching is reported, but the rows fetched before it are still
  // returned.
  if (st->lastError().isError()) reportFailure(connection, st->lastError().text);
  return rows;
}

// COST and EXPLAIN_PLAN from the plan rows.
void readPlan(TnmqCustomConnection *connection, QHash<QString, DbValue> &values) {
  const QStringList rows = planRows(connection);
  if (rows.isEmpty()) return;
  // The first row is the root step (id 0 comes first by "order by id"), which carries the total
  // cost.
  QString first = rows.first();
  // A root text such as " (cost=12 card=3 bytes=90)" becomes "\r\ncost=12\r\ncard=3\r\nbytes=90",
  // one name=value pair per line, so getTextValue can read "cost", with "0" when it is absent.
  first.remove(QLatin1Char('(')).remove(QLatin1Char(')')).replace(QLatin1Char(' '), kCrLf);
  QString cost;
  getTextValue(first, QStringLiteral("cost"), QStringLiteral("0"), QStringLiteral("="), cost);
  // A cost that is not a number is stored as 0, not NULL.
  values.insert(QStringLiteral("COST"), number(cost).isNull() ? DbValue(0) : number(cost));
  // The rows are joined with CR LF, and any break at the end is removed.
  values.insert(QStringLiteral("EXPLAIN_PLAN"), withoutTrailingLineBreaks(rows.join(kCrLf) + kCrLf));
}

// A threshold of 0 or less means no limit. With GloSQLProtMinTime 500, a total of "320" writes no
// row; with GloSQLProtMinAnz 10, fewer than 10 rows write none.
bool rowIsDue(const QString &total, const QString &rows) {
  const int minTime = context().GetGloParamInt(QStringLiteral("GloSQLProtMinTime"), 0);
  const int minRows = context().GetGloParamInt(QStringLiteral("GloSQLProtMinAnz"), 0);
  if (minTime > 0 && strToIntSafe(total) < minTime) return false;
  if (minRows > 0 && strToIntSafe(rows) < minRows) return false;
  return true;
}

}  // namespace

// The INSERT is built from kColumns so that names and values keep the same order. The first entry
// is led by two blanks and each later one by ", ". Guid and the two dates become SQL expressions,
// and every other column becomes ":NAME", e.g. "  ID \r\n, CODE \r\n…" against "  sys_guid() \r\n,
// :CODE\r\n…". The hash in writeSqlProtocol holds one value for each of these parameters.
QString sqlProtocolInsert() {
  QString names, values;
  bool first = true;
  for (const Column &c : kColumns) {
    const QString name = QLatin1String(c.name);
    names += (first ? QStringLiteral("  ") : QStringLiteral(", ")) + name + QLatin1Char(' ') + kCrLf;
    switch (c.kind) {
      case Bound::Guid: values += QStringLiteral("  sys_guid() ") + kCrLf; break;
      case Bound::InsDate: values += QStringLiteral(", sysdate ") + kCrLf; break;
      case Bound::UpdDate: values += QStringLiteral(", sysdate") + kCrLf; break;
      default: values += QStringLiteral(", :") + name + kCrLf; break;
    }
    first = false;
  }
  return QStringLiteral("INSERT INTO KVD_D92 ( ") + kCrLf + names + QStringLiteral(") VALUES ( ") + kCrLf + values +
         QStringLiteral(") ");
}

// Only the two request kinds shown carry a report id. For "Report - Abfrage#4711#Kunden", the
// second "#" token " 4711" is trimmed to 4711. Any other comment, or a token that is not a number,
// gives -1.
qint64 s1711SidOfComment(const QString &comment) {
  if (!comment.startsWith(QLatin1String("Report - Abfrage")) &&
      !comment.startsWith(QLatin1String("Listenansicht - Abfrage")))
    return -1;
  bool ok = false;
  const qint64 sid = getToken(comment, QStringLiteral("#"), 2).trimmed().toLongLong(&ok);
  return ok ? sid : -1;
}

// The plan steps are walked as a tree from id 0 through parent_id, indented two blanks per level.
// '::SSID::' must be replaced before the query runs, as planRows does.
QString planTableSql() {
  return QStringLiteral(
      "select \r\n"
      "  id   \r\n"
      " ,lpad(' ', 2 * (level-1))|| \r\n"
      "        decode(other_tag,null, '', '*' ) || \r\n"
      "        decode(options,null,'', ' (' || options  || ')') || \r\n"
      "        decode(object_name,null, '', ' of ''' || object_name || '''') || \r\n"
      "        decode(object_type,null, '', ' ' || object_type || ') ' ) || \r\n"
      "        -- decode(id, 0, decode(optimizer,null, '', ' optimizer=' || optimizer)) || \r\n"
      "        decode(cost,null,'',' (cost=' ||cost|| \r\n"
      "        decode(cardinality,null,'',' card='||cardinality)|| \r\n"
      "        decode(bytes,null,'',' bytes='||bytes)||')') plan_plus_exp \r\n"
      "        -- ,object_node object_node_plus_exp \r\n"
      "from plan_table \r\n"
      "  start with id = 0 and statement_id = '::SSID::' \r\n"
      "  connect by prior id = parent_id and statement_id = '::SSID::' \r\n"
      "order by id,position");
}

// The old plan rows of the same statement id are deleted first, so the rows read afterwards belong
// only to this statement. The result is false when either step fails, and nothing is committed.
bool explainPlan(TnmqCustomConnection *connection, const QString &statement) {
  const QString ssid = gloParamStr(QStringLiteral("GloSSID"));
  if (!runBound(connection, QStringLiteral("delete plan_table where statement_id = :SSID"),
                {{QStringLiteral("SSID"), DbValue(ssid)}}))
    return false;
  // The statement id is part of the syntax here, so it goes in as a literal.
  QString literal = ssid;
  // Quotes are doubled so that an id like a'b becomes the literal 'a''b' and cannot end it early.
  literal.replace(QLatin1Char('\''), QStringLiteral("''"));
  return runBound(connection,
                  QStringLiteral("explain plan SET statement_id = '") + literal + QStringLiteral("' FOR") + kCrLf +
                      statement,
                  {});
}

int writeSqlProtocol(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &comment,
                     const QString &before, const QString &dataRequest, const QString &open,
                     const QString &after, const QString &total, const QString &rows) {
  // -1 when there is no context or GloSQLProt is off. Without the context check, context() would
  // dereference null.
  if (!nmqContext() || !context().GetGloParamBool(QStringLiteral("GloSQLProt"), false)) return -1;
  // -2 only when a default connection exists and it is another one; when none exists, any
  // connection is logged.
  if (DefaultConnection() && DefaultConnection() != connection) return -2;
  if (!rowIsDue(total, rows)) return -1;
  // The counter advances only for rows that are due. Request 7 gets CODE GloSGUID + ".7".
  const int n = context().GetGloParamInt(QStringLiteral("GloDatarequestNum"), 0) + 1;
  context().SetGloParamInt(QStringLiteral("GloDatarequestNum"), n);

  const TSqlProtocolSource source = sqlProtocolSource(datasource);
  QString sqlText = source.lastSql;
  // The stored text and the text handed to explainPlan are the same: comments are removed (hints
  // kept) and trailing line breaks are cut.
  sqlText = withoutTrailingLineBreaks(removeSqlCommentsKeepHints(sqlText));
  const QString user = gloParamStr(QStringLiteral("GloUserSID"));
  // Holds exactly the parameters of sqlProtocolInsert. COST 0 and an empty EXPLAIN_PLAN stay
  // unless readPlan overwrites them, and S1711_SID is -1 when the comment names no report.
  QHash<QString, DbValue> values{
      {QStringLiteral("CODE"), gloParamStr(QStringLiteral("GloSGUID")) + QLatin1Char('.') + intToStr10(n)},
      {QStringLiteral("BEZ"), comment},
      {QStringLiteral("BEM"), QStringLiteral("Erzeugt aus data_request")},
      {QStringLiteral("WIN_USER_NAME"), getUserName()},
      {QStringLiteral("WIN_COMP_NAME"), getComputerName()},
      {QStringLiteral("SESSION_ID"), gloParamStr(QStringLiteral("GloSSID"))},
      {QStringLiteral("OBJ_CODE"), source.objCode.isEmpty() ? gloParamStr(QStringLiteral("Obj_Code")) : source.objCode},
      {QStringLiteral("DAUER_BEFORE"), before},
      {QStringLiteral("DAUER_DATA_REQUEST"), number(dataRequest)},
      {QStringLiteral("DAUER_OPEN"), number(open)},
      {QStringLiteral("DAUER_AFTER"), number(after)},
      {QStringLiteral("DAUER"), number(total)},
      {QStringLiteral("ANZAHL"), DbValue(source.recordCount)},
      {QStringLiteral("SQL_TEXT"), sqlText},
      {QStringLiteral("SQL_FILTER"), QString()},
      {QStringLiteral("SQL_ERROR"), gloParamStr(QStringLiteral("GloReconcileText"))},
      {QStringLiteral("S1711_SID"), DbValue(s1711SidOfComment(comment))},
      {QStringLiteral("COST"), DbValue(0)},
      {QStringLiteral("EXPLAIN_PLAN"), QString()},
      {QStringLiteral("MANDANT"), number(gloParamStr(QStringLiteral("GloMandantSID")))},
      {QStringLiteral("INS_USER"), number(user)},
      {QStringLiteral("UPD_USER"), number(user)},
  };
  // "explain plan" is Oracle syntax and is skipped on MS SQL Server. A failed explain only leaves
  // the defaults; the row is still written.
  if (!connection->IsMSSQL() && context().GetGloParamBool(QStringLiteral("GloSQLProtExplainPlan"), false) &&
      explainPlan(connection, sqlText))
    readPlan(connection, values);
  QString insert = sqlProtocolInsert();
  try {
    // The INSERT is written for Oracle (sys_guid, sysdate), so on MS SQL Server it goes through
    // the system library's converter in mode 1. A loader or converter failure counts as a failed
    // row (1).
    if (connection->IsMSSQL()) insert = sqlConvertBySysDll(insert, 1);
  } catch (const Exception &e) {
    reportFailure(connection, e.Message());
    return 1;
  }
  return runBound(connection, insert, values) ? 0 : 1;
}

void installSqlProtocol() {
  setSqlProtocolHook([](TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &comment,
                        const QString &before, const QString &dataRequest, const QString &open,
                        const QString &after, const QString &total, const QString &rows) {
    // The hook ignores the result code; failures have already reached the debug channel.
    writeSqlProtocol(connection, datasource, comment, before, dataRequest, open, after, total, rows);
  });
}
