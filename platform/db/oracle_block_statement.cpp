// Statements of the embedded engine that are not SQL for SQLite: alter
// session, commit, rollback and anonymous blocks of procedure calls.
#include "platform/db/oracle_block_statement.h"

#include "platform/db/oracle_errors.h"
#include "platform/db/procedure_registry.h"
#include "platform/db/sqlite_driver.h"
#include "platform/db/sqlite_statement.h"

namespace {

// Oracle reports faults in a block as "line L, column C" (both from 1).
QString lineColumn(const QString &statement, int position) {
  const QString before = statement.left(position);
  const int line = int(before.count(QLatin1Char('\n'))) + 1;
  const int column = position - int(before.lastIndexOf(QLatin1Char('\n')));
  return QStringLiteral("line %1, column %2:").arg(line).arg(column);
}

}  // namespace

DbError undeclaredProcedureError(const QString &statement, const OracleProcedureCall &call) {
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
  if (rewritten.kind == OracleStatement::Kind::BadBlock) {
    error = oracleError(6550,
                        lineColumn(original, rewritten.errorPosition) +
                            QStringLiteral("\nPLS-00103: only procedure calls are supported in a block"),
                        rewritten.errorPosition);
    return nullptr;
  }
  std::unique_ptr<OracleBlockStatement> st(new OracleBlockStatement(connection, original, rewritten.kind));
  for (const OracleProcedureCall &call : rewritten.calls) {
    if (!connection.procedures().find(call.name)) {
      error = undeclaredProcedureError(original, call);
      return nullptr;
    }
    Call c{call, nullptr};
    if (!call.arguments.trimmed().isEmpty()) {
      // The arguments are evaluated as a select list: literals, bound
      // parameters and expressions all work, and nothing is pasted in.
      const QString select = QStringLiteral("SELECT ") + call.arguments;
      c.arguments = SqliteStatement::create(connection, select, rewriteOracleStatement(select), error);
      if (!c.arguments) {
        if (error.position >= 0) error.position += call.argumentsPosition - 7;
        return nullptr;
      }
    }
    st->calls_.push_back(std::move(c));
  }
  // One block parameter per distinct name, bound into every call using it.
  for (size_t k = 0; k < st->calls_.size(); ++k) {
    SqliteStatement *args = st->calls_[k].arguments.get();
    for (int i = 0; args && i < args->parameterCount(); ++i) {
      const QString name = args->parameterName(i);
      auto it = std::find_if(st->parameters_.begin(), st->parameters_.end(), [&](const Parameter &p) {
        return !name.isEmpty() && p.name.compare(name, Qt::CaseInsensitive) == 0;
      });
      if (it == st->parameters_.end()) it = st->parameters_.insert(st->parameters_.end(), Parameter{name, {}});
      it->targets.emplace_back(k, i);
    }
  }
  return st;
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
  for (const auto &[call, i] : parameters_[size_t(index)].targets) {
    SqliteStatement &args = *calls_[call].arguments;
    if (!args.bindValue(i, value)) {
      error_ = args.lastError();
      return false;
    }
  }
  return true;
}

bool OracleBlockStatement::bindValue(const QString &name, const DbValue &value) {
  const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
  for (int i = 0; i < parameterCount(); ++i)
    if (!key.isEmpty() && parameters_[size_t(i)].name.compare(key, Qt::CaseInsensitive) == 0)
      return bindValue(i, value);
  error_.code = 1008;
  error_.text = QStringLiteral("ORA-01008: not all variables bound (no parameter :%1)").arg(name);
  return false;
}

bool OracleBlockStatement::runCall(Call &call) {
  std::vector<DbValue> arguments;
  if (call.arguments) {
    if (!call.arguments->execute() || !call.arguments->next()) {
      error_ = call.arguments->lastError();
      return false;
    }
    for (int i = 0; i < call.arguments->columnCount(); ++i) arguments.push_back(call.arguments->value(i));
  }
  const DbProcedure *procedure = connection_.procedures().find(call.call.name);
  if (!procedure) {
    error_ = undeclaredProcedureError(original_, call.call);
    return false;
  }
  DbError failure;
  if ((*procedure)(connection_, arguments, failure)) return true;
  error_ = failure.isError() ? failure
                             : oracleError(6550, lineColumn(original_, call.call.position) +
                                                     QStringLiteral("\nprocedure %1 failed").arg(call.call.name.toUpper()),
                                           call.call.position);
  return false;
}

bool OracleBlockStatement::execute() {
  error_.clear();
  switch (kind_) {
    case OracleStatement::Kind::Commit:
      if (!connection_.commit()) error_ = connection_.lastError();
      break;
    case OracleStatement::Kind::Rollback:
      if (!connection_.rollback()) error_ = connection_.lastError();
      break;
    case OracleStatement::Kind::Block:
      for (Call &call : calls_)
        if (!runCall(call)) return false;
      break;
    default:
      break;  // alter session: accepted, nothing to change
  }
  return !error_.isError();
}

bool OracleBlockStatement::executeBatch(const DbBatch &batch) {
  for (int r = 0; r < batch.rowCount(); ++r) {
    for (int c = 0; c < batch.columnCount; ++c)
      if (!bindValue(c, batch.values[size_t(r) * size_t(batch.columnCount) + size_t(c)])) return false;
    if (!execute()) return false;
  }
  return true;
}
