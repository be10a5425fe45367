// The name under which the SQL-log viewer, a separate program, listens for
// the messages the system sends it.
#pragma once

#include <QString>

// The viewer's local socket name: its window caption "KAVOR SQL Log"
// unless another name was set.
QString sqlLogViewerName();
// Sets the name (blank: the caption again). The tests set a name of their
// own for each run, so that they neither reach nor disturb a running
// viewer, nor each other.
void setSqlLogViewerName(const QString &name);
