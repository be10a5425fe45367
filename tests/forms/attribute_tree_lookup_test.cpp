// Lookup cells of the attribute tree on the embedded engine: the cell's
// stored lookup definition runs in its lookup edit, and the row taken gives
// the cell its text, its key, its sum and its global parameter.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

#include "controls/attribute_tree.h"
#include "controls/attribute_tree_model.h"
#include "controls/match_edit.h"
#include "data/datasource.h"
#include "data/match_control.h"
#include "forms/match_dialog.h"
#include "platform/dataset/dataset.h"
#include "tests/forms/forms_db_fixture.h"

namespace {

// KVD_A0108 has three rows with SIDs 11 to 13, and only BG has A01080201_SID 7, the key the
// double-click test sets. The KUNDE row of kvd_s0104 holds the lookup definition as \r\n-separated
// lines: table, listed, result and display fields, and the search field.
const QString kSchema = QStringLiteral(
    "create table KVD_A0108 (ID varchar2(32), SID integer, CODE varchar2(10), BEZ varchar2(40), PREIS number(10,2), "
    "A01080201_SID integer, DELETED integer default 0, FB varchar2(10) default '%');\r\n"
    "insert into KVD_A0108 (ID, SID, CODE, BEZ, PREIS, A01080201_SID) values ('a', 11, 'BG', 'Berger GmbH', 12.5, 7);\r\n"
    "insert into KVD_A0108 (ID, SID, CODE, BEZ, PREIS, A01080201_SID) values ('b', 12, 'BR', 'Braun AG', 3, 8);\r\n"
    "insert into KVD_A0108 (ID, SID, CODE, BEZ, PREIS, A01080201_SID) values ('c', 13, 'LZ', 'Lenz KG', 4, 8);\r\n"
    "create table kvd_s0104 (ID varchar2(32), SID integer, CODE varchar2(30), mc_params varchar2(2000), "
    "mc_filter varchar2(200), mc_refsql varchar2(2000), mc_pickitems varchar2(2000), CACHE_MODUS integer);\r\n"
    "insert into kvd_s0104 values ('a', 1, 'KUNDE', 'RefTableName=KVD_A0108\r\nFieldList=CODE;BEZ\r\n"
    "ResultFields=SID;PREIS\r\nDisplayFields=BEZ\r\nSearchField=BEZ', '', '', '', 0);\r\n");

// Each test gets the database and a shown 600 by 300 tree with one column, Wert, which uses the
// test connection for its lookups.
class AttributeTreeLookupTest : public FormsDbTest {
 protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    openDatabase(kSchema);
    tree = std::make_unique<TnmqCustomMerkmalsBaum>();
    tree->resize(600, 300);
    tree->SetLookupConnection(connection.get());
    column = tree->AddColumn(QStringLiteral("Wert"), QString());
    tree->show();
  }
  void TearDown() override {
    // The tree, given connection.get() in SetUp, is destroyed first, before the match dialog is
    // freed and the base fixture ends.
    tree.reset();
    FreeMatchDialog();
    FormsDbTest::TearDown();
  }
  // Each call adds a new top-level item named Kunde with one lookup cell on the KUNDE definition,
  // so two calls give two cells one after the other.
  TnmqMerkmalEditor *lookupCell(TnmqMerkmalEditorKind kind) {
    TnmqMerkmalItem *item = tree->AddItem(nullptr, QStringLiteral("Kunde"));
    TnmqMerkmalEditor *editor = tree->AddEditor(item, column, kind);
    editor->LookupCode = QStringLiteral("KUNDE");
    return editor;
  }
  // Focuses the cell and turns on edit mode; the returned edit is null when no lookup edit opened.
  TnmqMatchEdit *openEdit(TnmqMerkmalEditor *editor) {
    tree->FocusCell(editor);
    tree->SetEditMode(true);
    return tree->OpenLookupEdit();
  }
  void type(TnmqMatchEdit *edit, const QString &text) {
    // setText does not emit textEdited, so the signal is sent by hand to pass as typing. Return
    // then starts the lookup at once, since sendEvent delivers synchronously.
    edit->setText(text);
    emit edit->textEdited(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
  }
  // Answers the next selection dialog with the row of that SID.
  void chooseInDialog(int sid, int *candidates = nullptr) {
    // The queued answer runs when the dialog shows: it counts the rows offered, moves to the row
    // with the SID and closes with mrOk. candidates must outlive the dialog.
    ui->queueDialog([sid, candidates](QDialog &d) {
      if (candidates) *candidates = GetMatchDataSource()->DataSet()->RecordCount();
      EXPECT_TRUE(GetMatchDataSource()->locate(QStringLiteral("SID"), Variant(sid)));
      d.done(mrOk);
      return d.result();
    });
  }

  std::unique_ptr<TnmqCustomMerkmalsBaum> tree;
  TnmqMerkmalColumn *column = nullptr;
};

TEST_F(AttributeTreeLookupTest, ADoubleClickRunsTheForcedLookupAndTheCellTakesTheRow) {
  // The attribute's key leaves one row of the item lookup; forced, it is
  // still shown for choosing.
  TnmqMerkmalEditor *editor = lookupCell(mekItemLookup);
  editor->Item()->Key = 7;
  // With sum mode 1 on preis, the cell's sum becomes the taken row's PREIS; lower case still finds
  // the field.
  editor->SumMode = 1;
  editor->SumFieldName = QStringLiteral("preis");
  editor->GloVarName = QStringLiteral("GloKunde");
  tree->Columns.ShowSumColumn = true;
  tree->RebuildColumns();
  int candidates = 0;
  chooseInDialog(11, &candidates);
  QTreeView *view = tree->TreeList();
  const QModelIndex index = tree->Model()->indexOf(editor->Item(), tree->TreeColumnOf(column));
  view->setCurrentIndex(index);
  // The signal is emitted directly in place of a real mouse double-click.
  emit view->doubleClicked(index);
  ASSERT_TRUE(tree->EditMode());
  ASSERT_NE(tree->OpenLookupEdit(), nullptr);
  // One dialog record means the forced lookup asked even though one row was left.
  EXPECT_EQ(ui->records().size(), 1);
  EXPECT_EQ(candidates, 1);
  EXPECT_TRUE(editor->ResultIsSID);
  // The value is the row's SID, 11, the text its BEZ, and the sum of cell and item its PREIS,
  // 12.5; GloKunde gets 11 as text.
  EXPECT_EQ(editor->Value().ToString(), QStringLiteral("11"));
  EXPECT_EQ(editor->AsText(), QStringLiteral("Berger GmbH"));
  EXPECT_EQ(editor->SumValue(), 12.5);
  EXPECT_EQ(editor->Item()->Sum(), 12.5);
  EXPECT_EQ(nmqContext()->GetGloVar(QStringLiteral("GloKunde"), QString()), QStringLiteral("11"));
  // A cancelled dialog leaves the cell as it was.
  ui->queueDialog([](QDialog &d) {
    d.done(mrCancel);
    return d.result();
  });
  // DoMatch(true) forces the dialog again without a double-click.
  tree->OpenLookupEdit()->DoMatch(true);
  EXPECT_EQ(editor->Value().ToString(), QStringLiteral("11"));
}

TEST_F(AttributeTreeLookupTest, TypedTextTakesItsOneRowOrAsksAmongSeveral) {
  TnmqMerkmalEditor *editor = lookupCell(mekLookup);
  TnmqMatchEdit *edit = openEdit(editor);
  ASSERT_NE(edit, nullptr);
  // len matches only Lenz KG, so the row is taken without a dialog.
  type(edit, QStringLiteral("len"));
  EXPECT_TRUE(ui->records().isEmpty());
  EXPECT_EQ(editor->Value().ToString(), QStringLiteral("13"));
  EXPECT_EQ(editor->AsText(), QStringLiteral("Lenz KG"));

  edit = openEdit(editor);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("Lenz KG"));  // the edit shows the key's text
  int candidates = 0;
  chooseInDialog(12, &candidates);
  // b matches Berger GmbH and Braun AG but not Lenz KG, so the dialog offers two rows and 12 is
  // taken.
  type(edit, QStringLiteral("b"));
  EXPECT_EQ(candidates, 2);
  EXPECT_EQ(editor->Value().ToString(), QStringLiteral("12"));
  EXPECT_EQ(editor->AsText(), QStringLiteral("Braun AG"));
}

TEST_F(AttributeTreeLookupTest, AFreeTextCellKeepsTextThatMatchesNoRow) {
  TnmqMerkmalEditor *editor = lookupCell(mekLookup);
  editor->FreeText = true;
  TnmqMatchEdit *edit = openEdit(editor);
  ASSERT_NE(edit, nullptr);
  // Opening the edit copies the definition's DisplayFields, BEZ, into the cell.
  EXPECT_EQ(editor->SavedDisplayFields, QStringLiteral("BEZ"));
  // Neukunde matches no row; as free text it stays, without a dialog.
  type(edit, QStringLiteral("Neukunde"));
  EXPECT_TRUE(ui->records().isEmpty());
  EXPECT_EQ(editor->AsText(), QStringLiteral("Neukunde"));
  EXPECT_EQ(editor->Value().ToString(), QStringLiteral("-1"));  // no row, no SID
  // A row found shows its text and takes its key.
  edit = openEdit(editor);
  type(edit, QStringLiteral("Berg"));
  EXPECT_EQ(editor->AsText(), QStringLiteral("Berger GmbH"));
  EXPECT_EQ(editor->Value().ToString(), QStringLiteral("11"));
}

TEST_F(AttributeTreeLookupTest, AKeyWrittenIntoTheOpenLookupCellShowsItsText) {
  // Each pass adds a new cell, so the free-text pass does not start from the first pass's value.
  for (const bool freeText : {false, true}) {
    TnmqMerkmalEditor *editor = lookupCell(mekLookup);
    editor->FreeText = freeText;
    TnmqMatchEdit *edit = openEdit(editor);
    ASSERT_NE(edit, nullptr);
    const QString displayFields = edit->MatchControl()->DisplayFields;
    const QString resultFields = edit->MatchControl()->ResultFields;
    // Setting the key 12 shows its BEZ, Braun AG, in the open edit.
    editor->SetValue(12);
    EXPECT_EQ(edit->text(), QStringLiteral("Braun AG")) << freeText;
    EXPECT_EQ(editor->AsText(), QStringLiteral("Braun AG")) << freeText;
    // The edit's own definition is as it was.
    EXPECT_EQ(edit->MatchControl()->DisplayFields, displayFields);
    EXPECT_EQ(edit->MatchControl()->ResultFields, resultFields);
    // No row: the edit keeps what it shows.
    for (const Variant &none : {Variant(-1), Variant("-1"), Variant(""), Variant::Null()}) {
      editor->SetValue(none);
      EXPECT_EQ(edit->text(), QStringLiteral("Braun AG")) << freeText;
    }
    // Edit mode ends before the next pass opens another cell.
    tree->SetEditMode(false);
  }
  EXPECT_TRUE(ui->records().isEmpty());
}

TEST_F(AttributeTreeLookupTest, KeysAndLeavingOfTheOpenLookupEditReachTheTree) {
  // A window with a line edit below the tree gives focus somewhere to go, and activating the
  // window lets focus changes send focus events.
  QWidget window;
  tree->setParent(&window);
  auto *outside = new QLineEdit(&window);
  // y 310 places it below the 300-pixel tree in the 340-pixel window.
  outside->move(0, 310);
  window.resize(600, 340);
  window.show();
  QApplication::setActiveWindow(&window);
  TnmqMerkmalEditor *first = lookupCell(mekLookup);
  TnmqMerkmalEditor *second = lookupCell(mekLookup);
  auto press = [](QWidget *target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  // Tab moves to the next lookup cell and ends edit mode.
  TnmqMatchEdit *edit = openEdit(first);
  ASSERT_NE(edit, nullptr);
  press(edit, Qt::Key_Tab);
  EXPECT_FALSE(tree->EditMode());
  EXPECT_EQ(tree->OpenLookupEdit(), nullptr);
  EXPECT_EQ(tree->FocusedEditor(), second);
  // Escape leaves edit mode without looking up what was typed.
  edit = openEdit(second);
  ASSERT_NE(edit, nullptr);
  edit->setText(QStringLiteral("len"));
  emit edit->textEdited(edit->text());
  press(edit, Qt::Key_Escape);
  EXPECT_FALSE(tree->EditMode());
  EXPECT_EQ(tree->OpenLookupEdit(), nullptr);
  EXPECT_TRUE(second->Value().IsEmpty());
  // Leaving the control looks up the typed text and ends edit mode.
  edit = openEdit(first);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  // The edit must hold focus for moving focus to outside to count as leaving it.
  ASSERT_TRUE(edit->hasFocus());
  edit->setText(QStringLiteral("len"));
  emit edit->textEdited(edit->text());
  outside->setFocus();
  EXPECT_FALSE(tree->EditMode());
  EXPECT_EQ(tree->OpenLookupEdit(), nullptr);
  EXPECT_EQ(first->Value().ToString(), QStringLiteral("13"));
  EXPECT_EQ(first->AsText(), QStringLiteral("Lenz KG"));
  // The tree leaves window before window goes out of scope, since Qt deletes a widget's children
  // with it and the tree is owned by the unique_ptr.
  tree->setParent(nullptr);
}

}  // namespace
