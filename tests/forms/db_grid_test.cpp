// The framework grid on the embedded engine: the option rules, focus and
// cursor, status text, sorting, search, filters, grouping, summaries,
// printing, layouts and the models.
#include <QAbstractItemModelTester>
#include <QCollator>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTreeView>
#include <memory>

#include "controls/db_grid.h"
#include "controls/grid_parts.h"
#include "controls/grid_view.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/string_list.h"
#include "tests/forms/forms_db_fixture.h"
#include "tests/warning_lines.h"

namespace {

// ---- Options and mode, as a table ------------------------------------------------------

TEST(GridOptions, ModesGiveTheirOptionWords) {
  // Each case applies a mode to the options the grid held before and expects the bit word of the
  // result. The second and third cases show the word's layout: one bit per option, at that
  // option's enumerator position.
  struct Case { TnmqGridModus mode; TNmqGridOptions before; quint32 word; };
  // The edit mode turns a read-only start into modify and edit-modeable, without read-only. The
  // unspecified mode keeps the read-only bit it was given. The default mode, from no options,
  // gives an empty word.
  const Case cases[] = {
      {nmqShowGrid, {}, 0x4A5},
      {nmqEditGrid, {nmqReadOnly}, (1u << nmqCanModify) | (1u << nmqEditModeable)},
      {nmqUnspecified, {nmqReadOnly}, 1u << nmqReadOnly},
      {nmqDxDefault, {}, 0},
  };
  // Streaming the mode names the failing case in the message.
  for (const Case &c : cases) EXPECT_EQ(gridOptionsWord(optionsForModus(c.before, c.mode)), c.word) << c.mode;
}

// One settings object is reused. Each part resets it with gridPresets, because applyGridOptions
// changes the settings it is given in place.
TEST(GridOptions, OptionsMapOntoTheViewSettings) {
  TnmqGridViewSettings s = gridPresets(nmqShowGrid);
  EXPECT_TRUE(s.behaviour.IncSearch);
  // Incremental search and immediate edit are asked for together. The expectations show that
  // immediate edit wins.
  applyGridOptions(s, {nmqIncSearchable, nmqImmediateAutoEditable}, {});
  EXPECT_FALSE(s.behaviour.IncSearch) << "immediate edit switches incremental search off";
  EXPECT_TRUE(s.behaviour.ImmediateEditor);

  s = gridPresets(nmqShowGrid);
  // Sortable alone, without nmqLoadAllRecords, leaves header sorting off and keeps the controller
  // in grid mode.
  applyGridOptions(s, {nmqSortable}, {});
  EXPECT_FALSE(s.customize.ColumnSorting) << "header sorting needs all records";
  EXPECT_TRUE(s.controller.GridMode);
  // With all records loaded, header sorting comes on and comparisons ignore case. Read-only
  // together with can-modify gives no editing and never shows edit buttons.
  applyGridOptions(s, {nmqSortable, nmqLoadAllRecords, nmqCanModify, nmqReadOnly}, {});
  EXPECT_TRUE(s.customize.ColumnSorting);
  EXPECT_TRUE(s.controller.CaseInsensitive);
  EXPECT_FALSE(s.data.Editing) << "read-only wins over modify";
  EXPECT_EQ(s.view.ShowEditButtons, "gsebNever");

  // The unspecified preset starts with auto column width on. The next step shows that turning the
  // footers on switches it off.
  s = gridPresets(nmqUnspecified);
  EXPECT_TRUE(s.view.ColumnAutoWidth);
  // The two flags of the third argument turn on the footer and the group footers, which are shown
  // when their groups are expanded.
  applyGridOptions(s, {}, {true, true});
  EXPECT_TRUE(s.view.Footer);
  EXPECT_EQ(s.view.GroupFooters, "gfVisibleWhenExpanded");
  EXPECT_FALSE(s.view.ColumnAutoWidth);
  // Lines() renders the settings as "Key = Value" text. Here the header hints line comes first.
  EXPECT_EQ(s.Lines().first(), "ColumnHeaderHints = True");
}

TEST(GridSummaryFormat, GermanDecimalCommaAndSuffix) {
  EXPECT_EQ(formatGridSummary(1234.5, QStringLiteral("0.00")), "1234,50");
  EXPECT_EQ(formatGridSummary(3, QStringLiteral("0 Einträge")), "3 Einträge");
  EXPECT_EQ(formatGridSummary(2.6, QStringLiteral("0")), "3");
}

TEST(GridSummaryFormat, ACountOfOneNamesItsUnitInTheSingular) {
  // The singular form is only chosen for a whole 1 under a whole-number pattern. 0, 11 and 21 stay
  // plural. Under "0.0" a value of 1 prints as "1,0" and stays plural.
  struct Case { double value; const char *format, *expected; };
  // Each Case is taken by value from the braced list, which is a temporary initializer list.
  for (const Case c : {Case{1, "0 Einträge", "1 Eintrag"}, Case{1, "0 Sätze", "1 Satz"},
                       Case{1, "0 Datensätze", "1 Datensatz"}, Case{0, "0 Einträge", "0 Einträge"},
                       Case{11, "0 Einträge", "11 Einträge"}, Case{21, "0 Einträge", "21 Einträge"},
                       Case{0.1, "0.0 Einträge", "0,1 Einträge"}, Case{1, "0.0 Einträge", "1,0 Einträge"}})
    EXPECT_EQ(formatGridSummary(c.value, QString::fromUtf8(c.format)).toStdString(), c.expected) << c.format;
}

// ---- On the embedded engine ---------------------------------------------------------------

const QString kSchema = QStringLiteral(
    "create table GRT (ID varchar2(4) primary key, NAME varchar2(40), CITY varchar2(20), AMOUNT number(10,2));\r\n"
    "insert into GRT values ('01', 'Zora', 'Köln', 1.5);\r\n"
    "insert into GRT values ('02', 'Änne', 'Bonn', 2);\r\n"
    "insert into GRT values ('03', 'anton', 'Köln', 3.25);\r\n"
    "insert into GRT values ('04', 'Bert', 'Aachen', 4);\r\n"
    "insert into GRT values ('05', 'O''Brien', 'Bonn', 5);\r\n"
    "insert into GRT values ('06', 'Carla', NULL, 6);\r\n"
    "insert into GRT values ('07', 'Dora', 'Köln', 7);\r\n"
    "insert into GRT values ('08', 'Emil', 'Bonn', 8);\r\n"
    "insert into GRT values ('09', 'Frida', 'Aachen', 9);\r\n"
    "insert into GRT values ('10', 'Gustav', 'Köln', 10);\r\n");

// These are the column positions in the order makeGrid adds them: Nr, Name, Ort, Betrag. Tests use
// them as view and model column numbers.
enum { cId, cName, cCity, cAmount };

// Every test gets a fresh GRT table with the ten rows, a client dataset loaded in ID order, and a
// shown grid over it.
class GridDb : public FormsDbTest {
 protected:
  void SetUp() override {
    // The base setup runs first, so the database and its connection exist before the window I/O
    // and the schema are set up.
    FormsDbTest::SetUp();
    CreateWinIO();
    openDatabase(kSchema);
    ds.setObjectName(QStringLiteral("dsGrt"));
    cds.setObjectName(QStringLiteral("cdsGrt"));
    // The datasource is bound to the client dataset before the remote server is set and the data
    // is requested. data_request returns 0 when the load succeeds.
    ds.SetDataSet(&cds);
    // The standard field parameters of this datasource are switched off before the data is loaded.
    ds.nmqStandardFieldParams()->Enabled = false;
    cds.SetRemoteServer(connection.get());
    ASSERT_EQ(data_request(connection.get(), &ds, QStringLiteral("select * from GRT order by ID")), 0);
    // The grid is built last, so it binds to an already loaded dataset.
    grid = makeGrid();
  }
  // Teardown runs in reverse. The grid goes first, while its datasource and dataset are still
  // alive as members.
  void TearDown() override {
    delete grid;
    FreeWinIO();
    FormsDbTest::TearDown();
  }
  // The returned grid has no parent, so the caller owns it: TearDown, a test's delete, or a
  // unique_ptr.
  TnmqDBGrid *makeGrid() {
    auto *g = new TnmqDBGrid;
    g->setObjectName(QStringLiteral("gGrt"));
    // The grid is given a fixed size and shown, so painting, grab() and focus work as they would
    // on a form.
    g->resize(500, 300);
    // Widths of their own: the golden layout holds them.
    g->AddColumn(QStringLiteral("ID"), QStringLiteral("Nr"), 64);
    g->AddColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 64);
    g->AddColumn(QStringLiteral("CITY"), QStringLiteral("Ort"), 64);
    g->AddColumn(QStringLiteral("AMOUNT"), QStringLiteral("Betrag"), 64);
    // The columns are added before the mode, the datasource and InitForForm. Their order fixes cId
    // to cAmount.
    g->SetnmqGridModus(nmqShowGrid);
    g->SetDatasource(&ds);
    g->InitForForm(true);
    g->show();
    return g;
  }
  // This reads through the view's model, which may be the sort or group model. So row is a shown
  // row, not a dataset record.
  QString cell(int row, int column) const {
    return grid->View()->model()->index(row, column).data().toString();
  }
  // Each shown row is mapped through the sort proxy to its row in the data model. The list is
  // therefore in shown order, and filtered-out rows are missing, because Count() counts shown
  // rows.
  QStringList names() const {
    QStringList list;
    for (int r = 0; r < grid->Count(); ++r) list << grid->Parts().dataModel->Text(grid->Parts().sortProxy->SourceRow(r), cName);
    return list;
  }
  // ClearSandSelect with Rows replaces the selection with the whole row. Tests use this to move
  // the dataset cursor, since the cursor follows the focus.
  void focus(int row, int column) {
    QTreeView *view = grid->View();
    view->selectionModel()->setCurrentIndex(view->model()->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Returns the named field of the dataset's current record, as text.
  QString current(const char *field) { return ds.asString(QString::fromLatin1(field)); }
  // A second grid over 999 records: the ten and 989 more ('11' to '999').
  struct BigGrid {
    // The members are declared in this order, so destruction runs in reverse: the grid first, then
    // the datasource, then the dataset it points to.
    TnmqClientDataSet data;
    TnmqDatasource ds;
    std::unique_ptr<TnmqDBGrid> grid;
  };
  // This adds IDs 11 to 999 to the same table, each with name N<i>, city Köln and amount i. The
  // fixture's dataset keeps its ten loaded rows, while the big dataset loads all 999.
  void openBig(BigGrid &big) {
    QString script;
    for (int i = 11; i < 1000; ++i)
      script += QStringLiteral("insert into GRT values ('%1', 'N%1', 'Köln', %1);\r\n").arg(i);
    // exec_script returns an empty string on success. Comparing as std::string prints any error
    // text when the assertion fails.
    ASSERT_EQ(connection->exec_script(script).toStdString(), "");
    big.ds.SetDataSet(&big.data);
    big.ds.nmqStandardFieldParams()->Enabled = false;
    big.data.SetRemoteServer(connection.get());
    ASSERT_EQ(data_request(connection.get(), &big.ds, QStringLiteral("select * from GRT order by ID")), 0);
    // makeGrid binds the new grid to the fixture's datasource. The next line rebinds it to the big
    // one.
    big.grid.reset(makeGrid());
    big.grid->SetDatasource(&big.ds);
  }

  TnmqClientDataSet cds;
  TnmqDatasource ds;
  TnmqDBGrid *grid = nullptr;
};

TEST_F(GridDb, StatusTextAndCursorFollowTheFocus) {
  // GotoFirst and two GotoNext calls reach the third record. The status text is the position over
  // the count.
  grid->GotoFirst();
  grid->GotoNext();
  grid->GotoNext();
  EXPECT_EQ(grid->GetStatusText(), "3/10 Sätze");
  EXPECT_EQ(current("ID"), "03");
  // Moving the dataset cursor to ID 07 moves the focus to shown row 6. The status text counts from
  // one, so it shows 7.
  ds.locate(QStringLiteral("ID"), QStringLiteral("07"));
  EXPECT_EQ(grid->FocusedRecordIndex(), 6) << "the focus follows the cursor";
  EXPECT_EQ(grid->GetStatusText(), "7/10 Sätze");
}

TEST_F(GridDb, SortingUsesGermanCollationWithoutCaseAndKeepsTheRecord) {
  ds.locate(QStringLiteral("ID"), QStringLiteral("04"));
  // SetSortOrderByField returns 0 on success. The last call in this test shows it returns -1 for
  // an unknown field.
  EXPECT_EQ(grid->SetSortOrderByField(QStringLiteral("NAME"), soAscending, false), 0);
  // The sort uses German collation and ignores case. Ä ranks with A, so "Änne" comes before
  // "anton" (n is before t). O'Brien comes after Gustav.
  EXPECT_EQ(names(), QStringList({"Änne", "anton", "Bert", "Carla", "Dora", "Emil", "Frida", "Gustav", "O'Brien", "Zora"}));
  EXPECT_EQ(cell(grid->FocusedRecordIndex(), cName), "Bert") << "the focused record stays";
  EXPECT_EQ(current("ID"), "04");
  grid->ToggleSortOrder(grid->Columns(cName), false);
  EXPECT_EQ(names().first(), "Zora");
  // A second toggle turns descending back into ascending.
  grid->ToggleSortOrder(grid->Columns(cName), false);
  EXPECT_EQ(names().first(), "Änne") << "descending toggles back to ascending";
  focus(1, cName);
  EXPECT_EQ(current("NAME"), "anton") << "the cursor follows the focus through the sort";
  // Clearing the sort returns to the dataset's ID order, so Zora (01) is first again.
  grid->ClearSortOrder();
  EXPECT_EQ(names().first(), "Zora");
  EXPECT_EQ(grid->SortedColumnCount(), 0);
  EXPECT_EQ(grid->SetSortOrderByField(QStringLiteral("NOPE"), soAscending, false), -1);
}

// The search dialog answers word; later boxes are answered by answers.
void scriptSearch(ScriptedUiService &ui, const QString &word) {
  // The lambda runs later, when the grid opens its dialog. So word is captured by value: the
  // caller's reference may be gone by then. The line edit named "Edit" gets the text, and mrOk is
  // the dialog's result.
  ui.queueDialog([word](QDialog &dialog) {
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(word);
    return int(mrOk);
  });
}

TEST_F(GridDb, SearchOffersARestartFromTheBeginning) {
  // In ID order Emil is row 7. Dora (row 6) lies behind him, so the forward search misses and asks
  // whether to restart.
  focus(7, cName);  // Emil
  scriptSearch(ui.ui(), QStringLiteral("Dora"));
  ui->queueAnswer(mrYes);
  grid->Search();
  EXPECT_EQ(current("NAME"), "Dora");
  EXPECT_EQ(boxes(), QStringList{"'Dora' wurde nicht gefunden. Wollen Sie die Suche vom Anfang erneut beginnen?"});
  ASSERT_EQ(ui->records().first().caption, "Suche in Name");

  // "Nobody" misses twice. The first miss asks about a restart, which is answered yes. The second
  // miss only informs. The restart has left the cursor on the first record.
  ui->clear();
  scriptSearch(ui.ui(), QStringLiteral("Nobody"));
  ui->queueAnswer(mrYes);
  grid->Search();
  EXPECT_EQ(boxes(), QStringList({"'Nobody' wurde nicht gefunden. Wollen Sie die Suche vom Anfang erneut beginnen?",
                                  "'Nobody' wurde nicht gefunden."}));
  EXPECT_EQ(current("NAME"), "Zora") << "the restart moved to the first record";

  ui->clear();
  scriptSearch(ui.ui(), QStringLiteral("Zora"));
  // The cursor is already on Zora, so Search ends on her. SearchNext then finds no further Zora
  // and only informs.
  grid->Search();  // starts on the first record: only informs on a miss
  grid->SearchNext();
  EXPECT_EQ(boxes(), QStringList{"'Zora' wurde nicht gefunden."});
}

TEST_F(GridDb, SearchNextWithoutASearchDoesNothing) {
  // Row 3 in ID order is ID 04. With no word searched before, SearchNext opens nothing and leaves
  // the cursor there.
  focus(3, cName);
  grid->SearchNext();
  EXPECT_TRUE(ui->records().isEmpty());
  EXPECT_EQ(current("ID"), "04");
}

TEST_F(GridDb, FocusedFieldConditionQuotesNullsAndNumbersSafely) {
  // Text values get their quotes doubled, and a null becomes IS NULL. The number keeps its decimal
  // point and no quotes. ID is a varchar column, so '01' is quoted even though it holds digits.
  struct Case { int row, column; const char *condition; };
  const Case cases[] = {
      {4, cName, "NAME = 'O''Brien'"},
      {5, cCity, "CITY IS NULL"},
      {0, cAmount, "AMOUNT = 1.5"},
      {0, cId, "ID = '01'"},
  };
  for (const Case &c : cases) {
    focus(c.row, c.column);
    EXPECT_EQ(grid->GetFocusedFieldCondition(), c.condition);
  }
}

TEST_F(GridDb, FilterByTheCurrentFieldKeepsMatchingRecords) {
  // Only O'Brien passes. Row 0 is then his row, so his city, Bonn, becomes current.
  focus(4, cName);  // O'Brien: the quote must not break the filter
  grid->FilterByCurrentField();
  EXPECT_EQ(grid->Count(), 1);
  focus(0, cCity);
  EXPECT_EQ(current("CITY"), "Bonn");
  grid->RemoveUserFilters();
  EXPECT_EQ(grid->Count(), 10);
  // Row 5 is Carla, whose city is null. The filter therefore matches the one null row.
  focus(5, cCity);  // null city
  grid->FilterByCurrentField();
  EXPECT_EQ(grid->Count(), 1);
  EXPECT_EQ(ds.FilterList().Items(0)->Caption, "Filter auf aktuelles Feld");
  grid->RemoveUserFilters();
  // Köln holds IDs 01, 03, 07 and 10, so four rows stay. Row 0 is then Zora with amount 1.5.
  focus(0, cCity);  // Köln
  grid->FilterByCurrentField();
  EXPECT_EQ(grid->Count(), 4);
  focus(0, cAmount);
  // This filter is added on top of the city filter, so only Zora stays. The filter list holds both
  // captions, in the order the filters were added.
  grid->AddFilterByCurrentField();
  EXPECT_EQ(grid->Count(), 1);
  EXPECT_EQ(ds.FilterList().Items(1)->Caption, "Filter auf aktuelles Feld (dazu)");
}

TEST_F(GridDb, AutoFilterRowKeepsRowsContainingTheText) {
  grid->ToggleAutoFilter();
  EXPECT_TRUE(grid->ColumnFilteringOn());
  // The auto-filter keeps names that contain the text, ignoring case. "RA" matches Zora and Dora,
  // in ID order. Frida and Carla do not contain "ra".
  grid->SetAutoFilterText(cName, QStringLiteral("RA"));
  EXPECT_EQ(names(), QStringList({"Zora", "Dora"}));
  grid->RemoveUserFilters();
  EXPECT_EQ(grid->Count(), 10);
}

TEST_F(GridDb, GroupingCountsEntriesAndRegroupingRemovesTheCount) {
  // Grouping by city puts the group of the null city first, then Aachen (04, 09), Bonn (02, 05,
  // 08) and Köln (four rows).
  grid->DoAddGroupColumn(cCity);
  EXPECT_EQ(grid->GroupColumnCount(), 1);
  QAbstractItemModel *model = grid->View()->model();
  QStringList groups;
  for (int r = 0; r < model->rowCount(); ++r) groups << model->index(r, 0).data().toString();
  EXPECT_EQ(groups, QStringList({"Ort :  (0 Einträge)", "Ort : Aachen (2 Einträge)", "Ort : Bonn (3 Einträge)",
                                 "Ort : Köln (4 Einträge)"}));
  // The fourth group, Köln, has its four records as children.
  EXPECT_EQ(model->rowCount(model->index(3, 0)), 4);
  // Grouping by the column that is already grouped drops its count, so the captions lose their
  // count suffix.
  grid->DoAddGroupColumn(cCity);
  EXPECT_EQ(grid->Columns(cCity)->GroupSummaryKind(), skNone) << "grouping by the same column again drops the count";
  EXPECT_EQ(model->index(1, 0).data().toString(), "Ort : Aachen");
  grid->ClearGrouping();
  EXPECT_EQ(model->rowCount(), 10);
  // -1 means no focused column. The grid answers with a message box and does not group.
  grid->DoAddGroupColumn(-1);
  EXPECT_EQ(boxes(), QStringList{"Es ist keine Spalte fokussiert"});
}

TEST_F(GridDb, SummariesRefuseTextColumnsAndShowInFooterAndGroups) {
  // A sum over a text column is refused with a box, and the footer stays hidden. A count over the
  // same column is accepted.
  grid->DoAddFooterSumme(grid->Columns(cName), skSum);
  EXPECT_EQ(boxes(), QStringList{"Es können nur Spalten mit einem numerischen Datentyp summiert/gemittelt werden."});
  EXPECT_FALSE(grid->FooterVisible());
  grid->DoAddFooterSumme(grid->Columns(cName), skCount, QStringLiteral("0 Einträge"));
  grid->DoAddFooterSumme(grid->Columns(cAmount), skSum, QStringLiteral("0.00"));
  EXPECT_TRUE(grid->FooterVisible());
  EXPECT_EQ(grid->FooterText(cName), "10 Einträge");
  // The amounts add up as 1.5+2+3.25+4+5+6+7+8+9+10 = 55.75, shown with a comma.
  EXPECT_EQ(grid->FooterText(cAmount), "55,75");
  grid->DoAddGroupColumn(cCity);
  // The average of Bonn's amounts 2, 5 and 8 is 5. It appears in the group footer row, which
  // follows Bonn's three records at child row 3.
  grid->DoAddGroupSumme(cAmount, skAverage);
  EXPECT_TRUE(grid->GroupFootersVisible());
  QAbstractItemModel *model = grid->View()->model();
  const QModelIndex bonn = model->index(2, 0);
  EXPECT_EQ(model->rowCount(bonn), 4) << "three records and the group footer";
  EXPECT_EQ(model->index(3, cAmount, bonn).data().toString(), "5,00");
  grid->ClearFooterSummary();
  grid->ClearGroupSummary();
  EXPECT_FALSE(grid->FooterVisible());
  EXPECT_EQ(model->rowCount(model->index(2, 0)), 3);
}

TEST_F(GridDb, PrintingTakesTheSelectionOnlyWithTwoOrMoreRows) {
  // Multi-select is added to the current options, so the print can take a selection of rows.
  grid->SetnmqGridOptions(grid->nmqGridOptions() + TNmqGridOptions{nmqMultiSelect});
  grid->PrintTitle = QStringLiteral("Orte");
  focus(1, cName);
  // focus() selects exactly one row. With one selected row, printing takes all rows.
  EXPECT_EQ(grid->SelectedCount(), 1);
  QString html = grid->PrintHtml();
  EXPECT_TRUE(html.contains("Zora") && html.contains("Gustav") && html.contains("<h3>Orte</h3>")) << "one row prints all";
  // This adds row 3 (Bert in ID order) to row 1 (Änne). With two rows selected, only they are
  // printed.
  grid->View()->selectionModel()->select(grid->View()->model()->index(3, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(grid->SelectedCount(), 2);
  html = grid->PrintHtml();
  EXPECT_TRUE(html.contains("Änne") && html.contains("Bert"));
  EXPECT_FALSE(html.contains("Zora"));

  const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
  // The dialog handler sends the printer's output to a PDF file and checks that the document name
  // is the print title. It then accepts the dialog.
  ui->queueDialog([&](QDialog &dialog) {
    auto *print = dynamic_cast<QPrintDialog *>(&dialog);
    print->printer()->setOutputFormat(QPrinter::PdfFormat);
    print->printer()->setOutputFileName(pdf);
    EXPECT_EQ(print->printer()->docName(), "Orte");
    return int(mrOk);
  });
  grid->Print();
  // A file above 500 bytes shows that the rows were really written.
  EXPECT_GT(QFileInfo(pdf).size(), 500);
}

TEST_F(GridDb, PrintDialogCancelledPrintsNothing) {
  // The one recorded dialog is the print dialog itself, which the unattended default closes.
  grid->Print();  // no answer queued: the unattended default cancels
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records().first().objectName, "PrintDialog");
}

// The layout text of the round trip, byte for byte.
QString goldenLayout() {
  // If the fixture file is missing, the result is an empty string. The comparisons then fail
  // instead of crashing.
  QFile file(QStringLiteral(NMQ_FIXTURES "/grid/s17_layout.ini"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST_F(GridDb, LayoutTextRoundTripsOnARealGrid) {
  // Moving NAME to index 0 renumbers the columns to NAME, ID, CITY, AMOUNT. So Columns(1) is ID, 2
  // is CITY and 3 is AMOUNT.
  grid->Columns(cName)->SetIndex(0);
  grid->Columns(0)->SetCaption(QStringLiteral("Nachname"));
  grid->Columns(0)->SetWidth(120);
  grid->Columns(1)->SetVisible(false);
  grid->SetSortOrderByField(QStringLiteral("NAME"), soDescending, false);
  grid->DoAddGroupColumn(2);
  grid->DoAddFooterSumme(grid->Columns(3), skSum, QStringLiteral("0.00"));
  EXPECT_EQ(grid->LayoutText(), goldenLayout());

  // A fresh grid with the default columns takes the golden text. Writing it out again must give
  // the same bytes, captions, grouping and footer.
  TnmqDBGrid *other = makeGrid();
  other->SetLayoutText(goldenLayout());
  EXPECT_EQ(other->LayoutText(), goldenLayout());
  EXPECT_EQ(other->Columns(0)->Caption(), "Nachname");
  EXPECT_EQ(other->GroupColumnCount(), 1);
  EXPECT_EQ(other->FooterText(3), grid->FooterText(3));
  delete other;
}

TEST_F(GridDb, LayoutOfAnotherFormatOrEmptyIsNotApplied) {
  // The warnings sent while this object lives are collected in its lines.
  WarningLines warnings;
  const QString before = grid->LayoutText();
  // The header names another view type, so the text is rejected with a warning. An empty list is
  // rejected with a second warning.
  grid->SetLayoutText(QStringLiteral("[frmX.gGrt: TcxGridDBTableView]\r\nVersion=1\r\n"));
  TStringList empty;
  grid->RestoreLayoutFromList(&empty, QStringLiteral("s17_Layout"));
  EXPECT_EQ(grid->LayoutText(), before);
  ASSERT_EQ(warnings.lines.size(), 2);
  EXPECT_TRUE(warnings.lines[0].startsWith("TnmqDBGrid : Layout in fremdem Format wird nicht gesetzt s17_Layout"));
  EXPECT_TRUE(warnings.lines[1].startsWith("leeres Layout wird nicht gesetzt s17_Layout"));
}

TEST_F(GridDb, LayoutInTheIniFileKeepsOtherSections) {
  const QString file = dir.filePath(QStringLiteral("grid.ini"));
  QFile ini(file);
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // [Other] belongs to someone else. gGrt_Col_OLD is a stale column section of this grid, which
  // storing must drop.
  ini.write("[Other]\r\nKey=1\r\n[gGrt_Col_OLD]\r\nIndex=5\r\n");
  ini.close();
  grid->SetIniFileName(file);
  grid->Columns(cCity)->SetWidth(99);
  // The stored width of 99 is read back by a second grid that uses the same file.
  grid->StoreLayoutToIni();
  TnmqDBGrid *other = makeGrid();
  other->SetIniFileName(file);
  other->RestoreLayoutFromIni();
  EXPECT_EQ(other->Columns(cCity)->Width(), 99);
  delete other;
  // The same QFile object was closed above and is reopened here to read what the grid wrote.
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(ini.readAll());
  EXPECT_TRUE(text.startsWith("[Other]\r\nKey=1\r\n"));
  EXPECT_FALSE(text.contains("gGrt_Col_OLD"));
}

TEST_F(GridDb, OldLayoutIsConvertedWithItsMessages) {
  // The option is set first, so that FitColumnsInGrid=0 in the old layout can be seen clearing it.
  grid->SetnmqGridOptions(grid->nmqGridOptions() + TNmqGridOptions{nmqFitColumnsInGridActive});
  WarningLines warnings;
  TStringList list;
  // The sections use the old backslash paths. Font=x is expected to pass silently. Each other odd
  // entry should give one warning, in the order of the text: the unknown key, the band section,
  // the non-numeric indexes, the unknown column, and the stray line.
  list.SetText(QStringLiteral(
      "[\\s17_Layout]\nShowGroupPanel=1\nFitColumnsInGrid=0\nFont=x\nBogus=1\n\n"
      "[\\s17_Layout\\Band\\Band1]\nWidth=3\n\n"
      "[\\s17_Layout\\Columns\\s17_Layout_Col_CITY]\nCaption=Stadt\nWidth=77\nIndex=0\nGroupIndex=x\nColIndex=a\n\n"
      "[\\s17_Layout\\Columns\\s17_Layout_Col_GONE]\nWidth=5\n\n"
      "stray\n"));
  grid->RestoreLayoutFromList(&list, QStringLiteral("s17_Layout"));
  EXPECT_EQ(grid->Columns(0)->FieldName(), "CITY");
  EXPECT_EQ(grid->Columns(0)->Caption(), "Stadt");
  EXPECT_EQ(grid->Columns(0)->Width(), 77);
  EXPECT_TRUE(grid->GroupByBoxVisible());
  EXPECT_FALSE(grid->nmqGridOptions().Contains(nmqFitColumnsInGridActive));
  QStringList texts;
  // Each warning is cut at " .gGrt", so only its leading message part is compared.
  for (const QString &line : warnings.lines) texts << line.section(QStringLiteral(" .gGrt"), 0, 0);
  EXPECT_EQ(texts, QStringList({"TnmqDBGrid.LoadOldLayout : unerwartetes Schluesselwort : Bogus",
                                "TnmqDBGrid.LoadOldLayout : es werden keine Grids mit mehreren Baendern unterstuetzt",
                                "TnmqDBGrid.LoadOldLayout : kein IntegerWert fuer GruppenIndex : x",
                                "TnmqDBGrid.LoadOldLayout : kein IntegerWert fuer ColIndex : a",
                                "TnmqDBGrid.LoadOldLayout : Die Spalte 'GONE' wurde nicht in der aktuellen Spaltenliste gefunden",
                                "TnmqDBGrid.LoadOldLayout : unerwartetes token : stray"}));
  TStringList broken;
  // The column section lacks its closing bracket. This gives exactly one warning, about finding
  // the column.
  broken.SetText(QStringLiteral("[\\s17_Layout]\n\n[\\s17_Layout\\Columns\\s17_Layout_Col_NAME\nWidth=1\n"));
  warnings.lines.clear();
  grid->LoadOldLayout(&broken);
  ASSERT_EQ(warnings.lines.size(), 1);
  EXPECT_TRUE(warnings.lines[0].startsWith("TnmqDBGrid.LoadOldLayout : Fehler beim Ermitteln der Spalte, schliessende Klammer fehlt"));
}

TEST_F(GridDb, AnInvalidModeRaisesAndStaysStored) {
  try {
    // 5 is outside the modes. The setter raises, but as the last check shows, the value stays
    // stored.
    grid->SetnmqGridModus(5);
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "InternalError : TnmqDBGrid.SetnmqGridModus : _nmqGridModus ungueltig ");
  }
  EXPECT_EQ(int(grid->nmqGridModus()), 5);
}

TEST_F(GridDb, DisablingAndEnablingRestoreColourAndReadOnly) {
  // The disabled background colour is read from a global setting, given in decimal.
  setGlo("GloColor_Ctrl_Disable_Back", QStringLiteral("12632256"));  // 0xC0C0C0
  grid->SetnmqGridModus(nmqEditGrid);
  const TColor before = widgetColor(grid->View());
  // Disabling forces read-only and turns off editing.
  grid->SetControlEnabled(false);
  EXPECT_FALSE(grid->bCtrlEnabled);
  EXPECT_TRUE(grid->nmqGridOptions().Contains(nmqReadOnly));
  EXPECT_FALSE(grid->ViewSettings().data.Editing);
  EXPECT_EQ(widgetColor(grid->View()), 0xC0C0C0);
  // Enabling restores the read-only state held before disabling. In edit mode that state was not
  // read-only, so editing comes back along with the original colour.
  grid->SetControlEnabled(true);
  EXPECT_TRUE(grid->bCtrlEnabled);
  EXPECT_FALSE(grid->nmqGridOptions().Contains(nmqReadOnly)) << "the read-only state of the first call";
  EXPECT_TRUE(grid->ViewSettings().data.Editing);
  EXPECT_EQ(widgetColor(grid->View()), ColorToRGB(before));
}

TEST_F(GridDb, ModelsPassTheModelTester) {
  grid->SetSortOrderByField(QStringLiteral("NAME"), soAscending, false);
  grid->DoAddGroupColumn(cCity);
  grid->DoAddGroupSumme(cAmount, skSum);
  TnmqGridParts &parts = grid->Parts();
  // With Fatal reporting, each tester checks every later change signal of its model. The
  // regrouping, expanding, filtering and post below all run under their watch.
  QAbstractItemModelTester data(parts.dataModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester sorted(parts.sortProxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester grouped(parts.groupModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
  grid->DoAddGroupColumn(cName);
  grid->ExpandAllGroups();
  grid->ClearGrouping();
  grid->ToggleAutoFilter();
  grid->SetAutoFilterText(cName, QStringLiteral("a"));
  ds.locate(QStringLiteral("ID"), QStringLiteral("03"));
  ds.asString(QStringLiteral("NAME"), QStringLiteral("Anton"));
  ds.post();
  // After the post, the focused row shows the new name, so the models followed the change.
  EXPECT_EQ(cell(grid->FocusedRecordIndex(), cName), "Anton");
}

TEST_F(GridDb, ObjectsUnderTheGridDoNotGrowWithRows) {
  BigGrid big;
  ASSERT_NO_FATAL_FAILURE(openBig(big));
  std::unique_ptr<TnmqDBGrid> &bigGrid = big.grid;
  // Both grids are sorted, grouped, expanded and painted in the same way, so any per-row objects
  // would show up as a larger child count on the big grid.
  for (TnmqDBGrid *g : {grid, bigGrid.get()}) {
    g->SetSortOrderByField(QStringLiteral("NAME"), soAscending, false);
    g->DoAddGroupColumn(cCity);
    g->ExpandAllGroups();
    // grab() paints the widget, so objects made only while painting are counted as well.
    g->grab();
  }
  // The big grid shows 999 rows: the ten plus IDs 11 to 999.
  EXPECT_EQ(bigGrid->Count(), 999);
  EXPECT_EQ(bigGrid->findChildren<QObject *>().size(), grid->findChildren<QObject *>().size());
}


// ---- Shown rows, the focused row, posts --------------------------------------------------

TEST_F(GridDb, SearchRunsOverTheShownRowsInTheirOrder) {
  // In descending name order Gustav is row 2, after Zora and O'Brien.
  grid->SetSortOrderByField(QStringLiteral("NAME"), soDescending, false);
  focus(2, cName);  // Gustav, the dataset's last record
  scriptSearch(ui.ui(), QStringLiteral("*r"));
  grid->Search();
  // "*r" matches Frida first and then Dora, going by the shown descending order and not the
  // dataset's ID order.
  EXPECT_EQ(current("NAME"), "Frida") << "the next shown row, not the dataset's next record";
  grid->SearchNext();
  EXPECT_EQ(current("NAME"), "Dora");
  EXPECT_TRUE(boxes().isEmpty());

  ui->clear();
  grid->ClearSortOrder();
  grid->ToggleAutoFilter();
  // Only Zora and Dora are shown, so Bert is outside the rows the search visits.
  grid->SetAutoFilterText(cName, QStringLiteral("RA"));  // Zora, Dora
  focus(0, cName);
  scriptSearch(ui.ui(), QStringLiteral("Bert"));
  grid->Search();
  EXPECT_EQ(boxes(), QStringList{"'Bert' wurde nicht gefunden."}) << "a hidden row is not found";
  EXPECT_EQ(current("NAME"), "Zora");
  EXPECT_EQ(grid->FocusedRecordIndex(), 0);
}

TEST_F(GridDb, DeleteAndEditActOnTheFocusedRowOrNotAtAll) {
  QStringList seen;
  // Both handlers set done to true and record the name of the current record at the moment they
  // run.
  grid->OnBeforeDelEntry = [&](QObject *, bool &done) {
    seen << QStringLiteral("del ") + current("NAME");
    done = true;
  };
  grid->OnBeforeEditEntry = [&](QObject *, bool &done) {
    seen << QStringLiteral("edit ") + current("NAME");
    done = true;
  };
  grid->ToggleAutoFilter();
  grid->SetAutoFilterText(cName, QStringLiteral("RA"));  // Zora, Dora
  focus(1, cName);
  // SetRecNo(4) moves the dataset to Bert, who is hidden by the filter. Delete and edit still act
  // on Dora, the focused row, and the handlers see her as current.
  cds.SetRecNo(4);  // the cursor on the hidden Bert
  ASSERT_EQ(current("NAME"), "Bert");
  grid->DoDelEntry();
  grid->DoEditEntry();
  EXPECT_EQ(seen, QStringList({"del Dora", "edit Dora"}));

  seen.clear();
  grid->SetAutoFilterText(cName, QStringLiteral("Bert"));
  ds.locate(QStringLiteral("ID"), QStringLiteral("04"));
  ASSERT_TRUE(grid->FocusedNode().isValid());
  // Bert is the focused row and leaves the filter, so no focused node is left. Delete and edit
  // then call neither handler.
  grid->SetAutoFilterText(cName, QStringLiteral("RA"));  // the focused Bert goes
  ASSERT_FALSE(grid->FocusedNode().isValid());
  grid->DoDelEntry();
  grid->DoEditEntry();
  EXPECT_TRUE(seen.isEmpty()) << seen.join(", ").toStdString();
}

TEST_F(GridDb, APostMovesItsRecordAloneAndGroupsStayOpen) {
  grid->SetSortOrderByField(QStringLiteral("NAME"), soAscending, false);
  QAbstractItemModel *model = grid->View()->model();
  int resets = 0;
  // Counting resets shows whether a post rebuilds the whole model.
  QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  ds.locate(QStringLiteral("ID"), QStringLiteral("04"));
  ds.asString(QStringLiteral("NAME"), QStringLiteral("Xaver"));
  // The counter is zeroed after asString, so only the post itself is measured.
  resets = 0;
  ds.post();
  EXPECT_EQ(resets, 0);
  // Bert, renamed Xaver, moves alone to the place after O'Brien without a model reset.
  EXPECT_EQ(names(), QStringList({"Änne", "anton", "Carla", "Dora", "Emil", "Frida", "Gustav", "O'Brien", "Xaver", "Zora"}));
  EXPECT_EQ(cell(grid->FocusedRecordIndex(), cName), "Xaver") << "the posted record keeps the focus";

  grid->ToggleAutoFilter();
  grid->SetAutoFilterText(cName, QStringLiteral("a"));
  ds.locate(QStringLiteral("ID"), QStringLiteral("07"));
  ds.asString(QStringLiteral("NAME"), QStringLiteral("Doris"));
  // Doris has no "a", so the post takes her out of the auto-filter's rows.
  ds.post();
  EXPECT_FALSE(names().contains("Doris")) << "a record that no longer passes the auto-filter leaves";
  grid->RemoveUserFilters();

  grid->DoAddGroupColumn(cCity);
  const auto group = [&](int row) { return model->index(row, 0); };
  // Row 3 is Köln. Moving Gustav (10) to Bonn takes Köln from 4 to 3 rows and Bonn from 3 to 4.
  grid->View()->expand(group(3));  // Köln
  ds.locate(QStringLiteral("ID"), QStringLiteral("10"));
  ds.asString(QStringLiteral("CITY"), QStringLiteral("Bonn"));
  ds.post();
  EXPECT_EQ(group(2).data().toString(), "Ort : Bonn (4 Einträge)");
  EXPECT_EQ(group(3).data().toString(), "Ort : Köln (3 Einträge)");
  EXPECT_TRUE(grid->View()->isExpanded(group(3))) << "an open group stays open";
  EXPECT_FALSE(grid->View()->isExpanded(group(0))) << "a closed one stays closed";
}

TEST_F(GridDb, APostInASortedGridShowsEveryRowInItsNewPlace) {
  grid->SetnmqGridOptions(grid->nmqGridOptions() + TNmqGridOptions{nmqMultiSelect});
  grid->SetSortOrderByField(QStringLiteral("NAME"), soAscending, false);
  grid->DoAddFooterSumme(grid->Columns(cAmount), skSum, QStringLiteral("0.00"));
  QTreeView *view = grid->View();
  QAbstractItemModel *model = view->model();
  // The cursor is moved on the dataset itself, to Bert at sorted row 2. Row 7, Gustav, is added to
  // the selection.
  cds.Locate(QStringLiteral("ID"), QStringLiteral("04"), {});  // Bert, row 2
  view->selectionModel()->select(model->index(7, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_EQ(cell(7, cName), "Gustav");
  grid->grab();
  ds.asString(QStringLiteral("NAME"), QStringLiteral("Xaver"));
  ds.asInteger(QStringLiteral("AMOUNT"), 14);
  // Renaming to Xaver moves the record to row 8. The amount changes from 4 to 14, so the sum goes
  // from 55.75 to 65.75.
  ds.post();
  EXPECT_EQ(names(), QStringList({"Änne", "anton", "Carla", "Dora", "Emil", "Frida", "Gustav", "O'Brien", "Xaver", "Zora"}));
  EXPECT_EQ(grid->FocusedRecordIndex(), 8);
  EXPECT_EQ(current("ID"), "04");
  QStringList selected;
  for (const QModelIndex &row : view->selectionModel()->selectedRows(cName)) selected << row.data().toString();
  selected.sort();
  EXPECT_EQ(selected, QStringList({"Gustav", "Xaver"})) << "the selection follows its records";
  EXPECT_EQ(grid->FooterText(cAmount), "65,75");
  // The rows painted after the post must match a paint after a full layout of the view.
  const QImage shown = grid->grab().toImage();
  view->doItemsLayout();
  EXPECT_EQ(shown, grid->grab().toImage()) << "the rows show as a full layout of the view shows them";
}

TEST_F(GridDb, APostLaysOutAndSignalsTheSameOnAThousandRowsAsOnTen) {
  BigGrid big;
  ASSERT_NO_FATAL_FAILURE(openBig(big));
  // Full layouts of the view, and the group model's moves and other changes
  // of its rows, for one post and the paint after it.
  const auto postCost = [](TnmqDBGrid &g, TnmqDatasource &source) {
    g.SetSortOrderByField(QStringLiteral("NAME"), soAscending, false);
    g.DoAddFooterSumme(g.Columns(cAmount), skSum, QStringLiteral("0.00"));
    g.grab();
    auto *view = static_cast<TnmqGridView *>(g.View());
    // This is the count of full layouts so far. Only the growth across the post is returned.
    const int layouts = view->FullLayouts();
    int moves = 0, others = 0;
    QAbstractItemModel *model = view->model();
    const auto other = [&] { ++others; };
    QObject::connect(model, &QAbstractItemModel::rowsMoved, [&] { ++moves; });
    QObject::connect(model, &QAbstractItemModel::modelReset, other);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, other);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, other);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, other);
    source.DataSet()->Locate(QStringLiteral("ID"), QStringLiteral("04"), {});
    source.asString(QStringLiteral("NAME"), QStringLiteral("Xaver"));
    source.post();
    g.grab();
    // This disconnects every receiver of the model's signals, among them the counters, which refer
    // to locals of this call.
    QObject::disconnect(model, nullptr, nullptr, nullptr);
    return std::vector<int>{view->FullLayouts() - layouts, moves, others};
  };
  // Each size gives no full layout, one row move and no other row signal.
  EXPECT_EQ(postCost(*grid, ds), std::vector<int>({0, 1, 0}));
  EXPECT_EQ(postCost(*big.grid, big.ds), std::vector<int>({0, 1, 0}));
  EXPECT_EQ(grid->FooterText(cAmount), "55,75");
  // The big amounts are 1 to 999 except that 1 to 10 are replaced by the ten originals. 499500 -
  // 55 + 55.75 = 499500.75.
  EXPECT_EQ(big.grid->FooterText(cAmount), "499500,75");
}

// Posts that move the record to either end, out of the auto-filter's rows
// and into them, empty its value and are reverted, in a flat and in a
// grouped grid: after each the footer's summaries of every kind are those
// of the rows shown, the shown rows are in their order, and a shown current
// record is the focused row.
TEST_F(GridDb, AfterEveryKindOfPostTheFooterAndTheFocusAreThoseOfTheShownRows) {
  // id picks the record. A null name reverts the record's changes instead of posting.
  struct Post {
    const char *id, *name, *amount;  // an empty amount clears it; no name: revert
  };
  // aaron moves first with amount 100. Zylla and Gus lose their "a" and leave the filter. Bertha
  // gains one and enters. Dora's amount is cleared, and 04 is reverted. Frida becomes Aaa.
  const Post posts[] = {{"03", "aaron", "100"}, {"01", "Zylla", "-5"}, {"10", "Gus", "50"},
                        {"04", "Bertha", "0"},  {"07", "Dora", ""},    {"04", nullptr, nullptr},
                        {"09", "Aaa", "9"}};
  for (const bool grouped : {false, true}) {
    // Each pass starts again from the ten rows. The table is emptied and the insert lines of
    // kSchema are run again, then the data is reloaded and the grid rebuilt.
    ASSERT_EQ(connection->exec_script(QStringLiteral("delete from GRT;\r\n") + kSchema.mid(kSchema.indexOf(QStringLiteral("insert")))).toStdString(), "");
    ASSERT_EQ(data_request(connection.get(), &ds, QStringLiteral("select * from GRT order by ID")), 0);
    delete grid;
    grid = makeGrid();
    grid->SetSortOrderByField(QStringLiteral("NAME"), soAscending, false);
    if (grouped) grid->DoAddGroupColumn(cCity);
    // Five summaries of every kind are put on the amount column, each formatted with two decimals.
    for (const TnmqSummaryKind kind : {skSum, skMin, skMax, skCount, skAverage})
      grid->DoAddFooterSumme(grid->Columns(cAmount), kind, QStringLiteral("0.00"));
    grid->ToggleAutoFilter();
    grid->SetAutoFilterText(cName, QStringLiteral("a"));
    if (grouped) grid->View()->expandAll();
    grid->grab();
    for (const Post &post : posts) {
      const std::string step = std::string(grouped ? "grouped, " : "flat, ") + post.id + " " + (post.name ? post.name : "reverted");
      ASSERT_TRUE(cds.Locate(QStringLiteral("ID"), QString::fromLatin1(post.id), {})) << step;
      if (post.name) {
        ds.asString(QStringLiteral("NAME"), QString::fromLatin1(post.name));
        ds.asString(QStringLiteral("AMOUNT"), QString::fromLatin1(post.amount));
        ds.post();
      } else {
        cds.RevertRecord();
      }
      grid->grab();
      // This is the footer as kept up after the post. It must equal the footer that UpdateFooter
      // recomputes from the shown rows.
      const QString footer = grid->FooterText(cAmount);
      grid->Parts().UpdateFooter();
      EXPECT_EQ(footer, grid->FooterText(cAmount)) << step;
      // The shown rows: those whose name holds an "a", by name.
      QStringList shown, expected;
      for (int r = 0; r < grid->Count(); ++r)
        shown << grid->Parts().dataModel->Text(grid->Parts().sortProxy->SourceRow(r), cName);
      for (int r = 0; r < grid->Parts().dataModel->rowCount(); ++r)
        if (grid->Parts().dataModel->Text(r, cName).contains(QLatin1Char('a'), Qt::CaseInsensitive))
          expected << grid->Parts().dataModel->Text(r, cName);
      // Flat rows follow the German, case-blind name order. A stable sort keeps equal names in
      // model order. Grouped rows interleave by city, so only the set of names is compared.
      if (!grouped) {
        QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(expected.begin(), expected.end(), collator);
        EXPECT_EQ(shown, expected) << step;
      } else {
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected) << step;
      }
      // The focused row is the current record, where it is shown.
      if (current("NAME").contains(QLatin1Char('a'), Qt::CaseInsensitive)) {
        EXPECT_EQ(grid->View()->currentIndex().siblingAtColumn(cName).data().toString(), current("NAME")) << step;
      }
    }
  }
}

TEST_F(GridDb, AmountsShowByTheirFieldsDisplayFormatUnderARightAlignedCaption) {
  auto *amount = qobject_cast<TNumericField *>(cds.FieldByName(QStringLiteral("AMOUNT")));
  ASSERT_NE(amount, nullptr);
  // With a German locale "#,##0.00" gives "1,50". The alignment checks below show the amount cells
  // and header are right-aligned, while the name header sets no alignment.
  amount->SetDisplayFormat(QStringLiteral("#,##0.00"));
  EXPECT_EQ(QStringList({cell(0, cAmount), cell(1, cAmount), cell(2, cAmount)}),
            QStringList({"1,50", "2,00", "3,25"}));
  QAbstractItemModel *model = grid->View()->model();
  const auto horizontal = [](const QVariant &alignment) { return alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask; };
  EXPECT_EQ(horizontal(model->index(0, cAmount).data(Qt::TextAlignmentRole)), Qt::AlignRight);
  EXPECT_EQ(horizontal(model->headerData(cAmount, Qt::Horizontal, Qt::TextAlignmentRole)), Qt::AlignRight);
  EXPECT_FALSE(model->headerData(cName, Qt::Horizontal, Qt::TextAlignmentRole).isValid());

  // An editor starts from the value's own text and writes it back.
  grid->SetnmqGridModus(nmqEditGrid);
  // "1234,5" is read with a decimal comma and shown by the display format as "1.234,50".
  ASSERT_TRUE(model->setData(model->index(0, cAmount), QStringLiteral("1234,5"), Qt::EditRole));
  EXPECT_EQ(cell(0, cAmount), "1.234,50");
  grid->View()->setCurrentIndex(model->index(0, cAmount));
  grid->View()->edit(model->index(0, cAmount));
  auto *editor = qobject_cast<QLineEdit *>(grid->View()->indexWidget(model->index(0, cAmount)));
  ASSERT_NE(editor, nullptr);
  // The editor shows the value's own text, not the formatted one.
  EXPECT_EQ(editor->text(), "1234,5");
  editor->setText(QStringLiteral("99,9"));
  // Moving the current index off the cell commits the editor's text.
  grid->View()->setCurrentIndex(model->index(1, cAmount));  // leaves the cell: the value is written
  EXPECT_TRUE(boxes().isEmpty());
  EXPECT_EQ(cell(0, cAmount), "99,90");
}

TEST_F(GridDb, AValueOrAPostThatRaisesLeavesTheRowAsItWas) {
  grid->SetnmqGridModus(nmqEditGrid);
  QAbstractItemModel *model = grid->View()->model();
  // A value that cannot be parsed raises. The dataset goes back to browse, and the cell keeps its
  // unformatted "1,5".
  EXPECT_ANY_THROW(model->setData(model->index(0, cAmount), QStringLiteral("abc"), Qt::EditRole));
  EXPECT_EQ(cds.State(), dsBrowse);
  EXPECT_EQ(cell(0, cAmount), "1,5");

  // The hook raises on every post, so the edit is dropped and no change is counted.
  cds.BeforePost = [](TDataSet *) { throw EDatabaseError(QStringLiteral("Nicht erlaubt")); };
  EXPECT_ANY_THROW(model->setData(model->index(1, cName), QStringLiteral("Xaver"), Qt::EditRole));
  EXPECT_EQ(cds.State(), dsBrowse);
  EXPECT_EQ(cell(1, cName), "Änne");
  EXPECT_EQ(cds.ChangeCount(), 0);
  cds.BeforePost = nullptr;
  // The row takes the next value.
  ASSERT_TRUE(model->setData(model->index(1, cName), QStringLiteral("Xaver"), Qt::EditRole));
  EXPECT_EQ(cell(1, cName), "Xaver");
}

TEST_F(GridDb, AGridWithoutDatasourceIsNotUsable) {
  // The bare grid has a column but no datasource. IsGridOk returns -1 for it and 0 for the
  // fixture's grid.
  TnmqDBGrid bare;
  bare.AddColumn(QStringLiteral("NAME"));
  EXPECT_EQ(bare.IsGridOk(), -1);
  EXPECT_EQ(grid->IsGridOk(), 0);
  WarningLines warnings;
  // Without a datasource, grouping does nothing and sends one warning. Width and focus queries
  // return -1.
  bare.DoAddGroupColumn(0);
  EXPECT_EQ(bare.GroupColumnCount(), 0);
  EXPECT_EQ(bare.CalcOptWidthColumn(0), -1);
  EXPECT_EQ(bare.FocusedColumnIndex(), -1);
  ASSERT_EQ(warnings.lines.size(), 1);
  EXPECT_TRUE(warnings.lines[0].startsWith("DoAddGroupColumn : StatusIntern <> 0"));
}

TEST_F(GridDb, LayoutTextLeavesTheColumnNamesAlone) {
  // The layout section names come from the field name. The column's object name is left unchanged.
  grid->Columns(cName)->setObjectName(QStringLiteral("colName"));
  const QString text = grid->LayoutText();
  EXPECT_TRUE(text.contains("[s17_Layout_Col_NAME]"));
  EXPECT_EQ(grid->Columns(cName)->objectName(), "colName");
}

// ---- Whole numbers --------------------------------------------------------------------------

// Twelve rows whose whole-number column (INTEGER: Largeint fields) holds 1
// to 12, inserted in the order a text sort would give them.
class GridNumbers : public GridDb {
 protected:
  // N holds 1 to 12 inserted as 1, 10, 11, 12, 2 and so on. So ID order is text order, and only a
  // numeric sort gives 1 to 12.
  void SetUp() override {
    GridDb::SetUp();
    QString script = QStringLiteral("create table NUMS (ID integer primary key, N integer);\r\n");
    const int textOrder[] = {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 12; ++i)
      script += QStringLiteral("insert into NUMS values (%1, %2);\r\n").arg(i + 1).arg(textOrder[i]);
    ASSERT_EQ(connection->exec_script(script).toStdString(), "");
    numsDs.SetDataSet(&numsCds);
    numsDs.nmqStandardFieldParams()->Enabled = false;
    numsCds.SetRemoteServer(connection.get());
    ASSERT_EQ(data_request(connection.get(), &numsDs, QStringLiteral("select * from NUMS order by ID")), 0);
    // The assertion checks that the integer column arrives as a Largeint field.
    ASSERT_EQ(numsCds.FieldByName(QStringLiteral("N"))->DataType(), ftLargeint);
    nums = std::make_unique<TnmqDBGrid>();
    nums->AddColumn(QStringLiteral("ID"));
    nums->AddColumn(QStringLiteral("N"));
    nums->SetnmqGridModus(nmqShowGrid);
    nums->SetDatasource(&numsDs);
    nums->InitForForm(true);
  }
  // Returns column N of each shown row, in shown order.
  QStringList numbers() const {
    QStringList list;
    for (int r = 0; r < nums->Count(); ++r) list << nums->View()->model()->index(r, 1).data().toString();
    return list;
  }

  TnmqClientDataSet numsCds;
  TnmqDatasource numsDs;
  std::unique_ptr<TnmqDBGrid> nums;
};

TEST_F(GridNumbers, WholeNumbersSortAlignAndSumAsNumbers) {
  nums->SetSortOrderByField(QStringLiteral("N"), soAscending, false);
  EXPECT_EQ(numbers(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
  const QVariant align = nums->View()->model()->index(0, 1).data(Qt::TextAlignmentRole);
  EXPECT_EQ(align.value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
  // The sum is accepted without a box because the field is numeric. 1 + 2 + … + 12 = 78.
  nums->DoAddFooterSumme(nums->Columns(1), skSum);
  EXPECT_TRUE(boxes().isEmpty());
  EXPECT_EQ(nums->FooterText(1), "78");
  nums->ClearSortOrder();
  // Groups follow numeric order, so row 2 is N=3. It holds one record and uses the singular
  // caption.
  nums->DoAddGroupColumn(1);
  QAbstractItemModel *model = nums->View()->model();
  EXPECT_EQ(model->index(2, 0).data().toString(), "N : 3 (1 Eintrag)") << "groups in numeric order";
}

}  // namespace
