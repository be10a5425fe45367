// TOraStoredProc: the one-parameter procedure call.
#include "data/ora_stored_proc.h"

#include <QRegularExpression>

#include "data/ora_session.h"
#include "foundation/small_text_routines.h"
#include "platform/exceptions.h"

namespace {

// The name goes into the statement text, so it must be a name and nothing
// more: identifiers joined by points.
bool isProcedureName(const QString &name) {
  static const QRegularExpression pattern(
      QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*(\\.[A-Za-z][A-Za-z0-9_$#]*){0,2}$"));
  return pattern.match(name).hasMatch();
}

}  // namespace

QString TOraStoredProc::CallText() const {
  return QStringLiteral("BEGIN ") + StoredProcName.trimmed() + QStringLiteral("(:p); END;");
}

void TOraStoredProc::ExecProc(const QString &value) {
  if (!isProcedureName(StoredProcName.trimmed()))
    throw Exception(QStringLiteral("Ungültiger Prozedurname: ") + StoredProcName);
  DbConnection &db = Session->Connection();
  std::unique_ptr<DbStatement> call = db.prepare(CallText());
  if (!call) throw Exception(db.lastError().text);
  const DbValue bound = isEmpty(value) ? DbValue() : DbValue(value);
  if (!call->bindValue(0, bound) || !call->execute()) throw Exception(call->lastError().text);
}
