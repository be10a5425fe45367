// The filter model: parameter lines, conditions, the where text and the
// description; typed values reach the condition as literal text.
#include <gtest/gtest.h>

#include "data/dataset_lookup_routines.h"
#include "forms/filter_model.h"
#include "platform/string_list.h"
#include "tests/forms/forms_db_fixture.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Collects the parameter lines one criterion adds to an empty list.
QStringList lines(TFilterCriteria &c) {
  TStringList list;
  c.AddParamLines(&list);
  return list.toQStringList();
}

// A string criterion on t.f whose Value is the first ';' part and whose Values list comes from the
// whole text; the caller owns the result.
TStringFilterCriteria *text(const QString &name, const QString &values, const QString &prefix = QStringLiteral("DEF")) {
  auto *c = new TStringFilterCriteria(name, QStringLiteral("f"), QStringLiteral("t"));
  c->Prefix = prefix;
  c->Value = values.section(QLatin1Char(';'), 0, 0);
  c->SetValues(values, QStringLiteral(";"));
  return c;
}

// Each line is written bare, with the prefix, and again behind "#". The check box writes NullValue
// while nothing is chosen and the chosen value once item 1 is selected, and adds a VALUE_<value>
// line.
TEST(FilterModelLines, EachKindWritesItsLinesInOrder) {
  TCaseFilterCriteria check(QStringLiteral("chk"), QString(), QString(), true, false);
  check.Prefix = QStringLiteral("DEF");
  check.NullValue = QStringLiteral("N");
  check.AddItem(QStringLiteral("chk"), QStringLiteral("0"), QString(), QString());
  check.AddItem(QStringLiteral("chk"), QStringLiteral("1"), QString(), QString());
  EXPECT_EQ(lines(check), QStringList({"chk.VALUE=N", "DEF.chk.VALUE=N", "#chk.VALUE=N", "#DEF.chk.VALUE=N",
                                       "#chk.VALUE_N=N", "#DEF.chk.VALUE_N=N"}));
  check.SelectItem(1);
  EXPECT_EQ(lines(check), QStringList({"chk.VALUE=1", "DEF.chk.VALUE=1", "#chk.VALUE=1", "#DEF.chk.VALUE=1",
                                       "#chk.VALUE_1=1", "#DEF.chk.VALUE_1=1"}));

  // A radio set writes nothing until an item is chosen, then writes the chosen item's name with
  // value 1.
  TCaseFilterCriteria radio(QStringLiteral("group1"), QString(), QString(), true, true);
  radio.Prefix = QStringLiteral("DEF");
  radio.AddItem(QStringLiteral("q0"), QString(), QString(), QString());
  EXPECT_EQ(lines(radio), QStringList());
  radio.SelectItem(0);
  EXPECT_EQ(lines(radio), QStringList({"q0.VALUE=1", "#q0.VALUE=1", "DEF.q0.VALUE=1", "#DEF.q0.VALUE=1"}));

  TDateFilterCriteria date(QStringLiteral("X.d"), QString(), QString());
  date.Prefix = QStringLiteral("DEF");
  date.DateTo = EncodeDate(2004, 3, 15);
  // The name keeps only the part after the dot. The unset start date shows as 31.12.1920 and the
  // end as DateTo plus one day, 15 → 16.03.2004.
  EXPECT_EQ(lines(date), QStringList({"d_VON.VALUE=31.12.1920", "DEF.d_VON.VALUE=31.12.1920",
                                      "#d_VON.VALUE=31.12.1920", "#DEF.d_VON.VALUE=31.12.1920",
                                      "d_BIS.VALUE=16.03.2004", "DEF.d_BIS.VALUE=16.03.2004",
                                      "#d_BIS.VALUE=16.03.2004", "#DEF.d_BIS.VALUE=16.03.2004"}));

  TCompareFilterCriteria compare(QStringLiteral("X.n"), QString(), QString());
  compare.Operator = QStringLiteral(">=");
  // With no prefix set only the bare lines appear, and the empty value is written as empty.
  EXPECT_EQ(lines(compare), QStringList({"n.VALUE=", "n.OPERATOR=>="}));

  std::unique_ptr<TStringFilterCriteria> s(text(QStringLiteral("X.s"), QStringLiteral("ab?*;c#")));
  // "?" becomes "_", "*" and "#" become "%", and all is upper-cased; par1 and par2 are the two ';'
  // parts, and par is par1 with one more "%".
  EXPECT_EQ(lines(*s), QStringList({"s=AB_%", "DEF.s=AB_%", "#s=AB_%", "#DEF.s=AB_%",
                                    "s.value=AB_%", "DEF.s.value=AB_%", "#s.value=AB_%", "#DEF.s.value=AB_%",
                                    "s.par1=AB_%", "DEF.s.par1=AB_%", "#s.par1=AB_%", "#DEF.s.par1=AB_%",
                                    "s.par2=C%", "DEF.s.par2=C%", "#s.par2=C%", "#DEF.s.par2=C%",
                                    "s.par=AB_%%", "DEF.s.par=AB_%%", "#s.par=AB_%%", "#DEF.s.par=AB_%%"}));
}

TEST(FilterModelLines, SetValuesKeepsQuotedAndBracketedSeparators) {
  TStringFilterCriteria c(QStringLiteral("s"), QString(), QString());
  // Separators inside quotes or brackets stay; the space before "(c;d)" is kept and the one after
  // "e" is dropped. An empty text empties the list.
  c.SetValues(QStringLiteral("'a;b'; (c;d); e "), QStringLiteral(";"));
  EXPECT_EQ(c.Values->toQStringList(), QStringList({"'a;b'", " (c;d)", "e"}));
  c.SetValues(QString(), QStringLiteral(";"));
  EXPECT_EQ(c.Values->Count(), 0);
}

// Conditions of single criteria (typed values already quoted).
TEST(FilterModelConditions, CriteriaWriteTheirConditions) {
  // Item 0 has no template, so its condition is table.field=value; item 1's template fills ::par::
  // and ::Value:: with its value, in either case of spelling.
  TCaseFilterCriteria check(QStringLiteral("chk"), QStringLiteral("f"), QStringLiteral("t"), true, false);
  check.AddItem(QString(), QStringLiteral("0"), QString(), QString());
  check.AddItem(QString(), QStringLiteral("J"), QStringLiteral("x = ::par:: or y = ::Value::"), QString());
  EXPECT_EQ(check.GetSqlText(), "");  // undetermined
  check.SelectItem(0);
  EXPECT_EQ(check.GetSqlText(), "t.f=0");
  check.SelectItem(1);
  EXPECT_EQ(check.GetSqlText(), "x = J or y = J");
  // Indexes out of range return false and keep the current item.
  EXPECT_FALSE(check.SelectItem(2));
  EXPECT_FALSE(check.SelectItem(-2));
  EXPECT_EQ(check.ItemIndex, 1);

  TDateFilterCriteria date(QStringLiteral("d"), QStringLiteral("d"), QStringLiteral("t"));
  EXPECT_EQ(date.GetSqlText(), "");
  date.DateTo = EncodeDate(2004, 3, 15);
  // The lower bound is the 1920 default and the upper bound is exclusive at DateTo plus one day.
  EXPECT_EQ(date.GetSqlText(), " ( t.d >= '31.12.1920' ) AND ( t.d < '16.03.2004' ) ");
  date.DateFrom = EncodeDate(2004, 3, 1);
  date.SingleDate = true;
  // SingleDate compares with DateFrom only.
  EXPECT_EQ(date.GetSqlText(), " ( t.d = '01.03.2004' ) ");
  date.Sql = QStringLiteral("d between ::DateFrom:: and ::dateto::");
  // A template gets the bare dates, without quotes.
  EXPECT_EQ(date.GetSqlText(), "d between 01.03.2004 and 16.03.2004");

  std::unique_ptr<TStringFilterCriteria> two(text(QStringLiteral("s"), QStringLiteral("a;b")));
  two->UseLike = false;
  // Without CaseSensitive the field is wrapped in ::upper():: and the values are upper-cased; two
  // values without LIKE become equalities joined by OR.
  EXPECT_EQ(two->GetSqlText(), "( ::upper(t.f):: = 'A' OR ::upper(t.f):: = 'B' )");
  std::unique_ptr<TStringFilterCriteria> like(text(QStringLiteral("s"), QStringLiteral("ab*")));
  EXPECT_EQ(like->GetSqlText(), "::upper(t.f):: LIKE 'AB%%'");
  like->CaseSensitive = true;
  like->UseLike = false;
  like->SetValues(QStringLiteral("42"), QStringLiteral(";"));
  // Case-sensitive without LIKE, "42" is compared unquoted.
  EXPECT_EQ(like->GetSqlText(), "t.f = 42");
  like->Sql = QStringLiteral("no parameter");
  // A template with no placeholder, or an empty Values list, gives no condition.
  EXPECT_EQ(like->GetSqlText(), "");
  like->Sql = QStringLiteral("f = ::value::");
  like->Values->Clear();
  EXPECT_EQ(like->GetSqlText(), "");

  TCompareFilterCriteria compare(QStringLiteral("n"), QStringLiteral("n"), QStringLiteral("t"));
  compare.Value = QStringLiteral("1,5");
  // No operator means no condition; an empty value compares with 0, and an operator that is not
  // recognised is dropped.
  EXPECT_EQ(compare.GetSqlText(), "");
  compare.Operator = QStringLiteral(">=");
  EXPECT_EQ(compare.GetSqlText(), "( t.n >= 1.5 )");
  compare.Value.clear();
  EXPECT_EQ(compare.GetSqlText(), "( t.n >= 0 )");
  compare.Operator = QStringLiteral("; drop table t");
  EXPECT_EQ(compare.GetSqlText(), "");
}

// Captions are grouped without regard to case: a later entry under the same caption gets the
// caption blanked to spaces. Unchecked, the two-state box writes "NICHT" before its description; a
// "." description is left out, and the date shows DateTo itself.
TEST(FilterModelDescription, EntriesOfOneCaptionShareTheHead) {
  TFilterModel model(QStringLiteral("FILTER"));
  auto *check = new TCaseFilterCriteria(QStringLiteral("chk"), QString(), QString(), true, false);
  check->Caption = QStringLiteral("Art");
  check->Description = QStringLiteral("aktiv");
  check->AddItem(QString(), QStringLiteral("0"), QString(), QString());
  check->AddItem(QString(), QStringLiteral("1"), QString(), QString());
  check->SelectItem(0);
  model.Add(check);
  auto *date = new TDateFilterCriteria(QStringLiteral("d"), QString(), QString());
  date->Caption = QStringLiteral("Zeit");
  date->Description = QStringLiteral("Datum");
  date->DateTo = EncodeDate(2004, 3, 15);
  model.Add(date);
  auto *name = text(QStringLiteral("s"), QStringLiteral("x"));
  name->Caption = QStringLiteral("ART");
  name->Description = QStringLiteral("Name");
  name->DisplayText = QStringLiteral("Meier");
  model.Add(name);
  auto *dot = text(QStringLiteral("s2"), QStringLiteral("x"));
  dot->Caption = QStringLiteral("Art");
  dot->Description = QStringLiteral(".");
  dot->DisplayText = QStringLiteral("left out");
  model.Add(dot);

  TStringList out;
  EXPECT_TRUE(model.GetDescription(&out));
  EXPECT_EQ(out.toQStringList(), QStringList({"Art : NICHT aktiv", "    : Name : Meier",
                                              "Zeit : Datum : VON 31.12.1920 BIS 15.03.2004"}));
  check->InitialState = 0;  // a two-state box says nothing while unchecked
  out.Clear();
  model.GetDescription(&out);
  // Once the check drops out, "Zeit" is met first, so its group comes first and "ART" now heads
  // its own line.
  EXPECT_EQ(out.toQStringList(), QStringList({"Zeit : Datum : VON 31.12.1920 BIS 15.03.2004", "ART : Name : Meier"}));
  EXPECT_FALSE(model.GetDescription(nullptr));
}

TEST(FilterModelWhere, FramesJoinsAndDropsLeftoverLines) {
  TFilterModel model(QStringLiteral("FILTER"));
  EXPECT_EQ(model.GetWhereText(), "");
  // The template refers only to an unresolved ::#...:: placeholder, so it gives no condition and
  // the where text stays empty.
  auto *optional = text(QStringLiteral("opt"), QString());
  optional->Sql = QStringLiteral("a = 1 and\r\n  ::#nothing.here::");
  optional->SetValues(QStringLiteral("x"), QStringLiteral(";"));
  optional->Sql = QStringLiteral("::#other.value::");
  model.Add(optional);
  EXPECT_EQ(model.GetWhereText(), "");

  auto *check = new TCaseFilterCriteria(QStringLiteral("chk"), QStringLiteral("f"), QString(), true, false);
  check->AddItem(QString(), QStringLiteral("0"), QString(), QString());
  check->SelectItem(0);
  model.Add(check);
  // Each condition is framed in brackets on CRLF lines, and so is the whole; a field without a
  // table is written alone.
  EXPECT_EQ(model.GetWhereText(), "(" + kCrLf + "(" + kCrLf + "f=0" + kCrLf + ")" + kCrLf + ")");

  // One template draws on the value of another criterion.
  auto *other = text(QStringLiteral("X.s"), QStringLiteral("abc"));
  // ::s.par:: takes this criterion's "ABC%", ::#chk.VALUE_0:: takes the check's value 0, and the
  // line holding the unresolved ::#missing:: is dropped.
  other->Sql = QStringLiteral("g like '::s.par::'\r\n and h = ::#chk.VALUE_0::\r\n and ::#missing::");
  model.Add(other);
  // AndJoin false joins the framed conditions with ") OR (".
  model.AndJoin = false;
  EXPECT_EQ(model.GetWhereText(), "(" + kCrLf + "(" + kCrLf + "f=0" + kCrLf + ") OR (" + kCrLf +
                                      "g like 'ABC%'" + kCrLf + " and h = 0" + kCrLf + ")" + kCrLf + ")");
}

TEST(FilterModelWhere, MultiSelectionJoinsTheSubFilterWithOr) {
  TFilterModel model(QStringLiteral("FILTER"));
  auto *parent = new TStringFilterCriteria(QStringLiteral("k"), QString(), QString());
  // ::k.match_multi:: becomes the OR of every sub-criterion's condition: the field is upper-cased,
  // number keys stay unquoted and the quote in O'B is doubled.
  parent->Sql = QStringLiteral("t.id in (select id from x where ::k.match_multi::)");
  for (const char *key : {"1", "2", "O'B"}) {
    auto *sub = new TStringFilterCriteria(QStringLiteral("k"), QString(), QString());
    sub->Sql = QStringLiteral("x.k = ::value::");
    sub->Value = QString::fromLatin1(key);
    sub->SetValues(sub->Value, QStringLiteral(";"));
    parent->SubFilter->Add(sub);
  }
  model.Add(parent);
  EXPECT_EQ(model.GetWhereText(), "(" + kCrLf + "(" + kCrLf +
                                      "t.id in (select id from x where (  (  X.K = 1  ) OR (  X.K = 2  ) OR (  X.K = 'O''B'  )  ))" +
                                      kCrLf + ")" + kCrLf + ")");
}

// Typed values in every place a criterion puts them, run against the
// embedded engine: each finds exactly its own row.
class FilterModelSql : public FormsDbTest {
 protected:
  // Rows 2 to 5 hold texts that look like placeholders or comment markers, so a test value that
  // was expanded or cut would match a different row or none.
  void SetUp() override {
    FormsDbTest::SetUp();
    setGlo("GloUserSID", QStringLiteral("4711"));
    openDatabase(QStringLiteral(
        "create table t (id varchar(32), f varchar(40), n number, d date, deleted number default 0);\n"
        "insert into t (id, f, n, d) values ('1', 'O''Brien', 1.5, '2004-03-15 00:00:00');\n"
        "insert into t (id, f, n, d) values ('2', '::GloUserSID::', 2, '2004-03-16 00:00:00');\n"
        "insert into t (id, f, n, d) values ('3', '::#x', 3, '2004-03-17 00:00:00');\n"
        "insert into t (id, f, n, d) values ('4', '4711', 4, '2004-03-18 00:00:00');\n"
        "insert into t (id, f, n, d) values ('5', 'a -- b /* c */ <:d:>', 5, '2004-03-19 00:00:00');\n"));
  }
  // Gives "count|max(f)" for the condition, so one check covers both the number of matching rows
  // and which row matched.
  QString rows(const QString &where) {
    return LookupValueStr(connection.get(), "select count(*) as n, max(f) as f from t where " + where, "n") + "|" +
           LookupValueStr(connection.get(), "select max(f) as f from t where " + where, "f");
  }
};

TEST_F(FilterModelSql, HostileValuesStayLiteral) {
  // Templates receive values with "?", "#" and "*" made wildcards, so they
  // compare with LIKE.
  const QString templates[] = {QString(), QStringLiteral("t.f like '::par1::'"), QStringLiteral("t.f like ::value::"),
                               QStringLiteral("t.f like ::X.s.par1::\r\n  and ::#s.value:: is not null")};
  // Each value must match exactly its own row as plain equality, as LIKE with no template, and
  // through each of the three templates; LIKE is tried only without a template.
  for (const QString &value : {QStringLiteral("O'Brien"), QStringLiteral("::GloUserSID::"), QStringLiteral("::#x"),
                               QStringLiteral("a -- b /* c */ <:d:>")}) {
    for (const QString &templ : templates) {
      for (bool like : {false, true}) {
        if (like && !templ.isEmpty()) continue;
        TFilterModel model(QStringLiteral("FILTER"));
        auto *c = text(QStringLiteral("X.s"), value, QStringLiteral("X"));
        c->CaseSensitive = true;
        c->UseLike = like;
        c->Sql = templ;
        model.Add(c);
        const QString where = model.GetWhereText();
        SCOPED_TRACE((value + " / " + templ + " / " + where).toStdString());
        EXPECT_EQ(rows(where), "1|" + value);
      }
    }
  }
}

TEST_F(FilterModelSql, LookupFilterTemplatesTakeHostileValuesAsLiterals) {
  for (const QString &value : {QStringLiteral("O'Brien"), QStringLiteral("::GloUserSID::"), QStringLiteral("::#x"),
                               QStringLiteral("a -- b /* c */ <:d:>")}) {
    TFilterModel model(QStringLiteral("FILTER"));
    auto *c = text(QStringLiteral("X.s"), value, QStringLiteral("X"));
    c->CaseSensitive = true;
    model.Add(c);
    // Template values carry the wildcards, so the filter compares with LIKE.
    const QString filter = model.ExpandFilterTemplate(QStringLiteral("t.f like '::X.s::' and t.n > 0"));
    SCOPED_TRACE((value + " / " + filter).toStdString());
    EXPECT_EQ(rows(filter), "1|" + value);
  }
}

// Dates 16 and 17 March match rows 2 and 3, n >= 2.5 matches rows 3 to 5, and "::#?" upper-cased
// with "?" as "_" matches only '::#x'; the intersection is row 3.
TEST_F(FilterModelSql, DateNumberAndUpperConditionsRun) {
  TFilterModel model(QStringLiteral("FILTER"));
  auto *date = new TDateFilterCriteria(QStringLiteral("d"), QStringLiteral("d"), QStringLiteral("t"));
  date->DateFrom = EncodeDate(2004, 3, 16);
  date->DateTo = EncodeDate(2004, 3, 17);
  model.Add(date);
  auto *compare = new TCompareFilterCriteria(QStringLiteral("n"), QStringLiteral("n"), QStringLiteral("t"));
  compare->Operator = QStringLiteral(">=");
  compare->Value = QStringLiteral("2,5");
  model.Add(compare);
  auto *name = text(QStringLiteral("s"), QStringLiteral("::#?"));
  model.Add(name);
  EXPECT_EQ(rows(model.GetWhereText()), "1|::#x");
}

}  // namespace
