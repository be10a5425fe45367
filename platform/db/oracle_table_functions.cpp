// Table functions for the embedded engine: "TABLE(f(args))" becomes the
// eponymous virtual table nmq_table_function, whose hidden columns take the
// function's name and up to kMaxArguments arguments, and whose one visible
// column COLUMN_VALUE holds the rows the registered function answers.
#include "platform/db/oracle_table_functions.h"

#include "platform/db/server_function_registry.h"
#include "platform/db/sqlite_callback_guard.h"
#include "platform/db/stored_date.h"

#include <sqlite3.h>

namespace {

constexpr int kMaxArguments = 8;
// Column 0 is COLUMN_VALUE and column 1 is fn, so a hidden column's index is its column minus 1:
// fn is 0, a0 is 1, and a2 (column 4) is 3.
constexpr int kNameColumn = 1;  // after COLUMN_VALUE

// base comes first so that the sqlite3_vtab pointer SQLite hands back can be cast to
// FunctionTable; registry is borrowed from registerOracleTableFunctions.
struct FunctionTable {
  sqlite3_vtab base;
  const ServerFunctionRegistry *registry;
};

// filterRows fills rows, and at indexes the current one; the cursor is at its end once at reaches
// rows.size().
struct FunctionCursor {
  sqlite3_vtab_cursor base;
  std::vector<DbValue> rows;
  size_t at = 0;
};

// Converts by the value's storage type; text is read with its byte count, not up to a NUL.
DbValue valueOf(sqlite3_value *v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return DbValue(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return DbValue(sqlite3_value_double(v));
    case SQLITE_BLOB:
      return DbValue(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    case SQLITE_NULL: return DbValue();
    default:
      return DbValue(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
  }
}

// The earlier message is freed first, because SQLite owns zErrMsg as its own allocation; "%s"
// keeps a '%' in text from being read as a format.
void setError(sqlite3_vtab *table, const QString &text) {
  sqlite3_free(table->zErrMsg);
  table->zErrMsg = sqlite3_mprintf("%s", text.toUtf8().constData());
}

// The methods that allocate or call a registered function answer an
// exception as an error code (sqlite_callback_guard.h).
int connectTable(sqlite3 *db, void *aux, sqlite3_vtab **out) {
  // Builds "CREATE TABLE x(COLUMN_VALUE, fn HIDDEN, a0 HIDDEN, ..., a7 HIDDEN)": fn is column 1
  // and the arguments are columns 2 to 9.
  QByteArray ddl = "CREATE TABLE x(COLUMN_VALUE, fn HIDDEN";
  for (int i = 0; i < kMaxArguments; ++i) ddl += ", a" + QByteArray::number(i) + " HIDDEN";
  ddl += ")";
  const int rc = sqlite3_declare_vtab(db, ddl.constData());
  if (rc != SQLITE_OK) return rc;
  auto *table = new FunctionTable{};
  table->registry = static_cast<const ServerFunctionRegistry *>(aux);
  *out = &table->base;
  return SQLITE_OK;
}

// kModule leaves xCreate null, so the table is eponymous only: SQLite connects it under the
// module's name.
int connect(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **out, char **) noexcept {
  return sqliteGuardedCode(SQLITE_ERROR, SQLITE_NOMEM, [&] { return connectTable(db, aux, out); });
}

int disconnect(sqlite3_vtab *table) {
  delete reinterpret_cast<FunctionTable *>(table);
  return SQLITE_OK;
}

// The name and the arguments are equality constraints on the hidden
// columns; they reach xFilter in column order.
int bestIndex(sqlite3_vtab *, sqlite3_index_info *info) {
  // byColumn[h] is the constraint that fixes hidden column h by equality, or -1 when none does.
  int byColumn[kMaxArguments + 1];
  std::fill(std::begin(byColumn), std::end(byColumn), -1);
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto &c = info->aConstraint[i];
    const int hidden = c.iColumn - kNameColumn;
    // Constraints on COLUMN_VALUE and non-equality ones are skipped; an unusable equality on a
    // hidden column rejects this plan, so SQLite looks for one where the value is known.
    if (hidden < 0 || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    if (!c.usable) return SQLITE_CONSTRAINT;
    byColumn[hidden] = i;
  }
  // Without a function name there is nothing to call.
  if (byColumn[0] < 0) return SQLITE_CONSTRAINT;
  int argv = 0;
  // Numbering stops at the first hidden column without a constraint, so argv holds fn, then the
  // leading arguments in column order; SQLite binds a table-valued call's arguments to the hidden
  // columns from fn onward.
  for (int hidden = 0; hidden <= kMaxArguments && byColumn[hidden] >= 0; ++hidden) {
    info->aConstraintUsage[byColumn[hidden]].argvIndex = ++argv;
    info->aConstraintUsage[byColumn[hidden]].omit = 1;
  }
  // filter ignores idxNum and reads the count from argc.
  info->idxNum = argv;
  info->estimatedCost = 10;
  info->estimatedRows = 10;
  return SQLITE_OK;
}

int openCursor(sqlite3_vtab *, sqlite3_vtab_cursor **out) noexcept {
  return sqliteGuardedCode(SQLITE_ERROR, SQLITE_NOMEM, [&] {
    *out = &(new FunctionCursor{})->base;
    return SQLITE_OK;
  });
}

int closeCursor(sqlite3_vtab_cursor *cursor) {
  delete reinterpret_cast<FunctionCursor *>(cursor);
  return SQLITE_OK;
}

int filterRows(sqlite3_vtab_cursor *base, int argc, sqlite3_value **argv) {
  auto *cursor = reinterpret_cast<FunctionCursor *>(base);
  auto *table = reinterpret_cast<FunctionTable *>(base->pVtab);
  // SQLite may call xFilter again on the same cursor, for example in the inner loop of a join, so
  // earlier rows are dropped.
  cursor->rows.clear();
  cursor->at = 0;
  // argv[0] is fn, because bestIndex gave it argvIndex 1.
  const QString name = valueOf(argv[0]).toText();
  const DbTableFunction *function = table->registry->find(name);
  if (!function) {
    setError(base->pVtab, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name.toUpper()));
    return SQLITE_ERROR;
  }
  std::vector<DbValue> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(valueOf(argv[i]));
  DbError error;
  // The function appends its rows straight to the cursor; when it fails, its error text becomes
  // the statement's message.
  if (!(*function)(arguments, cursor->rows, error)) {
    setError(base->pVtab, error.text);
    return SQLITE_ERROR;
  }
  return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor *base, int, const char *, int argc, sqlite3_value **argv) noexcept {
  return sqliteGuardedCode(SQLITE_ERROR, SQLITE_NOMEM, [&] { return filterRows(base, argc, argv); });
}

int next(sqlite3_vtab_cursor *base) {
  ++reinterpret_cast<FunctionCursor *>(base)->at;
  return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor *base) {
  const auto *cursor = reinterpret_cast<FunctionCursor *>(base);
  return cursor->at >= cursor->rows.size();
}

void resultText(sqlite3_context *ctx, const QString &text) {
  const QByteArray utf8 = text.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is gone on return.
  sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

int columnValue(sqlite3_vtab_cursor *base, sqlite3_context *ctx, int index) {
  const auto *cursor = reinterpret_cast<FunctionCursor *>(base);
  if (index != 0) return SQLITE_OK;  // the hidden columns are never read back
  const DbValue &value = cursor->rows[cursor->at];
  switch (value.kind()) {
    case DbValue::Kind::Null: sqlite3_result_null(ctx); break;
    case DbValue::Kind::Integer: sqlite3_result_int64(ctx, value.toInt()); break;
    case DbValue::Kind::Double: sqlite3_result_double(ctx, value.toDouble()); break;
    // Dates leave in the stored text form of storedDateText.
    case DbValue::Kind::DateTime: resultText(ctx, storedDateText(value.toWallClock())); break;
    case DbValue::Kind::Bytes: {
      const QByteArray bytes = value.toBytes();
      sqlite3_result_blob(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
      break;
    }
    case DbValue::Kind::Text:
      // Oracle knows no empty text.
      if (value.toText().isEmpty()) sqlite3_result_null(ctx);
      else resultText(ctx, value.toText());
      break;
  }
  return SQLITE_OK;
}

int column(sqlite3_vtab_cursor *base, sqlite3_context *ctx, int index) noexcept {
  return sqliteGuardedCode(SQLITE_ERROR, SQLITE_NOMEM, [&] { return columnValue(base, ctx, index); });
}

int rowid(sqlite3_vtab_cursor *base, sqlite3_int64 *out) {
  *out = sqlite3_int64(reinterpret_cast<FunctionCursor *>(base)->at) + 1;
  return SQLITE_OK;
}

// The slots run iVersion, xCreate, xConnect, xBestIndex, xDisconnect, xDestroy, xOpen, xClose,
// xFilter, xNext, xEof, xColumn, xRowid; the later null slots leave the table read-only and
// without transaction hooks.
const sqlite3_module kModule = {
    0,        nullptr, connect, bestIndex, disconnect, nullptr, openCursor, closeCursor, filter, next,
    eof,      column,  rowid,   nullptr,   nullptr,    nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,  nullptr, nullptr, nullptr,
};

}  // namespace

// For "TABLE(pkg.f(d.FB))", the span from "TABLE" through the inner "(" becomes
// "nmq_table_function('pkg.f', " and the outer ")" is removed, so the inner ")" closes the call:
// "nmq_table_function('pkg.f', d.FB)".
void rewriteTableFunctions(const std::vector<OracleToken> &tokens, std::vector<OracleEdit> &edits) {
  for (size_t i = 0; i + 3 < tokens.size(); ++i) {
    const OracleToken &bracket = tokens[i + 1];
    const OracleToken &name = tokens[i + 2];
    if (!tokens[i].isName("table") || bracket.kind != OracleToken::Open || bracket.partner < 0 ||
        name.kind != OracleToken::Name || tokens[i + 3].kind != OracleToken::Open)
      continue;
    // "TABLE(f())" gives "nmq_table_function('f')" with no trailing comma; with no token after the
    // inner "(", the check reads that "(" itself and so finds arguments.
    const bool noArguments = tokens[i + 4 < tokens.size() ? i + 4 : i + 3].kind == OracleToken::Close;
    // The name is a plain word with points, so it stands quoted as it is.
    edits.push_back({tokens[i].start, tokens[i + 3].end - tokens[i].start,
                     QStringLiteral("nmq_table_function('") + name.text +
                         (noArguments ? QStringLiteral("'") : QStringLiteral("', "))});
    edits.push_back({tokens[size_t(bracket.partner)].start, 1, QString()});
  }
}

int registerOracleTableFunctions(sqlite3 *db, const ServerFunctionRegistry *registry) {
  // The registry travels as the module's aux pointer, which connectTable casts back to const; the
  // const_cast only fits SQLite's void* parameter.
  return sqlite3_create_module(db, "nmq_table_function", &kModule, const_cast<ServerFunctionRegistry *>(registry));
}
