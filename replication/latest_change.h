// A row's latest change, as every road of the replication compares rows
// (the row-wise import, the online copy; the bulk import's MERGE says the
// same in SQL): the later of its upd_date and del_date, so that an older
// update never undoes a newer delete.
#pragma once

#include "platform/dataset/dataset_types.h"
#include "platform/date_time.h"

class TDataSet;
class TField;
struct Cell;

// The floor of a missing change date: 31.12.1920, as the MERGE counts it.
TDateTime noChange();

// The later of the current row's upd_date and del_date, a NULL counting as
// 31.12.1920 (the floor the MERGE counts too). False, with latest at the
// floor, when the row has neither column.
bool latestChange(const TDataSet *row, TDateTime &latest);

// Whether a row of the same latest change holds the contents the target's
// row holds: each column of the row that the target has (the checksum
// column left out, each installation sums its own) of equal value, a NULL
// as an empty text. Compared column by column, so that text moved from one
// column into the next still differs; the columns the target lacks are
// never written, so they tell nothing apart, as in the bulk road's MERGE.
bool sameContents(const TDataSet *row, const TDataSet *target);

// Whether two columns hold the same value: BLOBs by their bytes, all others
// by their text (a NULL as an empty text).
bool sameValue(const TField *a, const TField *b);
// The same for two cells of a column of that field type.
bool sameCellValue(const Cell &a, const Cell &b, TFieldType type);
