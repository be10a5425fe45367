// The embedded engine's explain plan.
#include "platform/db/oracle_explain_plan.h"

#include "platform/db/oracle_errors.h"
#include "platform/db/sqlite_driver.h"
#include "platform/db/sqlite_statement.h"

#include <QHash>
#include <QRegularExpression>

// writePlan fills only statement_id, timestamp, operation, options, object_name, id, parent_id,
// depth and position; it inserts no value for any other column.
const char *const kPlanTableDefinition =
    "CREATE TEMP TABLE plan_table (statement_id VARCHAR2(30), timestamp DATE, remarks VARCHAR2(80), "
    "operation VARCHAR2(30), options VARCHAR2(255), object_node VARCHAR2(128), object_owner VARCHAR2(30), "
    "object_name VARCHAR2(30), object_type VARCHAR2(30), optimizer VARCHAR2(255), id INTEGER, "
    "parent_id INTEGER, depth INTEGER, position INTEGER, cost INTEGER, cardinality INTEGER, bytes INTEGER, "
    "other_tag VARCHAR2(255), other CLOB)";

// Each Step's id is its index in the steps vector, so the root step is 0.
struct OracleExplainPlanStatement::Step {
  qint64 id = 0;
  qint64 parentId = -1;  // -1: the root
  int depth = 0;
  int position = 0;
  QString operation, options, objectName;
};

namespace {

// "SCAN person USING INDEX i (a=?)": operation SCAN, object PERSON, the
// rest with the operation as options. Other steps name no object.
void describe(const QString &detail, QString &operation, QString &options, QString &object) {
  // An optional "TABLE" word is accepted. "SEARCH person USING INDEX i (a=?)" gives operation
  // SEARCH, object PERSON and options "SEARCH USING INDEX i (a=?)".
  static const QRegularExpression access(QStringLiteral(R"(^(SCAN|SEARCH)\s+(?:TABLE\s+)?(\S+)(.*)$)"));
  if (const auto m = access.match(detail); m.hasMatch()) {
    operation = m.captured(1);
    object = m.captured(2).toUpper();
    options = (m.captured(1) + m.captured(3)).trimmed();
    return;
  }
  // Any other detail gives its first word as the operation and the whole detail as the options;
  // object is not set.
  operation = detail.section(QLatin1Char(' '), 0, 0);
  options = detail;
}

}  // namespace

OracleExplainPlanStatement::OracleExplainPlanStatement(SqliteConnection &connection, const QString &original,
                                                       const OracleStatement &rewritten)
    : connection_(connection),
      original_(original),
      statementId_(rewritten.planStatementId),
      explained_(rewritten.sql) {}

// The whole plan is read before anything is inserted, so a failed read inserts no rows.
bool OracleExplainPlanStatement::execute() {
  error_.clear();
  rowsAffected_ = 0;
  std::vector<Step> steps;
  return readPlan(steps) && writePlan(steps);
}

// SQLite's plan of the statement, below a root step for the statement.
bool OracleExplainPlanStatement::readPlan(std::vector<Step> &steps) {
  // The inner statement goes through the connection's rewrites again. Anything that does not
  // rewrite to plain SQL is rejected as ORA-00905.
  OracleStatement inner = connection_.rewrite(explained_);
  if (inner.kind != OracleStatement::Kind::Sql) {
    error_ = oracleError(905, QStringLiteral("missing keyword"));
    return false;
  }
  const QString prefix = QStringLiteral("EXPLAIN QUERY PLAN ");
  inner.sql.prepend(prefix);
  // The anchors shift by the length of the prefix, so offsets in errors still map back to the
  // caller's text.
  for (auto &anchor : inner.anchors) anchor.out += int(prefix.size());
  auto plan = SqliteStatement::create(connection_, explained_, inner, error_);
  if (!plan) return false;
  if (!plan->execute()) return (error_ = plan->lastError(), false);
  const QString verb = explained_.trimmed().section(QRegularExpression(QStringLiteral("\\s")), 0, 0).toUpper();
  // The root has id 0, no parent, depth 0 and position 1. "select * from t" gives the operation
  // "SELECT STATEMENT".
  steps.push_back({0, -1, 0, 1, verb + QStringLiteral(" STATEMENT"), QString(), QString()});
  QHash<qint64, size_t> stepOf;  // SQLite's id -> index in steps
  QHash<qint64, int> children;   // our id -> children so far
  while (plan->next()) {
    Step s;
    s.id = qint64(steps.size());
    // EXPLAIN QUERY PLAN returns the columns id, parent, notused and detail; this code reads
    // columns 0, 1 and 3.
    const qint64 parent = plan->value(1).toInt();
    const auto it = stepOf.constFind(parent);
    // A row whose parent id is not among the rows read so far is attached to the root at depth 1.
    s.parentId = it == stepOf.constEnd() ? 0 : steps[*it].id;
    s.depth = it == stepOf.constEnd() ? 1 : steps[*it].depth + 1;
    // The position counts siblings under the same parent, starting at 1.
    s.position = ++children[s.parentId];
    describe(plan->value(3).toText(), s.operation, s.options, s.objectName);
    stepOf.insert(plan->value(0).toInt(), steps.size());
    steps.push_back(s);
  }
  // next() returning false can mean either the end of the rows or a failure, so lastError tells
  // the two apart.
  if (plan->lastError().isError()) return (error_ = plan->lastError(), false);
  return true;
}

bool OracleExplainPlanStatement::writePlan(const std::vector<Step> &steps) {
  auto insert = connection_.prepare(QStringLiteral(
      "insert into plan_table (statement_id, timestamp, operation, options, object_name, id, parent_id, depth, "
      "position) values (:sid, sysdate, :op, :opt, :obj, :id, :parent, :depth, :pos)"));
  if (!insert) return (error_ = connection_.lastError(), false);
  for (const Step &s : steps) {
    // An empty statement id, empty options or empty object name binds as a default DbValue rather
    // than as an empty text.
    const DbValue none;
    insert->bindValue(0, statementId_.isEmpty() ? none : DbValue(statementId_));
    insert->bindValue(1, DbValue(s.operation));
    insert->bindValue(2, s.options.isEmpty() ? none : DbValue(s.options));
    insert->bindValue(3, s.objectName.isEmpty() ? none : DbValue(s.objectName));
    insert->bindValue(4, DbValue(s.id));
    // The root's parent of -1 also binds as the default DbValue.
    insert->bindValue(5, s.parentId < 0 ? none : DbValue(s.parentId));
    insert->bindValue(6, DbValue(s.depth));
    insert->bindValue(7, DbValue(s.position));
    // Rows are inserted one by one. A failure stops the loop, and rowsAffected_ still counts the
    // rows already inserted.
    if (!insert->execute()) return (error_ = insert->lastError(), false);
    ++rowsAffected_;
  }
  return true;
}
