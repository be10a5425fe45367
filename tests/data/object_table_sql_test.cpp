// The SELECT of an object table from its catalogue row.
#include "data/object_table_sql.h"
#include "tests/data/datasource_fixture.h"

namespace {

// Fixture that turns one catalogue row, given as table name and SKZ, into the SQL that
// BuildObjectTableSql leaves in its string.
class ObjectTableSql : public DatasourceTest {
 protected:
  void SetUp() override {
    DatasourceTest::SetUp();
    // The client value holds a single quote, so the expectations below show it doubled inside the
    // SQL literal: 3'7 becomes '3''7'.
    nmqContext()->SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("3'7"));
    ds.nmqStandardFieldParams()->Enabled = false;
    create(QStringLiteral("TABELLENNAME:s;SKZ:i"));
  }
  // An empty skz leaves SKZ null. The string starts as "vorher", so a row that yields no statement
  // shows up unchanged. simplified() folds runs of whitespace, so the expectations do not depend
  // on the builder's spacing or line breaks.
  QString build(const QString &table, const QString &skz, const QString &before = QStringLiteral("vorher")) {
    cds->Append();
    cds->FieldByName(QStringLiteral("TABELLENNAME"))->SetAsString(table);
    if (!skz.isEmpty()) cds->FieldByName(QStringLiteral("SKZ"))->SetAsString(skz);
    cds->Post();
    QString sql = before;
    BuildObjectTableSql(&ds, sql);
    return sql.simplified();
  }
};

TEST_F(ObjectTableSql, SelectsTheTableWithItsKindAndTheClientOfClientTables) {
  // Trimmed name, SKZ 0 filters, SKZ -1 filters nothing; only the upper-case KVD_A name gets the
  // client clause, joined to the SKZ clause with "and"; a blank name leaves the string alone.
  EXPECT_EQ(build(QStringLiteral(" kvd_s50 "), QStringLiteral("0")), "SELECT * FROM kvd_s50 where skz = 0");
  EXPECT_EQ(build(QStringLiteral("kvd_s50"), QStringLiteral("-1")), "SELECT * FROM kvd_s50");
  EXPECT_EQ(build(QStringLiteral("KVD_A0001"), QString()), "SELECT * FROM KVD_A0001 where mandant = '3''7'");
  EXPECT_EQ(build(QStringLiteral("kvd_a0001"), QString()), "SELECT * FROM kvd_a0001");
  EXPECT_EQ(build(QStringLiteral("KVD_A030506"), QStringLiteral("2")),
            "SELECT * FROM KVD_A030506 where skz = 2 and mandant = '3''7'");
  EXPECT_EQ(build(QStringLiteral("  "), QStringLiteral("2")), "vorher");
}

}  // namespace
