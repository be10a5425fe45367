// The text blocks of the text editor on a kvd_A0018 table of the embedded
// engine: the picker (mode 4) with its tree, F2 and F3 of an editor, and the
// maintenance in mode 4: new entries, children and folders, settling with
// and without the question, saving and deleting.
#include <QTest>
#include <QTreeView>

#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/nmq_edit.h"
#include "controls/tree_models.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "data/smart_query.h"
#include "foundation/context.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/rtf_codec.h"
#include "tests/forms/memo_edit_fixture.h"

namespace {

// The box text shown when unsaved block changes are settled with the question.
const QString kSaveQuestion = QStringLiteral("Wollen Sie die Änderungen speichern?");

// frmKunde: folder "Briefe" (SID 1007) with the entry "Gruß", the entry
// "Anrede" with an empty TV_IMG (an entry), a deleted entry; one block of
// another form. New SIDs come from kvd_S99 (data id 7).
const QString kSchema = QStringLiteral(
    "create table KVD_A0018 (ID varchar2(32) primary key, SID number(10), BEZ varchar2(80), "
    "FOR_FORMULAR varchar2(40), INHALT blob, TV_OWN number(10), TV_LVL number(5), TV_POS number(5), "
    "TV_HC number(5), TV_IMG number(5), MANDANT number(5), INS_USER varchar2(30), UPD_USER varchar2(30), "
    "DEL_USER varchar2(30), DELETED number(5));\r\n"
    "insert into KVD_A0018 values ('a1', 1007, 'Briefe', 'frmKunde', null, -1, 1, 1, 1, 0, -1, '1', null, null, 0);\r\n"
    "insert into KVD_A0018 values ('a2', 2007, 'Gruß', 'frmKunde', null, 1007, 2, 1, 0, 1, -1, '1', null, null, 0);\r\n"
    "insert into KVD_A0018 values ('a3', 3007, 'Anrede', 'frmKunde', null, -1, 1, 2, 0, null, -1, '1', null, null, 0);\r\n"
    "insert into KVD_A0018 values ('a4', 4007, 'Alt', 'frmKunde', null, -1, 1, 3, 0, 1, -1, '1', null, null, -1);\r\n"
    "insert into KVD_A0018 values ('b1', 5007, 'Fremd', 'frmAndere', null, -1, 1, 1, 0, 1, -1, '1', null, null, 0);\r\n"
    "create table kvd_S00 (dat_id number(3));\r\n"
    "insert into kvd_S00 values (7);\r\n"
    "create table kvd_S99 (id varchar2(32) primary key, code varchar2(10), bez varchar2(40), next_SID number(10), "
    "min_sid number(10), max_sid number(10), tabellenname varchar2(40), s00_sid varchar2(10), skz varchar2(10), "
    "filter varchar2(40), mandant varchar2(10), S50_03_SID varchar2(10), deleted number(2) default 0, "
    "ins_user varchar2(20), ins_date date, upd_user varchar2(20), upd_date date);\r\n");

// Mandant and user are both SID 1. Only rows a2 and a3 get INHALT, stored as RTF so the editor
// shows their plain text.
class TextBlocks : public MemoEditForm {
 protected:
  void SetUp() override {
    MemoEditForm::SetUp();
    setGlo("GloMandantSID", QStringLiteral("1"));
    setGlo("GloUserSID", QStringLiteral("1"));
    openDatabase(kSchema);
    setText("a2", QStringLiteral("Mit freundlichen Grüßen\r\nIhr Team"));
    setText("a3", QStringLiteral("Sehr geehrte Damen und Herren,"));
  }
  // Converts the text to RTF, reads its bytes as Latin-1 and doubles single quotes so it fits in
  // an SQL literal. exec_sql answers an empty string on success.
  void setText(const char *id, const QString &text) {
    ASSERT_EQ(connection->exec_sql(QStringLiteral("update KVD_A0018 set INHALT = '") +
                                   QString::fromLatin1(plainTextToRtf(text)).replace(QLatin1Char('\''), QLatin1String("''")) +
                                   QStringLiteral("' where ID = '") +
                                   QLatin1String(id) + QLatin1Char('\'')),
              "");
  }
  // Rows of a query, their columns joined by "|"; a blob column as its
  // plain text.
  QStringList rows(const QString &sql) {
    // The rows are read from the connection's query after open_sql has answered "".
    EXPECT_EQ(connection->open_sql(sql), "");
    QStringList list;
    auto *query = connection->OpenSqlQuery();
    for (query->First(); !query->Eof(); query->Next()) {
      QStringList values;
      for (int i = 0; i < query->FieldCount(); ++i) {
        TField *field = query->Fields()[i];
        // INHALT is decoded from RTF so expectations compare readable text.
        values << (field->FieldName() == QLatin1String("INHALT") ? rtfToPlainText(field->AsBytes()) : field->AsString());
      }
      list << values.join(QLatin1Char('|'));
    }
    return list;
  }
  // Opens the block picker for the given form key and answers whether it was confirmed; result
  // receives the chosen row's ID.
  bool pick(const QString &formName, QString &result) {
    return SelectTextBlock(QStringLiteral("Textbausteine"), QString(), result, true, true, true, formName, QString(),
                           QString());
  }
  // Walks the tree depth first and indents every node that has a parent by two spaces, so "  Gruß"
  // sits under "Briefe". Deeper levels get the same single indent.
  static QStringList treeNames(TnmqDBTreeList *tree) {
    QStringList names;
    for (int node : tree->Model()->Forest().DepthFirst()) {
      const QModelIndex index = tree->Model()->IndexOf(node);
      names << QString(index.parent().isValid() ? QStringLiteral("  ") : QString()) + index.data().toString();
    }
    return names;
  }
  // Focuses each node with that caption, so the last one wins. processEvents lets the form update
  // the editor and description for the new node.
  static void focusEntry(TfrmnmqMemoEditForm &form, const QString &bez) {
    for (int node : form.tv0->Model()->Forest().DepthFirst())
      if (form.tv0->Model()->IndexOf(node).data().toString() == bez) form.tv0->SetFocusedNode(node);
    QApplication::processEvents();
  }
  static void run(TfrmnmqMemoEditForm &form, const char *action) { form.Action(QString::fromLatin1(action))->Execute(); }
};

// The tree shows only frmKunde rows that are not deleted: "Alt" (DELETED -1) and "Fremd"
// (frmAndere) are missing, although the key passed is frmKunde_2. Ok answers the ID of the focused
// node.
TEST_F(TextBlocks, PickerShowsTheFormKeysTreeAndAnswersTheFocusedId) {
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_EQ(form.Mode(), memoModeTextBlocks);
    EXPECT_EQ(treeNames(form.tv0), QStringList({"Briefe", "  Gruß", "Anrede"}));
    EXPECT_EQ(form.tv0->ColumnCaption(0), "Bezeichnung");
    EXPECT_TRUE(form.tv0->View()->isColumnHidden(1));
    EXPECT_EQ(form.tv1->ColumnCaption(0), "Allgemein");
    EXPECT_TRUE(form.tv1->isHidden());
    EXPECT_FALSE(form.panelMatchFilterGrid->isHidden());
    EXPECT_EQ(form.tv0->FilterGrid, form.gMatchFilterGrid);
    EXPECT_FALSE(form.panelBeschreibung->isHidden());
    EXPECT_FALSE(form.panelLeft->isHidden());
    EXPECT_FALSE(form.Action(QStringLiteral("acttb"))->isEnabled());
    EXPECT_FALSE(form.Action(QStringLiteral("actsavetb"))->isEnabled());
    EXPECT_FALSE(form.btnTextblockSave->isEnabled());
    // The first node is focused: a folder hides the editor.
    EXPECT_EQ(form.edBeschreibung->text(), "Briefe");
    EXPECT_TRUE(form.Editor->isHidden());
    focusEntry(form, QStringLiteral("Gruß"));
    EXPECT_FALSE(form.Editor->isHidden());
    EXPECT_EQ(form.Editor->Text(), "Mit freundlichen Grüßen\r\nIhr Team");
    EXPECT_EQ(form.labelTitle->text(), "Gruß");
    EXPECT_EQ(form.btnOk->text(), "Ok");
    focusEntry(form, QStringLiteral("Anrede"));  // no image counts as an entry
    EXPECT_FALSE(form.Editor->isHidden());
    EXPECT_EQ(form.Editor->Text(), "Sehr geehrte Damen und Herren,");
    return closeWith(form, form.btnOk);
  });
  // Preset so the test proves result is overwritten.
  QString result = QStringLiteral("vorher");
  EXPECT_TRUE(pick(QStringLiteral("frmKunde_2"), result));
  EXPECT_EQ(result, "a3");
  EXPECT_TRUE(boxes().isEmpty());
}

// The quoted key is matched literally, so no row qualifies. The tree is empty, the editor and
// description are read-only, and deleting is disabled. Ok still answers true, with an empty ID.
TEST_F(TextBlocks, AFormKeyWithAQuoteIsBoundAndFindsNothing) {
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_TRUE(treeNames(form.tv0).isEmpty());
    EXPECT_TRUE(form.Editor->isReadOnly());
    EXPECT_TRUE(form.edBeschreibung->isReadOnly());
    EXPECT_FALSE(form.Action(QStringLiteral("actDel"))->isEnabled());
    return closeWith(form, form.btnOk);
  });
  QString result = QStringLiteral("vorher");
  EXPECT_TRUE(pick(QStringLiteral("frm' or '1'='1"), result));
  EXPECT_EQ(result, "");
  EXPECT_TRUE(boxes().isEmpty());
}


// An editor in mode 5 with the tool bar, as memo controls open it.
bool editText(const QString &text, QString &result) {
  return EditMemoText(QStringLiteral("Texteingabe"), text, result, true, true, true, QStringLiteral("frmKunde"),
                      QString(), QString(), 1, false, 0);
}

// acttb opens the picker, which the nested whenShown drives, and inserts the chosen block in place
// of the selection. "Anfang Ende" with "fang" selected becomes "An" + block + " Ende", and focus
// returns to the editor.
TEST_F(TextBlocks, F2InsertsThePickedBlockAtTheCaretWithinTheMemosMaximum) {
  whenShown([this](TfrmnmqMemoEditForm &form) {
    EXPECT_TRUE(form.btnTextblockInsert->isVisible());
    // Registered before acttb, so it handles the picker that the action opens.
    whenShown([](TfrmnmqMemoEditForm &picker) {
      EXPECT_EQ(picker.windowTitle(), "Textbausteine");
      focusEntry(picker, QStringLiteral("Gruß"));
      return closeWith(picker, picker.btnOk);
    });
    form.Editor->Select(2, 4);  // "fang" goes
    run(form, "acttb");
    EXPECT_EQ(form.Editor->Text(), "AnMit freundlichen Grüßen\r\nIhr Team Ende");
    EXPECT_EQ(form.edBeschreibung->text(), "Gruß");
    EXPECT_EQ(form.focusWidget(), form.Editor);
    // A memo with a maximum takes what fits.
    form.Editor->Properties().MaxLength = int(form.Editor->Text().size()) + 5;
    whenShown([](TfrmnmqMemoEditForm &picker) {
      focusEntry(picker, QStringLiteral("Anrede"));
      return closeWith(picker, picker.btnOk);
    });
    form.Editor->Select(0, 0);
    run(form, "acttb");
    EXPECT_TRUE(form.Editor->Text().startsWith("Sehr An"));
    return closeWith(form, form.btnOk);
  });
  QString result;
  EXPECT_TRUE(editText(QStringLiteral("Anfang Ende"), result));
  EXPECT_TRUE(boxes().isEmpty());
}

// One pass uses the key frmLeer, which has no blocks, and confirms; the other uses frmKunde and
// cancels the picker. Either way the editor keeps "Text", and the memo's result is unchanged.
TEST_F(TextBlocks, F2WithoutBlocksOrCancelledInsertsNothing) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    ui->clear();
    whenShown([this, cancel](TfrmnmqMemoEditForm &form) {
      whenShown([cancel](TfrmnmqMemoEditForm &picker) {
        EXPECT_TRUE(treeNames(picker.tv0).isEmpty() || cancel);
        return closeWith(picker, cancel ? picker.btnCancel : picker.btnOk);
      });
      run(form, "acttb");
      EXPECT_EQ(form.Editor->Text(), "Text");
      return closeWith(form, form.btnOk);
    });
    QString result;
    EXPECT_TRUE(EditMemoText(QStringLiteral("Texteingabe"), QStringLiteral("Text"), result, true, true, true,
                             cancel ? QStringLiteral("frmKunde") : QStringLiteral("frmLeer"), QString(), QString(), 1,
                             false, 0));
    EXPECT_EQ(result, "Text");
    EXPECT_TRUE(boxes().isEmpty());
  }
}

// actsavetb stores the editor text as a new RTF block of frmKunde. Its BEZ is the first line
// trimmed; tab and euro sign survive. A blank first line shows the description request instead and
// stores nothing.
TEST_F(TextBlocks, F3StoresTheTextAsRtfBlockNamedByItsFirstLine) {
  const QString kStored = QStringLiteral("Der Textblock wurde als Vorlage gespeichert");
  const QString kNoName = QStringLiteral("Bitte geben Sie eine Beschreibung ein");
  const struct {
    const char *text, *bez, *box;
  } cases[] = {{"  Erste Zeile \r\nZweite Zeile", "Erste Zeile", "stored"},
               {"Grüße\t€", "Grüße\t€", "stored"},
               {"  \r\nZweite Zeile", nullptr, "noname"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    ui->clear();
    // Removes every row except the seeded ones (IDs starting with "a", plus b1), so each case sees
    // only its own new block.
    ASSERT_EQ(connection->exec_sql(QStringLiteral("delete from KVD_A0018 where ID not like 'a%' and ID <> 'b1'")), "");
    whenShown([](TfrmnmqMemoEditForm &form) {
      run(form, "actsavetb");
      EXPECT_EQ(form.focusWidget(), form.Editor);
      // The block is already stored, so closing with Cancel leaves it in the table.
      return closeWith(form, form.btnCancel);
    });
    QString result;
    editText(QString::fromUtf8(c.text), result);
    EXPECT_EQ(boxes(), QStringList{QLatin1String(c.box) == QLatin1String("stored") ? kStored : kNoName});
    const QStringList stored = rows(QStringLiteral(
        "select BEZ, FOR_FORMULAR, TV_IMG, TV_OWN, SID > 0, INHALT from KVD_A0018 where ID not like 'a%' and ID <> 'b1'"));
    if (!c.bez) {
      EXPECT_TRUE(stored.isEmpty());
      continue;
    }
    const QString text = QString::fromUtf8(c.text);
    // Columns BEZ|FOR_FORMULAR|TV_IMG|TV_OWN|SID>0|INHALT. The stored row has TV_IMG 1, an empty
    // TV_OWN and a positive SID.
    EXPECT_EQ(stored, QStringList{QString::fromUtf8(c.bez) + QStringLiteral("|frmKunde|1||1|") + text});
    EXPECT_EQ(rows(QStringLiteral("select hex(substr(INHALT, 1, 5)) from KVD_A0018 where ID not like 'a%' "
                                  "and ID <> 'b1'")),
              QStringList{"7B5C727466"});  // "{\rtf"

  }
}

// The rows of frmKunde not deleted, as the table holds them.
const QString kKundeRows = QStringLiteral(
    "select BEZ, TV_OWN, TV_IMG, INHALT from KVD_A0018 where FOR_FORMULAR = 'frmKunde' and DELETED = 0 order by SID");

// actNewDir adds "Neuer Eintrag ..." at the end of the top level. A folder hides the editor, the
// empty description takes focus, and Ok reads "Speichern". Moving to another node then saves the
// folder under its typed name, with no question asked.
TEST_F(TextBlocks, NewFolderHidesTheEditorAndScrollingSavesItWithoutQuestion) {
  whenShown([this](TfrmnmqMemoEditForm &form) {
    focusEntry(form, QStringLiteral("Anrede"));
    run(form, "actNewDir");
    EXPECT_TRUE(form.Editor->isHidden());
    EXPECT_EQ(form.edBeschreibung->text(), "");
    EXPECT_EQ(form.focusWidget(), form.edBeschreibung);
    EXPECT_EQ(form.btnOk->text(), "Speichern");
    EXPECT_EQ(treeNames(form.tv0), QStringList({"Briefe", "  Gruß", "Anrede", "Neuer Eintrag ..."}));
    form.edBeschreibung->setText(QStringLiteral("Verträge"));
    focusEntry(form, QStringLiteral("Anrede"));
    EXPECT_FALSE(form.Editor->isHidden());
    EXPECT_EQ(form.Editor->Text(), "Sehr geehrte Damen und Herren,");
    EXPECT_EQ(treeNames(form.tv0), QStringList({"Briefe", "  Gruß", "Anrede", "Verträge"}));
    return closeWith(form, form.btnCancel);
  });
  QString result;
  EXPECT_FALSE(pick(QStringLiteral("frmKunde"), result));
  EXPECT_TRUE(boxes().isEmpty());
  // The new folder is stored with TV_OWN -1, TV_IMG 0 and no content, and sorts last by SID.
  // Cancel then makes the picker answer false.
  EXPECT_EQ(rows(kKundeRows), QStringList({"Briefe|-1|0|", "Gruß|1007|1|Mit freundlichen Grüßen\r\nIhr Team",
                                           "Anrede|-1||Sehr geehrte Damen und Herren,", "Verträge|-1|0|"}));
}

// actNewChild under Briefe creates an editable entry owned by 1007. Ok saves it without a
// question; the empty description is filled from the first text line, and the answer is the new
// row's ID.
TEST_F(TextBlocks, NewChildGoesUnderTheEntryAndOkSavesItsTextWithoutQuestion) {
  whenShown([](TfrmnmqMemoEditForm &form) {
    focusEntry(form, QStringLiteral("Briefe"));
    run(form, "actNewChild");
    EXPECT_FALSE(form.Editor->isHidden());
    EXPECT_FALSE(form.Editor->isReadOnly());
    type(form, QStringLiteral("Bis bald\r\nund tschüss"));
    EXPECT_EQ(form.btnOk->text(), "Speichern");
    return closeWith(form, form.btnOk);
  });
  QString result;
  EXPECT_TRUE(pick(QStringLiteral("frmKunde"), result));
  EXPECT_TRUE(boxes().isEmpty());
  // The empty description takes the first line.
  EXPECT_EQ(rows(kKundeRows).last(), "Bis bald|1007|1|Bis bald\r\nund tschüss");
  EXPECT_EQ(rows(QStringLiteral("select ID from KVD_A0018 where BEZ = 'Bis bald'")), QStringList{result});
}

// New, then "&Neuen Eintrag" again: the question decides about the first
// new row. No drops it, Cancel keeps it and stops.
TEST_F(TextBlocks, NewThenNewAsksAndTheAnswerDecidesAboutTheFirstRow) {
  // Yes stores "Eins" before the second new row appears. No drops the first new row. Cancel keeps
  // "Eins" unsaved, and no second row is added.
  const struct {
    int answer;
    const char *tree;
    bool settled;
  } cases[] = {{mrYes, "Briefe,  Gruß,Anrede,Eins,Neuer Eintrag ...", true},
               {mrNo, "Briefe,  Gruß,Anrede,Neuer Eintrag ...", true},
               {mrCancel, "Briefe,  Gruß,Anrede,Neuer Eintrag ...", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.answer);
    ui->clear();
    // Each case starts from the five seeded rows.
    ASSERT_EQ(connection->exec_sql(QStringLiteral("delete from KVD_A0018 where BEZ = 'Eins'")), "");
    whenShown([this, &c](TfrmnmqMemoEditForm &form) {
      focusEntry(form, QStringLiteral("Anrede"));
      run(form, "actNew");
      form.edBeschreibung->setText(QStringLiteral("Eins"));
      // Marks the form modified after the description was set by code, before the second actNew
      // settles it.
      form.UpdateModified();
      ui->queueAnswer(c.answer);
      run(form, "actNew");
      EXPECT_EQ(treeNames(form.tv0).join(QLatin1Char(',')), QString::fromUtf8(c.tree));
      EXPECT_TRUE(form.isVisible());
      // With everything kept, settling again and cancelling still answers false.
      if (c.answer == mrCancel) {
        EXPECT_EQ(form.edBeschreibung->text(), "Eins");  // everything kept
        ui->queueAnswer(mrCancel);
        EXPECT_FALSE(form.SettleChanges(true));
      }
      return closeWith(form, form.btnCancel);
    });
    QString result;
    EXPECT_FALSE(pick(QStringLiteral("frmKunde"), result));
    EXPECT_EQ(boxes().value(0), kSaveQuestion);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from KVD_A0018 where BEZ = 'Eins'")),
              QStringList{c.answer == mrYes ? "1" : "0"});
    // Yes leaves six rows (five seeded plus "Eins"); otherwise five. The second new row is never
    // stored, because the form closes with Cancel.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from KVD_A0018")), QStringList{c.answer == mrYes ? "6" : "5"});
  }
}

// A posted change of a saved block (as a move leaves one) and No: the
// block returns to its saved values and stays.
TEST_F(TextBlocks, AChangedSavedBlockAndNoReturnsToItsSavedValues) {
  // Editing dsKatData directly moves Gruß to the top level and renames it, and the tree shows this
  // after post. SettleChanges with No restores the saved values in the tree, description and
  // editor, and the table row stays unchanged.
  whenShown([this](TfrmnmqMemoEditForm &form) {
    focusEntry(form, QStringLiteral("Gruß"));
    form.dsKatData->edit();
    form.dsKatData->asInteger(QStringLiteral("TV_OWN"), -1);
    form.dsKatData->asString(QStringLiteral("BEZ"), QStringLiteral("Geändert"));
    form.dsKatData->post();
    EXPECT_EQ(treeNames(form.tv0), QStringList({"Briefe", "Geändert", "Anrede"}));
    ui->queueAnswer(mrNo);
    EXPECT_TRUE(form.SettleChanges(true));
    EXPECT_EQ(treeNames(form.tv0), QStringList({"Briefe", "  Gruß", "Anrede"}));
    EXPECT_EQ(form.edBeschreibung->text(), "Gruß");
    EXPECT_EQ(form.Editor->Text(), "Mit freundlichen Grüßen\r\nIhr Team");
    return closeWith(form, form.btnOk);
  });
  QString result;
  EXPECT_TRUE(pick(QStringLiteral("frmKunde"), result));
  EXPECT_EQ(boxes(), QStringList{kSaveQuestion});
  // Ok answers a2, the block focused after the restore.
  EXPECT_EQ(result, "a2");
  EXPECT_EQ(rows(QStringLiteral("select BEZ, TV_OWN, DELETED from KVD_A0018 where ID = 'a2'")),
            QStringList{"Gruß|1007|0"});
}

// Typed text makes actNewDir ask first. Cancel keeps the text and adds no node. Yes stores the
// text in a3, and the new folder appears.
TEST_F(TextBlocks, AChangedTextAsksBeforeANewRowAndCancelKeepsIt) {
  whenShown([this](TfrmnmqMemoEditForm &form) {
    focusEntry(form, QStringLiteral("Anrede"));
    type(form, QStringLiteral(" liebe Kunden"));
    ui->queueAnswer(mrCancel);
    run(form, "actNewDir");
    EXPECT_EQ(form.Editor->Text(), "Sehr geehrte Damen und Herren, liebe Kunden");
    EXPECT_EQ(treeNames(form.tv0).size(), 3);
    ui->queueAnswer(mrYes);
    run(form, "actNewDir");
    EXPECT_EQ(treeNames(form.tv0).size(), 4);
    return closeWith(form, form.btnCancel);
  });
  QString result;
  EXPECT_FALSE(pick(QStringLiteral("frmKunde"), result));
  EXPECT_EQ(boxes(), QStringList({kSaveQuestion, kSaveQuestion}));
  EXPECT_EQ(rows(QStringLiteral("select INHALT from KVD_A0018 where ID = 'a3'")),
            QStringList{"Sehr geehrte Damen und Herren, liebe Kunden"});
}

// actDel asks nothing and marks a2 with DELETED -1, the same marker as the seeded row a4. The tree
// drops Gruß, and the description follows the dataset's current row.
TEST_F(TextBlocks, DeleteMarksTheEntryDeletedAndShowsTheNext) {
  whenShown([](TfrmnmqMemoEditForm &form) {
    focusEntry(form, QStringLiteral("Gruß"));
    run(form, "actDel");
    EXPECT_EQ(treeNames(form.tv0), QStringList({"Briefe", "Anrede"}));
    EXPECT_EQ(form.edBeschreibung->text(), form.dsKatData->asString(QStringLiteral("BEZ")));
    return closeWith(form, form.btnCancel);
  });
  QString result;
  EXPECT_FALSE(pick(QStringLiteral("frmKunde"), result));
  EXPECT_TRUE(boxes().isEmpty());
  EXPECT_EQ(rows(QStringLiteral("select DELETED from KVD_A0018 where ID = 'a2'")), QStringList{"-1"});
}

// Entering "An" in the filter row's first cell leaves only "Anrede". It becomes the focused node,
// so Ok answers a3. processEvents lets the filter take effect.
TEST_F(TextBlocks, TheFilterRowAboveTheTreeNarrowsTheBlocks) {
  whenShown([](TfrmnmqMemoEditForm &form) {
    QAbstractItemModel *model = form.gMatchFilterGrid->View()->model();
    EXPECT_TRUE(model->setData(model->index(0, 0), QStringLiteral("An"), Qt::EditRole));
    QApplication::processEvents();
    EXPECT_EQ(treeNames(form.tv0), QStringList{"Anrede"});
    EXPECT_EQ(form.edBeschreibung->text(), "Anrede");
    return closeWith(form, form.btnOk);
  });
  QString result;
  EXPECT_TRUE(pick(QStringLiteral("frmKunde"), result));
  EXPECT_EQ(result, "a3");
}

// A save that fails keeps the window open with the changes.
TEST_F(TextBlocks, AFailedSaveKeepsTheWindowOpen) {
  // Renaming the table makes the save fail. Ok leaves the window open, still labelled "Speichern"
  // and holding the typed text.
  whenShown([this](TfrmnmqMemoEditForm &form) {
    focusEntry(form, QStringLiteral("Anrede"));
    type(form, QStringLiteral("!"));
    EXPECT_EQ(connection->exec_sql(QStringLiteral("alter table KVD_A0018 rename to KVD_A0018_WEG")), "");
    form.btnOk->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.btnOk->text(), "Speichern");
    EXPECT_EQ(form.Editor->Text(), "Sehr geehrte Damen und Herren,!");
    // Answers the discard question that Cancel raises on the unsaved change.
    ui->queueAnswer(mrYes);
    return closeWith(form, form.btnCancel);
  });
  QString result;
  EXPECT_FALSE(pick(QStringLiteral("frmKunde"), result));
  QStringList dialogs;
  for (const auto &record : ui->records())
    if (record.kind == ScriptedUiService::Record::Dialog) dialogs << record.objectName;
  EXPECT_EQ(dialogs, QStringList({"frmnmqMemoEditForm", "frmReconcile"}));  // the failure is reported
  EXPECT_EQ(boxes().last(), "Wollen Sie die Änderungen verwerfen?");
}

// EditOnDblClick decides whether a double click in the editor opens the picker and inserts the
// chosen block. When it is off, the picker handler queued by whenShown is still pending
// afterwards.
TEST_F(TextBlocks, ADoubleClickInsertsABlockWhenTheSettingSaysSo) {
  for (const bool onDoubleClick : {false, true}) {
    SCOPED_TRACE(onDoubleClick);
    ui->clear();
    setGloBool("EditOnDblClick", onDoubleClick);
    whenShown([this, onDoubleClick](TfrmnmqMemoEditForm &form) {
      whenShown([](TfrmnmqMemoEditForm &picker) {
        focusEntry(picker, QStringLiteral("Anrede"));
        return closeWith(picker, picker.btnOk);
      });
      QTest::mouseDClick(form.Editor->viewport(), Qt::LeftButton);
      EXPECT_EQ(form.Editor->Text(), onDoubleClick ? "Sehr geehrte Damen und Herren," : "");
      return closeWith(form, form.btnOk);
    });
    QString result;
    editText(QString(), result);
    EXPECT_EQ(ui->pending() == 0, onDoubleClick);
  }
}

}  // namespace
