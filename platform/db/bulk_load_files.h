// The two files of a bulk load: the control file that names the table, the
// data file and the columns, and the data file of records.
//
// Control file (UTF-8, lines ending in LF):
//   LOAD DATA
//   CHARACTERSET UTF8
//   INFILE '<data file name>' "VAR 10"
//   BADFILE '<bad file name>'
//   APPEND
//   INTO TABLE <table>
//   FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '"'
//   TRAILING NULLCOLS
//   (
//     <column> CHAR(<size>)                      text, CLOB up to 4000
//   , <column> DECIMAL EXTERNAL                  number, decimal point
//   , <column> DATE "DD.MM.YYYY HH24:MI:SS"      date
//   , <column> RAW(<size>)                       bytes as hex digits
//   )
// File names are bare names in the control file's folder.
//
// Data file: one record per row, in row order. A record is its length in
// bytes as ten decimal digits, then the record: the fields separated by
// ",", then LF (counted in the length). A NULL field is empty; any other
// field is enclosed in '"', a '"' inside doubled. So line ends, separators
// and quotes inside values survive.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/db/db_value.h"

class QIODevice;

// One column of a load.
struct BulkLoadColumn {
  enum class Kind { Text, Number, Date, Raw };
  QString name;
  Kind kind = Kind::Text;
  int size = 0;  // Text and Raw: the column's size
};

// What a control file says.
struct BulkLoadControl {
  QString table;
  QString dataFile;  // bare name
  QString badFile;   // bare name
  std::vector<BulkLoadColumn> columns;
};

// The control file's text.
QByteArray bulkControlText(const BulkLoadControl &control);
// Reads a control file's text. False with a German error text when it is
// not of the shape above.
bool parseBulkControl(const QByteArray &text, BulkLoadControl &control, QString &error);

// One record for the values of a row, one value per column in order. Dates
// go with the control file's mask, numbers with a decimal point, bytes as
// hex, anything else as its text.
QByteArray bulkDataRecord(const std::vector<BulkLoadColumn> &columns, const std::vector<DbValue> &values);
// One field of a record as read.
struct BulkField {
  bool null = true;
  QString text;  // dates and numbers as written
};
// Reads the next record from the device, one field per column. False at
// the end of the data (error empty) or with a German error text for a
// damaged record.
bool readBulkDataRecord(QIODevice &device, int columnCount, std::vector<BulkField> &fields, QString &error);
// The value of a field for a column of the kind: text, a number, a date or
// bytes. False when the text does not read as the kind.
bool bulkFieldValue(const BulkLoadColumn &column, const BulkField &field, DbValue &value);
// The value a field that bulkDataRecord writes for in reads back as through
// bulkFieldValue, found without the text in between where the kinds allow.
// False, with the field's text in failedText, when that text does not read
// as the column's kind.
bool bulkDirectValue(const BulkLoadColumn &column, const DbValue &in, DbValue &value, QString &failedText);
