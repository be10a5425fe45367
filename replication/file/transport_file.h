// The transport file (".trp"): blocks of one SQL result over one table, one
// after the other up to the end of the file. A block is the prefix
// "KAVOR TRP 02.00.000#", the header length as ten digits, the header of
// counted items, and the rows: each field a counted, uuencoded value, each
// row ended by CR LF. Windows-1252 throughout; BLOB values travel as their
// raw bytes.
//
// Here: the writer (header composition and TransportExportRecord), the
// non-validating header-item reader, the validating header reader of the
// bulk path, the block-prefix reader of the row-wise path and the row
// reader.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "replication/checks/header_statement_check.h"

class TTxtFile;
class TProtFile;

// --- Writing -------------------------------------------------------------------

// intToStr10 of the text's length followed by the text.
QString prefixLength10(const QString &text);

// The header of a block: the count (RecordCount - 1), then the counted SQL,
// field names (joined by ";"), mode, protocol flag ("1"/"0"), key field,
// link field and link value, then CR LF.
QString transportHeaderText(int count, const QString &sql, const QString &fieldNames, int mode,
                            bool protocolFlag, const QString &keyField,
                            const QString &linkField, const QString &linkValue);
// Writes the block prefix and the counted header in one piece; the bytes
// written or -1.
qint64 writeTransportBlockHeader(TTxtFile &file, const QString &header);

// What the row writer reads of a dataset: its end test and the current
// record's fields.
class TTransportRecordSource {
 public:
  virtual ~TTransportRecordSource() = default;
  virtual bool Eof() const = 0;
  virtual int FieldCount() const = 0;
  virtual QString FieldName(int index) const = 0;
  // The value as it travels: a BLOB's raw bytes, else the Windows-1252
  // bytes of its text under the fixed German settings ("dd.mm.yyyy",
  // "hh:nn:ss", the decimal comma); empty for NULL. The dataset's source
  // (TDataSetRecordSource) is the one definition of that text.
  virtual QByteArray FieldBytes(int index) const = 0;
  // FieldBytes appended to out; a source may spare the copy.
  virtual void AppendFieldBytes(int index, QByteArray &out) const { out += FieldBytes(index); }
};

// The length of a value of size bytes once encoded. One that needs more
// than nine digits raises EnmqException (the field's name, " Datenlänge "
// and the length): written empty it would arrive as NULL.
qsizetype transportEncodedLength(qsizetype size, const TTransportRecordSource &dataset, int index);

// Appends one value as a row holds it: the digits of its encoded length,
// that length and the uuencoded bytes. The length must have passed
// transportEncodedLength.
void appendTransportValue(QByteArray &row, const char *data, qsizetype size);
// The first two of those: what stands before the uuencoded bytes, for a
// writer that encodes a long value in pieces (UUEncodeLinesAppend).
void appendTransportLength(QByteArray &row, qsizetype size);
// The bytes that appendTransportValue appends for a value of size bytes.
qsizetype transportFieldLength(qsizetype size);

// Writes fields 0 to lastFieldIndex of the current record as one row and
// counts it in the protocol's LinesProcessed when one is given. False,
// writing nothing, when the dataset is at its end; an exception while
// writing is reported (place "TransportExportRecord()") and gives False;
// an overlong value (transportEncodedLength) is such an exception.
bool TransportExportRecord(const TTransportRecordSource &dataset, int lastFieldIndex,
                           TTxtFile &file, TProtFile *protocol);

// --- Reading -------------------------------------------------------------------

// One header item of a header text (without its length) into result: 0 the
// count as decimal ("-1" for a "-" among its ten characters), 1 SQL, 2 field
// names, 3 mode, 4 protocol flag, 5 key field, 6 link field, 7 link value.
// Does not validate: a length that is not a number counts as 0, a missing
// item reads as empty. Another index leaves result unchanged.
void getTransportHeaderItem(const QString &header, int index, QString &result);

// The header of a block in memory, as the bulk importer reads it.
class TnmqTransImpHeader {
 public:
  int Version = 0;       // 1 for a block without the magic
  int RecordCount = 0;   // the count + 1
  QString SQL;
  QString FieldNames;
  int Mode = -2;         // -2: not read
  QString ProtocolFlag;
  QString KeyField;
  QString LinkField;
  QString LinkValue;
  QString TableName;     // the statement's table; empty when the grammar refused it
  QString OrderBy;       // its ORDER BY items as text, empty when none
  THeaderStatement Statement;  // the SQL as the grammar read it
  QString StatementFault;      // why the grammar refused the SQL, empty when it did not

  // Numbers 0, Mode -2, texts empty.
  void Clear();
  // Reads the items of a header text (without its length) and the SQL
  // with the header grammar (parseHeaderStatement, within the import's
  // statement budget, importStatementBudgetMs). Raises EnmqException
  // "Transportdatei fehlerhaft: ungültige Integer-Angabe" or "...
  // ungültige Längenangabe" for a damaged item; a refused SQL only leaves
  // its reason in StatementFault.
  void Parse(const QString &header);
};

// The longest block header the readers take, in characters: a statement
// the header grammar reads (kMaxHeaderStatementLength), the field names of
// the widest table and the other items, with room to spare. A header that
// claims more is refused before it is read, so a file cannot make the
// reader hold more than this of it.
constexpr int kMaxTransportHeaderLength = 4 * kMaxHeaderStatementLength;

// Reads a block's prefix and header as the bulk importer does and answers
// the field names (trimmed); text, when given, receives the header's text.
// A block without the exact magic gives Version 1 and no names (its first
// 20 characters are consumed). Raises EnmqException with the German text
// for a damaged prefix or header, a header longer than
// kMaxTransportHeaderLength, or when the header names no fields.
QStringList readTransportHeader(TTxtFile &file, TnmqTransImpHeader &header, QString *text = nullptr);

// Reads a block's prefix and header as the row-wise importer does: a
// version-1 header length, or "KAVOR" in any letter case followed by the
// version and the header length. An empty header (the data has ended) ends
// the file. False with "Die Datei ist keine gültige Transportdatei." in
// error for anything else, or with the bulk reader's text for a header
// longer than kMaxTransportHeaderLength. version, when given, receives 2
// for a block with the magic, 1 for one without.
bool readTransportBlockHeader(TTxtFile &file, QString &header, QString &error,
                              int *version = nullptr);

// One counted, uuencoded value; empty means NULL. False when the file's
// error text is set.
bool readTransportValue(TTxtFile &file, QByteArray &value);
// The same with the encoded text read into encoded; both keep their room
// for the next value.
bool readTransportValue(TTxtFile &file, QByteArray &value, QByteArray &encoded);
// One row of fieldCount values and its row end (read unchecked). False
// with the file's error text, CR LF, "Feld ", the field number, "/" and the
// count in error; the row is abandoned.
bool readTransportValues(TTxtFile &file, int fieldCount, QList<QByteArray> &values,
                         QString &error);
