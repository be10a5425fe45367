// The transport file: a file of several blocks written by our writer equals
// the expected bytes and reads back through both readers, from the file
// stream, its memory copy and bytes in memory alike; version-1 blocks, a
// lower-case magic and every kind of damage end the reading with the
// reader's message.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

#include "foundation/nmq_exceptions.h"
#include "foundation/prot_file.h"
#include "foundation/txt_file.h"
#include "platform/ansi_codec.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/field.h"
#include "platform/date_time_format.h"
#include "platform/ui_service.h"
#include "platform/variant.h"
#include "replication/export/dataset_record_source.h"
#include "replication/file/transport_file.h"

namespace {

// A value that travels as NULL: none, or an empty text or byte array.
bool travelsEmpty(const QVariant &value) {
  // A value counts as travelling empty when it is invalid, null, an empty QString or an empty
  // QByteArray. All four are skipped by setValue, so their field stays NULL, and RowSource ignores
  // them when it picks a column's type.
  return !value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()) ||
         (value.typeId() == QMetaType::QByteArray && value.toByteArray().isEmpty());
}

// Maps a value's Qt type to the dataset field type of its column. Any type not listed, QString
// among them, falls to ftMemo. setValue then writes such a value through its string form.
TFieldType fieldTypeOf(const QVariant &value) {
  switch (value.typeId()) {
    case QMetaType::QByteArray: return ftBlob;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Double: return ftFloat;
    case QMetaType::Int: return ftInteger;
    default: return ftMemo;
  }
}

void setValue(TField &field, const QVariant &value) {
  // An empty value leaves the field untouched, so the appended record keeps it NULL rather than
  // holding an empty text or BLOB.
  if (travelsEmpty(value)) return;
  switch (value.typeId()) {
    case QMetaType::QByteArray: field.SetAsBytes(value.toByteArray()); return;
    case QMetaType::QDate: field.SetAsDateTime(TDateTime::FromQDate(value.toDate())); return;
    case QMetaType::QTime: field.SetAsDateTime(TDateTime::FromQTime(value.toTime())); return;
    case QMetaType::QDateTime: field.SetAsDateTime(TDateTime::FromQDateTime(value.toDateTime())); return;
    case QMetaType::Bool: field.SetAsBoolean(value.toBool()); return;
    case QMetaType::Double: field.SetAsFloat(value.toDouble()); return;
    case QMetaType::Int: field.SetAsInteger(value.toInt()); return;
    default: field.SetAsString(value.toString());
  }
}

// Rows of values in an in-memory dataset, read through the writer's own
// record source. A column takes the field type of its first value that
// does not travel empty (a byte array a BLOB, a text a memo).
class RowSource : public TTransportRecordSource {
 public:
  // Builds the dataset in three steps: define one field per name, create the dataset, then append
  // and post each row. It ends on the first record so that FieldBytes reads row one until Next
  // moves on.
  RowSource(QStringList names, const QList<QVariantList> &rows) : names_(std::move(names)) {
    for (int c = 0; c < names_.size(); ++c) {
      // A column whose values all travel empty, or a source with no rows at all, keeps ftMemo.
      TFieldType type = ftMemo;
      for (const QVariantList &row : rows)
        if (!travelsEmpty(row[c])) {
          type = fieldTypeOf(row[c]);
          break;
        }
      data_.FieldDefs().Add(names_[c], type);
    }
    data_.CreateDataSet();
    for (const QVariantList &row : rows) {
      data_.Append();
      // The loop runs over the row's own length, so a row shorter than the names leaves its last
      // fields NULL.
      for (int c = 0; c < row.size(); ++c) setValue(*data_.Fields()[c], row[c]);
      data_.Post();
    }
    data_.First();
  }
  // Eof, FieldCount, FieldName and FieldBytes go to the writer's dataset record source. That
  // source reads whichever record data_ currently stands on, so Next here moves both.
  bool Eof() const override { return source_.Eof(); }
  int FieldCount() const override { return source_.FieldCount(); }
  QString FieldName(int index) const override { return source_.FieldName(index); }
  QByteArray FieldBytes(int index) const override { return source_.FieldBytes(index); }
  void Next() { data_.Next(); }
  QString Names() const { return names_.join(QLatin1Char(';')); }
  int Count() const { return data_.RecordCount(); }

 private:
  QStringList names_;
  TClientDataSet data_;
  // Declared after data_ so that data_ is already constructed when source_ binds to it. Reordering
  // these members would bind the source to an unbuilt dataset.
  TDataSetRecordSource source_{data_};
};

// The bytes the writer makes of one value.
QByteArray travelling(const QVariant &value) {
  // A one-column, one-row source built on the spot. FieldBytes(0) therefore gives the writer's
  // bytes for exactly this value.
  return RowSource({QStringLiteral("V")}, {{value}}).FieldBytes(0);
}

// One block: prefix, header and (unless mode 5) every row.
void writeBlock(TTxtFile &file, RowSource &source, const QString &sql, int mode, int count,
                const QString &key = {}, const QString &link = {}, const QString &value = {}) {
  // The header text gets true for the protocol flag and the given key, link and value. The count
  // passed in is written as it stands, and the readers add one to it.
  writeTransportBlockHeader(file, transportHeaderText(count, sql, source.Names(), mode, true, key,
                                                      link, value));
  // A mode 5 block carries no rows. Its rows are not written here and are not read back.
  if (mode == 5) return;
  // FieldCount() - 1 is the last field's index, so every field of each row is written.
  // TransportExportRecord writes fields 0 through the index it is given.
  for (; !source.Eof(); source.Next()) ASSERT_TRUE(TransportExportRecord(source, source.FieldCount() - 1, file, nullptr));
}

const QString fixture(const char *name) {
  return QStringLiteral(NMQ_FIXTURES "/transport/") + QLatin1String(name);
}

QByteArray readAll(const QString &name) {
  QFile f(name);
  // A file that cannot be opened yields "<missing>" rather than empty bytes. A missing file then
  // never compares equal to an empty expected result.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray bytes45() { return QByteArray(45, 'x'); }
QByteArray bytes46() { return QByteArray(46, 'y'); }
// The length 11 is passed explicitly so the embedded zero bytes stay part of the array instead of
// ending it.
QByteArray blobBytes() { return QByteArray("\x00\x01\xFF\x80 Bild\x00\xE4", 11); }

// Where a reader takes a file's bytes from.
enum class Source { Stream, FileCopy, Bytes };
// Lists every Source, so a loop over it runs each reading through the stream, the file copy and
// the in-memory bytes.
const Source kSources[] = {Source::Stream, Source::FileCopy, Source::Bytes};

std::unique_ptr<TTxtFile> openToRead(const QString &name, Source source) {
  switch (source) {
    // Stream and FileCopy open the named file with the same flags except the last. Bytes reads the
    // whole file first and hands its bytes, with the name, to the byte-array constructor.
    case Source::Stream: return std::make_unique<TTxtFile>(name, false, true, false, true, false);
    case Source::FileCopy: return std::make_unique<TTxtFile>(name, false, true, false, true, true);
    case Source::Bytes: break;
  }
  return std::make_unique<TTxtFile>(readAll(name), name);
}

// What a reader brought back of one block.
struct Block {
  int count = 0;
  int mode = 0;
  QString sql;
  QStringList names;
  QList<QList<QByteArray>> rows;
};

class TransportFileTest : public ::testing::Test {
 protected:
  // Each call writes the bytes to a fresh file t1.trp, t2.trp and so on under the temporary
  // folder, and returns its path.
  QString put(const QByteArray &bytes) {
    const QString name = dir_.filePath(QStringLiteral("t%1.trp").arg(++files_));
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return name;
  }
  // Reads every block as the bulk importer does; error gets the message.
  QList<Block> readBulk(const QString &name, QString &error, int &version,
                        Source source = Source::FileCopy) {
    QList<Block> blocks;
    const std::unique_ptr<TTxtFile> opened = openToRead(name, source);
    TTxtFile &file = *opened;
    try {
      while (!file.Eof()) {
        TnmqTransImpHeader header;
        Block block;
        block.names = readTransportHeader(file, header);
        // The version is recorded before the check below, so a caller sees 1 even though no block
        // of that file is returned.
        version = header.Version;
        // The bulk reader stops at a version-1 block without an error. A file of such blocks
        // therefore reads as no blocks at all.
        if (header.Version == 1) break;
        block.count = header.RecordCount;
        block.mode = header.Mode;
        block.sql = header.SQL;
        // Reads RecordCount rows of names.size() values each. A mode 5 block is followed directly
        // by the next header.
        for (int r = 0; header.Mode != 5 && r < header.RecordCount; ++r) {
          QList<QByteArray> values;
          if (!readTransportValues(file, static_cast<int>(block.names.size()), values, error))
            return blocks;
          block.rows << values;
        }
        blocks << block;
      }
    } catch (const EnmqException &e) {
      // The header reader reports damage by throwing. The message goes to error, and the blocks
      // already read are still returned.
      error = e.Message();
    }
    EXPECT_TRUE(file.Close());
    return blocks;
  }
  // Reads every block as the row-wise importer does.
  QList<Block> readRowWise(const QString &name, QString &error, Source source = Source::FileCopy) {
    QList<Block> blocks;
    const std::unique_ptr<TTxtFile> opened = openToRead(name, source);
    TTxtFile &file = *opened;
    for (;;) {
      QString header;
      // An empty header with no failure marks the clean end of the file. A failed header leaves
      // its message in error.
      if (!readTransportBlockHeader(file, header, error) || header.isEmpty()) break;
      Block block;
      QString item;
      // The header items by index are: 0 the count, 1 the statement, 2 the names joined by ';', 3
      // the mode. Items 4 to 7 are the protocol flag, the key, the link and its value.
      getTransportHeaderItem(header, 0, item);
      // The count item holds the row count less one, so "-1" gives 0 rows and "3" gives 4. The cap
      // of 1000000 bounds the loop for an absurd count; damaged rows end it earlier anyway.
      block.count = static_cast<int>(qMin<qint64>(item.toLongLong() + 1, 1000000));
      getTransportHeaderItem(header, 1, block.sql);
      getTransportHeaderItem(header, 2, item);
      block.names = item.split(QLatin1Char(';'));
      getTransportHeaderItem(header, 3, item);
      block.mode = item.toInt();
      for (int r = 0; block.mode != 5 && r < block.count; ++r) {
        QList<QByteArray> values;
        if (!readTransportValues(file, static_cast<int>(block.names.size()), values, error))
          return blocks;
        block.rows << values;
      }
      blocks << block;
    }
    EXPECT_TRUE(file.Close());
    return blocks;
  }

  // dir_ holds every file a test writes. ui_ collects the messages shown to the user, which a test
  // reads through records().
  QTemporaryDir dir_;
  ScriptedUiGuard ui_;
  int files_ = 0;
};

TEST_F(TransportFileTest, SmallPiecesOfTheFormat) {
  // The text is preceded by its length in ten zero-padded digits: "abc" gives "0000000003abc".
  EXPECT_EQ(prefixLength10(QStringLiteral("abc")), QStringLiteral("0000000003abc"));
  const QString name = dir_.filePath(QStringLiteral("abc.trp"));
  TTxtFile file(name, true, false, false, false, false);
  RowSource source({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                   {{QStringLiteral("abc"), QVariant(), QString()}});
  TProtFile *noProtocol = nullptr;
  EXPECT_TRUE(TransportExportRecord(source, 1, file, noProtocol));  // fields 0 and 1 only
  source.Next();
  // After the last row the source is at its end, and the writer refuses without writing anything.
  EXPECT_FALSE(TransportExportRecord(source, 2, file, noProtocol));  // at the end
  EXPECT_TRUE(file.Close());
  // Only the one row's fields A and B are in the file. B's invalid value is written as an empty
  // value, and C, beyond the last index 1, is not written.
  EXPECT_EQ(readAll(name), QByteArray("210#86)C\r\n`\r\n13`\r\n\r\n"));

  // Expected writer bytes per type. A date-time at midnight is written as its date, and
  // milliseconds are dropped. Booleans are "True" and "False". Doubles use a comma and a bare
  // exponent such as "E-7" or "E20". A null QString yields no bytes.
  const std::pair<QVariant, QByteArray> values[] = {
      {QDate(2026, 3, 1), "01.03.2026"},
      {QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "01.03.2026"},  // a date-time at midnight: its date
      {QDateTime(QDate(2026, 3, 1), QTime(7, 8, 9)), "01.03.2026 07:08:09"},
      {QTime(7, 8, 9), "07:08:09"},
      {QTime(23, 59, 59, 999), "23:59:59"},
      {true, "True"},
      {false, "False"},
      {12.5, "12,5"},
      {-0.25, "-0,25"},
      {1.5e-7, "1,5E-7"},
      {-2e-10, "-2E-10"},
      {1e20, "1E20"},
      {0.0001, "0,0001"},
      {42, "42"},
      {QStringLiteral("Maß €"), "Ma\xDF \x80"},
      {QVariant(QMetaType(QMetaType::QString)), ""}};
  for (const auto &[value, expected] : values)
    EXPECT_EQ(travelling(value), expected) << value.toString().toStdString();

  // Times and Booleans travel as the system's own readers take them back.
  TDateTime time;
  // fromAnsi turns the written bytes back into text before the system's time parser reads them.
  ASSERT_TRUE(TryStrToTime(fromAnsi(travelling(QTime(7, 8, 9))), time));
  EXPECT_EQ(time.ToQTime(), QTime(7, 8, 9));
  for (bool flag : {true, false})
    EXPECT_EQ(Variant(fromAnsi(travelling(flag))).ToBool(), flag);
}

// A source whose second field cannot be read.
class FailingSource : public RowSource {
 public:
  // One row with A = 1 and B = 2. Only the reading of B fails.
  FailingSource() : RowSource({QStringLiteral("A"), QStringLiteral("B")}, {{1, 2}}) {}
  QByteArray FieldBytes(int index) const override {
    if (index == 1) throw Exception(QStringLiteral("Feld B kaputt"));
    return RowSource::FieldBytes(index);
  }
};

TEST_F(TransportFileTest, RowWriterCountsRowsAndReportsFailures) {
  const QString protName = dir_.filePath(QStringLiteral("prot.txt"));
  TProtFile protocol(protName, true, false);
  const QString name = dir_.filePath(QStringLiteral("rows.trp"));
  TTxtFile file(name, true, false, false, false, false);
  RowSource source({QStringLiteral("A")}, {{QStringLiteral("abc")}, {QStringLiteral("abc")}});
  EXPECT_TRUE(TransportExportRecord(source, 0, file, &protocol));
  source.Next();
  EXPECT_TRUE(TransportExportRecord(source, 0, file, &protocol));
  // LinesProcessed counts each row written with a protocol: two rows give 2.
  EXPECT_EQ(protocol.LinesProcessed, 2);

  // The failure is shown with its place, nothing of the row is written and
  // the row is not counted.
  FailingSource failing;
  // Last index 1 makes the writer ask for field B, which throws inside the writer.
  EXPECT_FALSE(TransportExportRecord(failing, 1, file, &protocol));
  EXPECT_EQ(protocol.LinesProcessed, 2);
  // Exactly one message reached the user. It names the writing function and ends with the source's
  // own text.
  ASSERT_EQ(ui_->records().size(), 1);
  EXPECT_TRUE(ui_->records()[0].message.text.contains(QStringLiteral("TransportExportRecord()")));
  EXPECT_TRUE(ui_->records()[0].message.text.endsWith(QStringLiteral("Feld B kaputt")));
  EXPECT_TRUE(file.Close());
  EXPECT_TRUE(protocol.Close());
  // The file holds just the two good rows. Nothing of the failed row, not even field A, precedes
  // the row end.
  EXPECT_EQ(readAll(name), QByteArray("210#86)C\r\n`\r\n\r\n210#86)C\r\n`\r\n\r\n"));
}

TEST_F(TransportFileTest, ValuesNeedingTenLengthDigitsAreRefused) {
  // 714,285,711 bytes encode to 999,999,999 characters; one more byte needs
  // ten digits, which the readers would take as NULL.
  RowSource source({QStringLiteral("MEMO")}, {});
  // The arguments are the byte count, the source and the field index, the last used for the field
  // name in the message. The message gives the name followed by the length that was refused.
  EXPECT_EQ(transportEncodedLength(714285711, source, 0), 999999999);
  try {
    transportEncodedLength(714285712, source, 0);
    FAIL();
  } catch (const EnmqException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("MEMO Datenlänge 1000000003"));
  }
}

TEST_F(TransportFileTest, OverlongMarkerReadsAsNull) {
  // "10" stands for a value too long for nine length digits.
  const QByteArray header = "0000000000" "0000000015SELECT * FROM t" "0000000003A;B" "00000000013"
                            "00000000011" "0000000000" "0000000000" "0000000000" "\r\n";
  // The block is the magic and version, the header length in ten digits, the header, then the row:
  // the "10" marker for A, an encoded "abc" for B, and the row's line end.
  const QString name = put("KAVOR TRP 02.00.000#" +
                           QByteArray::number(header.size()).rightJustified(10, '0') + header +
                           "10" "210#86)C\r\n`\r\n" "\r\n");
  QString error;
  int version = 0;
  const QList<Block> bulk = readBulk(name, error, version);
  const QList<Block> rowWise = readRowWise(name, error);
  // Both readers share one error string, so an error from either would show here.
  EXPECT_EQ(error, QString());
  for (const QList<Block> &blocks : {bulk, rowWise}) {
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].rows, (QList<QList<QByteArray>>{{"", "abc"}}));
  }
}

// A value far longer than one piece of reading (its encoded text is read
// and decoded piece by piece) reads back whole through both readers and
// every source; cut short, it ends the reading with the format's message.
TEST_F(TransportFileTest, LongValuesReadBackWholeAndCutShortFail) {
  QByteArray value;
  // The value grows by numbered pieces until it holds at least 300000 bytes, far more than one
  // piece of reading.
  for (int i = 0; value.size() < 300000; ++i) value += QByteArray::number(i) + "\r\n\x00\xe4 ";
  const QByteArray header = "0000000000" "0000000015SELECT * FROM t" "0000000003A;B" "00000000013"
                            "00000000011" "0000000000" "0000000000" "0000000000" "\r\n";
  QByteArray row;
  // Encodes each value with its length prefix into the row, A first, then B.
  appendTransportValue(row, value.constData(), value.size());
  appendTransportValue(row, "abc", 3);
  const QByteArray block = "KAVOR TRP 02.00.000#" + QByteArray::number(header.size()).rightJustified(10, '0') + header;
  const QString whole = put(block + row + "\r\n");
  // The cut file keeps only the first 200000 bytes of the row, so field 1 of 2 ends early. Only
  // the bulk reader is asked for its message.
  const QString cut = put(block + row.left(200000));
  for (const Source source : kSources) {
    QString error;
    int version = 0;
    for (const QList<Block> &blocks : {readBulk(whole, error, version, source), readRowWise(whole, error, source)}) {
      ASSERT_EQ(blocks.size(), 1);
      // Both readers must give the long value byte for byte and the short one after it, for each
      // source.
      EXPECT_EQ(blocks[0].rows, (QList<QList<QByteArray>>{{value, "abc"}})) << int(source);
    }
    EXPECT_EQ(error, QString());
    readBulk(cut, error, version, source);
    EXPECT_EQ(error, QStringLiteral("Die Importdatei hat nicht das richtige Format oder ist beschädigt.\r\nFeld 1/2"))
        << int(source);
  }
}

TEST_F(TransportFileTest, GoldenFileOfSeveralBlocksReadsBackThroughBothReaders) {
  const QString name = dir_.filePath(QStringLiteral("golden.trp"));
  const QStringList names = {QStringLiteral("ID"), QStringLiteral("TEXT"), QStringLiteral("BLOB")};
  const QString lineBreak = QStringLiteral("Zeile 1\r\nZeile 2");
  RowSource empty(names, {});
  RowSource single(names, {{7, QStringLiteral("Grüße aus Köln für 5 €"), blobBytes()}});
  RowSource timesAndFlags({QStringLiteral("ID"), QStringLiteral("ZEIT"), QStringLiteral("AKTIV")},
                          {{8, QTime(7, 8, 9), true}, {9, QTime(23, 59, 59, 999), false}});
  RowSource deletes(names, {});
  RowSource rows(names, {{1, QVariant(), QVariant()},
                         {2, QString(), QByteArray()},
                         {3, QStringLiteral("   "), lineBreak},
                         {4, QString::fromLatin1(bytes45()), QString::fromLatin1(bytes46())}});
  {
    TTxtFile file(name, true, false, false, false, false);
    // The five blocks and what they read back as. Count -1 in mode 8 reads back as 0 rows. Count 0
    // in mode 3 gives one row, and count 1 gives two rows. A mode 5 block with count 2 reads back
    // as count 3 and no rows. Mode 4 with Count() - 1 gives all four rows.
    writeBlock(file, empty, QStringLiteral("SELECT * FROM kvd_d10 WHERE 1 = 0"), 8, -1);
    writeBlock(file, single, QStringLiteral("SELECT * FROM kvd_d10 WHERE id = 7"), 3, 0,
               QStringLiteral("id"));
    writeBlock(file, timesAndFlags, QStringLiteral("SELECT * FROM kvd_d13 WHERE id > 7"), 3, 1,
               QStringLiteral("id"));
    writeBlock(file, deletes, QStringLiteral("SELECT * FROM kvd_d11 WHERE d10_id = 7"), 5, 2,
               QStringLiteral("id"), QString(), QStringLiteral("7"));
    writeBlock(file, rows,
               QStringLiteral("SELECT * FROM app.kvd_d12 WHERE mandant = '1' ORDER BY id"), 4,
               rows.Count() - 1, QStringLiteral("id"), QStringLiteral("d10_id"),
               QStringLiteral("7"));
    EXPECT_TRUE(file.Close());
  }
  // The written file must equal the fixture byte for byte. The reads below then use the fixture,
  // so both the writer and the readers are checked against it.
  ASSERT_EQ(readAll(name), readAll(fixture("blocks.trp")));

  const QList<QList<QByteArray>> expectedRows = {
      {"1", "", ""}, {"2", "", ""}, {"3", "   ", toAnsi(lineBreak)}, {"4", bytes45(), bytes46()}};
  for (const Source source : kSources) {
    for (bool bulk : {true, false}) {
      SCOPED_TRACE(testing::Message() << "source " << int(source) << ", bulk " << bulk);
      QString error;
      int version = 0;
      const QList<Block> blocks = bulk ? readBulk(fixture("blocks.trp"), error, version, source)
                                       : readRowWise(fixture("blocks.trp"), error, source);
      EXPECT_EQ(error, QString()) << bulk;
      ASSERT_EQ(blocks.size(), 5) << bulk;
      EXPECT_EQ(blocks[0].count, 0);
      EXPECT_TRUE(blocks[0].rows.isEmpty());
      ASSERT_EQ(blocks[1].rows.size(), 1);
      EXPECT_EQ(blocks[1].rows[0],
                (QList<QByteArray>{"7", toAnsi(QStringLiteral("Grüße aus Köln für 5 €")), blobBytes()}));
      EXPECT_EQ(blocks[2].rows, (QList<QList<QByteArray>>{{"8", "07:08:09", "True"},
                                                          {"9", "23:59:59", "False"}}));
      EXPECT_EQ(blocks[3].mode, 5);
      EXPECT_EQ(blocks[3].count, 3);
      EXPECT_TRUE(blocks[3].rows.isEmpty());
      EXPECT_EQ(blocks[4].names, names);
      EXPECT_EQ(blocks[4].rows, expectedRows);
    }
  }
}

TEST_F(TransportFileTest, ValidatingHeaderReaderFillsTheRecord) {
  TTxtFile file(fixture("blocks.trp"), false, true, false, true, true);
  TnmqTransImpHeader header;
  readTransportHeader(file, header);
  EXPECT_EQ(header.Version, 2);
  EXPECT_EQ(header.RecordCount, 0);
  EXPECT_EQ(header.Mode, 8);
  EXPECT_EQ(header.TableName, QStringLiteral("kvd_d10"));
  EXPECT_EQ(header.OrderBy, QString());
  EXPECT_EQ(header.ProtocolFlag, QStringLiteral("1"));
  // Clear resets the record: the mode goes to -2 and the statement to empty.
  header.Clear();
  EXPECT_EQ(header.Mode, -2);
  EXPECT_TRUE(header.SQL.isEmpty());

  // Table and sort as the header grammar reads them; a statement it
  // refuses leaves its reason and no table.
  header.Parse(transportHeaderText(0, QStringLiteral("select a from s.t x, u"), QStringLiteral("A"), 9, false,
                                   QString(), QString(), QString()));
  // Two tables in FROM are refused. The table stays empty and StatementFault names the reason.
  EXPECT_EQ(header.TableName, QString());
  EXPECT_EQ(header.StatementFault, QStringLiteral("Die Anweisung liest nicht eine einzelne Tabelle"));
  QString text = transportHeaderText(3, QStringLiteral("select a from t x order by x.a, b desc"),
                                     QStringLiteral("A"), 9, false, QStringLiteral("sid"),
                                     QStringLiteral("p_sid"), QStringLiteral("5"));
  header.Parse(text);
  // The count item 3 becomes RecordCount 4, the same plus-one rule the row-wise reader applies.
  EXPECT_EQ(header.RecordCount, 4);
  EXPECT_EQ(header.TableName, QStringLiteral("t"));
  // The sort is taken from ORDER BY with the alias qualifier "x." removed.
  EXPECT_EQ(header.OrderBy, QStringLiteral("a, b desc"));
  EXPECT_EQ(header.StatementFault, QString());
  EXPECT_EQ(header.LinkValue, QStringLiteral("5"));
  const std::pair<int, QString> items[] = {
      {0, QStringLiteral("3")}, {2, QStringLiteral("A")}, {3, QStringLiteral("9")},
      {4, QStringLiteral("0")}, {5, QStringLiteral("sid")}, {6, QStringLiteral("p_sid")},
      {7, QStringLiteral("5")}};
  for (const auto &[index, expected] : items) {
    QString item = QStringLiteral("unchanged");
    getTransportHeaderItem(text, index, item);
    EXPECT_EQ(item, expected) << index;
  }
  QString item = QStringLiteral("unchanged");
  // Index 8 lies past the last of the eight items, so the item keeps its previous text.
  getTransportHeaderItem(text, 8, item);
  EXPECT_EQ(item, QStringLiteral("unchanged"));
  // A header that ends before index 7 empties the item instead of leaving it unchanged.
  getTransportHeaderItem(QStringLiteral("00000000-1000000000x"), 7, item);  // short header
  EXPECT_EQ(item, QString());
  // The count item is returned raw, minus sign and all, without the plus-one of Parse.
  getTransportHeaderItem(QStringLiteral("00000000-1"), 0, item);
  EXPECT_EQ(item, QStringLiteral("-1"));
}

TEST_F(TransportFileTest, VersionOneAndLowerCaseMagic) {
  // A version-1 file has no magic prefix. It starts with the header length, and its header has
  // only four items: count, statement, names and mode.
  const QByteArray header =
      "0000000000" "0000000016SELECT * FROM t1" "0000000001A" "00000000013" "\r\n";
  const QByteArray v1 = QByteArray::number(header.size()).rightJustified(10, '0') + header + "210#86)C\r\n`\r\n\r\n";
  ASSERT_EQ(readAll(fixture("version1.trp")), v1);
  for (const char *name : {"version1.trp", "lower_case_magic.trp"}) {
    QString error;
    const QList<Block> rowWise = readRowWise(fixture(name), error);
    EXPECT_EQ(error, QString()) << name;
    ASSERT_EQ(rowWise.size(), 1) << name;
    EXPECT_EQ(rowWise[0].rows, (QList<QList<QByteArray>>{{"abc"}})) << name;
    int version = 0;
    // For both files the bulk reader records version 1 and stops before reading a block. The
    // row-wise reader reads the one row.
    EXPECT_TRUE(readBulk(fixture(name), error, version).isEmpty()) << name;
    EXPECT_EQ(version, 1) << name;
    EXPECT_EQ(error, QString()) << name;
  }
}

TEST_F(TransportFileTest, DamagedFilesEndWithTheReadersMessages) {
  const QByteArray good = readAll(fixture("blocks.trp"));
  const QByteArray prefix = "KAVOR TRP 02.00.000#";
  // Builds a damaged block from a valid magic and version, the header's true length, and the given
  // header bytes.
  auto withHeader = [&](const QByteArray &header) {
    return prefix + QByteArray::number(header.size()).rightJustified(10, '0') + header;
  };
  // The format's message, to which the readers append "field/fields" for the value where reading
  // stopped.
  const QString field = QStringLiteral(
      "Die Importdatei hat nicht das richtige Format oder ist beschädigt.\r\nFeld ");
  // Per case, the two readers may fail differently. An empty message means that reader ends
  // without an error.
  struct Case {
    const char *what;
    QByteArray data;
    QString bulk;     // the bulk reader's message
    QString rowWise;  // the row-wise reader's message
  } cases[] = {
      {"wrong magic", "XAVOR TRP 02.00.000#0000000010", QString(),
       QStringLiteral("Die Datei ist keine gültige Transportdatei.")},
      {"bad version", "KAVOR TRP x2.00.000#0000000005abcde",
       QStringLiteral("Transportdatei fehlerhaft: Die Version konnte nicht ermittelt werden."),
       field + QStringLiteral("1/1")},
      {"bad header length", prefix + "00000000y1abc",
       QStringLiteral("Transportdatei fehlerhaft: Die Headerlänge konnte nicht ermittelt werden."),
       QStringLiteral("Die Datei ist keine gültige Transportdatei.")},
      {"bad count", withHeader("00000000ab0000000000"),
       QStringLiteral("Transportdatei fehlerhaft: ungültige Integer-Angabe"), field + QStringLiteral("1/1")},
      {"count overflow", withHeader("2147483647"),
       QStringLiteral("Transportdatei fehlerhaft: ungültige Integer-Angabe"), field + QStringLiteral("1/1")},
      {"bad length", withHeader("00000000000000000zz1"),
       QStringLiteral("Transportdatei fehlerhaft: ungültige Längenangabe"), field + QStringLiteral("1/1")},
      {"length past the header", withHeader("00000000000000009999abc"),
       QStringLiteral("Transportdatei fehlerhaft: ungültige Längenangabe"), field + QStringLiteral("1/1")},
      {"bad mode", withHeader(QByteArray(20, '0') + "0000000001A" + "0000000001x"),
       QStringLiteral("Transportdatei fehlerhaft: ungültige Integer-Angabe"), field + QStringLiteral("1/1")},
      {"no fields", withHeader(QByteArray(30, '0') + "00000000018" + "00000000011" + QByteArray(30, '0') + "\r\n"),
       QStringLiteral("Transportdatei fehlerhaft: Es wurden keine Felder gefunden."), field + QStringLiteral("1/1")},
      {"header cut short", good.left(60), QStringLiteral("Transportdatei fehlerhaft: ungültige Längenangabe"),
       QStringLiteral("Die Datei ist keine gültige Transportdatei.")},
      {"field cut short", good.left(good.size() - 40), field + QStringLiteral("3/3"),
       field + QStringLiteral("3/3")},
      {"last row end missing", good.left(good.size() - 2), QString(), QString()},
  };
  // Every case is read by both readers from each of the three sources, and both messages must
  // match for every source.
  for (const auto &c : cases) {
    const QString name = put(c.data);
    for (const Source source : kSources) {
      QString bulkError, rowError;
      int version = 0;
      readBulk(name, bulkError, version, source);
      readRowWise(name, rowError, source);
      EXPECT_EQ(bulkError, c.bulk) << c.what << ", source " << int(source);
      EXPECT_EQ(rowError, c.rowWise) << c.what << ", source " << int(source);
    }
  }

  // A block promising more rows than follow, and rows out of step.
  QByteArray header = "0000000002" "0000000015SELECT * FROM t" "0000000003A;B" "00000000013"
                      "00000000011" "0000000000" "0000000000" "0000000000" "\r\n";
  const QByteArray row = "210#86)C\r\n`\r\n13`\r\n\r\n";
  const QString missingRow = put(withHeader(header) + row + row);
  // outOfStep places a lone fragment between rows, so the values after it no longer line up with
  // the fields.
  const QString outOfStep = put(withHeader(header) + row + "13`\r\n\r\n" + row);
  for (const QString &name : {missingRow, outOfStep}) {
    QString bulkError, rowError;
    int version = 0;
    readBulk(name, bulkError, version);
    readRowWise(name, rowError);
    EXPECT_TRUE(bulkError.startsWith(field)) << bulkError.toStdString();
    // Both readers must stop with the same "Feld" message for both files.
    EXPECT_EQ(rowError, bulkError);
  }
}

}  // namespace
