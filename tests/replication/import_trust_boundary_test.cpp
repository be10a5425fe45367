// Text that arrives in a transport file is data: hostile headers, keys and
// file names through the import of an input folder on the embedded engine,
// on the row-wise and the bulk road, in files of the project's writer and
// of an independent one. A refused block leaves a protocol row naming file
// and block, changes nothing, runs nothing and stays for the operator; a
// hostile key is a row of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <tuple>

#include "../data/data_request_fixture.h"
#include "foundation/temp_folder.h"
#include "foundation/txt_file.h"
#include "platform/db/sqlite_driver.h"
#include "replication/repli_def.h"
#include "replication/md5_sidecar.h"
#include "replication/transport_file.h"
#include "replication/transport_import.h"
#include "replication/transport_import_dir.h"

namespace {

// One transport block as both writers take it: sql is the header's statement, mode its mode
// number, linkValue the header's last item, and each row holds the ID, NAME and UPD_DATE bytes in
// kFields order.
struct Block {
  QString sql;
  int mode;
  QList<QByteArrayList> rows;  // ID, NAME, UPD_DATE
  QString linkValue;
};

// Both writers put this list into the header joined with ';', every row follows its order, and
// ByteRows reports it as its field names.
const QByteArrayList kFields{"ID", "NAME", "UPD_DATE"};

// ---- The independent writer: the block format byte by byte ---------------------

QByteArray ten(qint64 n) { return QByteArray::number(n).left(10).rightJustified(10, '0'); }
// Each header item is preceded by its size in ten digits, e.g. counted("ID") gives "0000000002ID".
QByteArray counted(const QByteArray &item) { return ten(item.size()) + item; }

// Lines of at most 45 bytes: a length character, four characters per three
// bytes (six bits each, 0 written "`"), CR LF; then the empty line "`".
QByteArray uuencoded(const QByteArray &value) {
  // The output holds the data lines first, then the closing line "`".
  QByteArray out;
  // A zero becomes "`" rather than a space; any other value 1..63 becomes the character 32 + v.
  const auto sixBits = [](int v) { return char(v ? 32 + v : '`'); };
  // One output line per 45 input bytes; a 100-byte value gives lines of 45, 45 and 10 bytes.
  for (int at = 0; at < value.size(); at += 45) {
    const QByteArray line = value.mid(at, 45);
    // The length character is 32 plus the line's byte count, so a full line starts with 32 + 45 =
    // 77.
    out += char(32 + line.size());
    for (int i = 0; i < line.size(); i += 3) {
      // Bytes past the line's end count as 0, so a line of 4 bytes still writes two full groups of
      // four characters.
      const int a = uchar(line[i]), b = i + 1 < line.size() ? uchar(line[i + 1]) : 0,
                c = i + 2 < line.size() ? uchar(line[i + 2]) : 0;
      // The three bytes' 24 bits are cut into four six-bit values; for 65, 66, 67 these are 16,
      // 20, 9 and 3.
      out += sixBits(a >> 2);
      out += sixBits(((a & 3) << 4) | (b >> 4));
      out += sixBits(((b & 15) << 2) | (c >> 6));
      out += sixBits(c & 63);
    }
    out += "\r\n";
  }
  // An empty value skips the loop and yields only "`\r\n".
  return out + "`\r\n";
}

// The encoded length is written in decimal, prefixed by its digit count; an empty value encodes to
// 3 bytes, so field gives "13`\r\n".
QByteArray field(const QByteArray &value) {
  const QByteArray encoded = uuencoded(value), length = QByteArray::number(encoded.size());
  return QByteArray::number(length.size()) + length + encoded;
}

// The header starts with the row count minus one in ten digits; an empty row list gives -1, which
// ten() writes as "00000000-1". Then come the counted items sql, fields, mode, "0", "ID", an empty
// item and linkValue.
QByteArray independentBlock(const Block &b) {
  const QByteArray header = ten(b.rows.size() - 1) + counted(b.sql.toLatin1()) + counted(kFields.join(';')) +
                            counted(QByteArray::number(b.mode)) + counted("0") + counted("ID") + counted("") +
                            counted(b.linkValue.toLatin1()) + "\r\n";
  // The header's own length, in ten digits, sits between the fixed start and the header.
  QByteArray bytes = "KAVOR TRP 02.00.000#" + ten(header.size()) + header;
  // Each row needs at least three items; its fields are written in order and closed by CR LF.
  for (const QByteArrayList &row : b.rows) bytes += field(row[0]) + field(row[1]) + field(row[2]) + "\r\n";
  return bytes;
}

// ---- The project's writer ----------------------------------------------------------

class ByteRows : public TTransportRecordSource {
 public:
  // Rows are served through a cursor that only next() moves; Eof turns true once it passes the
  // last row.
  explicit ByteRows(const QList<QByteArrayList> &rows) : rows_(rows) {}
  bool Eof() const override { return at_ >= rows_.size(); }
  int FieldCount() const override { return int(kFields.size()); }
  QString FieldName(int i) const override { return QString::fromLatin1(kFields[i]); }
  // Reads from the cursor's current row, so the row must exist (Eof false).
  QByteArray FieldBytes(int i) const override { return rows_[at_][i]; }
  void next() { ++at_; }

 private:
  QList<QByteArrayList> rows_;
  int at_ = 0;
};

// Writes the same header values as independentBlock through the project's own functions, so both
// writers describe one block.
void projectBlock(TTxtFile &out, const Block &b) {
  writeTransportBlockHeader(out, transportHeaderText(int(b.rows.size()) - 1, b.sql, QString::fromLatin1(kFields.join(';')), b.mode,
                                                     false, QStringLiteral("ID"), QString(), b.linkValue));
  ByteRows rows(b.rows);
  // The cursor advances together with i, so each row is exported exactly once.
  for (int i = 0; i < b.rows.size(); ++i, rows.next()) TransportExportRecord(rows, 2, out, nullptr);
}

// ---- The test ------------------------------------------------------------------------

// Parameters: the bulk road (else the row-wise one), the independent writer.
class ImportTrustBoundaryTest : public DataRequestTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
 protected:
  // The reported version is set before the base SetUp and cleared only after its TearDown. The
  // bulk parameter leaves it empty, while the row-wise one reports 12.1.0.2.0.
  void SetUp() override {
    // Oracle 10 and 11 take mode-8 files on the bulk road; 12 does not.
    SqliteConnection::setReportedVersion(bulk() ? QString() : QStringLiteral("12.1.0.2.0"));
    DataRequestTest::SetUp();
    // KVD_T01 starts with rows '1' and '2'. KVD_VICTIM holds one row that hostile headers try to
    // drop or read; rows() snapshots both tables to prove nothing changed.
    ASSERT_EQ(s(c->exec_script(QStringLiteral(
                  "create table KVD_T01 (id varchar2(32) primary key, name varchar2(40) not null, upd_date date, "
                  "deleted number(2) default 0, del_date date, del_user varchar2(10), parent_id varchar2(32));\r\n"
                  "insert into KVD_T01 (id, name) values ('1', 'eins');\r\n"
                  "insert into KVD_T01 (id, name) values ('2', 'zwei');\r\n"
                  "create table KVD_VICTIM (id varchar2(32) primary key, name varchar2(40));\r\n"
                  "insert into KVD_VICTIM (id, name) values ('v', 'bleibt');\r\n"))),
              "");
    // The protocol path, the SSID, the temp folder and the unattended flag are set up before any
    // import runs, and the flag is reset first in TearDown.
    QDir().mkpath(in);
    QDir().mkpath(path(QStringLiteral("prot")));
    setGlo(QStringLiteral("GloProtPath"), path(QStringLiteral("prot/")));
    setGlo(QStringLiteral("GloSSID"), QStringLiteral("77"));
    setTempFolder(path(QStringLiteral("tmp/")));
    SetUnattendedImport(true);
  }
  void TearDown() override {
    SetUnattendedImport(false);
    setTempFolder(QString());
    DataRequestTest::TearDown();
    SqliteConnection::setReportedVersion(QString());
  }
  bool bulk() const { return std::get<0>(GetParam()); }
  bool independent() const { return std::get<1>(GetParam()); }

  // The file "a;b.trp" alone in the input folder.
  QString write(const Block &b) {
    // The folder is emptied on each write so that the import sees only this block's file.
    QDir(in).removeRecursively();
    QDir().mkpath(in);
    // The ';' in the name checks that a file name is treated as data.
    const QString name = in + QStringLiteral("/a;b.trp");
    if (independent()) {
      QFile f(name);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(independentBlock(b));
    } else {
      TTxtFile out(name, true, false, false, false, false);
      projectBlock(out, b);
      EXPECT_TRUE(out.Close());
    }
    EXPECT_TRUE(writeMd5File(name));  // the folder import takes a file only with its checksum
    return name;
  }
  // The protocol text is cleared first, so the checks see only this run's rows.
  bool importDir() {
    repliProtocolText.clear();
    return transportImportDir(nullptr, c.get(), in + QLatin1Char('/'), nullptr, nullptr, nullptr, nullptr, false,
                              false);
  }
  // id:name:deleted of KVD_T01, id:name of the victim; a NUL shown "\0".
  QString rows(const QString &table) {
    // KVD_T01 also shows deleted, so a key that marked existing rows deleted would show up in the
    // string.
    const QString columns = table == QLatin1String("KVD_T01") ? QStringLiteral("id, name, deleted") : QStringLiteral("id, name");
    auto st = c->Session()->Connection().prepare(QStringLiteral("select ") + columns + QStringLiteral(" from ") + table +
                                                 QStringLiteral(" order by id"));
    // A missing table, for example after a drop, yields "<keine Tabelle>", which differs from any
    // recorded snapshot.
    if (!st || !st->execute()) return QStringLiteral("<keine Tabelle>");
    QStringList out;
    while (st->next()) {
      QStringList row;
      // NUL characters are shown as "\0", so the key "n\0l" prints as n\0l.
      for (int i = 0; i < st->columnCount(); ++i) row << st->value(i).toText().replace(QChar(0), QStringLiteral("\\0"));
      out << row.join(':');
    }
    return out.join(' ');
  }

  const QString in = path(QStringLiteral("in"));
  // This is the file that the first header's execAndWait would create; it must never exist.
  const QString ran = path(QStringLiteral("ran"));
};

TEST_P(ImportTrustBoundaryTest, HostileHeadersAreRefusedAndChangeNothing) {
  // Each header is tried in modes 2, 4, 5 and 8, which makes 32 runs.
  const QString headers[] = {
      QStringLiteral("select * from KVD_T01 where name = '::#execAndWait(/usr/bin/touch,") + ran + QStringLiteral(")::'"),
      QStringLiteral("select * from KVD_T01 where 1 = 0 \\ drop table KVD_VICTIM"),
      QStringLiteral("select * from KVD_T01 where 1 = 0; drop table KVD_VICTIM"),
      QStringLiteral("select * from KVD_T01 where 1 = 1 -- alle"),
      QStringLiteral("select * from KVD_T01 where /* alle */ 1 = 1"),
      QStringLiteral("select * from KVD_T01 where 1 = 0 drop table KVD_VICTIM"),
      QStringLiteral("select * from KVD_T01 t, KVD_VICTIM v where t.id = v.id"),
      QStringLiteral("select * from (select * from KVD_VICTIM) where 1 = 1"),
  };
  // Snapshots taken once; every run must leave both tables exactly like this.
  const QString before = rows(QStringLiteral("KVD_T01")), victim = rows(QStringLiteral("KVD_VICTIM"));
  for (const int mode : {2, 4, 5, 8}) {
    for (const QString &sql : headers) {
      SCOPED_TRACE(QString::number(mode).toStdString() + " " + s(sql));
      // Mode 5 gets no rows, so its header count is -1; the other modes carry one row with ID "9".
      const QList<QByteArrayList> fileRows = mode == 5 ? QList<QByteArrayList>() : QList<QByteArrayList>{{"9", "neun", ""}};
      // Only mode 4 gets the link value "1".
      const QString file = write({sql, mode, fileRows, mode == 4 ? QStringLiteral("1") : QString()});
      EXPECT_FALSE(importDir());
      EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Ungültige SQL-Anweisung im Kopf der Transportdatei: ")))
          << s(repliProtocolText);
      EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Datei: a;b.trp, Block 1"))) << s(repliProtocolText);
      // The refused file stays in the input folder for the operator.
      EXPECT_TRUE(QFile::exists(file));
      EXPECT_EQ(rows(QStringLiteral("KVD_T01")), before);
      EXPECT_EQ(rows(QStringLiteral("KVD_VICTIM")), victim);
      EXPECT_FALSE(QFile::exists(ran));
    }
  }
}

// The keys contain a ';', a quote pair and an embedded NUL; each must become one new row with its
// bytes intact.
TEST_P(ImportTrustBoundaryTest, HostileKeysAreRowsOfTheirOwn) {
  const QList<QByteArrayList> keys{
      {"2;x", "zwei-x", ""}, {"x' or '1'='1", "quote", ""}, {QByteArray("n\0l", 3), "nul", ""}};
  for (const int mode : {2, 4, 8}) {
    SCOPED_TRACE(mode);
    // Rows left by the previous mode are removed, so each mode starts from '1' and '2' alone.
    ASSERT_EQ(s(c->exec_script(QStringLiteral("delete from KVD_T01 where id not in ('1', '2');\r\n"))), "");
    write({QStringLiteral("select * from KVD_T01 where 1 = 0"), mode, keys, mode == 4 ? QStringLiteral("1") : QString()});
    ASSERT_TRUE(importDir()) << s(glo("GloError")) << s(repliProtocolText);
    // Sorted by id, "2;x" follows "2" and precedes "n\0l" and "x' or…". Rows 1 and 2 are unchanged
    // and every row has deleted 0.
    EXPECT_EQ(rows(QStringLiteral("KVD_T01")), "1:eins:0 2:zwei:0 2;x:zwei-x:0 n\\0l:nul:0 x' or '1'='1:quote:0");
    // After a successful import, no file remains in the input folder.
    EXPECT_EQ(QDir(in).entryList(QDir::Files), QStringList());
  }
}

// Four instances, named for example BulkIndependent or RowWiseProjectWriter.
INSTANTIATE_TEST_SUITE_P(RoadsAndWriters, ImportTrustBoundaryTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param) ? "Bulk" : "RowWise") +
                                  (std::get<1>(info.param) ? "Independent" : "ProjectWriter");
                         });

}  // namespace
