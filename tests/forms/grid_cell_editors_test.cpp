// Typed grid columns on the embedded engine, through the real view
// offscreen: check-box cells, the date, date-time, currency and memo
// editors, the lookup editor, read-only columns and header alignment, and
// on a standard data form its edit repository (the memo cell's ellipsis
// opens the text editor), its small icons in menus and grids, and the empty
// open dates of its date columns.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "controls/button_edit.h"
#include "controls/currency_edit.h"
#include "controls/date_edit.h"
#include "controls/date_time_edit.h"
#include "controls/db_grid.h"
#include "controls/edit_repository.h"
#include "controls/grid_column.h"
#include "controls/match_column_editor.h"
#include "controls/match_edit.h"
#include "controls/memo_controls.h"
#include "controls/grid_actions.h"
#include "controls/time_edit.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "forms/match_dialog.h"
#include "forms/std_form_db_custom.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/image_list.h"
#include "tests/forms/forms_db_fixture.h"

namespace {

// TYP row 1 is fully filled, row 2 holds zero, the dates 31.12.1920 and 01.01.9999 and nulls, and
// row 3 is all null. KVD_A0108 holds the lookup rows, and kvd_s0104 the lookup definition KUNDE,
// whose parameters name the table, the list, result, display and search fields.
const QString kSchema = QStringLiteral(
    "create table TYP (ID varchar2(4) primary key, AKTIV number(1), GEBOREN date, STEMPEL date, "
    "BETRAG number(10,2), NOTIZ varchar2(200), KUNDE integer);\r\n"
    "insert into TYP values ('1', 1, '14.02.1985 10:30:00', '14.02.1985 10:30:00', 1234.5, 'Ruft zurück', 11);\r\n"
    "insert into TYP values ('2', 0, '31.12.1920', '01.01.9999', 80, null, null);\r\n"
    "insert into TYP values ('3', null, null, null, null, null, null);\r\n"
    "create table KVD_A0108 (ID varchar2(32), SID integer, CODE varchar2(10), BEZ varchar2(40), "
    "DELETED integer default 0, FB varchar2(10) default '%');\r\n"
    "insert into KVD_A0108 (ID, SID, CODE, BEZ) values ('a', 11, 'BG', 'Berger GmbH');\r\n"
    "insert into KVD_A0108 (ID, SID, CODE, BEZ) values ('b', 12, 'BR', 'Braun AG');\r\n"
    "insert into KVD_A0108 (ID, SID, CODE, BEZ) values ('c', 13, 'LZ', 'Lenz KG');\r\n"
    "create table kvd_s0104 (ID varchar2(32), SID integer, CODE varchar2(30), mc_params varchar2(2000), "
    "mc_filter varchar2(200), mc_refsql varchar2(2000), mc_pickitems varchar2(2000), CACHE_MODUS integer);\r\n"
    "insert into kvd_s0104 values ('a', 1, 'KUNDE', 'RefTableName=KVD_A0108\r\nFieldList=CODE;BEZ\r\n"
    "ResultFields=SID\r\nDisplayFields=BEZ\r\nSearchField=BEZ', '', '', '', 0);\r\n");

// Column positions in the order makeGrid adds the columns; they index both the view's model and
// Columns().
enum { cAktiv, cGeboren, cStempel, cBetrag, cNotiz, cKunde };

class GridCellEditors : public FormsDbTest {
 protected:
  // CreateWinIO is paired with FreeWinIO in TearDown, and the lookup item is pointed at the KUNDE
  // definition in kvd_s0104.
  void SetUp() override {
    FormsDbTest::SetUp();
    CreateWinIO();
    openDatabase(kSchema);
    openRows(ds, cds, QStringLiteral("select * from TYP order by ID"));
    matchItem.Properties().MatchDefCode = QStringLiteral("KUNDE");
  }
  void TearDown() override {
    // The grid is deleted first, before the match dialog, the message output and the connection
    // are freed.
    delete grid;
    FreeMatchDialog();
    FreeWinIO();
    FormsDbTest::TearDown();
  }
  // An edit grid with a column of each kind, shown.
  TnmqDBGrid *makeGrid(QWidget *parent = nullptr, TnmqEditRepositoryItem *noteItem = nullptr) {
    // Each column gets its repository item, which sets the cell's text and its editor. noteItem
    // lets a test put the form's memo item on NOTIZ in place of the plain one.
    auto *g = new TnmqDBGrid(parent);
    g->setObjectName(QStringLiteral("gTyp"));
    g->resize(700, 200);
    g->AddColumn(QStringLiteral("AKTIV"), QStringLiteral("Aktiv"), 50)->SetRepositoryItem(&checkItem);
    g->AddColumn(QStringLiteral("GEBOREN"), QStringLiteral("Geboren"), 90)->SetRepositoryItem(&dateItem);
    g->AddColumn(QStringLiteral("STEMPEL"), QStringLiteral("Stempel"), 150)->SetRepositoryItem(&dateTimeItem);
    g->AddColumn(QStringLiteral("BETRAG"), QStringLiteral("Betrag"), 100)->SetRepositoryItem(&currencyItem);
    g->AddColumn(QStringLiteral("NOTIZ"), QStringLiteral("Notiz"), 150)->SetRepositoryItem(noteItem ? noteItem : &memoItem);
    g->AddColumn(QStringLiteral("KUNDE"), QStringLiteral("Kunde"), 80)->SetRepositoryItem(&matchItem);
    g->SetnmqGridModus(nmqEditGrid);
    g->SetDatasource(&ds);
    g->InitForForm(true);
    g->show();
    return g;
  }
  // Rows follow the ID order 1, 2, 3, so view row r is dataset record r+1, which posted() expects.
  QModelIndex index(int row, int column) const { return grid->View()->model()->index(row, column); }
  QString shown(int row, int column) const { return index(row, column).data().toString(); }
  void click(int row, int column) {
    QTreeView *view = grid->View();
    // Clicks the centre of the cell's visual rectangle inside the viewport, which receives the
    // view's mouse events.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index(row, column)).center());
  }
  // The cell's editor, opened.
  template <class Editor>
  Editor *openEditor(int row, int column) {
    QTreeView *view = grid->View();
    view->setCurrentIndex(index(row, column));
    const QModelIndex cell = index(row, column);
    // Setting the current cell may already open an editor; only if it did not, and the cell is
    // editable, is the view asked to edit.
    if (!view->indexWidget(cell) && (cell.flags() & Qt::ItemIsEditable)) view->edit(cell);
    // Returns nullptr when no editor opened or it is of another class, which the read-only test
    // relies on.
    return qobject_cast<Editor *>(view->indexWidget(index(row, column)));
  }
  // Enter ends an edit once the events queued by it ran.
  static void enter(QWidget *editor) {
    QTest::keyClick(editor, Qt::Key_Return);
    // processEvents runs what ending the edit queued, so the dataset is posted before the test
    // reads it.
    QApplication::processEvents();
  }
  QString field(const char *name) { return ds.asString(QString::fromLatin1(name)); }
  // Checks that the dataset is back in browse state, so the edit was posted, then moves to the
  // 1-based record recNo and reads the field as text.
  QString posted(int recNo, const char *name) {
    EXPECT_EQ(cds.State(), dsBrowse) << "posted at once";
    cds.SetRecNo(recNo);
    return field(name);
  }

  TnmqClientDataSet cds;
  TnmqDatasource ds;
  // Check box, date-time and currency use the base item with a kind; date, memo and lookup have
  // their own item classes.
  TnmqEditRepositoryItem checkItem{cekCheckBox};
  TnmqEditRepositoryDateItem dateItem;
  TnmqEditRepositoryItem dateTimeItem{cekDateTime};
  TnmqEditRepositoryItem currencyItem{cekCurrency};
  TnmqEditRepositoryMemoItem memoItem;
  TnmqEditRepositoryMatchItem matchItem;
  TnmqDBGrid *grid = nullptr;
};

TEST_F(GridCellEditors, EachKindShowsItsText) {
  grid = makeGrid();
  // Check cells show Ja or Nein, and a null counts as unchecked.
  EXPECT_EQ(shown(0, cAktiv), "Ja");
  EXPECT_EQ(shown(1, cAktiv), "Nein");
  EXPECT_EQ(shown(2, cAktiv), "Nein") << "unchecked when null";
  EXPECT_EQ(shown(0, cGeboren), "14.02.1985") << "the date without its time";
  EXPECT_EQ(shown(0, cStempel), "14.02.1985 10:30:00");
  // Currency text uses a decimal comma, dots between thousands and €, is right-aligned, and an
  // empty amount shows nothing.
  EXPECT_EQ(shown(0, cBetrag), "1.234,50 €");
  EXPECT_EQ(shown(2, cBetrag), "");
  EXPECT_EQ(index(0, cBetrag).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
  EXPECT_EQ(shown(0, cKunde), "11") << "a lookup cell shows its key";
}

TEST_F(GridCellEditors, ACheckBoxClickStoresOneOrZeroAndPostsAtOnce) {
  grid = makeGrid();
  // Row 2 holds the null AKTIV: a first click stores 1 and posts it, and a second click stores 0.
  click(2, cAktiv);
  EXPECT_EQ(posted(3, "AKTIV"), "1");
  EXPECT_EQ(shown(2, cAktiv), "Ja");
  click(2, cAktiv);
  EXPECT_EQ(posted(3, "AKTIV"), "0");
  // The space key switches the focused cell.
  grid->View()->setCurrentIndex(index(1, cAktiv));
  QTest::keyClick(grid->View(), Qt::Key_Space);
  EXPECT_EQ(posted(2, "AKTIV"), "1");
  // A read-only column and a show grid switch nothing.
  grid->Columns(cAktiv)->SetEditing(false);
  click(1, cAktiv);
  EXPECT_EQ(posted(2, "AKTIV"), "1");
  grid->Columns(cAktiv)->SetEditing(true);
  grid->SetnmqGridModus(nmqShowGrid);
  click(1, cAktiv);
  EXPECT_EQ(posted(2, "AKTIV"), "1");
}

TEST_F(GridCellEditors, TheKeysReachEveryCellAndSpaceSwitchesACheckBoxCell) {
  grid = makeGrid();
  grid->activateWindow();
  QTreeView *view = grid->View();
  view->setFocus();
  // From a date cell's editor, Backtab goes back to the check box, which
  // opens no editor: the view keeps the keys.
  auto *date = openEditor<TnmqDateEdit>(2, cGeboren);
  ASSERT_NE(date, nullptr);
  QTest::keyClick(date, Qt::Key_Backtab);
  QApplication::processEvents();
  EXPECT_EQ(view->currentIndex(), index(2, cAktiv));
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(posted(3, "AKTIV"), "1");
  // Right goes on to the next cell, Left back; Tab from an editor too.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(view->currentIndex(), index(2, cGeboren));
  QApplication::processEvents();
  view->setCurrentIndex(index(2, cAktiv));
  // GEBOREN is hidden so that Right must skip it, and is shown again for the later steps.
  grid->Columns(cGeboren)->SetVisible(false);
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(view->currentIndex(), index(2, cStempel)) << "a hidden column is passed over";
  grid->Columns(cGeboren)->SetVisible(true);
  // Tab after a row's last cell goes to the next row's first; Backtab back.
  QWidget *editor = openEditor<QWidget>(0, cKunde);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(view->currentIndex(), index(1, cAktiv));
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Backtab);
  QApplication::processEvents();
  EXPECT_EQ(view->currentIndex(), index(0, cKunde));
}

TEST_F(GridCellEditors, DateCellsEditWithTheDateEditAndRefuseWhatIsNoDate) {
  grid = makeGrid();
  // Leaving the day as it was keeps the time the field holds, and posts nothing.
  auto *edit = openEditor<TnmqDateEdit>(0, cGeboren);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "14.02.1985");
  enter(edit);
  EXPECT_EQ(posted(1, "GEBOREN"), "14.02.1985 10:30:00");
  EXPECT_EQ(cds.ChangeCount(), 0);

  edit = openEditor<TnmqDateEdit>(1, cGeboren);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "31.12.1920");
  edit->setText(QStringLiteral("24.12.2023"));
  // Marked modified so that the edit treats the new text as a user change when Enter ends it.
  edit->setModified(true);
  enter(edit);
  EXPECT_EQ(posted(2, "GEBOREN"), "24.12.2023");

  edit = openEditor<TnmqDateEdit>(1, cGeboren);
  ASSERT_NE(edit, nullptr);
  // Neither the day 32 nor the month 13 is valid; exactly one box is expected, containing "heute",
  // and the stored date stays 24.12.2023.
  edit->setText(QStringLiteral("32.13.2023"));
  edit->setModified(true);
  enter(edit);
  EXPECT_EQ(posted(2, "GEBOREN"), "24.12.2023") << "a refused text writes nothing";
  ASSERT_EQ(boxes().size(), 1) << "the help text once";
  EXPECT_TRUE(boxes().first().contains(QStringLiteral("heute"))) << boxes().first().toStdString();
}

// Boxes that take the focus while they are open, as a modal box on the
// screen does.
class FocusTakingBoxes : public ScriptedUiService {
 public:
  // Shows a real window with a focused button and runs events before answering, so the grid's
  // editor loses focus while the box is up; the answer itself comes from the scripted base
  // service.
  MessageAnswer messageBox(const MessageRequest &request) override {
    QWidget box;
    box.setObjectName(QStringLiteral("Box"));
    auto *button = new QPushButton(QStringLiteral("OK"), &box);
    box.show();
    box.activateWindow();
    button->setFocus();
    QApplication::processEvents();
    return ScriptedUiService::messageBox(request);
  }
};

// Installs its service while it lives.
class InstalledUi {
 public:
  // Swaps in the given service and keeps the previous one, to reinstall it on destruction.
  explicit InstalledUi(std::unique_ptr<UiService> service) : before_(installUiService(std::move(service))) {}
  ~InstalledUi() { installUiService(std::move(before_)); }

 private:
  std::unique_ptr<UiService> before_;
};

TEST_F(GridCellEditors, AnInvalidDateShowsItsBoxOnceAndKeepsTheTypedTextForCorrection) {
  auto owned = std::make_unique<FocusTakingBoxes>();
  // A reference is taken before ownership moves to the installer, so the test can still read and
  // clear this service's boxes.
  FocusTakingBoxes &boxUi = *owned;
  const InstalledUi installed(std::move(owned));
  grid = makeGrid();
  // Reads the text of row 1's GEBOREN editor, or a marker when no editor is open, so that a closed
  // editor shows up in the failure message.
  const auto editorText = [&] {
    auto *edit = qobject_cast<TnmqDateEdit *>(grid->View()->indexWidget(index(1, cGeboren)));
    return edit ? edit->text() : QStringLiteral("(no editor)");
  };
  // Each way of leaving the cell: Enter, Tab, a click on another cell.
  const std::function<void(TnmqDateEdit *)> leaves[] = {
      [](TnmqDateEdit *edit) { QTest::keyClick(edit, Qt::Key_Return); },
      [](TnmqDateEdit *edit) { QTest::keyClick(edit, Qt::Key_Tab); },
      [&](TnmqDateEdit *) { click(0, cNotiz); },
  };
  // Numbers the way of leaving, for the failure messages.
  int way = 0;
  for (const auto &leave : leaves) {
    grid->activateWindow();
    QApplication::processEvents();
    auto *edit = openEditor<TnmqDateEdit>(1, cGeboren);
    ASSERT_NE(edit, nullptr) << way;
    edit->setFocus();
    edit->selectAll();
    // Types over the selection with key events, as a user would.
    QTest::keyClicks(edit, QStringLiteral("32.13.2023"));
    leave(edit);
    // The edit ends, then what its end queued runs.
    QApplication::processEvents();
    QApplication::processEvents();
    // Each way must give one box, keep the typed text in the still open editor, and leave the
    // stored 31.12.1920; clear empties the box list before the next way.
    EXPECT_EQ(boxTexts(boxUi).size(), 1) << way;
    EXPECT_EQ(editorText(), QStringLiteral("32.13.2023")) << way;
    EXPECT_EQ(posted(2, "GEBOREN"), "31.12.1920") << way;
    boxUi.clear();
    ++way;
  }
  // Corrected, the date is taken.
  auto *edit = qobject_cast<TnmqDateEdit *>(grid->View()->indexWidget(index(1, cGeboren)));
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("24.12.2023"));
  enter(edit);
  EXPECT_EQ(posted(2, "GEBOREN"), "24.12.2023");
  EXPECT_TRUE(boxTexts(boxUi).isEmpty());
  // So does the date part of a date-time cell.
  grid->activateWindow();
  // The date part of a date-time editor is held to the same rules: one box, and the typed text
  // kept.
  auto *pair = openEditor<TnmqDateTimeEdit>(1, cStempel);
  ASSERT_NE(pair, nullptr);
  pair->DatePart()->setFocus();
  pair->DatePart()->selectAll();
  QTest::keyClicks(pair->DatePart(), QStringLiteral("32.13.2023"));
  QTest::keyClick(pair->DatePart(), Qt::Key_Return);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(boxTexts(boxUi).size(), 1);
  pair = qobject_cast<TnmqDateTimeEdit *>(grid->View()->indexWidget(index(1, cStempel)));
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->DatePart()->text(), QStringLiteral("32.13.2023"));
}

TEST_F(GridCellEditors, DateTimeAndCurrencyCellsEditWithTheirEdits) {
  grid = makeGrid();
  auto *pair = openEditor<TnmqDateTimeEdit>(2, cStempel);
  ASSERT_NE(pair, nullptr);
  // Row 2 has a null STEMPEL, so the date part starts empty.
  EXPECT_TRUE(pair->DatePart()->text().isEmpty());
  // The day from EncodeDate plus the time fraction from EncodeTime make 24.12.2023 08:15; Enter on
  // the time part ends the edit of the pair.
  pair->SetDateTime(EncodeDate(2023, 12, 24) + EncodeTime(8, 15, 0, 0));
  enter(pair->TimePart());
  EXPECT_EQ(posted(3, "STEMPEL"), "24.12.2023 08:15:00");

  auto *amount = openEditor<TnmqCurrencyEdit>(0, cBetrag);
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->Value().ToDouble(), 1234.5);
  // Typed with a decimal comma, the field then reads "12,5" and the cell "12,50 €".
  amount->setText(QStringLiteral("12,5"));
  enter(amount);
  EXPECT_EQ(posted(1, "BETRAG"), "12,5");
  EXPECT_EQ(shown(0, cBetrag), "12,50 €");
  amount = openEditor<TnmqCurrencyEdit>(0, cBetrag);
  ASSERT_NE(amount, nullptr);
  // An emptied amount is posted as null, so the field reads empty.
  amount->clear();
  enter(amount);
  EXPECT_EQ(posted(1, "BETRAG"), "") << "an emptied amount is null";
}

TEST_F(GridCellEditors, MemoCellsEditTheirLinesInPlace) {
  grid = makeGrid();
  auto *memo = openEditor<TnmqMemo>(0, cNotiz);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Text(), "Ruft zurück");
  // The text uses CRLF line breaks; the stored text is split on an optional CR before LF, so
  // either line ending passes.
  memo->SetText(QStringLiteral("Erste Zeile\r\nZweite Zeile"));
  QTest::keyClick(memo, Qt::Key_Tab);
  EXPECT_EQ(posted(1, "NOTIZ").split(QRegularExpression(QStringLiteral("\r?\n"))),
            QStringList({"Erste Zeile", "Zweite Zeile"}));
}

TEST_F(GridCellEditors, ALookupCellTakesTheKeyOfTheRowItsTextFinds) {
  grid = makeGrid();
  // Row 1 has a null KUNDE.
  auto *edit = openEditor<TnmqMatchEdit>(1, cKunde);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->MatchControl()->AAMatchDefDDCode(), "KUNDE");
  EXPECT_EQ(edit->ButtonGlyph(), "MATCH_ELLIPSEN");
  edit->setText(QStringLiteral("len"));
  // setText does not emit textEdited, so the signal is emitted by hand to make the edit search as
  // if typed. "len" matches only Lenz KG, whose SID 13 is stored.
  emit edit->textEdited(edit->text());
  enter(edit);
  EXPECT_TRUE(ui->records().isEmpty()) << "one row is taken without the dialog";
  EXPECT_EQ(posted(2, "KUNDE"), "13");
}

TEST_F(GridCellEditors, ReadOnlyColumnsOpenNoEditorAndHeadersAlignAsSet) {
  grid = makeGrid();
  // With editing switched off the cell loses ItemIsEditable, so openEditor finds no editor.
  grid->Columns(cBetrag)->SetEditing(false);
  grid->Columns(cBetrag)->SetHeaderAlignment(Qt::AlignRight);
  EXPECT_FALSE(index(0, cBetrag).flags() & Qt::ItemIsEditable);
  EXPECT_EQ(openEditor<QWidget>(0, cBetrag), nullptr);
  EXPECT_TRUE(index(0, cNotiz).flags() & Qt::ItemIsEditable);
  QAbstractItemModel *model = grid->View()->model();
  // The set header alignment comes back with AlignVCenter added, while a column with no set
  // alignment gives no alignment data.
  EXPECT_EQ(model->headerData(cBetrag, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_FALSE(model->headerData(cNotiz, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
}

// ---- On a standard data form -----------------------------------------------------------

class FormGridCells : public GridCellEditors {
 protected:
  void SetUp() override {
    GridCellEditors::SetUp();
    form.setObjectName(QStringLiteral("frmTyp"));
    // The form's repository items, checked below, are expected to exist after AfterConstruction.
    form.AfterConstruction();
  }
  void TearDown() override {
    // Clears the memo editor hook a test installed, before the grid and the connection are freed.
    setEditMemoTextProc({});
    GridCellEditors::TearDown();
  }
  TfrmnmqStdFormDBCustom form;
};

TEST_F(FormGridCells, TheFormsMemoItemOpensTheTextEditorOnTheFocusedCell) {
  for (const char *name : {"nmqEditRepositoryDateItem", "nmqEditRepositoryCheckBoxItem", "nmqEditRepositoryDateTimeItem",
                           "nmqEditRepositoryMemoItem_OhneButton", "nmqEditRepositoryCurrencyItem",
                           "nmqEditRepositoryMemoItem"})
    EXPECT_NE(form.nmqEditRepository->findChild<TnmqEditRepositoryItem *>(QString::fromLatin1(name)), nullptr) << name;
  QStringList calls;
  // The hook records caption, text, field name, form name and the can-edit flag, then answers with
  // a new text and returns canEdit.
  setEditMemoTextProc([&](const QString &caption, QString &text, const QString &fieldName, const QString &formName,
                          bool canEdit) {
    calls << caption << text << fieldName << formName << QString::number(canEdit);
    text = QStringLiteral("Aus dem Editor");
    return canEdit;
  });
  grid = makeGrid(&form, form.nmqEditRepositoryMemoItem);
  auto *edit = openEditor<TnmqButtonEdit>(0, cNotiz);
  ASSERT_NE(edit, nullptr);
  edit->setText(QStringLiteral("Getippt"));
  // The first button hands the typed text, not the stored one, to the hook, and the hook's answer
  // is posted to NOTIZ.
  edit->Button(0)->trigger();
  EXPECT_EQ(calls, QStringList({"Texteingabe", "Getippt", "NOTIZ", "frmTyp", "1"}));
  EXPECT_EQ(posted(1, "NOTIZ"), "Aus dem Editor");
  // In a show grid the editor only shows the text.
  grid->SetnmqGridModus(nmqShowGrid);
  calls.clear();
  // In a show grid the hook receives canEdit 0, and the call returns false.
  EXPECT_FALSE(EditMemoCellOfGrid(grid));
  EXPECT_EQ(calls.value(4), "0");
}

TEST_F(FormGridCells, TheFormsMenusGridsAndActionsShowItsSmallIcons) {
  grid = makeGrid(&form);
  grid->Loaded();
  // The image index is set before InitFromCallRecord, after which popFind's first action is
  // expected to have an icon.
  form.Action(QStringLiteral("actFind"))->ImageIndex = 2;
  TnmqCallParams record;
  form.InitFromCallRecord(record);
  auto *icons = qobject_cast<TImageList *>(form.nmqStdFormParamsObj().IconsSmall);
  // IconsSmall is expected to be the form's own ImgList1 with 100 images, shared with the grid,
  // whose actions with an image index get icons.
  ASSERT_EQ(icons, form.ImgList1);
  EXPECT_EQ(icons->Count(), 100);
  EXPECT_EQ(grid->nmqImageList(), icons);
  for (const char *name : {"actGrid99New", "actGrid99Search", "actnmqGridSortDelete"})
    EXPECT_FALSE(grid->GridActions()->Action(QString::fromLatin1(name))->icon().isNull()) << name;
  EXPECT_TRUE(grid->GridActions()->Action(QStringLiteral("actGrid99SelectAll"))->icon().isNull()) << "no image index";
  EXPECT_FALSE(form.popFind->actions().first()->icon().isNull()) << "actFind in popFind";
}

TEST_F(FormGridCells, DateColumnsOfTheFormsGridsShowTheOpenDatesEmpty) {
  grid = makeGrid(&form);
  // A second grid on the form, gList, with a single date column over the same datasource.
  auto *list = new TnmqDBGrid(&form);
  list->setObjectName(QStringLiteral("gList"));
  list->AddColumn(QStringLiteral("GEBOREN"));
  list->SetDatasource(&ds);
  // After InitComponents, gTyp is expected to show row 2's 31.12.1920 and 01.01.9999 as empty and
  // leave the amount as it is, while gList still shows 31.12.1920.
  form.InitComponents();
  EXPECT_EQ(shown(0, cGeboren), "14.02.1985");
  EXPECT_EQ(shown(1, cGeboren), "") << "31.12.1920";
  EXPECT_EQ(shown(1, cStempel), "") << "01.01.9999";
  EXPECT_EQ(shown(1, cBetrag), "80,00 €") << "no date column";
  EXPECT_EQ(list->View()->model()->index(1, 0).data().toString(), "31.12.1920") << "gList keeps its dates";
}

}  // namespace
