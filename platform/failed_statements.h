// The statements that failed lately, so that a text for the operator can
// leave them out: a statement and the connection's timing belong to the
// protocol's detail and the SQL log, not to the error channel.
#pragma once

#include <QString>

// Notes a statement whose failure text carries it (after a line break).
// The last few statements of the process are kept.
void noteFailedStatement(const QString &statement);

// text without the noted statements that stand in it after a line break
// and without the connection's timing frames ("exec_sql: 00:00.001 " and
// its line break): what the error channel shows of a failure.
QString withoutStatements(const QString &text);
