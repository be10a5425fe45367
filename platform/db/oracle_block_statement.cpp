// Statements of the embedded engine that are not SQL for SQLite: alter
// session, commit, rollback and anonymous blocks.
#include "platform/db/oracle_block_statement.h"

#include "platform/db/oracle_errors.h"
#include "platform/db/procedure_registry.h"
#include "platform/db/sql_parameter_markers.h"
#include "platform/db/sqlite_driver.h"
#include "platform/db/sqlite_statement.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace {

// Oracle reports faults in a block as "line L, column C" (both from 1).
QString lineColumn(const QString &statement, int position) {
  const QString before = statement.left(position);
  const int line = int(before.count(QLatin1Char('\n'))) + 1;
  const int column = position - int(before.lastIndexOf(QLatin1Char('\n')));
  return QStringLiteral("line %1, column %2:").arg(line).arg(column);
}

bool isDdl(const OracleBlockPart &part) {
  // Anchored at the start of the part's statement text, so only a part whose text begins with one
  // of these verbs counts as DDL.
  static const QRegularExpression verb(QStringLiteral(R"(^(create|drop|alter)\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
  return part.kind == OracleBlockPart::Kind::Statement && verb.match(part.statement).hasMatch();
}

DbError notRunnable(const QString &statement, int position, const QString &what) {
  return oracleError(6550, lineColumn(statement, position) + QStringLiteral("\nPLS-00103: ") + what, position);
}

}  // namespace

DbError undeclaredProcedureError(const QString &statement, const OracleBlockPart &call) {
  return oracleError(6550,
                     lineColumn(statement, call.position) + QStringLiteral("\nPLS-00201: identifier '%1' must be declared")
                                                                .arg(call.name.toUpper()),
                     call.position);
}

OracleBlockStatement::OracleBlockStatement(SqliteConnection &connection, const QString &original,
                                           OracleStatement::Kind kind)
    : connection_(connection), original_(original), kind_(kind) {}

OracleBlockStatement::~OracleBlockStatement() = default;

std::unique_ptr<OracleBlockStatement> OracleBlockStatement::create(SqliteConnection &connection,
                                                                   const QString &original,
                                                                   const OracleStatement &rewritten,
                                                                   DbError &error) {
  // A block holding anything other than calls and statements is refused before any part is
  // prepared.
  if (rewritten.kind == OracleStatement::Kind::BadBlock) {
    error = notRunnable(original, rewritten.errorPosition,
                        QStringLiteral("only procedure calls and DML or DDL statements are supported in a block"));
    return nullptr;
  }
  std::unique_ptr<OracleBlockStatement> st(new OracleBlockStatement(connection, original, rewritten.kind));
  // Once DDL has been seen, later statements cannot be prepared yet, since SQLite prepares against
  // the current schema and a table the block creates does not exist until its DDL runs.
  bool afterDdl = false;
  for (const OracleBlockPart &part : rewritten.parts) {
    Part p{part, nullptr, {}};
    // The registry is checked here and again in runCall when the call runs.
    if (part.kind == OracleBlockPart::Kind::Call && !connection.procedures().find(part.name)) {
      error = undeclaredProcedureError(original, part);
      return nullptr;
    }
    const bool deferred = part.kind == OracleBlockPart::Kind::Statement && afterDdl;
    if (deferred)
      st->mapParameters(p, scanParameterMarkers(part.statement).names);
    else if (!st->prepareStatement(p, error))
      return nullptr;
    // Set after the current part is handled, so the DDL part itself is prepared now and only the
    // statements after it wait.
    afterDdl = afterDdl || isDdl(part);
    st->parts_.push_back(std::move(p));
  }
  return st;
}

// Prepares the part's statement: for a call, its arguments as a select
// list (literals, parameters and expressions all work, and nothing is
// pasted in). Error positions count in the block.
bool OracleBlockStatement::prepareStatement(Part &p, DbError &error) {
  const bool call = p.part.kind == OracleBlockPart::Kind::Call;
  // A call without arguments gets no statement, and runCall passes it an empty argument list.
  if (call && p.part.arguments.trimmed().isEmpty()) return true;
  const QString sql = call ? QStringLiteral("SELECT ") + p.part.arguments : p.part.statement;
  // "SELECT " is 7 characters, so an error at position n of sql maps to n + argumentsPosition - 7
  // in the block; e.g. arguments at 40 and an error at 9 give 42.
  const int offset = call ? p.part.argumentsPosition - 7 : p.part.position;
  const OracleStatement rewritten = connection_.rewrite(sql);
  if (rewritten.kind == OracleStatement::Kind::Refused) {
    error = oracleError(rewritten.errorCode, rewritten.errorText, rewritten.errorPosition + offset);
    return false;
  }
  if (rewritten.kind != OracleStatement::Kind::Sql) {
    error = notRunnable(original_, p.part.position, QStringLiteral("statement not supported in a block"));
    return false;
  }
  p.statement = SqliteStatement::create(connection_, sql, rewritten, error);
  if (!p.statement) {
    // A negative position means the error has none, and it stays unshifted.
    if (error.position >= 0) error.position += offset;
    return false;
  }
  QStringList names;
  for (int i = 0; i < p.statement->parameterCount(); ++i) names << p.statement->parameterName(i);
  mapParameters(p, names);
  return true;
}

// One block parameter per distinct name (case-insensitive); each "?" is
// one of its own.
void OracleBlockStatement::mapParameters(Part &p, const QStringList &names) {
  // Cleared so that re-mapping a deferred part at run time replaces its scanned mapping instead of
  // appending to it.
  p.parameterOf.clear();
  for (const QString &name : names) {
    auto it = std::find_if(parameters_.begin(), parameters_.end(), [&](const Parameter &q) {
      // An empty name is an unnamed "?", which never matches, so each one adds its own block
      // parameter; e.g. ":a ?" then ":A" yield parameters "a" and "" with the second part mapped
      // to 0.
      return !name.isEmpty() && q.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == parameters_.end()) it = parameters_.insert(parameters_.end(), Parameter{name, DbValue()});
    p.parameterOf.push_back(int(it - parameters_.begin()));
  }
}

QString OracleBlockStatement::parameterName(int index) const {
  return index >= 0 && index < parameterCount() ? parameters_[size_t(index)].name : QString();
}

bool OracleBlockStatement::bindValue(int index, const DbValue &value) {
  error_.clear();
  if (index < 0 || index >= parameterCount()) {
    error_.code = 1008;
    error_.text = QStringLiteral("ORA-01008: not all variables bound (no parameter %1)").arg(index);
    return false;
  }
  parameters_[size_t(index)].value = value;
  return true;
}

bool OracleBlockStatement::bindValue(const QString &name, const DbValue &value) {
  // A leading colon is optional, and an empty key matches nothing, so unnamed parameters can only
  // be bound by index.
  const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
  for (int i = 0; i < parameterCount(); ++i)
    if (!key.isEmpty() && parameters_[size_t(i)].name.compare(key, Qt::CaseInsensitive) == 0)
      return bindValue(i, value);
  error_.code = 1008;
  error_.text = QStringLiteral("ORA-01008: not all variables bound (no parameter :%1)").arg(name);
  return false;
}

bool OracleBlockStatement::runCall(Part &p) {
  std::vector<DbValue> arguments;
  if (p.statement) {
    // The first row of "SELECT <arguments>" supplies the procedure's arguments, in select-list
    // order.
    if (!p.statement->execute() || !p.statement->next()) {
      error_ = p.statement->lastError();
      return false;
    }
    for (int i = 0; i < p.statement->columnCount(); ++i) arguments.push_back(p.statement->value(i));
  }
  const DbProcedure *procedure = connection_.procedures().find(p.part.name);
  if (!procedure) {
    error_ = undeclaredProcedureError(original_, p.part);
    return false;
  }
  DbError failure;
  if ((*procedure)(connection_, arguments, failure)) return true;
  // A procedure that fails without filling failure is reported as ORA-06550 at the call's
  // position.
  error_ = failure.isError() ? failure
                             : oracleError(6550, lineColumn(original_, p.part.position) +
                                                     QStringLiteral("\nprocedure %1 failed").arg(p.part.name.toUpper()),
                                           p.part.position);
  return false;
}

bool OracleBlockStatement::runPart(Part &p) {
  // A statement after DDL of this block is prepared only now.
  if (p.part.kind == OracleBlockPart::Kind::Statement && !p.statement && !prepareStatement(p, error_)) return false;
  // Parameter i of the part's statement takes the value of block parameter parameterOf[i]; a
  // parameter never bound passes an empty DbValue.
  for (size_t i = 0; p.statement && i < p.parameterOf.size(); ++i) {
    if (!p.statement->bindValue(int(i), parameters_[size_t(p.parameterOf[i])].value)) {
      error_ = p.statement->lastError();
      return false;
    }
  }
  if (p.part.kind == OracleBlockPart::Kind::Call) return runCall(p);
  bool ok = p.statement->execute();
  // Rows are stepped through to the end so that a statement returning rows runs to completion;
  // errors met while stepping appear in lastError.
  while (ok && p.statement->next()) {
  }
  if (p.statement->lastError().isError()) {
    error_ = p.statement->lastError();
    return false;
  }
  // A negative count is taken as 0, and calls return before this line, so only statements add
  // rows.
  rowsAffected_ += std::max<qint64>(0, p.statement->rowsAffected());
  return true;
}

// All or nothing, inside or outside the caller's transaction.
bool OracleBlockStatement::runParts() {
  sqlite3 *db = connection_.handle();
  // In SQLite a savepoint outside a transaction begins one that its RELEASE commits, and inside
  // the caller's transaction it nests, which gives the all-or-nothing behaviour in both cases.
  if (sqlite3_exec(db, "SAVEPOINT nmq_block", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error_ = oracleError(QString::fromUtf8(sqlite3_errmsg(db)), original_, -1);
    return false;
  }
  bool ok = true;
  for (Part &p : parts_) {
    ok = runPart(p);
    if (!ok) break;
  }
  if (!ok) {
    rowsAffected_ = 0;
    // The rows count is zeroed, so a failed block reports none.
    sqlite3_exec(db, "ROLLBACK TO nmq_block", nullptr, nullptr, nullptr);
    connection_.noteWrite();  // its DDL is undone too
  }
  // ROLLBACK TO keeps the savepoint open, so RELEASE is needed on both paths to drop it.
  sqlite3_exec(db, "RELEASE nmq_block", nullptr, nullptr, nullptr);
  return ok;
}

bool OracleBlockStatement::execute() {
  error_.clear();
  // Reset for each execution, so Commit, Rollback and alter session report 0 rows.
  rowsAffected_ = 0;
  switch (kind_) {
    case OracleStatement::Kind::Commit:
      if (!connection_.commit()) error_ = connection_.lastError();
      break;
    case OracleStatement::Kind::Rollback:
      if (!connection_.rollback()) error_ = connection_.lastError();
      break;
    case OracleStatement::Kind::Block:
      return runParts();
    default:
      break;  // alter session: accepted, nothing to change
  }
  return !error_.isError();
}

bool OracleBlockStatement::executeBatch(const DbBatch &batch) {
  qint64 total = 0;
  // Values are row-major: row r, column c sits at r * columnCount + c, e.g. with 3 columns row 2
  // column 1 is index 7. Columns bind to block parameters by index. Each row runs the whole block
  // under its own savepoint, so rows before a failing one stay applied, and rowsAffected then
  // holds only the failing row's 0.
  for (int r = 0; r < batch.rowCount(); ++r) {
    for (int c = 0; c < batch.columnCount; ++c)
      if (!bindValue(c, batch.values[size_t(r) * size_t(batch.columnCount) + size_t(c)])) return false;
    if (!execute()) return false;
    total += rowsAffected_;
  }
  rowsAffected_ = total;
  return true;
}
