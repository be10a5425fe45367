// A query that keeps its statements prepared: the same rows as a fresh
// one for every parameter value, and nothing of the kept statement holds
// the table.
#include "dataset_fixture.h"

namespace {

TEST_F(DataSetFixture, KeptStatementsReadNewValuesAndHoldNothing) {
  {
    TDriverQuery q;
    q.SetConnection(&db);
    q.SetKeepStatements(true);
    q.SetSQLText(QStringLiteral("select name from kunden where id = :id"));
    for (const auto &[id, name] : {std::pair{1, "Meier"}, std::pair{4, "Schulz"}, std::pair{2, "Müller"}}) {
      q.Params().ParamByName(QStringLiteral("id")).SetAsInteger(id);
      if (q.Active()) q.Refresh();
      else q.Open();
      ASSERT_EQ(q.RecordCount(), 1);
      EXPECT_EQ(q.FieldByName(QStringLiteral("name"))->AsString(), QString::fromUtf8(name));
    }
    TDriverQuery update;
    update.SetConnection(&db);
    update.SetKeepStatements(true);
    update.SetSQLText(QStringLiteral("update kunden set ort = :ort where id = 3"));
    for (const char *ort : {"Bonn", "Trier"}) {
      update.Params().ParamByName(QStringLiteral("ort")).SetAsString(QString::fromUtf8(ort));
      update.ExecSQL();
      EXPECT_EQ(update.RowsAffected(), 1);
    }
    EXPECT_EQ(scalar("select ort from kunden where id = 3"), QStringLiteral("Trier"));
    // A statement left in the middle of its rows would lock the table.
    exec("drop table kunden");
  }
}

}  // namespace
