// Table functions in a FROM clause ("TABLE(nmqUtils.Get_FB2Kurzb(d.FB))")
// for the embedded engine: the rewrite to a virtual table over the server
// function registry, and the registration of that virtual table.
#pragma once

#include <vector>

#include "platform/db/oracle_expressions.h"
#include "platform/db/oracle_tokens.h"

struct sqlite3;
class ServerFunctionRegistry;

// Edits that turn "TABLE(name(args))" into
// "nmq_table_function('name', args)".
void rewriteTableFunctions(const std::vector<OracleToken> &tokens, std::vector<OracleEdit> &edits);

// Registers nmq_table_function on db; it calls the functions of registry,
// which must outlive the connection. Returns an SQLite result code.
int registerOracleTableFunctions(sqlite3 *db, const ServerFunctionRegistry *registry);
