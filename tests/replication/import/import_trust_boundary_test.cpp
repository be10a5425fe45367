// Text that arrives in a transport file is data: hostile headers, keys and
// file names through the import of an input folder, on the row-wise and the
// bulk road, in files of the project's writer and of an independent one;
// on the embedded engine, and on the recording driver in the MS SQL and
// the Oracle dialect, where every text sent to the server is checked word
// by word. A refused block leaves a protocol row naming file and block,
// changes nothing, runs nothing and stays for the operator; a hostile key
// is a row of its own; an admitted WHERE is run as the import renders it,
// over the block's own rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <optional>
#include <tuple>

#include "foundation/txt_file.h"
#include "platform/db/sqlite_driver.h"
#include "replication/checks/header_statement_check.h"
#include "replication/file/md5_sidecar.h"
#include "replication/file/transport_file.h"
#include "replication/runs/repli_def.h"
#include "tests/replication/import_server_fixture.h"

namespace {

struct Block {
  QString sql;
  int mode;
  QList<QByteArrayList> rows;  // ID, NAME, UPD_DATE
  QString linkValue;
};

const QByteArrayList kFields{"ID", "NAME", "UPD_DATE"};

// ---- The independent writer: the block format byte by byte ---------------------

QByteArray ten(qint64 n) { return QByteArray::number(n).left(10).rightJustified(10, '0'); }
QByteArray counted(const QByteArray &item) { return ten(item.size()) + item; }

// Lines of at most 45 bytes: a length character, four characters per three
// bytes (six bits each, 0 written "`"), CR LF; then the empty line "`".
QByteArray uuencoded(const QByteArray &value) {
  QByteArray out;
  const auto sixBits = [](int v) { return char(v ? 32 + v : '`'); };
  for (int at = 0; at < value.size(); at += 45) {
    const QByteArray line = value.mid(at, 45);
    out += char(32 + line.size());
    for (int i = 0; i < line.size(); i += 3) {
      const int a = uchar(line[i]), b = i + 1 < line.size() ? uchar(line[i + 1]) : 0,
                c = i + 2 < line.size() ? uchar(line[i + 2]) : 0;
      out += sixBits(a >> 2);
      out += sixBits(((a & 3) << 4) | (b >> 4));
      out += sixBits(((b & 15) << 2) | (c >> 6));
      out += sixBits(c & 63);
    }
    out += "\r\n";
  }
  return out + "`\r\n";
}

QByteArray field(const QByteArray &value) {
  const QByteArray encoded = uuencoded(value), length = QByteArray::number(encoded.size());
  return QByteArray::number(length.size()) + length + encoded;
}

QByteArray independentBlock(const Block &b) {
  const QByteArray header = ten(b.rows.size() - 1) + counted(b.sql.toLatin1()) + counted(kFields.join(';')) +
                            counted(QByteArray::number(b.mode)) + counted("0") + counted("ID") + counted("") +
                            counted(b.linkValue.toLatin1()) + "\r\n";
  QByteArray bytes = "KAVOR TRP 02.00.000#" + ten(header.size()) + header;
  for (const QByteArrayList &row : b.rows) bytes += field(row[0]) + field(row[1]) + field(row[2]) + "\r\n";
  return bytes;
}

// ---- The project's writer ----------------------------------------------------------

class ByteRows : public TTransportRecordSource {
 public:
  explicit ByteRows(const QList<QByteArrayList> &rows) : rows_(rows) {}
  bool Eof() const override { return at_ >= rows_.size(); }
  int FieldCount() const override { return int(kFields.size()); }
  QString FieldName(int i) const override { return QString::fromLatin1(kFields[i]); }
  QByteArray FieldBytes(int i) const override { return rows_[at_][i]; }
  void next() { ++at_; }

 private:
  QList<QByteArrayList> rows_;
  int at_ = 0;
};

void projectBlock(TTxtFile &out, const Block &b) {
  writeTransportBlockHeader(out, transportHeaderText(int(b.rows.size()) - 1, b.sql, QString::fromLatin1(kFields.join(';')), b.mode,
                                                     false, QStringLiteral("ID"), QString(), b.linkValue));
  ByteRows rows(b.rows);
  for (int i = 0; i < b.rows.size(); ++i, rows.next()) TransportExportRecord(rows, 2, out, nullptr);
}

// ---- The cases -----------------------------------------------------------------------

// Headers no block may carry, in every mode and on every road; ran is a
// file that only a program run by the import would make.
QStringList hostileHeaders(const QString &ran) {
  const QString t = QStringLiteral("select * from KVD_T01 where ");
  return {
      // Macros, separators and comments.
      t + QStringLiteral("name = '::#execAndWait(/usr/bin/touch,") + ran + QStringLiteral(")::'"),
      t + QStringLiteral("1 = 0 \\ drop table KVD_VICTIM"),
      t + QStringLiteral("1 = 0; drop table KVD_VICTIM"),
      t + QStringLiteral("1 = 1 -- alle"),
      t + QStringLiteral("/* alle */ 1 = 1"),
      // Brackets and quotes inside literals, quoted names that hide a
      // second FROM and WHERE.
      QStringLiteral("select '(' a from KVD_T01 where name = ')' or \"x from KVD_T01 where 1 = 1 order by x\" = 'y'"),
      t + QStringLiteral("\"NAME\" = 'eins'"),
      QStringLiteral("select * from \"KVD_T01\" where 1 = 1"),
      // Statements in the select list and after the WHERE, in the words of
      // both server dialects.
      QStringLiteral("select 1 a deny select on KVD_VICTIM to public select * from KVD_T01 where 1 = 1"),
      t + QStringLiteral("1 = 0 drop table KVD_VICTIM"),
      t + QStringLiteral("1 = 0 exec master.dbo.xp_cmdshell 'touch ") + ran + QLatin1Char('\''),
      t + QStringLiteral("1 = 0 waitfor delay '00:00:05'"),
      t + QStringLiteral("1 = 0 if 1 = 1 truncate table KVD_VICTIM"),
      t + QStringLiteral("1 = 0 begin execute immediate 'drop table KVD_VICTIM' end"),
      t + QStringLiteral("1 = 0 union all select * from KVD_VICTIM"),
      QStringLiteral("select * from KVD_T01 t, KVD_VICTIM v where t.id = v.id"),
      QStringLiteral("select * from (select * from KVD_VICTIM) where 1 = 1"),
      // Reads of the installation's tables and of the catalogue.
      t + QStringLiteral("name = (select code from kvd_s50 where sid = 340001)"),
      t + QStringLiteral("exists (select 1 from kvd_s50 where sid = 340001 and code = 'x')"),
      t + QStringLiteral("id in (select name from sqlite_master)"),
      t + QStringLiteral("exists (select 1 from KVD_T02, sqlite_schema)"),
      t + QStringLiteral("exists (select 1 from pragma_table_info('KVD_T01'))"),
      // Engine functions with side effects, characters of no dialect.
      t + QStringLiteral("fts3_tokenizer('simple', fts3_tokenizer('porter')) is not null"),
      t + QStringLiteral("length(randomblob(900000000)) > 0"),
      t + QStringLiteral("load_extension('/tmp/x.so') is null"),
      t + QStringLiteral("1 = 0\u00a0or\u00a01 = 1"),
      t + QStringLiteral("name = @@version"),
      // A WHERE that never ends.
      t + QStringLiteral("exists (with c (x) as (select 1 from dual union all select x + 1 from c) "
                         "select 1 from c where x < 0)"),
  };
}

constexpr int kModes[] = {2, 3, 4, 5, 8};

QList<QByteArrayList> rowsOfMode(int mode) {
  return mode == 5 ? QList<QByteArrayList>() : QList<QByteArrayList>{{"9", "neun", ""}};
}

// ---- The embedded engine ---------------------------------------------------------------

// Parameters: the bulk road (else the row-wise one), the independent writer.
class ImportTrustBoundaryTest : public DataRequestTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
 protected:
  void SetUp() override {
    // Oracle 10 and 11 take mode-8 files on the bulk road; 12 does not.
    SqliteConnection::setReportedVersion(bulk() ? QString() : QStringLiteral("12.1.0.2.0"));
    DataRequestTest::SetUp();
    ASSERT_EQ(s(c->exec_script(QStringLiteral(
                  "create table KVD_T01 (id varchar2(32) primary key, name varchar2(40) not null, upd_date date, "
                  "deleted number(2) default 0, del_date date, del_user varchar2(10), parent_id varchar2(32));\r\n"
                  "insert into KVD_T01 (id, name) values ('1', 'eins');\r\n"
                  "insert into KVD_T01 (id, name) values ('2', 'zwei');\r\n"
                  "create table KVD_T02 (id varchar2(32) primary key, p varchar2(32), q varchar2(40));\r\n"
                  "insert into KVD_T02 (id, p, q) values ('a', '1', 'Anna');\r\n"
                  "create table kvd_s50 (sid number(10), code varchar2(40));\r\n"
                  "insert into kvd_s50 (sid, code) values (340001, 'geheim');\r\n"
                  "create table KVD_VICTIM (id varchar2(32) primary key, name varchar2(40));\r\n"
                  "insert into KVD_VICTIM (id, name) values ('v', 'bleibt');\r\n"))),
              "");
    run.emplace(dir.path());
  }
  void TearDown() override {
    run.reset();
    DataRequestTest::TearDown();
    SqliteConnection::setReportedVersion(QString());
  }
  bool bulk() const { return std::get<0>(GetParam()); }
  bool independent() const { return std::get<1>(GetParam()); }

  // The file "a;b.trp" alone in the input folder.
  QString write(const Block &b) {
    QDir(in).removeRecursively();
    QDir().mkpath(in);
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
  bool importDir() {
    repliProtocolText.clear();
    return transportImportDir(nullptr, c.get(), in + QLatin1Char('/'), nullptr, nullptr, nullptr, nullptr, false,
                              false);
  }
  // id:name:deleted of KVD_T01, id:name of the victim; a NUL shown "\0".
  QString rows(const QString &table) {
    const QString columns = table == QLatin1String("KVD_T01") ? QStringLiteral("id, name, deleted") : QStringLiteral("id, name");
    auto st = c->Session()->Connection().prepare(QStringLiteral("select ") + columns + QStringLiteral(" from ") + table +
                                                 QStringLiteral(" order by id"));
    if (!st || !st->execute()) return QStringLiteral("<keine Tabelle>");
    QStringList out;
    while (st->next()) {
      QStringList row;
      for (int i = 0; i < st->columnCount(); ++i) row << st->value(i).toText().replace(QChar(0), QStringLiteral("\\0"));
      out << row.join(':');
    }
    return out.join(' ');
  }
  // Imports a file of one block that the import must refuse.
  void expectRefused(const Block &b, const QString &reason) {
    const QString before = rows(QStringLiteral("KVD_T01")), victim = rows(QStringLiteral("KVD_VICTIM"));
    const QString file = write(b);
    EXPECT_FALSE(importDir());
    EXPECT_TRUE(repliProtocolText.contains(reason)) << s(repliProtocolText);
    EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Datei: a;b.trp, Block 1"))) << s(repliProtocolText);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(rows(QStringLiteral("KVD_T01")), before);
    EXPECT_EQ(rows(QStringLiteral("KVD_VICTIM")), victim);
    EXPECT_FALSE(QFile::exists(ran));
  }

  std::optional<UnattendedImportRun> run;
  const QString in = path(QStringLiteral("in"));
  const QString ran = path(QStringLiteral("ran"));
};

TEST_P(ImportTrustBoundaryTest, HostileHeadersAreRefusedAndChangeNothing) {
  for (const int mode : kModes) {
    for (const QString &sql : hostileHeaders(ran)) {
      SCOPED_TRACE(QString::number(mode).toStdString() + " " + s(sql));
      expectRefused({sql, mode, rowsOfMode(mode), mode == 4 ? QStringLiteral("1") : QString()},
                    QStringLiteral("im Kopf der Transportdatei"));
    }
  }
}

// An admitted WHERE runs as the import renders it, over the block's own
// rows: with the header's alias, subqueries over an application table,
// in the soft delete (modes 5 and 4) and the delete (mode 2).
TEST_P(ImportTrustBoundaryTest, AnAdmittedWhereRunsOverTheBlocksOwnRows) {
  const QString where = QStringLiteral(
      "select * from KVD_T01 t where t.name in ('eins', 'zwei') and exists (select null from KVD_T02 x where "
      "x.p = t.id and upper(x.q) like 'AN%') and t.id <> ')' or t.name = 'O''x' ");
  const struct {
    int mode;
    const char *expected;
  } cases[] = {
      {5, "1:eins:-2 2:zwei:0"},
      {4, "1:eins:-2 2:zwei:0 9:neun:0"},
      {2, "2:zwei:0 9:neun:0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(s(this->c->exec_script(QStringLiteral(
                  "delete from KVD_T01;\r\ninsert into KVD_T01 (id, name) values ('1', 'eins');\r\n"
                  "insert into KVD_T01 (id, name) values ('2', 'zwei');\r\n"))),
              "");
    write({where, c.mode, rowsOfMode(c.mode), c.mode == 4 ? QStringLiteral("1") : QString()});
    ASSERT_TRUE(importDir()) << s(repliProtocolText);
    EXPECT_EQ(s(rows(QStringLiteral("KVD_T01"))), c.expected);
    EXPECT_EQ(rows(QStringLiteral("KVD_VICTIM")), QStringLiteral("v:bleibt"));
  }
}

// Every function of the grammar's Oracle list, sysdate, CASE and the
// operators pass the engine's second check as well.
TEST_P(ImportTrustBoundaryTest, TheAdmittedFunctionsRunOnTheEngine) {
  const QString where = QStringLiteral(
      "select * from KVD_T01 t where t.upd_date < to_date('01.01.2000', 'dd.mm.yyyy') or to_char(t.upd_date, "
      "'yyyy') = '1999' or to_number(t.id) = -5 or nvl(t.name, 'x') || nvl2(t.del_user, 'a', 'b') = 'q' or "
      "decode(t.id, '1', 'a', 'b') = 'c' or coalesce(t.del_user, 'z') = 'y' or upper(t.name) = lower(t.name) || "
      "'!' or trim(t.name) = 'x' or ltrim(t.name) = 'x' or rtrim(t.name) = 'x' or substr(t.name, 1, 2) = 'x' or "
      "length(t.name) = 99 or instr(t.name, 'q') = 7 or replace(t.name, 'e', 'a') = 'q' or lpad(t.name, 5, '0') = "
      "'x' or rpad(t.name, 5) = 'x' or trunc(t.upd_date) = sysdate + 1 or round(2.5) = 7 or abs(-1) = 2 or "
      "greatest(1, 2) = least(3, 4) or case when t.id = '1' then 1 else 0 end "
      "= 5 or t.id between 'x' and 'y' or t.name like 'q%' escape '!' or t.del_date is not null or 7 / 2 = 1");
  write({where, 5, {}, QString()});
  ASSERT_TRUE(importDir()) << s(repliProtocolText);
  EXPECT_EQ(rows(QStringLiteral("KVD_T01")), QStringLiteral("1:eins:0 2:zwei:0"));
}

// Where the WHERE runs, each name in it is a column of a table in its
// reach: no pseudo-column of a server.
TEST_P(ImportTrustBoundaryTest, AWhereThatRunsNamesOnlyColumns) {
  for (const char *sql : {"select * from KVD_T01 where nosuch = 'NMQ'", "select * from KVD_T01 t where t.ora_rowscn > 0",
                          "select * from KVD_T01 where exists (select 1 from KVD_T02 where zahl = 1)"})
    for (const int mode : {2, 4, 5}) {
      SCOPED_TRACE(std::to_string(mode) + " " + sql);
      expectRefused({QString::fromLatin1(sql), mode, rowsOfMode(mode), mode == 4 ? QStringLiteral("1") : QString()},
                    QStringLiteral("Die Bedingung im Kopf der Transportdatei nennt keine Spalte ihrer Tabellen: "));
    }
}

TEST_P(ImportTrustBoundaryTest, HostileKeysAreRowsOfTheirOwn) {
  const QList<QByteArrayList> keys{
      {"2;x", "zwei-x", ""}, {"x' or '1'='1", "quote", ""}, {QByteArray("n\0l", 3), "nul", ""}};
  for (const int mode : {2, 4, 8}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(s(c->exec_script(QStringLiteral("delete from KVD_T01 where id not in ('1', '2');\r\n"))), "");
    write({QStringLiteral("select * from KVD_T01 where 1 = 0"), mode, keys, mode == 4 ? QStringLiteral("1") : QString()});
    ASSERT_TRUE(importDir()) << s(glo("GloError")) << s(repliProtocolText);
    EXPECT_EQ(rows(QStringLiteral("KVD_T01")), "1:eins:0 2:zwei:0 2;x:zwei-x:0 n\\0l:nul:0 x' or '1'='1:quote:0");
    EXPECT_EQ(QDir(in).entryList(QDir::Files), QStringList());
  }
}

INSTANTIATE_TEST_SUITE_P(RoadsAndWriters, ImportTrustBoundaryTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param) ? "Bulk" : "RowWise") +
                                  (std::get<1>(info.param) ? "Independent" : "ProjectWriter");
                         });

// The engine checks again what the grammar admitted, on the row-wise road
// where a WHERE runs.
class ImportEngineLimitsTest : public ImportTrustBoundaryTest {};

// A WHERE of admitted shape that would run for ever (a cross join of an
// application table with itself) is stopped by the statement budget of
// the program ini: the block is refused with the engine's reason, its
// statement is undone, the file stays and the run comes to its end.
TEST_P(ImportEngineLimitsTest, AWhereThatNeverEndsIsStoppedAndTheBlockRefused) {
  ASSERT_EQ(s(c->exec_script(QStringLiteral("create table KVD_BIG (id varchar2(32) primary key, n number(5))"))), "");
  auto insert = c->Session()->Connection().prepare(QStringLiteral("insert into KVD_BIG (id, n) values (?, ?)"));
  for (int n = 0; n < 100; ++n)
    ASSERT_TRUE(insert->bindValue(0, DbValue(QString::number(n))) && insert->bindValue(1, DbValue(qint64(n))) &&
                insert->execute());
  const QString ini = path(QStringLiteral("syncomat.ini"));
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Options]\r\nImportStatementTimeout=1\r\n");
  f.close();
  setGlo(QStringLiteral("GloInifile"), ini);
  const QString never = QStringLiteral(
      "select * from KVD_T01 where exists (select 1 from KVD_BIG a, KVD_BIG b, KVD_BIG c, KVD_BIG d, KVD_BIG e "
      "where a.n + b.n + c.n + d.n + e.n < 0)");
  for (const int mode : {5, 2}) {
    SCOPED_TRACE(mode);
    QElapsedTimer took;
    took.start();
    expectRefused({never, mode, rowsOfMode(mode), QString()}, QStringLiteral("ORA-01013"));
    EXPECT_LT(took.elapsed(), 20000);
  }
}

// A write that reaches beyond the block's table (here through a trigger
// of the database's schema) is refused by the engine: the block with it.
TEST_P(ImportEngineLimitsTest, AWriteBeyondTheBlocksTableIsRefusedByTheEngine) {
  ASSERT_TRUE(c->Session()->Connection().execute(QStringLiteral(
      "create trigger KVD_T01_DEL after update of deleted on KVD_T01 begin "
      "insert into KVD_VICTIM (id, name) values (new.id, 'geschrieben'); end")));
  for (const int mode : {5, 4}) {
    SCOPED_TRACE(mode);
    expectRefused({QStringLiteral("select * from KVD_T01 where name = 'eins'"), mode, rowsOfMode(mode),
                   mode == 4 ? QStringLiteral("1") : QString()},
                  QStringLiteral("ORA-01031"));
  }
}

INSTANTIATE_TEST_SUITE_P(RowWise, ImportEngineLimitsTest, ::testing::Values(std::tuple(false, false)));

// ---- The recording driver ----------------------------------------------------------

// The words of the texts sent to a server that are not the import's own
// nor a token of the checked WHERE: names and keywords (each part of a
// qualified name) and literals; comments are the data layer's labels.
QStringList foreignWords(const QStringList &sent, const QStringList &whereTexts) {
  static const QSet<QString> own = [] {
    QSet<QString> set;
    for (const char *w :
         {"select", "from", "where", "update", "set", "delete", "insert", "into", "values", "and", "or", "not", "in",
          "is", "null", "like", "escape", "between", "exists", "case", "when", "then", "else", "end", "deleted",
          "del_date", "del_user", "to_date", "convert", "datetime", "declare", "nvarchar", "n", "id", "name",
          "upd_date", "mandant", "kvd_t01", "kvd_t02", "p", "q", "table_name", "user_tables", "commit", "@id",
          ":id", "@sid", ":sid", "sid", "order", "by",
          // the data layer's: the key columns of a table, the savepoint of a save
          "k", "c", "join", "on", "information_schema", "table_constraints", "key_column_usage", "column_name",
          "constraint_schema", "constraint_name", "constraint_type", "table_schema", "schema_name",
          "ordinal_position", ":t", "savepoint", "release", "rollback", "to", "nmq_apply", "'PRIMARY KEY'",
          // the folder import's look for the import log
          "kvd_d91"})
      set.insert(QString::fromLatin1(w));
    return set;
  }();
  static const QRegularExpression token(QStringLiteral("'(?:[^']|'')*'|[@:]?[A-Za-z_][A-Za-z0-9_$#]*"));
  static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
  QSet<QString> admitted = own;
  const auto spelled = [](const QString &word) { return word.startsWith(QLatin1Char('\'')) ? word : word.toLower(); };
  for (const QString &text : whereTexts)
    for (auto m = token.globalMatch(text); m.hasNext();) admitted.insert(spelled(m.next().captured()));
  // The data layer binds values in a prologue of its own on MS SQL.
  static const QRegularExpression prologue(QStringLiteral("set @\\w+ = N'(?:[^']|'')*'"));
  static const QRegularExpression bound(QStringLiteral("^[:@]P\\d+$"));
  QStringList foreign;
  for (QString statement : sent) {
    statement.remove(comment);
    statement.remove(prologue);
    for (auto m = token.globalMatch(statement); m.hasNext();) {
      const QString word = m.next().captured();
      const bool literal = word.startsWith(QLatin1Char('\''));
      // The import's own values: the soft delete's time and date format,
      // the empty key.
      if (literal && (word.contains(QStringLiteral("07.03.2024")) || word == QLatin1String("'dd.mm.yyyy hh24:mi:ss'") ||
                      word == QLatin1String("'-9999'") || word == QLatin1String("'!'") ||
                      word == QLatin1String("'WKD!_IMP!_%'")))
        continue;
      if (!admitted.contains(spelled(word)) && !bound.match(word).hasMatch()) foreign << word;
    }
  }
  return foreign;
}

class ImportTrustBoundaryServerTest : public ImportOnServerTest {
 protected:
  QString write(const Block &b) {
    QDir(in).removeRecursively();
    QDir().mkpath(in);
    const QString name = in + QStringLiteral("/a;b.trp");
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(independentBlock(b));
    f.close();
    EXPECT_TRUE(writeMd5File(name));
    return name;
  }
  // The statements that wrote or removed something.
  QStringList writes() const {
    static const QRegularExpression write(QStringLiteral("^\\s*(update|delete|insert|merge|drop|create|alter)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return db->statements().filter(write);
  }
};

TEST_P(ImportTrustBoundaryServerTest, HostileHeadersSendNothingOfTheirOwn) {
  for (const int mode : kModes) {
    for (const QString &sql : hostileHeaders(path(QStringLiteral("ran")))) {
      SCOPED_TRACE(QString::number(mode).toStdString() + " " + s(sql));
      const QString file = write({sql, mode, rowsOfMode(mode), mode == 4 ? QStringLiteral("1") : QString()});
      EXPECT_FALSE(importDir());
      EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Datei: a;b.trp, Block 1"))) << s(repliProtocolText);
      EXPECT_TRUE(QFile::exists(file));
      EXPECT_EQ(writes(), QStringList());
      EXPECT_EQ(foreignWords(db->statements(), {}), QStringList()) << s(db->statements().join("\n"));
    }
  }
}

// An admitted WHERE reaches the server rebuilt from its checked tokens, in
// the import's own statement for the dialect.
TEST_P(ImportTrustBoundaryServerTest, AnAdmittedWhereReachesTheServerRebuilt) {
  const QString header = QStringLiteral(
      "/* TransRepli Kunden (1) */\r\nselect * from KVD_T01 t where (t.upd_date >= '01.03.2024') and t.mandant in "
      "(-1, 7) and exists (select null from KVD_T02 x where x.p = t.id and upper(x.q) like 'A%') and t.name <> ')'");
  THeaderStatement checked;
  ASSERT_EQ(s(parseHeaderStatement(header, checked)), "");
  const QString where = QStringLiteral(
      "\r\nwhere ( t.upd_date >= '01.03.2024' ) and t.mandant in ( -1 , 7 ) and exists ( select null from KVD_T02 x "
      "where x.p = t.id and upper( x.q ) like 'A%' ) and t.name <> ')'");
  ASSERT_EQ(s(QStringLiteral("\r\nwhere ") + headerWhereText(checked)), s(where));
  const bool msSql = GetParam() == Server::MsSql;
  const QString softDelete =
      msSql ? QStringLiteral("update t set deleted = -2, del_date = convert( datetime, '07.03.2024 14:05:09', 104), "
                             "del_user = -1\r\nfrom KVD_T01 t") + where
            : QStringLiteral("update KVD_T01 t set deleted = -2, del_date = to_date('07.03.2024 14:05:09', "
                             "'dd.mm.yyyy hh24:mi:ss'), del_user = -1") + where;
  const QString remove = (msSql ? QStringLiteral("delete t from KVD_T01 t") : QStringLiteral("delete from KVD_T01 t")) +
                         where;
  const struct {
    int mode;
    QString statement;
  } cases[] = {{5, softDelete}, {4, softDelete}, {2, remove}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    const QString file = write({header, c.mode, rowsOfMode(c.mode), c.mode == 4 ? QStringLiteral("1") : QString()});
    ASSERT_TRUE(importDir()) << s(repliProtocolText);
    EXPECT_FALSE(QFile::exists(file));
    // That statement alone runs under the limits: reading the block's
    // table and the subquery's, calling upper (and the soft delete's
    // to_date), writing the block's table, within the default budget.
    QStringList sent, limited;
    for (const DbRecordedCall &call : db->calls()) {
      if (call.kind != DbRecordedCall::Kind::Execute) continue;
      sent << call.sql.trimmed();
      if (!call.limits) continue;
      limited << call.sql.trimmed();
      const DbUntrustedLimits &l = *call.limits;
      EXPECT_EQ(l.readTables, (QStringList{"kvd_t01", "kvd_t02"}));
      const QStringList functions = c.mode == 2 ? QStringList{"upper", "like"} : QStringList{"upper", "like", "to_date"};
      EXPECT_EQ(l.functions, functions);
      EXPECT_EQ(s(l.writeTable), "kvd_t01");
      EXPECT_EQ(l.write, c.mode == 2 ? DbUntrustedLimits::Write::Delete : DbUntrustedLimits::Write::Update);
      EXPECT_EQ(l.timeoutMs, 60000);
      EXPECT_EQ(call.queryTimeout, msSql ? 30 : 60);  // the MS SQL connection's own time-out is shorter
    }
    EXPECT_EQ(limited, QStringList{c.statement}) << s(sent.join("\n"));
    EXPECT_EQ(foreignWords(db->statements(), {headerWhereText(checked)}), QStringList())
        << s(db->statements().join("\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(Dialects, ImportTrustBoundaryServerTest,
                         ::testing::Values(Server::MsSql, Server::Oracle, Server::OracleBulk),
                         [](const auto &info) { return serverName(info.param); });

}  // namespace
