// The parameters of a statement: which ":name" markers count, and the
// parameters a query binds from them.
#include "dataset_fixture.h"

#include "platform/dataset/params.h"

namespace {

struct ParseCase {
  const char *sql;
  QStringList names;
};

class ParseSQL : public ::testing::TestWithParam<ParseCase> {};

// Each case expects each distinct name once, in order of first appearance, matched without regard
// to case and kept in its first spelling, so ":b or :A or :B" yields b and A; markers inside
// quoted text or identifiers, line and block comments, double colons and a trailing lone colon
// yield no parameter.
TEST_P(ParseSQL, FindsOneParameterPerNameInOrder) {
  TParams params;
  params.ParseSQL(QString::fromUtf8(GetParam().sql), true);
  QStringList names;
  for (int i = 0; i < params.Count(); ++i) names.append(params[i].Name());
  EXPECT_EQ(names, GetParam().names) << GetParam().sql;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ParseSQL,
    ::testing::Values(
        ParseCase{"select * from t where a = :a and b = :b", {"a", "b"}},
        ParseCase{"select * from t where b = :b or a = :A or b = :B", {"b", "A"}},
        ParseCase{"select 'a:x' from t where a = :a", {"a"}},
        ParseCase{"select * from t -- :kommentar\n where a = :a /* :block */", {"a"}},
        ParseCase{"select * from t where sid = ::GloUserSID::", {}},
        ParseCase{"select x::int from t", {}},
        ParseCase{"select \":q\" from t where s1711_sid = :s1711_sid", {"s1711_sid"}},
        ParseCase{"select * from t where a = :", {}}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// Re-parsing keeps values by name for names in both statements and drops the others: b keeps 2,
// the new c starts null, and a is gone, so looking it up throws; the lookup of "A" finding "a"
// shows names match without regard to case.
TEST(TParams, ParseKeepsTheValuesOfNamesThatStay) {
  TParams params;
  params.ParseSQL(QStringLiteral("select :a, :b from dual"), true);
  params.ParamByName(QStringLiteral("A")).SetAsString(QStringLiteral("1"));
  params.ParamByName(QStringLiteral("b")).SetAsInteger(2);
  params.ParseSQL(QStringLiteral("select :b, :c from dual"), true);
  ASSERT_EQ(params.Count(), 2);
  EXPECT_EQ(params[0].AsInteger(), 2);
  EXPECT_TRUE(params[1].IsNull());
  EXPECT_THROW(params.ParamByName(QStringLiteral("a")), EDatabaseError);
  // The copy is deep: changing its first parameter leaves the original's value at 2.
  TParams copy(params);
  copy[0].SetAsInteger(3);
  EXPECT_EQ(params[0].AsInteger(), 2) << "a copy owns its own parameters";
}

TEST_F(DataSetFixture, AQueryBindsItsParametersByName) {
  TDriverQuery q;
  q.SetConnection(&db);
  // ":ort" occurs twice but is one parameter, so the count is 2 and one value binds both places.
  q.SetSQLText(QStringLiteral("select name from kunden where ort = :ort and id > :id or name = :ort"));
  ASSERT_EQ(q.ParamCount(), 2);
  q.Params().ParamByName(QStringLiteral("ort")).SetAsString(QStringLiteral("Köln"));
  q.Params().ParamByName(QStringLiteral("id")).SetAsString(QStringLiteral("0"));
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Meier"));
  q.Close();
  // Replacing the statement re-parses it; ort is in both statements, so its value of Köln stays
  // bound without being set again.
  q.SetSQLText(QStringLiteral("select name from kunden where ort = :ort"));
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1) << "the value of a name that stays is kept";
}

TEST_F(DataSetFixture, AFailingStatementRaisesTheDatabaseTextAndPosition) {
  TDriverQuery q;
  q.SetConnection(&db);
  q.SetSQLText(QStringLiteral("select nichtda from kunden"));
  try {
    q.Open();
    FAIL() << "opened";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("ORA-00904"))) << e.Message().toStdString();
  }
  // "select " has seven characters, so offset 7 is where the unknown column starts; a failed Open
  // also leaves the query inactive.
  EXPECT_EQ(q.ErrorOffset(), 7);
  EXPECT_FALSE(q.Active());
}

}  // namespace
