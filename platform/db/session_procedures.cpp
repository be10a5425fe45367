// The session procedures of the embedded engine.
#include "platform/db/session_procedures.h"

#include "platform/db/oracle_errors.h"
#include "platform/db/procedure_registry.h"
#include "platform/db/sqlite_driver.h"

namespace {

// Oracle's answer to a call with the wrong number of arguments.
bool wrongArguments(const char *name, DbError &error) {
  // Oracle's error 6550 with the name in capitals: a wrong call of "set_objcode" reads "... in
  // call to 'SET_OBJCODE'". Returning false lets the caller return this directly as the
  // procedure's failure.
  error = oracleError(6550, QStringLiteral("wrong number or types of arguments in call to '%1'")
                                .arg(QString::fromLatin1(name).toUpper()));
  return false;
}

// The procedure as a DbProcedure that stores its arguments with store.
template <class Store>
DbProcedure sessionProcedure(const char *name, size_t arity, Store store) {
  return [name, arity, store](DbConnection &connection, const std::vector<DbValue> &arguments, DbError &error) {
    // The count is checked before store runs, so each store may read a[0] or a[1] without a bounds
    // check.
    if (arguments.size() != arity) return wrongArguments(name, error);
    // Only the embedded connection holds session globals; on any other connection a call with the
    // right count succeeds and stores nothing.
    if (auto *embedded = dynamic_cast<SqliteConnection *>(&connection))
      store(embedded->sessionGlobals(), arguments);
    return true;
  };
}

}  // namespace

void registerSessionProcedures(ProcedureRegistry &registry) {
  registry.add(QStringLiteral("init_globalvars"),
               sessionProcedure("init_globalvars", 2, [](OracleSessionGlobals &g, const std::vector<DbValue> &a) {
                 g.mandantSid = a[0];
                 g.userSid = a[1];
               }));
  registry.add(QStringLiteral("set_objcode"),
               sessionProcedure("set_objcode", 1, [](OracleSessionGlobals &g, const std::vector<DbValue> &a) {
                 g.objCode = a[0];
               }));
  // The registered name keeps its mixed case, while the error text is built from the lower-case
  // name and upper-cased, giving SET_ENABLEDHISTTRIGGER.
  registry.add(QStringLiteral("set_EnabledHistTrigger"),
               sessionProcedure("set_enabledhisttrigger", 1,
                                [](OracleSessionGlobals &g, const std::vector<DbValue> &a) {
                                  g.histTriggerEnabled = a[0];
                                }));
}
