// Saving a datasource's pending changes and the small routines around it:
// the wrapper most callers use, the variant that fills the system columns
// on the client, the connection's own filling of them, and the question
// before pending changes are lost. apply_updates itself is declared with
// data_request in data/data_request.h.
#pragma once

#include <QString>

class TnmqCustomConnection;
class TnmqDatasource;

// apply_updates with mode "j" (refreshAfter) or "J" when the datasource is
// active; otherwise clears GloReconcileText, GloReconcileCode and
// GloReconcileNum and answers 0.
int apply_updates_ds(TnmqCustomConnection *connection, TnmqDatasource *datasource, bool refreshAfter);

// Fills the system columns of the current record (id, ins_/upd_user,
// ins_/upd_date), stores its checksum, and saves with apply_updates_ds(none,
// datasource, false) while the connection's own filling of the system
// columns is off; it is switched on again on every path, also when the save
// raises. Answers apply_updates_ds's result.
int apply_updates_sysfields(TnmqCustomConnection *connection, TnmqDatasource *datasource);

// Switches the connection's filling of the system columns in its update
// hook. False (nothing changed) when the connection is missing or not
// connected.
bool SetServerSystemFields(TnmqCustomConnection *connection, bool on);

// Asks through the choice dialog whether pending changes are saved: 0 save
// and go on, 1 drop and go on, 99 cancel the action.
int AskSaveChanges();
