// Filter definitions: loading from kvd_s5010, the interpreter's controls,
// geometry, criteria, links and rules, the description rule, the dialog
// height, and a built where text run on the embedded engine.
#include <gtest/gtest.h>

#include "data/dataset_lookup_routines.h"
#include "forms/filter_connection.h"
#include "forms/filter_dialog_run.h"
#include "forms/filter_dynamic_controls.h"
#include "forms/filter_interpreter.h"
#include "forms/filter_model.h"
#include "foundation/memory_ini_parser.h"
#include "platform/string_list.h"
#include "tests/forms/forms_db_fixture.h"

namespace {

// Two groups of 3 and 2 fields; a labelled edit, a coloured panel of 60,
// an edit without label; a check box and a compare frame.
const char *const kKunden =
    "; customers\r\n"
    "[Sheets]\r\ncount = 0x1\r\nsheet1=Allgemein\r\n"
    "[groups]\r\ncount=2\r\n"
    "[group1]\r\nowner=1\r\nfields=3\r\ncaption=Kunde\r\n"
    "[1field1]\r\ntyp=2\r\nname=name\r\nlabel=Name\r\nleft=10\r\nFieldname=f\r\nTablename=t\r\nUSE_LIKE=0\r\n"
    "SET_UPPER=0\r\nempty_Mess=Bitte einen Namen eingeben\r\nset_property=ort.hint=::GloUserSID::\r\n"
    "[1field2]\r\ntyp=8\r\nlabel=\r\nlabel#1=Zeile 1\r\nlabel#2=Zeile 2\r\nheight=60\r\ncolor=clYellow\r\n"
    "fontcolor=keine Farbe\r\n"
    "[1field3]\r\ntyp=4\r\nname=ort\r\nleft=10\r\nsql=t.ort like '::par1::'\r\n"
    "[group2]\r\nowner=1\r\nfields=2\r\ncaption=Status\r\n"
    "[2field1]\r\ntyp=1\r\nname=aktiv\r\nlabel=nur aktive\r\ngrayed=0\r\nFieldname=aktiv\r\nTablename=t\r\n"
    "set_property_1=n.enabled=0\r\nset_property_0=n.enabled=1\r\n"
    "[2field2]\r\ntyp=3\r\nname=n\r\nlabel=Umsatz\r\nFieldname=n\r\nTablename=t\r\noperator=>=\r\ndefault=1,5\r\n"
    "minvalue=0,5\r\n";

// Questions and a radio set of kind-7 fields; a field kind outside 1..8.
const char *const kFragen =
    "[sheets]\r\ncount=1\r\nsheet1=Fragen\r\n"
    "[groups]\r\ncount=2\r\n"
    "[group1]\r\nowner=1\r\nkind=Questions\r\nquestions=2\r\ndefault=1\r\ncaption=Welche\r\nwidth=200\r\n"
    "[1question0]\r\ncaption=alle\r\n"
    "[1question1]\r\ncaption=aktive\r\nsql=t.aktiv = ::PAR::\r\nvalue=1\r\n"
    "[1question2]\r\ncaption=inaktive\r\nsql=t.aktiv = ::value::\r\nvalue=0\r\ndescription=.\r\n"
    "[group2]\r\nowner=1\r\nfields=3\r\ncaption=Art\r\n"
    "[2field1]\r\ntyp=7\r\nname=a\r\ncaption=A\r\nsql=t.f = 'A'\r\n"
    "[2field2]\r\ntyp=9\r\n"
    "[2field3]\r\ntyp=7\r\nname=b\r\ncaption=B\r\nsql=t.f = 'B'\r\n";

class FilterInterpreterTest : public FormsDbTest {
 protected:
  // Builds a fresh interpreter over the fixture's model, links and form for each call;
  // append=false makes it clear what the form already holds, and true adds to it.
  bool interpret(const char *text, const char *name, bool append = false) {
    return TIniFilterInterpreter(&model, &links, &form, nullptr)
        .Interpret(QString::fromUtf8(text), QString::fromLatin1(name), append);
  }
  // Looks a control up by its full name, such as "KUNDEN.name", and returns null when none
  // matches; at() calls it without a null check, so it needs a name that was built.
  TDynamicControl *control(const char *name) { return form.Controls().FindByName(QString::fromLatin1(name), false); }
  QRect at(const char *name) { return control(name)->Bounds(); }

  // Model, links and form share one test's lifetime; the links are built over this model, so their
  // declaration order matters.
  TFilterModel model{QStringLiteral("FILTER")};
  TFilterConnection links{&model};
  TPlainFilterBuilder form;
};

// Checks the build order: the sheet first, then each group box followed by its fields. Control
// names take the definition name as their prefix, group boxes keep the bare section name, and a
// label is named after its field's section with "lbl_" in front.
TEST_F(FilterInterpreterTest, BuildsControlsWithTheirGeometry) {
  ASSERT_TRUE(interpret(kKunden, "KUNDEN"));
  QStringList names;
  for (int i = 0; i < form.Controls().Count(); ++i)
    names << form.Controls().Items(i)->ClassName() + " " + form.Controls().Items(i)->Name;
  EXPECT_EQ(names, QStringList({"TDynamicTabSheet KUNDEN.sheet1", "TDynamicGroupBox group1",
                                "TDynamicLabel KUNDEN.lbl_1field1", "TDynamicEdit KUNDEN.name",
                                "TDynamicPanel KUNDEN.1field2", "TDynamicEdit KUNDEN.ort", "TDynamicGroupBox group2",
                                "TDynamicCheckBox KUNDEN.aktiv", "TDynamicCompareEditFrame KUNDEN.n"}));
  // group2 starts at y 96, where group1's height of 96 ends, so the groups stack down the sheet.
  EXPECT_EQ(at("group1"), QRect(292, 0, 290, 96));
  EXPECT_EQ(at("group2"), QRect(292, 96, 290, 72));
  // The label gets the start of the row and the edit starts at 106, which is the label's 18 plus
  // its width of 88.
  EXPECT_EQ(at("KUNDEN.lbl_1field1"), QRect(18, 20, 88, 13));
  EXPECT_EQ(at("KUNDEN.name"), QRect(106, 16, 188, 21));
  // height=60 in the definition gives the panel its height of 60.
  EXPECT_EQ(at("KUNDEN.1field2"), QRect(8, 40, 280, 60));
  EXPECT_EQ(at("KUNDEN.ort"), QRect(10, 100, 188, 21));  // 40 + 24 + the panel's 36
  EXPECT_EQ(at("KUNDEN.aktiv"), QRect(8, 16, 274, 21));
  EXPECT_EQ(at("KUNDEN.n"), QRect(8, 40, 274, 24));
  // The fitted dialog height for this whole layout of two groups.
  EXPECT_EQ(FitHeight(form.Controls()), 349);
  QString caption;
  // The empty label together with label#1 and label#2 gives a caption made of the numbered lines,
  // each one ending in CRLF.
  EXPECT_TRUE(control("KUNDEN.1field2")->LabelText(caption));
  EXPECT_EQ(caption, "Zeile 1\r\nZeile 2\r\n");
  EXPECT_EQ(control("KUNDEN.name")->EmptyMessage, "Bitte einen Namen eingeben");
}

// The four criteria follow the field order; the panel adds none.
TEST_F(FilterInterpreterTest, CriteriaTakeTheFieldSettingsAndStartValues) {
  ASSERT_TRUE(interpret(kKunden, "KUNDEN"));
  ASSERT_EQ(model.Count(), 4);
  auto *name = dynamic_cast<TStringFilterCriteria *>(model.Criteria[0].get());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Prefix, "KUNDEN");
  EXPECT_EQ(name->Caption, "Kunde");
  EXPECT_EQ(name->Description, "Name");
  // SET_UPPER=0 and USE_LIKE=0 in the field section turn up as CaseSensitive true and UseLike
  // false.
  EXPECT_TRUE(name->CaseSensitive);
  EXPECT_FALSE(name->UseLike);
  auto *check = dynamic_cast<TCaseFilterCriteria *>(model.Criteria[2].get());
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->ItemIndex, 0);  // two-state, unchecked: item 0's condition
  // With no sql key the condition is made from Tablename and Fieldname, "t" and "aktiv", and
  // compared with item 0's value.
  EXPECT_EQ(check->GetSqlText(), "t.aktiv=0");
  auto *compare = dynamic_cast<TCompareFilterCriteria *>(model.Criteria[3].get());
  EXPECT_EQ(compare->Operator, ">=");
  EXPECT_EQ(compare->Value, "1,5");
  // The default "1,5" is stored as typed, and the condition writes it with a decimal point.
  EXPECT_EQ(compare->GetSqlText(), "( t.n >= 1.5 )");

  // Links: a typed name reaches its criterion, its rule sets the hint.
  setGlo("GloUserSID", QStringLiteral("4711"));
  control("KUNDEN.name")->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("Meier")));
  EXPECT_EQ(name->Value, "Meier");
  EXPECT_EQ(control("KUNDEN.ort")->Hint(), "4711");
  // set_property_1 runs when the box is checked and disables n; set_property_0 enables it again on
  // uncheck.
  control("KUNDEN.aktiv")->SetProperty(QStringLiteral("value"), Variant(1));
  EXPECT_EQ(check->ItemIndex, 1);
  EXPECT_FALSE(control("KUNDEN.n")->GetEnabled());
  control("KUNDEN.aktiv")->SetProperty(QStringLiteral("value"), Variant(0));
  EXPECT_TRUE(control("KUNDEN.n")->GetEnabled());
}

// Question 1 is the default; its sql uses ::PAR::, which takes the question's value 1, giving
// "t.aktiv = 1".
TEST_F(FilterInterpreterTest, QuestionsAndRadioSetsShareOneCriterionPerGroup) {
  ASSERT_TRUE(interpret(kFragen, "FRAGEN"));
  ASSERT_EQ(model.Count(), 2);
  auto *questions = dynamic_cast<TCaseFilterCriteria *>(model.Criteria[0].get());
  auto *radios = dynamic_cast<TCaseFilterCriteria *>(model.Criteria[1].get());
  ASSERT_TRUE(questions && radios);
  EXPECT_EQ(questions->Name, "group1");
  // Three items, from 1question0 to 1question2; the "." description of question 2 is kept as
  // written.
  EXPECT_EQ(questions->Items.size(), 3u);
  EXPECT_EQ(questions->ItemIndex, 1);
  EXPECT_EQ(questions->GetSqlText(), "t.aktiv = 1");
  EXPECT_EQ(questions->Items[0]->Description, "alle");
  EXPECT_EQ(questions->Items[2]->Description, ".");
  EXPECT_EQ(at("FRAGEN.1question2"), QRect(8, 64, 184, 18));
  EXPECT_EQ(radios->Name, "group2");
  // Of the three kind-7 and kind-9 fields only the two kind-7 ones become items, so b is item 1.
  EXPECT_EQ(radios->Items.size(), 2u);
  EXPECT_EQ(at("FRAGEN.b"), QRect(8, 64, 274, 24));  // typ 9 built nothing but took its line
  control("FRAGEN.b")->SetProperty(QStringLiteral("value"), Variant(1));
  EXPECT_EQ(radios->ItemIndex, 1);
  EXPECT_EQ(radios->GetSqlText(), "t.f = 'B'");
}

// The second definition, appended, builds its own FRAGEN.sheet1, and the model holds 4 + 2 = 6
// criteria.
TEST_F(FilterInterpreterTest, AppendedDefinitionsCountTheirOwnSheets) {
  ASSERT_TRUE(interpret(kKunden, "KUNDEN"));
  ASSERT_TRUE(interpret(kFragen, "FRAGEN", true));
  const TDynamicControl *sheet = control("FRAGEN.sheet1");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(model.Count(), 6);
  // Without sheets nothing is built, and without append the list is cleared.
  EXPECT_FALSE(interpret("[groups]\r\ncount=1\r\n", "LEER"));
  EXPECT_EQ(form.Controls().Count(), 0);
  // With no model the interpreter returns false.
  EXPECT_FALSE(TIniFilterInterpreter(nullptr, &links, &form, nullptr).Interpret(kKunden, "X", false));
}

// Names match without regard to case or surrounding spaces; a name that is not in the table, a hex
// text or an empty name returns false and leaves the colour at its start value 0.
TEST(FilterColours, NamesMapThroughTheTable) {
  const struct {
    const char *name;
    bool known;
    TColor color;
  } cases[] = {{"clYellow", true, 0x00FFFF}, {" clbtnface ", true, clBtnFace}, {"clInfoBk", true, systemColor(24)},
               {"keine Farbe", false, 0}, {"$00FFFF", false, 0}, {"", false, 0}};
  for (const auto &c : cases) {
    TColor color = 0;
    EXPECT_EQ(IdentToColor(QString::fromLatin1(c.name), color), c.known) << c.name;
    EXPECT_EQ(color, c.color) << c.name;
  }
}

// Expected results: a given description wins; "<kein Eintrag>" counts as none, so the label is
// used, or the caption when the label is empty; an empty description whose continuation lines are
// empty or blank gives "." even with a label; failing all of these the name is used, else an empty
// text.
TEST_F(FilterInterpreterTest, DescriptionRule) {
  const TMemoryIniParser ini(QStringLiteral(
      "[a]\r\ndescription=Text\r\n"
      "[b]\r\ndescription=<kein Eintrag>\r\ncaption=Titel\r\n"
      "[c]\r\ndescription=\r\ndescription#1=\r\ndescription#2= \r\n"
      "[d]\r\nname=eigen\r\n"
      "[e]\r\n"));
  const struct {
    const char *section, *label, *want;
  } cases[] = {{"a", "L", "Text"}, {"b", "", "Titel"}, {"b", "L", "L"}, {"c", "L", "."}, {"d", "", "eigen"},
               {"e", "", ""}};
  for (const auto &c : cases)
    EXPECT_EQ(filterFieldDescription(ini, QString::fromLatin1(c.section), QString::fromLatin1(c.label)), c.want)
        << c.section;
}

class FilterDefinitionDbTest : public FilterInterpreterTest {
 protected:
  // Creates the definition table and table t with three rows, then stores kunden and FRAGEN2 as
  // kind 10 and FRAGEN as kind 11, so that kind and name lookup can be told apart.
  void SetUp() override {
    FilterInterpreterTest::SetUp();
    openDatabase(QStringLiteral(
        "create table kvd_s5010 (id varchar2(32), sid number(10) primary key, skz number(5), code varchar2(40), bez varchar2(40),"
        " layout varchar2(4000), deleted number(5) default 0);\r\n"
        "create table t (id varchar2(32), f varchar2(40), ort varchar2(40), aktiv number(1), n number, deleted number);\r\n"
        "insert into t values ('1', 'Meier', 'Köln', 0, 2, 0);\r\n"
        "insert into t values ('2', 'Meier', 'Bonn', 0, 1, 0);\r\n"
        "insert into t values ('3', 'O''Brien', 'Köln', 1, 3, 0);\r\n"));
    insert(1, 10, "kunden", kKunden);
    insert(2, 11, "FRAGEN", kFragen);
    insert(3, 10, "FRAGEN2", kFragen);
  }
  void insert(int sid, int skz, const char *code, const char *layout) {
    // Single quotes in the layout are doubled so that the stored text equals the constant byte for
    // byte; exec_sql must give back an empty error text.
    const QString sql = QStringLiteral("insert into kvd_s5010 (sid, skz, code, bez, layout) values (%1, %2, '%3', "
                                       "'Bezeichnung', '%4')")
                            .arg(sid)
                            .arg(skz)
                            .arg(QString::fromLatin1(code), QString::fromUtf8(layout).replace("'", "''"));
    ASSERT_EQ(connection->exec_sql(sql).toStdString(), "");
  }
};

// "Kunden" finds the row coded "kunden", so names are compared in upper case. FRAGEN has kind 11
// and is not found; blank names, a name with quotes and one with a semicolon also fail, and each
// failure empties the text.
TEST_F(FilterDefinitionDbTest, LoadFilterDefinitionFindsRowsOfKind10ByUpperName) {
  QString text;
  EXPECT_TRUE(LoadFilterDefinition(nullptr, QStringLiteral("Kunden"), text));
  EXPECT_EQ(text, QString::fromUtf8(kKunden));
  for (const char *name : {"FRAGEN", "", "  ", "x' or '1'='1", "KUNDEN;X"}) {
    EXPECT_FALSE(LoadFilterDefinition(nullptr, QString::fromLatin1(name), text)) << name;
    EXPECT_EQ(text, "");
  }
  EXPECT_EQ(boxes(), QStringList());
}

// Trace: Meier matches rows 1 and 2, "k*" becomes LIKE 'K%' on ort, which matches Köln, the
// unchecked box adds t.aktiv=0 and the default adds n >= 1.5; row 2 fails on n=1, so only row 1 is
// left.
TEST_F(FilterDefinitionDbTest, BuiltWhereTextRunsOnTheEngine) {
  QString text;
  ASSERT_TRUE(LoadFilterDefinition(nullptr, QStringLiteral("KUNDEN"), text));
  ASSERT_TRUE(interpret(text.toUtf8().constData(), "KUNDEN"));
  control("KUNDEN.name")->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("Meier")));
  control("KUNDEN.ort")->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("k*")));
  const QString where = model.GetWhereText();
  EXPECT_EQ(LookupValueStr(connection.get(), "select count(*) as n from t where " + where, "n"), "1") << where.toStdString();
  // O'Brien with the box checked keeps only row 3: aktiv 1, n 3, ort Köln.
  control("KUNDEN.name")->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("O'Brien")));
  control("KUNDEN.aktiv")->SetProperty(QStringLiteral("value"), Variant(1));
  const QString where2 = model.GetWhereText();
  EXPECT_EQ(LookupValueStr(connection.get(), "select max(f) as f from t where " + where2, "f"), "O'Brien")
      << where2.toStdString();
  EXPECT_EQ(boxes(), QStringList());
}

// The status text drops the ".cfg" ending in any case and lists every name, the missing FEHLT
// included; found keeps only those names that had a row, in the order given.
TEST_F(FilterDefinitionDbTest, RunBuildsTheNamedDefinitionsAndWritesTheResults) {
  const QString definitions = QStringLiteral("kunden.CFG,FEHLT.cfg,Fragen2.cfg");
  EXPECT_EQ(filterStatusText(definitions), "Filterdefintion: [kunden,FEHLT,Fragen2]");
  TIniFilterInterpreter interpreter(&model, &links, &form, nullptr);
  TStringList found;
  BuildFilterDefinitions(interpreter, nullptr, definitions, found);
  EXPECT_EQ(found.toQStringList(), QStringList({"kunden.CFG", "Fragen2.cfg"}));
  EXPECT_NE(control("kunden.sheet1"), nullptr);
  ASSERT_NE(control("Fragen2.sheet1"), nullptr);
  // owner counts the sheets of its own definition.
  int onSecondSheet = 0;
  // Only the two group boxes of Fragen2 have its sheet1 as parent; their owner=1 names the first
  // sheet of their own definition, not the first sheet of the form.
  for (int i = 0; i < form.Controls().Count(); ++i)
    if (static_cast<TPlainDynamicControl *>(form.Controls().Items(i))->Parent == control("Fragen2.sheet1"))
      ++onSecondSheet;
  EXPECT_EQ(onSecondSheet, 2);
  EXPECT_EQ(model.Count(), 6);

  // Confirming with the required name empty keeps the dialog open; a
  // hidden empty field does not block.
  EXPECT_EQ(firstMissingEntry(form.Controls()), control("kunden.name"));
  control("kunden.name")->SetVisible(false);
  EXPECT_EQ(firstMissingEntry(form.Controls()), nullptr);
  control("kunden.name")->SetVisible(true);
  control("kunden.name")->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("O'Brien")));
  EXPECT_EQ(firstMissingEntry(form.Controls()), nullptr);

  TStringList values, params, description;
  // ANDOR=1 selects the AND query, as the choices table below shows; favourites is then checked by
  // hand.
  values.SetValues(QStringLiteral("ANDOR"), QStringLiteral("1"));
  TFilterChoices choices = filterChoicesFromValues(values);
  choices.favourites = true;
  QString where;
  // The where text goes both into `where` and into FILTER_WHERE, and the description and parameter
  // lines go into their lists.
  StoreFilterResults(model, form.Controls(), choices, values, &params, &description, where);
  EXPECT_EQ(values.Values(QStringLiteral("FILTER_WHERE")), where);
  EXPECT_EQ(values.Values(QStringLiteral("ANDOR")), "1");
  EXPECT_EQ(values.Values(QStringLiteral("FAVORITEN")), "1");
  EXPECT_EQ(values.Values(QStringLiteral("DESCRIPTION")), description.Text());
  // The description line joins the group caption, the field label and the typed value with " : ".
  EXPECT_TRUE(description.toQStringList().contains("Kunde : Name : O'Brien"));
  EXPECT_TRUE(params.toQStringList().contains("kunden.name=O'Brien"));
  // The control states are stored as XML on one line, with each control element named after the
  // control and holding its class name.
  const QString xml = values.Values(QStringLiteral("PROPERTY_STORE_XML"));
  EXPECT_FALSE(xml.contains(QLatin1Char('\n')));
  EXPECT_TRUE(xml.contains("<kunden.name classname=\"TDynamicEdit\">"));
  // With O'Brien typed and the box unchecked the condition t.aktiv=0 excludes row 3, the only
  // O'Brien row, so the count is 0.
  EXPECT_EQ(LookupValueStr(connection.get(), "select count(*) as n from t where " + where, "n"), "0");
  EXPECT_EQ(boxes(), QStringList());
}

// Keeps the mask each mask edit was built with.
class MaskRecordingBuilder : public TPlainFilterBuilder {
 public:
  // Records the mask of each mask-edit spec before the normal build, so the test can see the text
  // a mask was built with.
  TDynamicControl *CreateControl(const TDynamicControlSpec &spec) override {
    if (spec.kind == dkMaskEdit) masks << spec.editMask;
    return TPlainFilterBuilder::CreateControl(spec);
  }
  QStringList masks;
};

// A definition travels with the replication definitions: none of its keys
// may start a program, and the definition is built all the same.
TEST_F(FilterDefinitionDbTest, StoredKeysRunNoProgram) {
  // Makes a ::#execAndWait(...):: call that would create a file named after the key in the test
  // directory; a file that exists afterwards would show the call ran.
  const auto run = [this](const char *key) {
    return QStringLiteral("::#execAndWait(/usr/bin/touch,") + dir.filePath(QLatin1String(key)) + QStringLiteral(")::");
  };
  const QString definition =
      QStringLiteral("[sheets]\r\ncount=1\r\nsheet1=S\r\n[groups]\r\ncount=1\r\n[group1]\r\nowner=1\r\nfields=4\r\n"
                     "[1field1]\r\nname=a\r\ndefault=") + run("default") +
      QStringLiteral("\r\nset_property=\r\nset_property#1=b.hint=") + run("set_property") +
      QStringLiteral("\r\nset_property#2=c.hint=::GloUserSID::\r\n"
                     "[1field2]\r\nname=b\r\ndefault_selectfield=v\r\ndefault_select=\r\n"
                     "default_select#1=select f as v from t where id = '3'\r\ndefault_select#2=and '") +
      run("default_select") +
      QStringLiteral("' is not null\r\n[1field3]\r\nname=c\r\neditmask=") + run("editmask") +
      QStringLiteral("\r\n[1field4]\r\nname=d\r\neditmask=!99;0;_\r\n");
  // Setting D.a below fires its rules, so the set_property keys are used and not only read.
  MaskRecordingBuilder builder;
  ASSERT_TRUE(TIniFilterInterpreter(&model, &links, &builder, nullptr).Interpret(definition, QStringLiteral("D"), false));
  const auto built = [&builder](const char *name) { return builder.Controls().FindByName(QLatin1String(name), false); };
  setGlo("GloUserSID", QStringLiteral("4711"));
  built("D.a")->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("x")));
  for (const char *key : {"default", "default_select", "editmask", "set_property"})
    EXPECT_FALSE(QFile::exists(dir.filePath(QLatin1String(key)))) << key;
  // The rest of the definition: the query's start value, the plain mask
  // and the second rule; the unrun function is left as written.
  EXPECT_EQ(built("D.b")->PropertyText(QStringLiteral("value")), "O'Brien");
  EXPECT_EQ(built("D.c")->Hint(), "4711");
  // The mask with the call is passed on as written with ";1;." appended, while "!99;0;_", which
  // already has its parts, is unchanged.
  EXPECT_EQ(builder.masks, QStringList({run("editmask") + QStringLiteral(";1;."), QStringLiteral("!99;0;_")}));
  EXPECT_EQ(model.Count(), 4);
}

// Expected: with no values both groups show and are unchecked; -1 hides the group; ANDOR 1 or 2
// checks AND or keep; FAVORITEN 1 or 2 checks favourites or not-favourites; any other value shows
// the group with nothing checked, and an ANDOR that is not a number hides the result boxes.
TEST(FilterChoices, ValuesSetUpTheCheckBoxes) {
  const struct {
    const char *andOr, *favourites;
    bool resultVisible, andQuery, keep, favVisible, fav, notFav;
  } cases[] = {
      {nullptr, nullptr, false, false, false, true, false, false},
      {"-1", "-1", false, false, false, false, false, false},
      {"x", "2", false, false, false, true, false, true},
      {"1", "1", true, true, false, true, true, false},
      {"2", "0", true, false, true, true, false, false},
      {"5", "7", true, false, false, true, false, false},
  };
  for (const auto &c : cases) {
    TStringList values;
    if (c.andOr) values.SetValues(QStringLiteral("ANDOR"), QString::fromLatin1(c.andOr));
    if (c.favourites) values.SetValues(QStringLiteral("FAVORITEN"), QString::fromLatin1(c.favourites));
    const TFilterChoices got = filterChoicesFromValues(values);
    EXPECT_EQ(std::make_tuple(got.resultBoxesVisible, got.andQuery, got.keepResult, got.favouritesVisible,
                              got.favourites, got.notFavourites),
              std::make_tuple(c.resultVisible, c.andQuery, c.keep, c.favVisible, c.fav, c.notFav))
        << (c.andOr ? c.andOr : "-") << " " << (c.favourites ? c.favourites : "-");
  }
  // Both result boxes checked: "hinzufügen" is written last and wins; an
  // empty where text removes FILTER_WHERE.
  TFilterModel model(QStringLiteral("FILTER"));
  TDynamicControlList controls;
  TStringList values;
  values.SetValues(QStringLiteral("FILTER_WHERE"), QStringLiteral("old"));
  // Both pairs are checked at once, so each pair's written value shows which box is written last.
  TFilterChoices both;
  both.andQuery = both.keepResult = both.favourites = both.notFavourites = true;
  QString where = QStringLiteral("NONE");
  // An empty model gives an empty where text, which replaces "NONE" and removes the old
  // FILTER_WHERE; with no description list no DESCRIPTION is written.
  StoreFilterResults(model, controls, both, values, nullptr, nullptr, where);
  EXPECT_EQ(where, "");
  EXPECT_EQ(values.IndexOfName(QStringLiteral("FILTER_WHERE")), -1);
  EXPECT_EQ(values.IndexOfName(QStringLiteral("DESCRIPTION")), -1);
  EXPECT_EQ(values.Values(QStringLiteral("ANDOR")), "2");
  EXPECT_EQ(values.Values(QStringLiteral("FAVORITEN")), "2");
}

}  // namespace
