// Dynamic controls without widgets: finding by name, property rules, the
// filter connection and the stored entries as XML.
#include <gtest/gtest.h>

#include <QFile>

#include "forms/filter_connection.h"
#include "forms/filter_dynamic_controls.h"
#include "forms/filter_model.h"
#include "forms/property_storer_xml.h"
#include "foundation/string_routines.h"
#include "platform/string_list.h"
#include "tests/forms/forms_fixture.h"

namespace {

class FilterControlsTest : public FormsTest {
 protected:
  // Creates a widgetless control of the given class name and appends it to the shared list.
  TPlainDynamicControl *add(const char *className, const char *name) {
    auto *c = new TPlainDynamicControl(QString::fromLatin1(className), QString::fromLatin1(name));
    list.Add(c);
    return c;
  }
  TDynamicControlList list;
};

TEST_F(FilterControlsTest, FindByNameComparesFullOrOwnNames) {
  add("TDynamicEdit", "DEF.Name");
  auto *second = add("TDynamicEdit", "OTHER.name");
  // With false, FindByName compares the full dotted name without regard to case. With true, it
  // compares only the part after the dot, and the first match wins.
  EXPECT_EQ(list.FindByName(QStringLiteral("def.NAME"), false), list.Items(0));
  EXPECT_EQ(list.FindByName(QStringLiteral("NAME"), true), list.Items(0));
  EXPECT_EQ(list.FindByName(QStringLiteral("other.name"), false), second);
  // Without the own-name flag, a bare name matches no full name.
  EXPECT_EQ(list.FindByName(QStringLiteral("name"), false), nullptr);
  // A null control is not added, and Add reports -1.
  EXPECT_EQ(list.Add(nullptr), -1);
}

// Property names are matched without regard to case, so "value" and "VALUE" are the same property.
TEST_F(FilterControlsTest, PlainKindsReadTheirValues) {
  auto *check = add("TDynamicCheckBox", "D.chk");
  auto *radio = add("TDynamicRadioButton", "D.rb");
  radio->RadioIndex = 0;
  // A check box reads back the sign of a numeric value, for example "2" as "1" and "-3" as "-1",
  // and reads a non-number as "0". For a radio button with RadioIndex 0, "0" reads "0" while "-1"
  // and "x" read "-2".
  const struct {
    TPlainDynamicControl *control;
    Variant set;
    const char *read;
  } cases[] = {
      {check, Variant(QStringLiteral("2")), "1"},  {check, Variant(QStringLiteral("-3")), "-1"},
      {check, Variant(QStringLiteral("0")), "0"},  {check, Variant(QStringLiteral("ja")), "0"},
      {check, Variant(true), "1"},                 {radio, Variant(QStringLiteral("0")), "0"},
      {radio, Variant(QStringLiteral("-1")), "-2"}, {radio, Variant(QStringLiteral("x")), "-2"},
  };
  for (const auto &c : cases) {
    c.control->SetProperty(QStringLiteral("value"), c.set);
    EXPECT_EQ(c.control->PropertyText(QStringLiteral("VALUE")), c.read) << c.set.ToString().toStdString();
  }
  check->SetProperty(QStringLiteral("value"), Variant(-1));
  // A check box set to -1 counts as empty.
  EXPECT_TRUE(check->IsEmpty());
  auto *dates = add("TDynamicDateEditFrame", "D.d");
  EXPECT_TRUE(dates->IsEmpty());
  // A date frame stores its value as "from;to", so an empty frame reads ";". Setting
  // "01.03.2004;31.03.2004" fills datefrom and dateto.
  EXPECT_EQ(dates->PropertyText(QStringLiteral("value")), ";");
  dates->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("01.03.2004;31.03.2004")));
  EXPECT_EQ(dates->PropertyText(QStringLiteral("dateto")), "31.03.2004");
  EXPECT_FALSE(dates->IsEmpty());
  // An unknown property reads as an empty string.
  EXPECT_EQ(check->PropertyText(QStringLiteral("unknown")), "");
}

// An empty condition or one without an operator always holds. Letters compare without regard to
// case, so "=a" holds for "A" and ">b" fails for "B". Numbers compare by value, so ">9" holds for
// "10" and "=1" holds for "1.0". A comma is a decimal separator, so "4,5" fails ">=5". A right
// side such as other.value or D.other.value reads that control's value, here "B".
TEST_F(FilterControlsTest, RuleConditionsCompareTheOwnersValue) {
  auto *owner = add("TDynamicEdit", "D.owner");
  add("TDynamicEdit", "D.other")->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("B")));
  const struct {
    const char *condition, *value;
    bool holds;
  } cases[] = {
      {"", "x", true},       {"!=1", "0", true},   {"!=1", "-1", true},  {"!=1", "1", false},
      {"=a", "A", true},     {"=1", "0", false},   {">b", "c", true},    {">b", "B", false},
      {"<=5", "7", false},   {"<=5", "5", true},   {">=5", "5", true},   {">=5", "4,5", false},
      {"<>1", "1", false},   {"<>1", "2", true},   {">9", "10", true},   {"<9", "10", false},
      {"=1", "1.0", true},   {"<5", "7", false},   {"=other.value", "b", true}, {"=D.other.value", "c", false},
      {"no operator", "", true},
  };
  for (const auto &c : cases) {
    owner->SetProperty(QStringLiteral("value"), Variant(QString::fromLatin1(c.value)));
    TPropertyModifier rule;
    rule.Form = &list;
    rule.Owner = owner;
    rule.Condition = QString::fromLatin1(c.condition);
    EXPECT_EQ(rule.ConditionHolds(), c.holds) << c.condition << " / " << c.value;
  }
}

// A rule has the form target.property=value. The target may be named by its own or its full name,
// and spaces around "=" are trimmed. The ::fldN:: and ::x.parN:: placeholders pick the Nth entry
// of the owner's "a;b;c" values, counting from 1. An unknown placeholder gives an empty string,
// and an unknown target changes nothing.
TEST_F(FilterControlsTest, RulesSetTargetsFromLiteralsReferencesAndNumberPlaceholders) {
  auto *owner = add("TDynamicEdit", "D.owner");
  auto *target = add("TDynamicEdit", "D.target");
  auto *source = add("TDynamicEdit", "D.source");
  source->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("::GloUserSID::")));
  setGlo("GloUserSID", QStringLiteral("4711"));
  owner->SetProperty(QStringLiteral("values"), Variant(QStringLiteral("a;b;c")));
  int targetChanges = 0;
  target->OnChange = [&targetChanges](TDynamicControl *) { ++targetChanges; };
  const struct {
    const char *rule, *property, *want;
  } cases[] = {
      {"D.target.hint = Tipp", "hint", "Tipp"},
      {"target.visible=0", "visible", "False"},
      // A referenced value has its variables expanded, once.
      {"target.value=source.value", "value", "4711"},
      {"target.value=::GloUserSID::", "value", "4711"},
      {"target.value=::fld2::", "value", "b"},
      {"target.value=::x.par3::", "value", "c"},
      {"target.value=::abcd::", "value", ""},
      {"nosuch.value=1", "value", ""},
  };
  for (const auto &c : cases) {
    target->SetProperty(QStringLiteral("value"), Variant(QString()));
    owner->Rules.clear();
    owner->AddRule(QString::fromLatin1(c.rule), &list, nullptr, QString());
    owner->ApplyRules();
    EXPECT_EQ(target->PropertyText(QString::fromLatin1(c.property)), c.want) << c.rule;
  }
  // Six cases set the target's value, so OnChange must have fired at least six times.
  EXPECT_GE(targetChanges, 6);
  // With rules disabled, ReportChange must not apply them, so the hint stays empty.
  owner->RulesEnabled = false;
  target->SetHint(QString());
  owner->Rules.clear();
  owner->AddRule(QStringLiteral("target.hint=nie"), &list, nullptr, QString());
  owner->ReportChange();
  EXPECT_EQ(target->Hint(), "");
}

TEST_F(FilterControlsTest, MaskWithoutSemicolonGetsTheSuffix) {
  // A mask without a semicolon gets ";1;." appended, and a mask that already has one is kept as
  // given.
  EXPECT_EQ(filterEditMask(QStringLiteral("999"), QString(), nullptr), "999;1;.");
  EXPECT_EQ(filterEditMask(QStringLiteral("999;0;_"), QString(), nullptr), "999;0;_");
}

// --- Connection ----------------------------------------------------------------------------

TEST_F(FilterControlsTest, ConnectionCopiesControlValuesIntoCriteria) {
  TFilterModel model(QStringLiteral("FILTER"));
  TFilterConnection connection(&model);
  // One case criterion holds both radio items. Each radio button is linked to it, and its
  // RadioIndex picks the item.
  auto *radioSet = new TCaseFilterCriteria(QStringLiteral("group1"), QString(), QString(), true, true);
  radioSet->AddItem(QStringLiteral("a"), QStringLiteral("1"), QString(), QString());
  radioSet->AddItem(QStringLiteral("b"), QStringLiteral("2"), QString(), QString());
  model.Add(radioSet);
  auto *first = add("TDynamicRadioButton", "D.a");
  auto *second = add("TDynamicRadioButton", "D.b");
  first->RadioIndex = 0, second->RadioIndex = 1;
  auto *date = new TDateFilterCriteria(QStringLiteral("d"), QStringLiteral("d"), QString());
  model.Add(date);
  auto *dateFrame = add("TDynamicDateEditFrame", "D.d");
  auto *text = new TStringFilterCriteria(QStringLiteral("s"), QStringLiteral("f"), QString());
  model.Add(text);
  auto *edit = add("TDynamicEdit", "D.s");
  auto *compare = new TCompareFilterCriteria(QStringLiteral("n"), QStringLiteral("n"), QString());
  model.Add(compare);
  auto *compareFrame = add("TDynamicCompareEditFrame", "D.n");
  for (auto [c, control] : {std::pair<TFilterCriteria *, TDynamicControl *>{radioSet, first}, {radioSet, second},
                            {date, dateFrame}, {text, edit}, {compare, compareFrame}}) {
    connection.Link(c, control);
    // Every control change is routed into the connection, which copies the control's value into
    // its linked criterion.
    control->OnChange = [&connection](TDynamicControl *s) { connection.ControlChanged(s); };
  }
  EXPECT_EQ(connection.Link(nullptr, edit), -1);

  second->SetProperty(QStringLiteral("value"), Variant(1));
  // Setting -1 unchecks the first radio button, which reports -2. The connection ignores that, so
  // ItemIndex stays at the second button's 1.
  first->SetProperty(QStringLiteral("value"), Variant(-1));  // unchecked reports -2: refused
  EXPECT_EQ(radioSet->ItemIndex, 1);

  dateFrame->SetProperty(QStringLiteral("datefrom"), Variant(QStringLiteral("01.03.2004")));
  // datefrom and dateto accept text as well as a TDateTime, and an empty value resets the date to
  // 0.
  dateFrame->SetProperty(QStringLiteral("dateto"), Variant(TDateTime(EncodeDate(2004, 3, 31))));
  EXPECT_EQ(date->DateFrom, EncodeDate(2004, 3, 1));
  EXPECT_EQ(date->DateTo, EncodeDate(2004, 3, 31));
  dateFrame->SetProperty(QStringLiteral("datefrom"), Variant(QString()));
  EXPECT_EQ(double(date->DateFrom), 0.0);

  edit->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("'a;b';c")));
  // Values split on semicolons outside quotes, while DisplayText keeps the text as typed.
  EXPECT_EQ(text->Values->toQStringList(), QStringList({"'a;b'", "c"}));
  EXPECT_EQ(text->DisplayText, "'a;b';c");
  edit->SetVisible(false);
  // Hiding the control and reporting the change hides the criterion as well.
  edit->ReportChange();
  EXPECT_FALSE(text->Visible);

  compareFrame->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("2,5")));
  compareFrame->SetProperty(QStringLiteral("compareoperator"), Variant(QStringLiteral(">")));
  // The comma decimal "2,5" appears in the SQL as 2.5 after the chosen operator.
  EXPECT_EQ(compare->GetSqlText(), "( n > 2.5 )");
}

TEST_F(FilterControlsTest, LookupEditWithSeveralKeysFillsTheSubFilter) {
  TFilterModel model(QStringLiteral("FILTER"));
  TFilterConnection connection(&model);
  auto *c = new TStringFilterCriteria(QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("t"));
  c->Prefix = QStringLiteral("D");
  c->Sql = QStringLiteral("t.k in (select k from x where ::match_multi::)");
  model.Add(c);
  auto *lookup = add("TDynamicMatchEdit", "D.k");
  TMatchEditState &state = lookup->Match();
  // With a multi template and a matched lookup, each key in "1;2;3" gives one sub-filter entry.
  state.MultiTemplate = QStringLiteral("x.k = ::value::");
  state.Matched = true;
  state.Text = QStringLiteral("eins#zwei#drei");
  connection.Link(c, lookup);
  lookup->OnChange = [&connection](TDynamicControl *s) { connection.ControlChanged(s); };
  lookup->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("1;2;3")));
  ASSERT_EQ(c->SubFilter->Count(), 3);
  EXPECT_TRUE(c->UseMatchSql);
  EXPECT_EQ(c->DisplayText, "eins#zwei#drei");
  TStringList lines;
  c->AddParamLines(&lines);
  // Each key replaces ::value:: in the template, the results are joined with OR, and the text
  // comes out in upper case. The line is stored under the criterion's name plus ".match_multi".
  EXPECT_EQ(lines.Values(QStringLiteral("k.match_multi")),
            "(  (  X.K = 1  ) OR (  X.K = 2  ) OR (  X.K = 3  )  )");

  // A single taken key: the first token is the value.
  state.MultiTemplate.clear();
  // Without a template, only the first token of the value becomes the criterion's Value.
  lookup->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("7;Meier")));
  EXPECT_EQ(c->Value, "7");
  state.Matched = false;
  state.Text = QStringLiteral("getippt");
  // An unmatched lookup passes on its typed text instead and turns the match SQL off.
  lookup->SetProperty(QStringLiteral("value"), Variant(QString()));
  EXPECT_EQ(c->Value, "getippt");
  EXPECT_FALSE(c->UseMatchSql);
}

// --- Stored entries ------------------------------------------------------------------------

class FilterStoreTest : public FilterControlsTest {
 protected:
  // The fixture data covers a value with a quote, XML special characters and a line break, a
  // disabled check box, a hidden lookup, and two controls without a value.
  void build() {
    add("TDynamicTabSheet", "D.sheet1");
    auto *edit = add("TDynamicEdit", "D.name");
    edit->SetBounds(QRect(96, 16, 188, 21));
    edit->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("O'Brien <&>\r\nzwei")));
    auto *check = add("TDynamicCheckBox", "D.chk");
    check->SetBounds(QRect(8, 40, 274, 21));
    check->SetProperty(QStringLiteral("value"), Variant(1));
    check->SetEnabled(false);
    auto *compare = add("TDynamicCompareEditFrame", "D.n");
    compare->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("1,5")));
    compare->SetProperty(QStringLiteral("compareoperator"), Variant(QStringLiteral(">=")));
    auto *lookup = add("TDynamicMatchEdit", "D.k");
    lookup->Match().Text = QStringLiteral("Meier");
    lookup->SetVisible(false);
    add("TDynamicLabel", "D.lbl_name");
  }
};

TEST_F(FilterStoreTest, StoreWritesTheDocument) {
  build();
  QString xml;
  TPropertyStorerXML(&list).Store(xml);
  QFile golden(QStringLiteral(NMQ_FIXTURES "/filter/property_store.xml"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  // The stored document must equal the golden file byte for byte as UTF-8.
  EXPECT_EQ(xml.toUtf8(), golden.readAll());
  QString none = QStringLiteral("x");
  // Without a list, Store empties the target string.
  TPropertyStorerXML(nullptr).Store(none);
  EXPECT_EQ(none, "");
}

TEST_F(FilterStoreTest, RestoreAppliesMatchingEntriesOnly) {
  build();
  QString xml;
  TPropertyStorerXML(&list).Store(xml);
  // Line breaks become spaces, so the value's "\r\n" is restored as two spaces. The changed class
  // for D.chk must cause that entry to be skipped, the missing enabled tag is read as false, and
  // the entry for D.gone matches no control.
  xml = replaceLineBreaks(xml, QLatin1Char(' '));
  xml.replace(QStringLiteral("<D.chk classname=\"TDynamicCheckBox\">"),
              QStringLiteral("<D.chk classname=\"TDynamicRadioButton\">"));
  xml.replace(QStringLiteral("<enabled>True</enabled>"), QString());  // missing: read as false
  xml.replace(QStringLiteral("</dynamiccontrols_property_store>"),
              QStringLiteral("<D.gone classname=\"TDynamicEdit\"><value>x</value></D.gone>"
                             "</dynamiccontrols_property_store>"));
  list.Clear();
  // The list is rebuilt and then changed away from the stored state, so each restored property can
  // be seen.
  build();
  auto *edit = list.FindByName(QStringLiteral("D.name"), false);
  auto *check = list.FindByName(QStringLiteral("D.chk"), false);
  auto *lookup = static_cast<TPlainDynamicControl *>(list.FindByName(QStringLiteral("D.k"), false));
  edit->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("neu")));
  edit->SetBounds(QRect());
  lookup->Match().Text.clear();
  QStringList changed;
  for (int i = 0; i < list.Count(); ++i)
    list.Items(i)->OnChange = [&changed](TDynamicControl *c) { changed << c->Name; };
  // D.chk's hint staying empty below shows that restoring does not run this rule.
  edit->AddRule(QStringLiteral("D.chk.hint=rule ran"), &list, nullptr, QString());

  TPropertyStorerXML(&list).Restore(xml);
  EXPECT_EQ(edit->PropertyText(QStringLiteral("value")), "O'Brien <&>  zwei");
  EXPECT_EQ(edit->Bounds(), QRect(96, 16, 188, 21));
  EXPECT_FALSE(edit->GetEnabled());
  EXPECT_TRUE(edit->Visible());
  EXPECT_TRUE(check->GetEnabled() == false && check->Hint().isEmpty());  // other class: skipped, no rule
  EXPECT_EQ(list.FindByName(QStringLiteral("D.n"), false)->PropertyText(QStringLiteral("compareoperator")), ">=");
  EXPECT_EQ(lookup->MatchState()->Text, "Meier");
  EXPECT_FALSE(lookup->Visible());
  // OnChange fires only for D.name, D.n and D.k. D.chk does not fire because its entry was
  // skipped.
  EXPECT_EQ(changed, QStringList({"D.name", "D.n", "D.k"}));

  for (const QString &bad : {QStringLiteral("kein XML <"), QStringLiteral("<other><D.name classname=\"TDynamicEdit\">"
                                                                          "<value>x</value></D.name></other>"),
                             QString()}) {
    // Text that is not XML, a document with another root and an empty string must each leave every
    // control as it was.
    TPropertyStorerXML(&list).Restore(bad);
    EXPECT_EQ(edit->PropertyText(QStringLiteral("value")), "O'Brien <&>  zwei");
  }
}

}  // namespace
