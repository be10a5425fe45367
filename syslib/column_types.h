// The SQL column type of a field kind in a dialect, as the statement of a
// new table declares it.
#pragma once

#include <QString>

#include "platform/dataset/dataset_types.h"

// Dialects of the column types: 1 Oracle, 2 MS Access, 3 MS SQL Server.
enum TSqlColumnDialect { cdOracle = 1, cdAccess = 2, cdMsSql = 3 };

// The column type of a field of kind and size (the length of a text
// field) in dialect; empty for a kind without a type (currency, BCD,
// bytes ...) and for any other dialect.
QString sqlColumnType(TFieldType kind, int size, int dialect);
