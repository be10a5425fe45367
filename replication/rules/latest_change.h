// A row's latest change and the rule at the same latest change, as every
// road of the replication compares rows (the row-wise import, the online
// copy, the bulk import's MERGE in SQL): the later of upd_date and
// del_date wins, so that an older update never undoes a newer delete; at
// the same latest change the greater contents win, so that two sides that
// changed a row in the same second keep the same row whichever file each
// imports first.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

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

// The order in which two rows of the same latest change are compared:
// the columns by their names (letter case aside), the checksum column
// left out (each installation sums its own). The first column whose
// values differ decides; rows equal in every column are the same row.
QStringList contentOrder(const QStringList &columns);

// The order of two values of a column of that type: negative when a is
// the lesser, 0 when they are the same (as sameCellValue finds), positive
// when a is the greater. A NULL, an empty text and empty bytes are the
// same and lowest; numbers compare as numbers, dates to the second, LOBs
// and bytes by their bytes, texts by their characters' code points.
int compareCellValues(const Cell &a, const Cell &b, TFieldType type);
// Texts by their characters' code points (as UTF-8 bytes compare).
int compareTexts(QStringView a, QStringView b);

// The order of two rows of the same latest change, over the columns of
// row that target has, in contentOrder: negative when target's contents
// are the greater, 0 when both hold the same, positive when row's are.
int compareContents(const TDataSet *row, const TDataSet *target);

// The same rule as an SQL condition, for the bulk import's MERGE: true
// when the row aliased winner holds greater contents than the one aliased
// other, over columns (each row has them) in contentOrder, never NULL.
// LOB columns (those of lobColumns) compare through dbms_lob.compare.
QString greaterContentsSql(const QStringList &columns, const QStringList &lobColumns, const QString &winner,
                           const QString &other);

// Whether two columns hold the same value: BLOBs by their bytes, all others
// by their text (a NULL as an empty text).
bool sameValue(const TField *a, const TField *b);
// The same for two cells of a column of that field type.
bool sameCellValue(const Cell &a, const Cell &b, TFieldType type);
