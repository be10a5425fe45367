// What the check of a header statement costs grows with the statement's
// length and no faster: the shapes whose check once grew with the cube or
// the square of it (many tables in one subquery's FROM with many columns,
// many subqueries) are refused or admitted at once, the bounds refuse what
// no exporter writes, and a check that outruns its budget is refused.
// Through the folder import such a block is refused at once with the
// protocol row naming file and block, and the file stays.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "replication/checks/header_statement_check.h"
#include "replication/file/md5_sidecar.h"
#include "tests/replication/block_file.h"
#include "tests/replication/import_server_fixture.h"
#include "tests/slowdown.h"

namespace {

// Far above what the linear check takes, far below what the shapes took
// before (a minute and more), on a loaded machine and a sanitizer build;
// an import reads, checks and copies the file besides.
constexpr qint64 kQuickMs = 2000;
constexpr qint64 kQuickImportMs = 10000;

QString items(int count, const QString &prefix, bool numbered, const QString &separator) {
  QStringList list;
  for (int i = 0; i < count; ++i) list << (numbered ? prefix + QString::number(i) : prefix);
  return list.join(separator);
}

// "exists (select 1 from t0, t1, … where c = 1 and c = 1 …)": tables
// tables, conditions conditions on one column or on a column each.
QString manyTablesHeader(int tables, int conditions, bool distinctColumns) {
  return QStringLiteral("select * from KVD_T01 where exists (select 1 from ") +
         items(tables, QStringLiteral("t"), true, QStringLiteral(", ")) + QStringLiteral(" where ") +
         items(conditions, QStringLiteral("c"), distinctColumns, QStringLiteral(" = 1 and ")) +
         QStringLiteral(" = 1)");
}
// The same of about size characters, half of them tables.
QString manyTablesHeaderOfSize(int size, bool distinctColumns) {
  return manyTablesHeader(size / 12, size / 24, distinctColumns);
}

// count subqueries "exists (select 1 from t where c = 1)", over one table
// or a table each.
QString subqueriesHeader(int count, bool distinctTables) {
  QStringList parts;
  for (int i = 0; i < count; ++i)
    parts << QStringLiteral("exists (select 1 from t") + (distinctTables ? QString::number(i) : QString()) +
                 QStringLiteral(" where c = 1)");
  return QStringLiteral("select * from KVD_T01 where ") + parts.join(QStringLiteral(" and "));
}

// Subqueries nested levels deep, each reading tables tables.
QString nestedHeader(int levels, int tables) {
  QString sql = QStringLiteral("c = 1");
  for (int level = levels; level > 0; --level)
    sql = QStringLiteral("exists (select 1 from ") +
          items(tables, QStringLiteral("t%1_").arg(level), true, QStringLiteral(", ")) + QStringLiteral(" where ") +
          sql + QLatin1Char(')');
  return QStringLiteral("select * from KVD_T01 where ") + sql;
}

// The longest statement the grammar reads: conditions on one column, or on
// a column each, then blanks up to the length bound.
QString longestHeader(bool distinctColumns, int length = kMaxHeaderStatementLength) {
  QString sql = QStringLiteral("select * from KVD_T01 where c0 = 1");
  for (int i = 1;; ++i) {
    const QString next = QStringLiteral(" and c") + (distinctColumns ? QString::number(i) : QStringLiteral("0")) +
                         QStringLiteral(" = 1");
    if (sql.size() + next.size() > length) return sql.leftJustified(length);
    sql += next;
  }
}

struct CostCase {
  const char *name;
  QString sql;
  QString fault;  // the start of the refusal; empty: admitted
};

TEST(HeaderCheckCost, EveryShapeIsCheckedAtOnce) {
  const QString inReach = QStringLiteral("Eine Unterabfrage der Bedingung hat zu viele Tabellen");
  const QString readsTooMany = QStringLiteral("Die Bedingung liest zu viele Tabellen");
  const QString tooLong = QStringLiteral("Die Anweisung ist länger als 262144 Zeichen");
  const CostCase cases[] = {
      {"many tables, 16 KB", manyTablesHeaderOfSize(16 * 1024, false), inReach},
      {"many tables, 67 KB", manyTablesHeaderOfSize(67 * 1024, false), inReach},
      {"many tables, 135 KB", manyTablesHeaderOfSize(135 * 1024, false), inReach},
      {"many tables, 135 KB, a column each", manyTablesHeaderOfSize(135 * 1024, true), inReach},
      {"31 tables and 16,000 columns", manyTablesHeader(31, 16000, true), {}},
      {"32 tables", manyTablesHeader(32, 1, false), inReach},
      {"subqueries 3 deep, 31 tables in reach", nestedHeader(3, 10), {}},
      {"subqueries 3 deep, 34 tables in reach", nestedHeader(3, 11), inReach},
      {"50,000 subqueries over one table", subqueriesHeader(50000, false), tooLong},
      {"50,000 subqueries over a table each", subqueriesHeader(50000, true), tooLong},
      {"5,000 subqueries over one table", subqueriesHeader(5000, false), {}},
      {"5,000 subqueries over a table each", subqueriesHeader(5000, true), readsTooMany},
      {"64 subqueries over a table each", subqueriesHeader(64, true), {}},
      {"65 subqueries over a table each", subqueriesHeader(65, true), readsTooMany},
      {"the longest statement, one column", longestHeader(false), {}},
      {"the longest statement, a column each", longestHeader(true), {}},
      {"a character longer", longestHeader(false, kMaxHeaderStatementLength + 1), tooLong},
  };
  for (const CostCase &c : cases) {
    SCOPED_TRACE(c.name);
    THeaderStatement statement;
    QElapsedTimer took;
    took.start();
    const QString fault = parseHeaderStatement(c.sql, statement, 60000);
    EXPECT_LT(took.elapsed(), kQuickMs * testSlowdown());
    if (c.fault.isEmpty())
      EXPECT_EQ(fault.toStdString(), "");
    else
      EXPECT_TRUE(fault.startsWith(c.fault)) << fault.toStdString();
  }
}

// What the import reads from an admitted header is as long as the header
// and no longer: each column once for the tables it may belong to, each
// table and function once.
TEST(HeaderCheckCost, TheParts) {
  THeaderStatement statement;
  ASSERT_EQ(parseHeaderStatement(subqueriesHeader(5000, false), statement).toStdString(), "");
  EXPECT_EQ(statement.whereTables, QStringList{QStringLiteral("t")});
  ASSERT_EQ(statement.whereColumns.size(), 1u);
  EXPECT_EQ(statement.whereColumns[0].tables, (QStringList{"t", "kvd_t01"}));
  ASSERT_EQ(parseHeaderStatement(longestHeader(true), statement).toStdString(), "");
  EXPECT_EQ(statement.whereColumns.size(), size_t(longestHeader(true).count(QStringLiteral(" = 1"))));
}

TEST(HeaderCheckCost, ACheckBeyondItsBudgetIsRefused) {
  THeaderStatement statement;
  EXPECT_EQ(parseHeaderStatement(longestHeader(true), statement, 1).toStdString(),
            "Die Prüfung der Anweisung hat zu lange gedauert");
  EXPECT_TRUE(statement.table.isEmpty());
}

// ---- Through the folder import ------------------------------------------------------------

class HeaderCheckCostImport : public DataRequestTest {
 protected:
  void SetUp() override {
    DataRequestTest::SetUp();
    ASSERT_EQ(s(c->exec_script(QStringLiteral(
                  "create table KVD_T01 (id varchar2(32) primary key, name varchar2(40), c number(5), upd_date date, "
                  "deleted number(2) default 0, del_date date, del_user varchar2(10));\r\n"
                  "insert into KVD_T01 (id, name, c) values ('1', 'eins', 1);\r\n"))),
              "");
    run.emplace(dir.path());
  }
  void TearDown() override {
    run.reset();
    DataRequestTest::TearDown();
  }

  std::optional<UnattendedImportRun> run;
  const QString in = path(QStringLiteral("in"));
};

TEST_F(HeaderCheckCostImport, ABlockOfEveryShapeIsRefusedAtOnceAndTheFileStays) {
  // Each pass's text names that pass's refusal only: the header longer than
  // a reader takes is refused for its length before its statement is read.
  const QString invalid = QStringLiteral("Ungültige SQL-Anweisung im Kopf der Transportdatei: ");
  const std::pair<QString, QString> shapes[] = {
      {manyTablesHeaderOfSize(135 * 1024, false), invalid},
      {subqueriesHeader(50000, true), QStringLiteral("Der Header ist länger als 1048576 Zeichen.")},
      {subqueriesHeader(5000, true), invalid}};
  for (const auto &[sql, refusal] : shapes)
    for (const int mode : {5, 3}) {
      SCOPED_TRACE(std::to_string(mode) + " " + sql.left(80).toStdString());
      QDir(in).removeRecursively();
      QDir().mkpath(in);
      const QList<QStringList> rows = mode == 5 ? QList<QStringList>() : QList<QStringList>{{"9", "neun"}};
      const QString file = writeBlocks(in + QStringLiteral("/a.trp"), {{sql, {"ID", "NAME"}, mode, rows}});
      ASSERT_TRUE(writeMd5File(file));
      repliProtocolText.clear();
      QElapsedTimer took;
      took.start();
      EXPECT_FALSE(transportImportDir(nullptr, c.get(), in + QLatin1Char('/'), nullptr, nullptr, nullptr, nullptr,
                                      false, false));
      EXPECT_LT(took.elapsed(), kQuickImportMs);
      EXPECT_TRUE(repliProtocolText.contains(refusal)) << s(repliProtocolText.left(2000));
      EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Datei: a.trp, Block 1")));
      EXPECT_TRUE(QFile::exists(file));
    }
}

// A header of many subqueries that the grammar admits runs, and marks the
// row it names.
TEST_F(HeaderCheckCostImport, AnAdmittedHeaderOfManySubqueriesRuns) {
  const QString sql = subqueriesHeader(900, false).replace(QStringLiteral("from t "), QStringLiteral("from KVD_T01 t "));
  const QString file = writeBlocks(in + QStringLiteral("/a.trp"), {{sql, {"ID", "NAME"}, 5, {}}});
  ASSERT_TRUE(writeMd5File(file));
  QElapsedTimer took;
  took.start();
  ASSERT_TRUE(transportImportDir(nullptr, c.get(), in + QLatin1Char('/'), nullptr, nullptr, nullptr, nullptr, false,
                                 false))
      << s(repliProtocolText.left(2000));
  EXPECT_LT(took.elapsed(), kQuickImportMs);
  auto st = c->Session()->Connection().prepare(QStringLiteral("select deleted from KVD_T01"));
  ASSERT_TRUE(st && st->execute() && st->next());
  EXPECT_EQ(st->value(0).toText(), QStringLiteral("-2"));
}

}  // namespace
