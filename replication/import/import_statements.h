// The statements the row-wise import runs for a block, built from the
// parts the header grammar handed back (parseHeaderStatement) and the
// import's own words; nothing of the header's text is spliced in. Only the
// soft delete and the delete carry the header's WHERE, rendered from its
// checked tokens, and they run inside limits the database driver enforces.
#pragma once

#include <QString>

#include "platform/db/db_driver.h"
#include "replication/checks/import_limits.h"

struct THeaderStatement;
class TManagerTableGuard;
class TnmqCustomConnection;

// Empty when the subqueries of a header's WHERE read only the block's own
// table, tables the guard lets a header read, and tables of the
// installation's own that the guard lets this file fill (a record tree of
// definitions reads its definitions in the headers of their descriptions);
// otherwise the German refusal naming the table, the file and the block.
// Both roads ask it for every block, whether its WHERE runs or not.
QString headerReadRefusal(const THeaderStatement &header, const TManagerTableGuard &guard, const QString &fileName,
                          int block);

// "select * from <table> where 1 = 2": the table's columns, no rows.
QString importShapeSql(const QString &table);

// "select * from <table> where <key> = :ID": the rows of one key value.
QString importKeySql(const QString &table, const QString &key);

// Marks deleted the rows of the block's table that the checked WHERE
// selects (every row without a WHERE), with the alias the header gave the
// table, in the connection's dialect.
QString importSoftDeleteSql(TnmqCustomConnection *connection, const THeaderStatement &header);

// Deletes those rows.
QString importDeleteSql(TnmqCustomConnection *connection, const THeaderStatement &header);

// Where a write locks the whole database: the rowid of each row of the
// block's table that the checked WHERE selects (every row without a
// WHERE), and the value of keyColumn beside it unless that is empty, in
// rowid order and past the rowid after (0: from the first). The statement
// only reads.
QString importSelectedRowsSql(const THeaderStatement &header, const QString &keyColumn, qint64 after = 0);

// Marks deleted (write Update) or deletes (write Delete) one row of those,
// by its rowid (:R) and, unless keyColumn is empty, its key (:K, or a NULL
// key when nullKey), so that a row that took the rowid meanwhile stays.
QString importRowByRowidSql(TnmqCustomConnection *connection, const THeaderStatement &header,
                            DbUntrustedLimits::Write write, const QString &keyColumn, bool nullKey);

// How many times the longest value it can meet such a statement may hold
// (DbUntrustedLimits::valueCopies): a soft delete of a row reads the value
// for its WHERE and writes the row again, a few copies; a WHERE that names
// a long value in many places is refused long before it holds them all.
constexpr int kImportValueCopies = 4;

// The limits of such a statement: it reads the block's table and the
// tables its subqueries name, calls the functions its WHERE names and
// those of the import's own words, writes the block's table in the given
// way, and runs within importStatementBudgetMs, importTextLimitBytes and
// kImportValueCopies.
DbUntrustedLimits importStatementLimits(const THeaderStatement &header, DbUntrustedLimits::Write write);

// Runs sql with execSql while the limits are set on the connection's
// driver: for exactly that call, so nothing else the data layer sends
// meanwhile falls under them. The connection sends it as written (no
// comment removal on the way), so the server receives the checked text.
// True when the statement ran; otherwise the reason is in
// GloReconcileText, as execSql leaves it.
// The German refusal for the file's error row where a database error's
// text says such a statement passed its memory bound (ORA-04030); empty
// for any other text.
QString importMemoryRefusal(const QString &errorText);

bool execUntrustedSql(TnmqCustomConnection *connection, const QString &sql, const DbUntrustedLimits &limits);
