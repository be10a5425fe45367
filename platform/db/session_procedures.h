// The server procedures of the application database that every embedded
// session offers: nmq_sys.init_globalvars(mandant, user),
// nmq_sys.set_objcode(code) and nmq_sys.set_EnabledHistTrigger(flag). They
// keep their arguments in the session's OracleSessionGlobals. They are
// registered without the package, so another registration of the name wins.
#pragma once

class ProcedureRegistry;

void registerSessionProcedures(ProcedureRegistry &registry);
