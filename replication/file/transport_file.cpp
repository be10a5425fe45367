// The transport file: writing blocks and rows, reading header items, block
// prefixes and rows. Every reader bounds its reads by the data that is
// there, so damaged lengths and counts end the file with their message.
#include "replication/file/transport_file.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/prot_file.h"
#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "foundation/txt_file.h"
#include "foundation/uu_code.h"
#include "platform/ansi_codec.h"
#include "replication/checks/import_limits.h"

namespace {

const QString blockMagic = QStringLiteral("KAVOR TRP ");
const QString blockPrefix = QStringLiteral("KAVOR TRP 02.00.000#");
// Encoded values need at most nine digits for their length.
constexpr qsizetype maxEncodedLength = 999999999;
// A value whose encoded text is longer is read in pieces of this size.
constexpr int kEncodedPiece = 64 * 1024;

const QString invalidInteger =
    QStringLiteral("Transportdatei fehlerhaft: ungültige Integer-Angabe");
const QString invalidLength = QStringLiteral("Transportdatei fehlerhaft: ungültige Längenangabe");
const QString noVersion =
    QStringLiteral("Transportdatei fehlerhaft: Die Version konnte nicht ermittelt werden.");
const QString noHeaderLength =
    QStringLiteral("Transportdatei fehlerhaft: Die Headerlänge konnte nicht ermittelt werden.");
const QString headerTooLong = QStringLiteral("Transportdatei fehlerhaft: Der Header ist länger als ") +
                              QString::number(kMaxTransportHeaderLength) + QStringLiteral(" Zeichen.");
const QString noFields =
    QStringLiteral("Transportdatei fehlerhaft: Es wurden keine Felder gefunden.");
const QString notTransportFile = QStringLiteral("Die Datei ist keine gültige Transportdatei.");
const QString formatError =
    QStringLiteral("Die Importdatei hat nicht das richtige Format oder ist beschädigt.");

bool toInteger(const QString &text, int &value) {
  if (!isInteger(text, true)) return false;
  value = text.trimmed().toInt();
  return true;
}

// Appends a field's width, length and encoded value to the row.
void appendEncodedField(QByteArray &row, const TTransportRecordSource &dataset, int index,
                        const QByteArray &value) {
  transportEncodedLength(value.size(), dataset, index);
  appendTransportValue(row, value.constData(), value.size());
}

}  // namespace

// --- Writing -------------------------------------------------------------------

QString prefixLength10(const QString &text) {
  return intToStr10(static_cast<int>(text.size())) + text;
}

QString transportHeaderText(int count, const QString &sql, const QString &fieldNames, int mode,
                            bool protocolFlag, const QString &keyField,
                            const QString &linkField, const QString &linkValue) {
  return intToStr10(count) + prefixLength10(sql) + prefixLength10(fieldNames) +
         prefixLength10(QString::number(mode)) +
         prefixLength10(protocolFlag ? QStringLiteral("1") : QStringLiteral("0")) +
         prefixLength10(keyField) + prefixLength10(linkField) + prefixLength10(linkValue) +
         QStringLiteral("\r\n");
}

qint64 writeTransportBlockHeader(TTxtFile &file, const QString &header) {
  return file.Write(blockPrefix + prefixLength10(header));
}

void appendTransportLength(QByteArray &row, qsizetype size) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, UUEncodedLength(size)).ptr;
  row += char('0' + (end - digits));
  row.append(digits, end - digits);
}

void appendTransportValue(QByteArray &row, const char *data, qsizetype size) {
  appendTransportLength(row, size);
  UUEncodeAppend(row, data, size);
}

qsizetype transportFieldLength(qsizetype size) {
  const qsizetype encoded = UUEncodedLength(size);
  qsizetype digits = 1;
  for (qsizetype rest = encoded; rest >= 10; rest /= 10) ++digits;
  return 1 + digits + encoded;
}

qsizetype transportEncodedLength(qsizetype size, const TTransportRecordSource &dataset, int index) {
  const qsizetype encoded = UUEncodedLength(size);
  if (encoded > maxEncodedLength)
    throw EnmqException(dataset.FieldName(index) + QStringLiteral(" Datenlänge ") + QString::number(encoded));
  return encoded;
}

bool TransportExportRecord(const TTransportRecordSource &dataset, int lastFieldIndex,
                           TTxtFile &file, TProtFile *protocol) {
  if (dataset.Eof()) return false;
  try {
    QByteArray row;
    row.reserve(1024);
    const int last = std::min(lastFieldIndex, dataset.FieldCount() - 1);
    for (int i = 0; i <= last; ++i) appendEncodedField(row, dataset, i, dataset.FieldBytes(i));
    row += "\r\n";
    if (file.WriteBytes(row) != row.size()) return false;
    if (protocol) ++protocol->LinesProcessed;
    return true;
  } catch (const Exception &e) {
    ReportException(e, nullptr, QStringLiteral("TransportExportRecord()"));
    return false;
  }
}

// --- Header items without validation -------------------------------------------

namespace {

// Reads the ten-character length at p and the item after it; p moves past
// both. A length that is not a number, or a negative one, counts as 0.
QString lenItemAt(const QString &header, qsizetype &p) {
  int length = 0;
  if (!toInteger(header.mid(p, 10), length) || length < 0) length = 0;
  p += 10;
  const QString item = header.mid(p, length);
  p += length;
  return item;
}

QString countItem(const QString &header) {
  const QString count = header.left(10);
  if (count.contains(QLatin1Char('-'))) return QStringLiteral("-1");
  int value = 0;
  toInteger(count, value);
  return QString::number(value);
}

}  // namespace

void getTransportHeaderItem(const QString &header, int index, QString &result) {
  if (index < 0 || index > 7) return;
  if (index == 0) {
    result = countItem(header);
    return;
  }
  qsizetype p = 10;
  QString item;
  for (int i = 1; i <= index; ++i) {
    if (i == 4) {  // the flag is the one character after its length
      p += 10;
      item = header.mid(p, 1);
      p += 1;
    } else {
      item = lenItemAt(header, p);
    }
  }
  result = item;
}

// --- Validating header read ------------------------------------------------------

namespace {

// A counted item at p; its length must be a number that the header holds.
QString checkedItemAt(const QString &header, qsizetype &p) {
  int length = 0;
  if (!toInteger(header.mid(p, 10), length) || length < 0 || p + 10 + length > header.size())
    throw EnmqException(invalidLength);
  p += 10;
  const QString item = header.mid(p, length);
  p += length;
  return item;
}

int checkedInteger(const QString &text) {
  int value = 0;
  if (!toInteger(text, value)) throw EnmqException(invalidInteger);
  return value;
}

}  // namespace

void TnmqTransImpHeader::Clear() {
  Version = 0;
  RecordCount = 0;
  Mode = -2;
  SQL.clear();
  FieldNames.clear();
  ProtocolFlag.clear();
  KeyField.clear();
  LinkField.clear();
  LinkValue.clear();
  TableName.clear();
  OrderBy.clear();
  Statement = THeaderStatement();
  StatementFault.clear();
}

void TnmqTransImpHeader::Parse(const QString &header) {
  const QString count = header.left(10);
  const int countValue = count.contains(QLatin1Char('-')) ? -1 : checkedInteger(count);
  if (countValue == std::numeric_limits<int>::max()) throw EnmqException(invalidInteger);
  RecordCount = countValue + 1;
  qsizetype p = 10;
  SQL = checkedItemAt(header, p);
  FieldNames = checkedItemAt(header, p);
  Mode = checkedInteger(checkedItemAt(header, p));
  ProtocolFlag = checkedItemAt(header, p);
  KeyField = checkedItemAt(header, p);
  LinkField = checkedItemAt(header, p);
  LinkValue = checkedItemAt(header, p);
  StatementFault = parseHeaderStatement(SQL, Statement, importStatementBudgetMs());
  TableName = Statement.table;
  OrderBy = headerOrderByText(Statement);
}

QStringList readTransportHeader(TTxtFile &file, TnmqTransImpHeader &header, QString *text) {
  header.Clear();
  const QString prefix = file.Read(20);
  if (prefix.left(10) != blockMagic) {
    header.Version = 1;
    return {};
  }
  int version = 0;
  if (!toInteger(prefix.mid(10, 2), version)) throw EnmqException(noVersion);
  header.Version = version;
  int length = 0;
  if (!toInteger(file.Read(10), length) || length < 0) throw EnmqException(noHeaderLength);
  if (length > kMaxTransportHeaderLength) throw EnmqException(headerTooLong);
  const QString read = file.Read(length);
  if (text) *text = read;
  header.Parse(read);
  QStringList names;
  if (!header.FieldNames.isEmpty())
    for (const QString &name : header.FieldNames.split(QLatin1Char(';'))) names << name.trimmed();
  if (names.isEmpty()) throw EnmqException(noFields);
  return names;
}

// --- Row-wise block prefix and rows -------------------------------------------------

bool readTransportBlockHeader(TTxtFile &file, QString &header, QString &error, int *version) {
  header.clear();
  if (file.Eof()) return true;
  int length = 0;
  const QString first = file.Read(10);
  if (version) *version = 1;
  if (!toInteger(first, length) || length < 1) {
    if (version) *version = 2;
    if (asciiUpperCase(first.left(5)) != QStringLiteral("KAVOR")) {
      error = notTransportFile;
      return false;
    }
    file.Read(10);  // version and "#"
    if (!toInteger(file.Read(10), length) || length < 1) {
      error = notTransportFile;
      return false;
    }
  }
  if (length > kMaxTransportHeaderLength) {
    error = headerTooLong;
    return false;
  }
  header = file.Read(length);
  if (header.size() < length) {  // the data ends inside the header
    header.clear();
    error = notTransportFile;
    return false;
  }
  return true;
}

namespace {

// A long value decoded piece by piece as it is read: its encoded text is
// never held whole, and encoded keeps the room of one piece only.
bool readLongTransportValue(TTxtFile &file, int length, QByteArray &value, QByteArray &encoded) {
  // A room of its own, sized for this value as far as the data holds it
  // (a damaged length must not allocate beyond the data).
  value = QByteArray();
  const qint64 inData = file.GetFileSize() - file.iBytePos;
  value.reserve(qsizetype(qMin<qint64>(length, qMax<qint64>(inData, 0)) / 4 * 3 + 4));
  encoded.resize(kEncodedPiece);
  TUUDecoder decoder(value);
  for (qint64 left = length; left > 0;) {
    const qint64 got = file.ReadInto(encoded.data(), qMin<qint64>(left, kEncodedPiece));
    if (got <= 0) {
      file.sErrorText = formatError;  // the data ends before the value
      value.clear();
      return false;
    }
    decoder.Add(encoded.constData(), got);
    left -= got;
  }
  decoder.Finish();
  return true;
}

}  // namespace

bool readTransportValue(TTxtFile &file, QByteArray &value) {
  QByteArray encoded;
  return readTransportValue(file, value, encoded);
}

bool readTransportValue(TTxtFile &file, QByteArray &value, QByteArray &encoded) {
  const int length = file.ReadCountedLength();
  if (length > kEncodedPiece) return readLongTransportValue(file, length, value, encoded);
  if (length >= 0) {
    encoded.resize(length);
    if (file.ReadInto(encoded.data(), length) < length) file.sErrorText = formatError;  // the data ends before it
  }
  if (file.HasError()) {
    value.clear();
    return false;
  }
  UUDecodeInto(encoded, value);
  return true;
}

bool readTransportValues(TTxtFile &file, int fieldCount, QList<QByteArray> &values,
                         QString &error) {
  values.clear();
  // A row where the data has ended: the block promised more rows than came.
  if (file.Eof() && !file.HasError()) file.sErrorText = formatError;
  for (int i = 0; i < fieldCount; ++i) {
    QByteArray value;
    if (file.HasError() || !readTransportValue(file, value)) {
      error = file.sErrorText + QStringLiteral("\r\nFeld ") + QString::number(i + 1) +
              QLatin1Char('/') + QString::number(fieldCount);
      return false;
    }
    values << value;
  }
  if (fieldCount == 0 && file.HasError()) {
    error = file.sErrorText;
    return false;
  }
  file.Read(2);
  return true;
}
