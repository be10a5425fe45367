// The attribute tree: the cell editors' rules, sums, exclusive groups,
// global parameters, filtering and the in-place editors of each kind.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeView>

#include "controls/attribute_tree.h"
#include "controls/attribute_tree_model.h"
#include "controls/bit_btn.h"
#include "controls/mask_edit.h"
#include "controls/panels.h"
#include "foundation/nmq_exceptions.h"
#include "platform/image_list.h"
#include "platform/ui/tcolor.h"
#include "tests/forms/forms_fixture.h"
#include "tests/raised_text.h"

namespace {

// Fixture giving each test a fresh 600 by 300 attribute tree with a captioned name column and one
// value column, "Wert". Helpers add single-editor attributes and read the model, the open in-place
// editor and global parameters.
class AttributeTreeTest : public FormsTest {
 protected:
  // FormsTest::SetUp runs first so the base fixture is ready before the tree widget is built.
  void SetUp() override {
    FormsTest::SetUp();
    tree = std::make_unique<TnmqCustomMerkmalsBaum>();
    tree->resize(600, 300);
    tree->Columns.NameCaption = QStringLiteral("Merkmal");
    // The column returned here is the one cell() puts every editor into.
    column = tree->AddColumn(QStringLiteral("Wert"), QString());
  }
  // One attribute with one editor of the kind in the first column.
  TnmqMerkmalEditor *cell(TnmqMerkmalEditorKind kind, const QString &text = QStringLiteral("M")) {
    // A cell may hold only one editor, so each call adds a new top-level item instead of reusing
    // one; a second editor on the same cell raises, as MisuseRaisesItsTexts shows.
    return tree->AddEditor(tree->AddItem(nullptr, text), column, kind);
  }
  TnmqMerkmalModel *model() { return tree->Model(); }
  // The tests read nullptr as no editor open. The cast relies on TreeList returning the attribute
  // tree view.
  QWidget *openEditor() { return static_cast<TnmqMerkmalTreeView *>(tree->TreeList())->openEditor(); }
  // "-" is the default, so a parameter that was never written reads as "-" in the expectations.
  QString gloVar(const char *name) { return nmqContext()->GetGloVar(QString::fromLatin1(name), QStringLiteral("-")); }
  // Walks the items depth first in order. A hidden item contributes neither its text nor its
  // children, so a hidden parent removes its whole subtree from the result.
  QStringList visibleTexts(const TnmqMerkmalItems &items) {
    QStringList texts;
    for (int i = 0; i < items.Count(); ++i)
      if (items.Items(i)->Visible) texts << items.Items(i)->Text << visibleTexts(items.Items(i)->Items);
    return texts;
  }

  // The fixture owns the tree so each test's tree is destroyed after it; column is only borrowed
  // from the tree.
  std::unique_ptr<TnmqCustomMerkmalsBaum> tree;
  TnmqMerkmalColumn *column = nullptr;
};

}  // namespace

// Emptiness follows a rule per kind. A check cell showing false counts as empty, a date cell is
// empty while its value is the null date or 0 whatever it shows, and a lookup is empty while its
// value is null even with a name shown.
TEST_F(AttributeTreeTest, CellTextAndEmptinessFollowTheKind) {
  struct Case {
    TnmqMerkmalEditorKind kind;
    Variant display;
    Variant value;
    QString text;
    bool empty;
  };
  // Variant() is an unassigned value and Variant::Null() a null one, and the rows keep the two
  // apart; compare the two lookup rows with the date rows.
  const Case cases[] = {
      {mekText, Variant(), Variant(), "", true},
      {mekText, "", Variant(), "", true},
      {mekText, "abc", Variant(), "abc", false},
      {mekCheck, true, Variant(), "1", false},
      {mekCheck, false, Variant(), "0", true},
      {mekCheck, Variant::Null(), Variant(), "", true},
      {mekInteger, "", Variant(), "", false},  // a number cell is only empty when unassigned
      {mekInteger, "7", 7, "7", false},
      {mekFloat, "1,5", 1.5, "1,5", false},
      {mekLabel, "Hinweis", Variant(), "Hinweis", false},
      {mekDate, "01.02.2020", Variant(nmqNullDate), "01.02.2020", true},
      {mekDate, "x", Variant(0.0), "x", true},
      {mekDate, "01.02.2020", Variant(43862.0), "01.02.2020", false},
      {mekTime, "00:00:00", Variant(0.0), "00:00:00", false},
      {mekLookup, "Kunde", Variant::Null(), "Kunde", true},
      {mekLookup, "Kunde", 12, "Kunde", false},
      {mekItemLookup, "", 12, "", true},
      {mekMemo, "Zeile", Variant(), "Zeile", false},
  };
  for (const Case &c : cases) {
    // A new cell per case keeps earlier cases from affecting later ones; the kind is streamed as
    // an int so a failure names its case.
    TnmqMerkmalEditor *editor = cell(c.kind);
    editor->SetDisplayValue(c.display);
    editor->SetValue(c.value);
    EXPECT_EQ(editor->AsText(), c.text) << int(c.kind);
    EXPECT_EQ(editor->IsEmptyCell(), c.empty) << int(c.kind) << " " << c.text.toStdString();
  }
}

// SumContribution depends on the sum mode. Mode 0 gives nothing, mode 1 always the fixed sum
// value, mode 2 the number a numeric cell shows (nothing for text or an unassigned number), and
// mode 3 the sum value only while a check cell is ticked.
TEST_F(AttributeTreeTest, SumsCollectTheContributionsAndShowOnlyWithASumMode) {
  struct Case {
    TnmqMerkmalEditorKind kind;
    quint8 mode;
    Variant display;
    double sumValue;
    double expected;
  };
  // Example {mekFloat, 2, "1,5", 9}: mode 2 reads the shown "1,5", with its decimal comma, as 1.5
  // and ignores the sum value 9.
  const Case cases[] = {
      {mekText, 0, "5", 3, 0},         {mekText, 1, Variant(), 2.5, 2.5},  // fixed even when empty
      {mekInteger, 2, "7", 0, 7},      {mekFloat, 2, "1,5", 9, 1.5},
      {mekText, 2, "7", 0, 0},         {mekInteger, 2, Variant(), 0, 0},
      {mekCheck, 3, true, 4, 4},       {mekCheck, 3, false, 4, 0},
  };
  for (const Case &c : cases) {
    TnmqMerkmalEditor *editor = cell(c.kind);
    editor->SumMode = c.mode;
    editor->SetDisplayValue(c.display);
    editor->SetSumValue(c.sumValue);
    EXPECT_DOUBLE_EQ(editor->SumContribution(), c.expected) << int(c.kind) << "/" << int(c.mode);
  }

  // With the sum column switched on, an item's sum adds the contributions of its editors across
  // all columns. An item without any sum mode shows an empty text there rather than 0.
  tree->Columns.ShowSumColumn = true;
  TnmqMerkmalColumn *second = tree->AddColumn(QStringLiteral("Zwei"), QString());
  TnmqMerkmalItem *item = tree->AddItem(nullptr, QStringLiteral("Summe"));
  TnmqMerkmalItem *plain = tree->AddItem(nullptr, QStringLiteral("Ohne"));
  TnmqMerkmalEditor *a = tree->AddEditor(item, column, mekInteger);
  TnmqMerkmalEditor *b = tree->AddEditor(item, second, mekFloat);
  tree->AddEditor(plain, column, mekInteger);
  a->SumMode = b->SumMode = 2;
  // Values go in through EditValueChanged, which leaves the item sum up to date at once: 4 + 2.25
  // gives 6.25, shown as "6,25".
  tree->EditValueChanged(a, false, "4");
  tree->EditValueChanged(b, false, "2,25");
  EXPECT_DOUBLE_EQ(item->Sum(), 6.25);
  EXPECT_EQ(model()->indexOf(item, tree->SumColumn()).data().toString(), "6,25");
  EXPECT_EQ(model()->indexOf(plain, tree->SumColumn()).data().toString(), "");
  // After a is cleared, RecalcSum rebuilds the sum from what remains, so only b's 2.25 is left.
  a->ClearCell();
  item->RecalcSum();
  EXPECT_DOUBLE_EQ(item->Sum(), 2.25);
}

// Reading a cell as the wrong kind raises, as does adding a second editor to an occupied cell;
// raisedText captures the exception text. Reading an unassigned number or date as its own kind
// returns 0 instead of raising.
TEST_F(AttributeTreeTest, MisuseRaisesItsTexts) {
  TnmqMerkmalEditor *text = cell(mekText);
  EXPECT_EQ(raisedText([&] { text->AsBoolean(); }), "Editor ist kein Checkfeld.");
  EXPECT_EQ(raisedText([&] { text->AsDateTime(); }), "Editor ist kein Datums- oder Zeitfeld.");
  EXPECT_EQ(raisedText([&] { text->AsFloat(); }), "Editor ist kein Float- oder Integerfeld.");
  EXPECT_EQ(raisedText([&] { tree->AddEditor(text->Item(), column, mekCheck); }),
            "Es existiert bereits ein Editor für diese Zelle.");
  EXPECT_DOUBLE_EQ(cell(mekInteger)->AsFloat(), 0);  // unassigned reads 0
  EXPECT_DOUBLE_EQ(double(cell(mekDate)->AsDateTime()), 0);
}

// SetCheckBit keeps values within -1 to 32: 40 is stored as 32 and -5 as -1, while values inside
// the range are kept as given.
TEST_F(AttributeTreeTest, CheckBitIsClampedAndEditorsLeaveTheirLists) {
  const std::pair<int, int> cases[] = {{40, 32}, {-5, -1}, {32, 32}, {-1, -1}, {7, 7}};
  for (auto [given, stored] : cases) {
    column->SetCheckBit(given);
    EXPECT_EQ(column->CheckBit(), stored) << given;
  }
  TnmqMerkmalEditor *editor = cell(mekText);
  TnmqMerkmalItem *item = editor->Item();
  ASSERT_EQ(column->Editors().size(), 1u);
  // Removing an editor from the tree's list also unlinks it from its column and its item, so Find
  // on that cell then returns nullptr.
  tree->Editors.Remove(editor);
  EXPECT_TRUE(column->Editors().empty());
  EXPECT_TRUE(item->Editors.empty());
  EXPECT_EQ(tree->Editors.Find(item, column), nullptr);
}

// BeginUpdate nests: the model stays empty until as many EndUpdate calls have been made, here two.
// Then the whole tree of added items appears at once.
TEST_F(AttributeTreeTest, AttributesAppearAtTheLastEndUpdate) {
  tree->BeginUpdate();
  tree->BeginUpdate();
  TnmqMerkmalItem *top = tree->AddItem(nullptr, QStringLiteral("Oben"));
  tree->AddItem(top, QStringLiteral("Unten"));
  EXPECT_EQ(model()->rowCount(), 0);
  tree->EndUpdate();
  EXPECT_EQ(model()->rowCount(), 0);
  tree->EndUpdate();
  ASSERT_EQ(model()->rowCount(), 1);
  const QModelIndex topIndex = model()->index(0, 0);
  EXPECT_EQ(topIndex.data().toString(), "Oben");
  ASSERT_EQ(model()->rowCount(topIndex), 1);
  EXPECT_EQ(model()->index(0, 0, topIndex).data().toString(), "Unten");
  // A child's parent must map back to the same index for a view to walk the hierarchy.
  EXPECT_EQ(model()->parent(model()->index(0, 0, topIndex)), topIndex);
}

// FilterItems keeps items whose text in the given column starts with the filter text, ignoring
// case, plus the parents of matches. "xab" contains "ab" but does not start with it, so it is
// hidden along with "Anderes".
TEST_F(AttributeTreeTest, FilterKeepsMatchesAndTheirParents) {
  TnmqMerkmalItem *group = tree->AddItem(nullptr, QStringLiteral("Gruppe"));
  TnmqMerkmalItem *abc = tree->AddItem(group, QStringLiteral("Abc"));
  TnmqMerkmalItem *xab = tree->AddItem(group, QStringLiteral("xab"));
  tree->AddItem(nullptr, QStringLiteral("Anderes"));
  tree->AddEditor(abc, column, mekText)->SetDisplayValue(QStringLiteral("rot"));
  tree->AddEditor(xab, column, mekText)->SetDisplayValue(QStringLiteral("Rosa"));

  tree->FilterItems(0, QStringLiteral("ab"));
  EXPECT_EQ(visibleTexts(tree->Items), QStringList({"Gruppe", "Abc"}));
  // ShowAll resets visibility between filters. The second filter runs on the value column, where
  // "rot" and "Rosa" both start with "RO" regardless of case.
  tree->Items.ShowAll();
  tree->FilterItems(tree->FirstAttributeColumn(), QStringLiteral("RO"));
  EXPECT_EQ(visibleTexts(tree->Items), QStringList({"Gruppe", "Abc", "xab"}));

  // The filter grid applies its row once it is shown on the main panel.
  QTableWidget *grid = tree->FilterGrid();
  // Once the grid sits on the main panel, setting a cell in its first row filters that column
  // immediately. The grid has one column more than the model.
  grid->setParent(tree->MainPanel());
  ASSERT_EQ(grid->columnCount(), model()->columnCount() + 1);
  grid->setItem(0, tree->FirstAttributeColumn(), new QTableWidgetItem(QStringLiteral("ros")));
  EXPECT_EQ(visibleTexts(tree->Items), QStringList({"Gruppe", "xab"}));
  // Hidden rows leave the model too: the group reports one child instead of two.
  EXPECT_EQ(model()->rowCount(model()->index(0, 0)), 1);
  // Clearing the grid text brings back all four items.
  grid->item(0, tree->FirstAttributeColumn())->setText(QString());
  EXPECT_EQ(visibleTexts(tree->Items).size(), 4);
}

// Mode 1 keeps the mandatory item and its parent. Mode 2 finds nothing marked, so it shows a
// message box and leaves every item visible. Mode 0 shows everything without a further box.
TEST_F(AttributeTreeTest, FilterByRequirementKeepsMandatoryOrMarkedAndReportsNone) {
  TnmqMerkmalItem *group = tree->AddItem(nullptr, QStringLiteral("Gruppe"));
  TnmqMerkmalItem *must = tree->AddItem(group, QStringLiteral("Pflicht"));
  tree->AddItem(group, QStringLiteral("Frei"));
  tree->AddEditor(must, column, mekText)->Requirement = 2;

  tree->FilterByRequirement(1);
  EXPECT_EQ(visibleTexts(tree->Items), QStringList({"Gruppe", "Pflicht"}));
  // boxes() lists the message box texts shown so far; a filter that finds something shows none.
  EXPECT_TRUE(boxes().isEmpty());
  tree->FilterByRequirement(2);  // nothing marked
  EXPECT_EQ(boxes(), QStringList({"Es wurden keine Einträge gefunden."}));
  EXPECT_EQ(visibleTexts(tree->Items).size(), 3);
  tree->FilterByRequirement(0);
  EXPECT_EQ(visibleTexts(tree->Items).size(), 3);
  // Still one box: the texts accumulate over the test, and mode 0 adds none.
  EXPECT_EQ(boxes().size(), 1);
}

// Editors sharing a non-zero ExclusiveGroup act like radio buttons: ticking one clears the others
// in the group. Editors outside the group keep their state.
TEST_F(AttributeTreeTest, CheckingOneBoxOfAGroupClearsTheOthersAndWritesTheParameter) {
  TnmqMerkmalEditor *a = cell(mekCheck, QStringLiteral("A"));
  TnmqMerkmalEditor *b = cell(mekCheck, QStringLiteral("B"));
  TnmqMerkmalEditor *other = cell(mekCheck, QStringLiteral("C"));
  a->ExclusiveGroup = b->ExclusiveGroup = 3;
  a->GloVarName = QStringLiteral("GloWahlA");
  b->GloVarName = QStringLiteral("GloWahlB");
  a->SumMode = 3;
  a->SetSumValue(5);

  const QModelIndex cellA = model()->indexOf(a->Item(), tree->TreeColumnOf(column));
  // Ticking through setData with CheckStateRole writes a's parameter as "1". It also adds the sum
  // value 5, since sum mode 3 counts only while the box is ticked.
  ASSERT_TRUE(model()->setData(cellA, Qt::Checked, Qt::CheckStateRole));
  // other is ticked directly, outside the edit path, so the test can show later that the group
  // clear does not reach it.
  other->SetDisplayValue(true);
  EXPECT_TRUE(a->AsBoolean());
  EXPECT_EQ(gloVar("GloWahlA"), "1");
  EXPECT_DOUBLE_EQ(a->Item()->Sum(), 5);

  // Ticking b clears a, which removes a's contribution and drops the item sum to 0.
  tree->EditValueChanged(b, false, true);
  EXPECT_TRUE(b->AsBoolean());
  EXPECT_TRUE(a->IsEmptyCell());
  EXPECT_DOUBLE_EQ(a->Item()->Sum(), 0);
  EXPECT_TRUE(other->AsBoolean());  // no group, untouched
  EXPECT_EQ(gloVar("GloWahlB"), "1");
  EXPECT_EQ(gloVar("GloWahlA"), "1");  // a silent clear writes no parameter

  // Unchecking leaves the others alone.
  tree->EditValueChanged(b, false, false);
  EXPECT_EQ(gloVar("GloWahlB"), "0");
}

// EditValueChanged sets both display text and stored value by kind. "13:30" is completed to
// "13:30:00" and stored as a date-time whose text starts with "30.12.1899". Empty input stores a
// null value for a date but 0 for a time.
TEST_F(AttributeTreeTest, TypedInputSetsValueAndDisplayByKind) {
  struct Case {
    TnmqMerkmalEditorKind kind;
    Variant input;
    QString display;
    QString value;  // "null" for a null value, "" for unassigned
  };
  const Case cases[] = {
      {mekInteger, "12", "12", "12"},
      {mekInteger, "abc", "", ""},  // no number clears the cell
      {mekFloat, "2,5", "2,5", "2,5"},
      {mekDate, "03.04.2021", "03.04.2021", "03.04.2021"},
      {mekDate, "", "", "null"},
      {mekTime, "", "", "0"},
      {mekTime, "13:30", "13:30:00", "30.12.1899 13:30:00"},
      {mekText, "frei", "frei", ""},  // a text cell keeps no value
  };
  for (const Case &c : cases) {
    TnmqMerkmalEditor *editor = cell(c.kind);
    tree->EditValueChanged(editor, false, c.input);
    EXPECT_EQ(editor->AsText(), c.display) << c.input.ToString().toStdString();
    const QString value = editor->Value().IsNull() ? QStringLiteral("null") : editor->Value().ToString();
    EXPECT_EQ(value, c.value) << c.input.ToString().toStdString();
  }
  // The cell first holds 5 so the lone minus has a previous value it could replace.
  TnmqMerkmalEditor *number = cell(mekInteger);
  tree->EditValueChanged(number, false, "5");
  tree->EditValueChanged(number, false, "-");  // a lone minus is still being typed
  EXPECT_EQ(number->AsText(), "5");
}

// WriteGlobals writes each filled cell's parameter by kind. A ticked box writes "1", an integer or
// text cell its display text even when a value is set, a lookup its value rather than the shown
// name, and a date its text. A label, an empty cell or an unticked box leaves the parameter
// unwritten, so it reads the "-" default.
TEST_F(AttributeTreeTest, WriteGlobalsWritesFilledCellsByKind) {
  struct Case {
    TnmqMerkmalEditorKind kind;
    Variant display;
    Variant value;
    const char *name;
    QString expected;
  };
  const Case cases[] = {
      {mekCheck, true, Variant(), "GloCheck", "1"},
      {mekInteger, "42", 7, "GloInt", "42"},  // from the display text
      {mekLookup, "Name", 17, "GloLookup", "17"},
      {mekItemLookup, "Name", "A5", "GloItem", "A5"},
      {mekText, "Text", Variant(), "GloText", "Text"},
      {mekDate, "01.01.2024", Variant(45292.0), "GloDate", "01.01.2024"},
      {mekLabel, "Label", Variant(), "GloLabel", "-"},
      {mekText, "", Variant(), "GloEmpty", "-"},  // empty cells write nothing
      {mekCheck, false, Variant(), "GloOff", "-"},
  };
  // Each case has its own parameter name, so one WriteGlobals call can be checked name by name
  // afterwards.
  for (const Case &c : cases) {
    TnmqMerkmalEditor *editor = cell(c.kind);
    editor->GloVarName = QString::fromLatin1(c.name);
    editor->SetDisplayValue(c.display);
    editor->SetValue(c.value);
  }
  tree->WriteGlobals();
  for (const Case &c : cases) EXPECT_EQ(gloVar(c.name), c.expected) << c.name;
}

// Starting edit mode on a focused cell opens a widget class that depends on the kind. Leaving edit
// mode writes the widget's content back, formatted for the cell: 2.5 becomes "2,5" and 8:15
// becomes "08:15:00".
TEST_F(AttributeTreeTest, EachKindEditsInItsOwnEditor) {
  struct Case {
    TnmqMerkmalEditorKind kind;
    const char *widgetClass;
    std::function<void(QWidget *)> type;
    QString expected;
  };
  const Case cases[] = {
      {mekText, "TnmqMaskEdit", [](QWidget *w) { static_cast<QLineEdit *>(w)->setText("neu"); }, "neu"},
      // A lookup cell takes rows of its lookup, never the bare text.
      {mekLookup, "TnmqMatchEdit", [](QWidget *w) { static_cast<QLineEdit *>(w)->setText("K2 "); }, ""},
      {mekCheck, "QCheckBox", [](QWidget *w) { static_cast<QCheckBox *>(w)->setChecked(true); }, "1"},
      {mekInteger, "QSpinBox", [](QWidget *w) { static_cast<QSpinBox *>(w)->setValue(80); }, "50"},  // max 50
      {mekFloat, "QDoubleSpinBox", [](QWidget *w) { static_cast<QDoubleSpinBox *>(w)->setValue(2.5); }, "2,5"},
      {mekDate, "QDateEdit", [](QWidget *w) { static_cast<QDateEdit *>(w)->setDate(QDate(2024, 5, 6)); },
       "06.05.2024"},
      {mekTime, "QTimeEdit", [](QWidget *w) { static_cast<QTimeEdit *>(w)->setTime(QTime(8, 15)); }, "08:15:00"},
      {mekMemo, "QPlainTextEdit", [](QWidget *w) { static_cast<QPlainTextEdit *>(w)->setPlainText("a b"); },
       "a b"},
  };
  tree->show();
  for (const Case &c : cases) {
    TnmqMerkmalEditor *editor = cell(c.kind);
    // MaxValue is set for every kind, but only the integer row shows its effect, where 80 is
    // capped to 50.
    editor->MaxValue = 50;
    tree->FocusCell(editor);
    tree->SetEditMode(true);
    // ASSERT stops the case here because the later steps would use a missing editor.
    ASSERT_TRUE(tree->EditMode()) << c.widgetClass;
    QWidget *open = openEditor();
    ASSERT_NE(open, nullptr) << c.widgetClass;
    EXPECT_TRUE(open->inherits(c.widgetClass)) << open->metaObject()->className();
    c.type(open);
    // Leaving edit mode closes the widget and commits what was put into it.
    tree->SetEditMode(false);
    EXPECT_EQ(openEditor(), nullptr);
    EXPECT_EQ(editor->AsText(), c.expected) << c.widgetClass;
  }

  // A label never opens an editor; read-only closes an open one.
  TnmqMerkmalEditor *label = cell(mekLabel);
  tree->FocusCell(label);
  tree->SetEditMode(true);
  EXPECT_EQ(openEditor(), nullptr);
  TnmqMerkmalEditor *text = cell(mekText);
  tree->FocusCell(text);
  tree->SetEditMode(true);
  ASSERT_NE(openEditor(), nullptr);
  // SetReadOnly closes the open editor and ends edit mode. While the tree is read-only, a further
  // SetEditMode(true) is refused.
  tree->SetReadOnly(true);
  EXPECT_EQ(openEditor(), nullptr);
  EXPECT_FALSE(tree->EditMode());
  tree->SetEditMode(true);
  EXPECT_FALSE(tree->EditMode());
}

// While an editor is open, program writes to its cell show up in it at once, without reopening it.
// Text, check and memo editors follow only SetDisplayValue and ignore SetValue; number, date and
// time editors follow both.
TEST_F(AttributeTreeTest, AnOpenEditorShowsWhatTheProgramWritesIntoItsCell) {
  struct Step {
    bool display;  // SetDisplayValue, else SetValue
    Variant written;
    QString shown;
  };
  struct Case {
    TnmqMerkmalEditorKind kind;
    std::vector<Step> steps;
  };
  // Float editors show four decimals, so "2,5" reads "2,5000" and 1.25 reads "1,2500". A null
  // value empties number and date editors.
  const Case cases[] = {
      {mekText, {{true, "neu", "neu"}, {false, "x", "neu"}, {true, "", ""}}},
      {mekCheck, {{true, true, "1"}, {false, false, "1"}, {true, Variant(), "0"}}},
      {mekInteger, {{true, "42", "42"}, {false, 7, "7"}, {false, Variant::Null(), ""}}},
      {mekFloat, {{true, "2,5", "2,5000"}, {false, 1.25, "1,2500"}, {true, "", ""}}},
      {mekDate,
       {{true, "06.05.2024", "06.05.2024"},
        {false, Variant::Null(), ""},
        {false, Variant(TDateTime::FromQDate(QDate(2025, 1, 2))), "02.01.2025"},
        {true, "", ""}}},
      {mekTime,
       {{true, "08:15:00", "08:15:00"},
        {false, Variant(TDateTime::FromQTime(QTime(9, 30))), "09:30:00"},
        {true, "", ""}}},
      {mekMemo, {{true, "a b", "a b"}, {false, "x", "a b"}, {true, "", ""}}},
  };
  // Date and time edits also derive from QAbstractSpinBox, so one branch covers numbers, dates and
  // times, with the text trimmed. "?" marks an unexpected widget.
  auto shown = [](QWidget *w) -> QString {
    if (auto *box = qobject_cast<QCheckBox *>(w)) return box->isChecked() ? "1" : "0";
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) return spin->text().trimmed();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) return memo->toPlainText();
    if (auto *line = qobject_cast<QLineEdit *>(w)) return line->text();
    return QStringLiteral("?");
  };
  tree->show();
  for (const Case &c : cases) {
    TnmqMerkmalEditor *editor = cell(c.kind);
    // A second cell of the same kind checks that writes to other cells leave the open editor
    // alone.
    TnmqMerkmalEditor *other = cell(c.kind);
    tree->FocusCell(editor);
    tree->SetEditMode(true);
    QWidget *open = openEditor();
    ASSERT_NE(open, nullptr) << int(c.kind);
    for (const Step &step : c.steps) {
      if (step.display) editor->SetDisplayValue(step.written);
      else editor->SetValue(step.written);
      // The same widget must stay open after each write, so the editor is updated in place and not
      // rebuilt.
      EXPECT_EQ(openEditor(), open) << int(c.kind);
      EXPECT_EQ(shown(open), step.shown) << int(c.kind) << " " << step.written.ToString().toStdString();
    }
    // Text cells keep no value of their own.
    if (c.kind == mekText || c.kind == mekCheck || c.kind == mekMemo) {
      EXPECT_TRUE(editor->Value().IsNull());
    }
    // Another cell of the kind leaves the open editor alone.
    const QString before = shown(open);
    // other gets a tick for check cells and "1" otherwise, then the value 1; none of this may
    // change what the open editor shows.
    other->SetDisplayValue(c.kind == mekCheck ? Variant(true) : Variant("1"));
    other->SetValue(1);
    EXPECT_EQ(shown(open), before) << int(c.kind);
    tree->SetEditMode(false);
  }
}

// The date editor opens with its calendar popup already visible. The popup's window is hidden at
// the end so it does not outlive the test.
TEST_F(AttributeTreeTest, ADoubleClickOnADateCellDropsItsCalendarDown) {
  TnmqMerkmalEditor *date = cell(mekDate);
  tree->show();
  const QModelIndex index = model()->indexOf(date->Item(), tree->TreeColumnOf(column));
  tree->TreeList()->setCurrentIndex(index);
  // The cell is made current first so the editor opens on it; the signal is emitted directly
  // instead of simulating mouse clicks.
  emit tree->TreeList()->doubleClicked(index);
  auto *edit = qobject_cast<QDateEdit *>(openEditor());
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->calendarWidget()->isVisible());
  edit->calendarWidget()->window()->hide();
}

// For integer and float cells, Enter takes a number and closes the editor. With text that is no
// number, Enter clears the cell to an empty value instead of restoring the previous 7, and leaving
// edit mode keeps it empty.
TEST_F(AttributeTreeTest, SpinTextThatIsNoNumberClearsTheCellOnEnter) {
  tree->show();
  for (TnmqMerkmalEditorKind kind : {mekInteger, mekFloat}) {
    TnmqMerkmalEditor *number = cell(kind);
    auto typeAndEnter = [&](const QString &typed) {
      tree->FocusCell(number);
      tree->SetEditMode(true);
      auto *spin = qobject_cast<QAbstractSpinBox *>(openEditor());
      EXPECT_NE(spin, nullptr);
      if (!spin) return;
      // Writing to the inner line edit puts raw text into the box, including text that is not a
      // number.
      spin->findChild<QLineEdit *>()->setText(typed);
      QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      // The key press goes straight to the spin box, so it arrives without the window needing
      // focus.
      QApplication::sendEvent(spin, &event);
    };
    typeAndEnter(QStringLiteral("7"));  // a number: taken, and Enter moves on
    EXPECT_EQ(number->AsText(), "7");
    EXPECT_EQ(openEditor(), nullptr);
    typeAndEnter(QString());  // no number: the cell is cleared, not set back to 7
    EXPECT_EQ(number->AsText(), "");
    EXPECT_TRUE(number->Value().IsEmpty());
    tree->SetEditMode(false);
    EXPECT_EQ(number->AsText(), "");
  }
}

// A masked text cell opens a TnmqMaskEdit carrying the cell's mask, and keys the mask rejects are
// dropped. For example "1a2b3" keeps "123" under the first mask, "x1y" becomes "XY" under the
// second, and an empty mask keeps everything typed.
TEST_F(AttributeTreeTest, AMaskedTextCellTakesOnlyWhatItsMaskTakes) {
  const struct {
    const char *mask, *typed, *expected;
  } cases[] = {
      {"000;0;_", "1a2b3", "123"},
      {">LL;0;_", "x1y", "XY"},
      {"99-99;1;_", "12x34", "12-34"},
      {"", "frei 1", "frei 1"},
  };
  tree->show();
  for (const auto &c : cases) {
    TnmqMerkmalEditor *text = cell(mekText);
    text->CellMask = QString::fromLatin1(c.mask);
    tree->FocusCell(text);
    tree->SetEditMode(true);
    auto *edit = qobject_cast<TnmqMaskEdit *>(openEditor());
    ASSERT_NE(edit, nullptr) << c.mask;
    EXPECT_EQ(edit->EditMask(), text->CellMask);
    edit->setFocus();
    for (const QChar ch : QString::fromLatin1(c.typed)) {
      // Each character is sent as its own key press, with key code 0 and the character as the
      // event text.
      QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(edit, &event);
    }
    tree->SetEditMode(false);
    EXPECT_EQ(text->AsText(), QString::fromLatin1(c.expected)) << c.mask;
  }
}

// Tab and Shift+Tab move between editable cells; Ctrl+End and Ctrl+Home jump to the last and
// first. Return starts edit mode with an open editor, and Escape ends it and closes the editor.
TEST_F(AttributeTreeTest, KeysMoveBetweenEditableCellsAndSwitchEditMode) {
  TnmqMerkmalColumn *second = tree->AddColumn(QStringLiteral("Zwei"), QString());
  TnmqMerkmalEditor *first = cell(mekText, QStringLiteral("Eins"));
  // The label sits between first and next in Tab order, so Tab has a cell to skip.
  TnmqMerkmalEditor *label = tree->AddEditor(first->Item(), second, mekLabel);
  TnmqMerkmalEditor *next = cell(mekInteger, QStringLiteral("Zwei"));
  TnmqMerkmalEditor *last = tree->AddEditor(next->Item(), second, mekMemo);
  Q_UNUSED(label);
  tree->show();
  QTreeView *view = tree->TreeList();
  auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(view, &event);
  };
  tree->FocusCell(first);
  press(Qt::Key_Tab);
  EXPECT_EQ(tree->FocusedEditor(), next);  // the label is skipped
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(tree->FocusedEditor(), first);
  press(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(tree->FocusedEditor(), last);
  press(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(tree->FocusedEditor(), first);
  press(Qt::Key_Return);
  EXPECT_TRUE(tree->EditMode());
  EXPECT_NE(openEditor(), nullptr);
  press(Qt::Key_Escape);
  EXPECT_FALSE(tree->EditMode());
  EXPECT_EQ(openEditor(), nullptr);
}

// Neighbouring columns with the same band name share one band, and the same name after another
// band starts a new one. The name and text columns fall under the band caption as 0-1, the value
// column and B form "Bestand" 2-3, C is 4, and D is a second "Bestand" at 5.
TEST_F(AttributeTreeTest, BandsGroupNeighbouringColumnsOfOneBandName) {
  tree->Columns.BandCaption = QStringLiteral("Merkmale");
  tree->Columns.ShowTextColumn = true;
  column->BandName = QStringLiteral("Bestand");
  tree->AddColumn(QStringLiteral("B"), QStringLiteral("Bestand"));
  tree->AddColumn(QStringLiteral("C"), QStringLiteral("Preis"));
  tree->AddColumn(QStringLiteral("D"), QStringLiteral("Bestand"));
  auto *header = tree->findChild<TnmqMerkmalBandHeader *>(QStringLiteral("Baender"));
  ASSERT_NE(header, nullptr);
  QStringList bands;
  for (const auto &band : header->Bands())
    bands << QStringLiteral("%1:%2-%3").arg(band.caption).arg(band.firstColumn).arg(band.lastColumn);
  EXPECT_EQ(bands, QStringList({"Merkmale:0-1", "Bestand:2-3", "Preis:4-4", "Bestand:5-5"}));
  EXPECT_EQ(model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "C");
  // The tree view and the description memo are found by their object names.
  EXPECT_NE(tree->findChild<QTreeView *>(QStringLiteral("Merkmalsbaum")), nullptr);
  EXPECT_NE(tree->findChild<QPlainTextEdit *>(QStringLiteral("edBeschreibung")), nullptr);
}

// The requirement colours come from two global parameters given as numbers. Requirement 2 uses the
// first, requirement 1 the second, and the model returns them as the colours checked below.
TEST_F(AttributeTreeTest, CellColoursShowRequirementHighlightAndCheckMask) {
  setGlo("GloPflichtColor", QString::number(0x0000FF));
  setGlo("GloSollColor", QString::number(0x00FFFF));
  tree->Columns.ShowTextColumn = true;
  // The text column is switched on and the columns rebuilt before the value column's index is
  // taken.
  tree->RebuildColumns();
  column->SetCheckBit(4);
  TnmqMerkmalEditor *must = cell(mekText, QStringLiteral("Pflicht"));
  must->Requirement = 2;
  TnmqMerkmalEditor *should = cell(mekText, QStringLiteral("Soll"));
  should->Requirement = 1;
  TnmqMerkmalEditor *label = cell(mekLabel, QStringLiteral("Label"));
  label->Requirement = 2;  // a label is never coloured by its requirement
  TnmqMerkmalEditor *marked = cell(mekText, QStringLiteral("Hervorgehoben"));
  // Highlight colours the name column, but only once the cell holds something.
  marked->Highlight = 1;
  TnmqMerkmalEditor *box = cell(mekCheck, QStringLiteral("Maske"));
  // The box's cell is coloured only while it is ticked and the column's check bit meets the item's
  // mask. Setting the bit to -1 returns the cell to the button face.
  box->Item()->CheckMask = 6;

  const int valueColumn = tree->TreeColumnOf(column);
  auto background = [&](TnmqMerkmalEditor *editor, int col) {
    return model()->indexOf(editor->Item(), col).data(Qt::BackgroundRole).value<QColor>();
  };
  const QColor red(255, 0, 0), yellow(255, 255, 0), face = toQColor(clBtnFace);
  EXPECT_EQ(background(must, valueColumn), red);
  EXPECT_EQ(background(should, valueColumn), yellow);
  EXPECT_EQ(background(label, valueColumn), face);
  EXPECT_EQ(background(marked, 0), face);  // empty: no highlight yet
  tree->EditValueChanged(marked, false, "x");
  EXPECT_EQ(background(marked, 0), red);
  EXPECT_EQ(background(box, 1), face);
  tree->EditValueChanged(box, false, true);  // bit 4 meets mask 6
  EXPECT_EQ(background(box, 1), red);
  column->SetCheckBit(-1);
  EXPECT_EQ(background(box, 1), face);
  // The name column keeps the button face, whatever colour is written.
  tree->SetColor(clRed);
  EXPECT_EQ(tree->Color(), clBtnFace);
  EXPECT_EQ(background(should, 0), face);
}

// Focusing a cell shows its item's description in the memo. The item's sum is recomputed when the
// focus moves to another cell, which is when the 9 counts.
TEST_F(AttributeTreeTest, FocusShowsTheDescriptionAndSumsTheAttributeLeft) {
  TnmqMerkmalEditor *first = cell(mekInteger, QStringLiteral("Eins"));
  TnmqMerkmalEditor *second = cell(mekText, QStringLiteral("Zwei"));
  first->Item()->Description = QStringLiteral("Erste Beschreibung");
  second->Item()->Description = QStringLiteral("Zweite");
  first->SumMode = 2;
  tree->FocusCell(first);
  EXPECT_EQ(tree->DescriptionMemo()->toPlainText(), "Erste Beschreibung");
  first->SetDisplayValue(QStringLiteral("9"));  // no sum until the focus leaves
  EXPECT_DOUBLE_EQ(first->Item()->Sum(), 0);
  tree->FocusCell(second);
  EXPECT_EQ(tree->DescriptionMemo()->toPlainText(), "Zweite");
  EXPECT_DOUBLE_EQ(first->Item()->Sum(), 9);
}

// Tool buttons are 25 by 25 and start at (1,1). The next visible one goes to y 26, or to x 26 once
// horizontal. A hidden button takes no place, so b follows a directly.
TEST_F(AttributeTreeTest, ToolButtonsArePlacedWithTheirGlyphs) {
  TImageList images(nullptr);
  QPixmap tile(16, 16);
  tile.fill(Qt::red);
  images.Add(tile);
  tree->SetImages(&images);
  TnmqToolButton *a = tree->ToolButtons->Add();
  TnmqToolButton *hidden = tree->ToolButtons->Add();
  TnmqToolButton *b = tree->ToolButtons->Add();
  a->SetImageIndex(0);
  b->SetImageIndex(5);  // beyond the list: no glyph
  hidden->SetVisible(false);
  EXPECT_EQ(a->Button()->geometry(), QRect(1, 1, 25, 25));
  EXPECT_EQ(b->Button()->pos(), QPoint(1, 26));
  EXPECT_FALSE(a->Button()->icon().isNull());
  EXPECT_TRUE(b->Button()->icon().isNull());
  tree->ToolButtons->SetHorizontal(true);
  EXPECT_EQ(b->Button()->pos(), QPoint(26, 1));
  int clicks = 0;
  a->SetOnClick([&] { ++clicks; });
  a->Button()->click();
  EXPECT_EQ(clicks, 1);
}

// With HasPopup set, the lookup editor carries a "PopupMatch" action. Triggering it calls
// OnGetPopupMenu with the editor's alias and shows the menu the handler returns. Without HasPopup,
// ShowEditorPopup returns nullptr.
TEST_F(AttributeTreeTest, ThePopupButtonOfALookupAsksForTheFormsMenu) {
  TnmqMerkmalEditor *lookup = cell(mekLookup);
  lookup->HasPopup = true;
  lookup->Alias = QStringLiteral("KUNDE");
  QMenu menu;
  QString askedAlias;
  tree->OnGetPopupMenu = [&](QObject *, const QString &alias, QMenu *&popup) {
    askedAlias = alias;
    popup = &menu;
  };
  tree->show();
  tree->FocusCell(lookup);
  tree->SetEditMode(true);
  auto *edit = qobject_cast<QLineEdit *>(openEditor());
  ASSERT_NE(edit, nullptr);
  auto *button = edit->findChild<QAction *>(QStringLiteral("PopupMatch"));
  ASSERT_NE(button, nullptr);
  button->trigger();
  EXPECT_EQ(askedAlias, "KUNDE");
  EXPECT_TRUE(menu.isVisible());
  // Hidden so the menu does not stay open after the test.
  menu.hide();
  lookup->HasPopup = false;
  EXPECT_EQ(tree->ShowEditorPopup(), nullptr);
}
