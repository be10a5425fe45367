// The registry of server procedures that anonymous blocks call.
#include "platform/db/procedure_registry.h"

#include "platform/db/session_procedures.h"

ProcedureRegistry::ProcedureRegistry() { registerSessionProcedures(*this); }

ProcedureRegistry &ProcedureRegistry::global() {
  static ProcedureRegistry registry;
  return registry;
}
