// The identity of an installation: what tells the files of its runs from
// another installation's where participants of both write into one output
// folder (two clients whose server participant has the same folder, say).
// It needs no storage and no setting: a short hash of the host name and
// the canonical path of the program ini, whose lock already makes one
// installation of it (one pass at a time). It changes when the program ini
// moves or the host is renamed (a standby taking over); what a run staged
// under an earlier identity is still settled by its participant's next run,
// as the database keeps with each stamp the identity that staged the run
// (see TArchiveOutbox::Settle and replication/bookkeeping/stamped_runs.h).
#pragma once

#include <QString>

// Sixteen lower-case hexadecimal digits for the program ini programIni (a
// path): the same for every path that leads to the same file on this host,
// another for another file or host.
QString installationIdentity(const QString &programIni);
