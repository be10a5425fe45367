// The selection dialog of a lookup run on the embedded engine: columns
// after the definition, grid and tree mode, the refused choice of a row
// that may not be chosen, multi-select with its implicit selection, the
// active/inactive display filter, the drop-down keys, the filter grid
// above the list and the freeing of the one instance.
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeView>
#include <memory>

#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/panels.h"
#include "controls/small_controls.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/match_control.h"
#include "forms/match_dialog.h"
#include "foundation/context.h"
#include "foundation/fb_rights.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "tests/forms/forms_db_fixture.h"
#include "tests/raising_scroll.h"
#include "tests/warning_lines.h"

namespace {

// Four rows of the same SKZ. Only Anton is VIP, Berta may not be chosen (AUSWAHL 0), and Caesar is
// deleted (-1) with the quoted code O'B. Anton and Berta are top-level tree nodes (TV_OWN -1), and
// Caesar and Dora hang under SID 1.
const QString kSchema = QStringLiteral(
    "create table KVD_A0101 (ID varchar2(32), SID integer primary key, SKZ integer, CODE varchar2(10), BEZ varchar2(40), "
    "KURZB varchar2(10), VIP integer, SUCHB varchar2(40), BESCHREIBUNG varchar2(200), DELETED integer, "
    "AUSWAHL integer, TV_OWN integer, TV_POS integer, TV_IMG integer);\r\n"
    "insert into KVD_A0101 values ('1', 1, 6, 'A', 'Anton', 'An', 1, 'ANT', 'erster', 0, 1, -1, 1, 0);\r\n"
    "insert into KVD_A0101 values ('2', 2, 6, 'B', 'Berta', 'Be', 0, 'BER', 'zweiter', 0, 0, -1, 2, 0);\r\n"
    "insert into KVD_A0101 values ('3', 3, 6, 'O''B', 'Caesar', 'Ca', 0, 'CAE', 'dritter', -1, 1, 1, 1, 0);\r\n"
    "insert into KVD_A0101 values ('4', 4, 6, 'D', 'Dora', 'Do', 0, 'DOR', 'vierter', 0, 1, 1, 2, 0);\r\n");

// Every test configures mc, which searches KVD_A0101 by BEZ and returns SID. The dialog is one
// shared instance, reached through MatchDialog() and freed in TearDown.
class MatchDialogTest : public FormsDbTest {
 protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    // Creates the message output, which FreeWinIO removes again in TearDown.
    CreateWinIO();
    openDatabase(kSchema);
    mc.SetConnection(connection.get());
    mc.RefTableName = QStringLiteral("KVD_A0101");
    mc.SearchField = QStringLiteral("BEZ");
    mc.ResultFields = QStringLiteral("SID");
    mc.VIPSearch = false;
  }
  void TearDown() override {
    // The dialog is freed before the message output, the reverse of the order in SetUp.
    FreeMatchDialog();
    FreeWinIO();
    FormsDbTest::TearDown();
  }
  // The candidates of sql fetched into a fresh dialog, as a run does.
  TfrmMatchDlg *fill(const QString &sql) {
    // Frees the previous dialog, so columns and marks from an earlier definition cannot carry
    // over.
    FreeMatchDialog();
    // Creates the dialog for mc. The data source it answers is the one filled below.
    TnmqDatasource *ds = PrepareDialog(&mc);
    MatchDialog()->cdsMatch->SetRemoteServer(connection.get());
    // data_request answers 0 when the statement ran and the rows were fetched.
    EXPECT_EQ(data_request(connection.get(), ds, sql), 0);
    mc.SetResultDataSource(ds);
    // The views are attached only after mc knows the result data source they show.
    AttachDialogViews(&mc);
    return MatchDialog();
  }
  TfrmMatchDlg *open(const QString &sql, const QString &search = {}) {
    TfrmMatchDlg *dialog = fill(sql);
    // Arguments: the search text, drop-down mode off, a width of 0 and no drop-down host.
    InitMatchDialog(search, false, 0, nullptr);
    return dialog;
  }
  // Multi-select keeps its marks in the column named here, which the queries select as a constant
  // 0.
  void multi() {
    mc.SetMultiSelable(true);
    mc.MultiSelActive = true;
    mc.MultiSelFieldName = QStringLiteral("MULTI_SEL_KZ");
  }
  // Panel 0 holds the record position, 1 the count of marked rows, and 2 the active/inactive mode.
  QString status(TfrmMatchDlg *dialog, int panel) { return dialog->statusbar1->PanelText(panel); }
  // Sent straight to the widget, so no window has to have the focus.
  static void press(QWidget *target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
  }
  // The marks in SID order; the candidates' own column never changes.
  QString marks(TfrmMatchDlg *dialog) {
    QString text;
    TDataSet *data = dialog->dsMatch->DataSet();
    // Saves the current row, so walking the rows does not move the focus.
    dialog->dsMatch->saveRecno();
    for (data->First(); !data->Eof(); data->Next()) {
      // Marks are read from mc in query order (by SID). The MULTI_SEL_KZ column must stay "0" and
      // the data set unchanged, which shows that marks are never written into the rows.
      text += mc.CurrentRowMarked(data) ? QLatin1Char('1') : QLatin1Char('0');
      EXPECT_EQ(data->FieldByName(mc.MultiSelFieldName)->AsString(), QStringLiteral("0"));
    }
    dialog->dsMatch->resetRecno();
    EXPECT_EQ(dialog->cdsMatch->ChangeCount(), 0);
    return text;
  }

  // Runs the dialog as a person sees it: shown and laid out, then check,
  // then closed with result. Answers ShowMatchDialog's answer.
  bool runShown(const std::function<void(TfrmMatchDlg *)> &check, int result = mrCancel) {
    ui->queueDialog([&](QDialog &d) {
      // Shown and laid out before the check, so the filter grid, the scroll bars and the widths
      // exist.
      d.show();
      QCoreApplication::processEvents();
      check(static_cast<TfrmMatchDlg *>(&d));
      d.done(result);
      return d.result();
    });
    // ShowMatchDialog answers true only for a dialog that closes with mrOk.
    return ShowMatchDialog(QString());
  }
  // Types text into the filter grid's first row as its cell editor does.
  static void typeFilter(TfrmMatchDlg *dialog, const char *field, const QString &text) {
    // The ASSERTs return from this helper only; a missing column or a refused edit still fails the
    // test.
    const TnmqGridColumn *column = dialog->gMatchFilterGrid->FindColumnByFieldName(QString::fromLatin1(field), true);
    ASSERT_TRUE(column) << field;
    QAbstractItemModel *model = dialog->gMatchFilterGrid->View()->model();
    // Commits the text into row 0 of the filter model, as the cell editor does when it closes.
    ASSERT_TRUE(model->setData(model->index(0, column->Index()), text, Qt::EditRole)) << field;
    QCoreApplication::processEvents();
    // Editors the rebuilt rows let go of.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The filter cells stand over the list's cells: same room for the rows
  // and the same width for every shown column.
  static void expectAligned(TfrmMatchDlg *dialog, QTreeView *list) {
    const QTreeView *filter = dialog->gMatchFilterGrid->View();
    // Equal viewport widths mean the spacer beside the filter grid makes up for the list's scroll
    // bar.
    EXPECT_EQ(filter->viewport()->width(), list->viewport()->width());
    for (int i = 0; i < list->header()->count(); ++i)
      if (!list->header()->isSectionHidden(i)) {
        EXPECT_EQ(filter->header()->sectionSize(i), list->header()->sectionSize(i)) << i;
      }
  }

  TMatchControl mc;
};

// Every column the tests use, in SID order, with the multi-select column as a constant 0.
const QString kAllRows = QStringLiteral(
    "select SID, BEZ, KURZB, CODE, AUSWAHL, TV_OWN, TV_POS, TV_IMG, 0 as MULTI_SEL_KZ from KVD_A0101 order by SID");

TEST_F(MatchDialogTest, ComponentsCarryTheirNames) {
  TfrmMatchDlg *dialog = open(kAllRows);
  for (const char *name : {"gMatch", "tvMatch", "gMatchFilterGrid", "rbVIPEintraege", "rbAlleEintraege", "btnOK",
                           "btnCancel", "btnBeschreibung", "edBeschreibung", "panel_Optionen", "panel_Select",
                           "panelMatchFilterGrid", "panel_MatchGrid", "Edt_Suchbegriff", "dsMatch", "cdsMatch"})
    EXPECT_TRUE(dialog->findChild<QObject *>(QString::fromLatin1(name))) << name;
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Auswahl"));
  // The global accessors answer this dialog's list grid and data source.
  EXPECT_EQ(GetMatchGrid(), dialog->gMatch);
  EXPECT_EQ(GetMatchDataSource(), dialog->dsMatch);
}

// Three labels and three widths cover five fields. Later columns take their field name as caption,
// and width 0 hides KURZB. The unreadable width "breit" and the missing widths become 64. AUSWAHL,
// the selectable column at index 3, and TV_POS are expected hidden.
TEST_F(MatchDialogTest, BuildColumnsFollowsTheDefinition) {
  mc.FieldList = QStringLiteral("BEZ;KURZB;lower(CODE) as CODEL;AUSWAHL;TV_POS");
  mc.ColumnLabelList = QStringLiteral("Bezeichnung;Kurz;Code");
  mc.ColumnWidthList = QStringLiteral("120;0;breit");
  TfrmMatchDlg *dialog = open(QStringLiteral(
      "select SID, BEZ, KURZB, lower(CODE) as CODEL, AUSWAHL, TV_POS from KVD_A0101 order by SID"));
  TnmqDBGrid *grid = dialog->gMatch;
  ASSERT_EQ(grid->ColumnCount(), 5);
  struct Expected {
    const char *field, *caption;
    bool visible;
    int width;
  } expected[] = {{"BEZ", "Bezeichnung", true, 120}, {"KURZB", "Kurz", false, 64}, {"CODEL", "Code", true, 64},
                  {"AUSWAHL", "AUSWAHL", false, 64}, {"TV_POS", "TV_POS", false, 64}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(grid->Columns(i)->FieldName(), QString::fromLatin1(expected[i].field)) << i;
    EXPECT_EQ(grid->Columns(i)->Caption(), QString::fromLatin1(expected[i].caption)) << i;
    EXPECT_EQ(grid->Columns(i)->Visible(), expected[i].visible) << i;
    if (expected[i].visible) {
      EXPECT_EQ(grid->Columns(i)->Width(), expected[i].width) << i;
    }
  }
  // The search field BEZ is column 0 and sorts ascending by default.
  EXPECT_EQ(grid->Columns(0)->SortOrder(), soAscending);
  EXPECT_EQ(dialog->SearchColumnIndex(), 0);
  EXPECT_EQ(dialog->SelectableColumnIndex(), 3);
  EXPECT_EQ(dialog->CheckColumnIndex(), -1);
  EXPECT_EQ(grid->KeyField(), QStringLiteral("SID"));

  // Sorting by another field, descending, moves the sort mark from BEZ to KURZB when the columns
  // are rebuilt.
  mc.SortModus = mtSort_SortField;
  mc.SortFieldName = QStringLiteral("KURZB");
  mc.SortDesc = true;
  dialog->BuildColumns();
  EXPECT_EQ(grid->Columns(0)->SortOrder(), soNone);
  EXPECT_EQ(grid->Columns(1)->SortOrder(), soDescending);
}

// In tree mode the tree list replaces the grid. TV_POS and TV_IMG are hidden, and TV_OWN links
// each row to its parent.
TEST_F(MatchDialogTest, TreeModeShowsTheTreeList) {
  mc.FieldList = QStringLiteral("BEZ;TV_POS;TV_IMG");
  mc.TreeListable = true;
  mc.TreeListActive = true;
  TfrmMatchDlg *dialog = open(kAllRows);
  EXPECT_FALSE(dialog->gMatch->isVisibleTo(dialog));
  EXPECT_TRUE(dialog->tvMatch->isVisibleTo(dialog));
  EXPECT_EQ(dialog->tvMatch->ColumnCount(), 3);
  EXPECT_TRUE(dialog->tvMatch->View()->isColumnHidden(1));
  EXPECT_TRUE(dialog->tvMatch->View()->isColumnHidden(2));
  EXPECT_EQ(dialog->tvMatch->ParentField(), QStringLiteral("TV_OWN"));
  // Anton and Berta at the top, Caesar and Dora under Anton.
  EXPECT_EQ(dialog->tvMatch->View()->model()->rowCount(), 2);
}

// The handler runs without showing the dialog. On the first OK on Berta, isVisible is false and
// firstTry takes the result, which stays 0 because the OK was refused with a box. The second OK,
// on Anton, is accepted.
TEST_F(MatchDialogTest, OkOnARowThatMayNotBeChosenKeepsTheDialogOpen) {
  mc.FieldList = QStringLiteral("BEZ;AUSWAHL");
  TfrmMatchDlg *dialog = open(kAllRows);
  int firstTry = -1;
  ui->queueDialog([&](QDialog &d) {
    dialog->dsMatch->locate(QStringLiteral("SID"), Variant(2));  // Berta, AUSWAHL 0
    d.done(mrOk);
    firstTry = d.isVisible() ? 1 : d.result();
    dialog->dsMatch->locate(QStringLiteral("SID"), Variant(1));
    d.done(mrOk);
    return d.result();
  });
  EXPECT_TRUE(ShowMatchDialog(QString()));
  EXPECT_EQ(firstTry, 0);
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Dieser Eintrag kann nicht ausgewählt werden !")});
  EXPECT_EQ(dialog->dsMatch->asString(QStringLiteral("SID")), QStringLiteral("1"));
}

// AllSelectable overrides AUSWAHL, so Berta's 0 no longer blocks the choice.
TEST_F(MatchDialogTest, AllSelectableLetsEveryRowBeChosen) {
  mc.FieldList = QStringLiteral("BEZ;AUSWAHL");
  mc.AllSelectable = true;
  TfrmMatchDlg *dialog = open(kAllRows);
  dialog->dsMatch->locate(QStringLiteral("SID"), Variant(2));
  EXPECT_TRUE(dialog->IsSelectable());
  ui->queueDialog([](QDialog &d) {
    d.done(mrOk);
    return d.result();
  });
  EXPECT_TRUE(ShowMatchDialog(QString()));
  EXPECT_TRUE(boxes().isEmpty());
}

// The check column follows BEZ and AUSWAHL and has a blank caption. With nothing marked, the
// focused row counts as the one selected row.
TEST_F(MatchDialogTest, MultiSelectStartsWithTheFocusedRowAsImplicitSelection) {
  mc.FieldList = QStringLiteral("BEZ;AUSWAHL");
  multi();
  TfrmMatchDlg *dialog = open(kAllRows);
  EXPECT_EQ(dialog->CheckColumnIndex(), 2);
  EXPECT_EQ(dialog->gMatch->Columns(2)->Caption(), QStringLiteral(" "));
  EXPECT_TRUE(dialog->ImplicitSelection());
  EXPECT_EQ(status(dialog, 1), QStringLiteral("1 ausgewählt"));

  // OK while implicit marks the focused row.
  dialog->dsMatch->locate(QStringLiteral("SID"), Variant(4));
  ui->queueDialog([](QDialog &d) {
    d.done(mrOk);
    return d.result();
  });
  EXPECT_TRUE(ShowMatchDialog(QString()));
  // OK marks only the focused Dora (SID 4).
  EXPECT_EQ(marks(dialog), QStringLiteral("0001"));
}

// Counts the check boxes drawn through the application's style.
class CheckBoxCounter : public QProxyStyle {
 public:
  // Counts each check box drawn, then draws it as the base style does.
  void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                   const QWidget *widget) const override {
    if (element == CE_CheckBox) ++count;
    QProxyStyle::drawControl(element, option, painter, widget);
  }
  // mutable, because drawControl is const.
  mutable int count = 0;
};

TEST_F(MatchDialogTest, MultiSelectShowsACheckBoxInTheCheckCellOfEveryRow) {
  mc.FieldList = QStringLiteral("BEZ;AUSWAHL");
  multi();
  // The previous style's name is kept so that it can be restored. The application takes the
  // counter as its style.
  const QString previous = QApplication::style()->name();
  auto *counter = new CheckBoxCounter;
  QApplication::setStyle(counter);
  open(kAllRows);
  int drawn = -1;
  runShown([&](TfrmMatchDlg *d) {
    // A sorted column rebuilds the rows and the columns' editors.
    d->gMatch->ToggleSortOrder(d->gMatch->Columns(0), false);
    counter->count = 0;
    // Paints the viewport once into a pixmap.
    d->gMatch->View()->viewport()->grab();
    drawn = counter->count;
  });
  QApplication::setStyle(previous);
  // Each of the four rows draws one box, including Berta, who may not be chosen.
  EXPECT_EQ(drawn, 4);
}

// The rows arrive in the order Dora, Caesar, Berta, Anton. The status must count the position in
// the sorted list, not in the data set.
TEST_F(MatchDialogTest, TheRecordPositionFollowsTheFocusedRowOfTheSortedList) {
  mc.FieldList = QStringLiteral("BEZ;KURZB");
  TfrmMatchDlg *dialog = open(QStringLiteral("select SID, BEZ, KURZB from KVD_A0101 order by SID desc"));
  dialog->gMatch->SetSortOrderByField(QStringLiteral("BEZ"), soAscending, false);
  QTreeView *view = dialog->gMatch->View();
  view->setCurrentIndex(view->model()->index(0, 0));
  EXPECT_EQ(dialog->dsMatch->asString(QStringLiteral("BEZ")), "Anton");
  EXPECT_EQ(status(dialog, 0), "1/4 Sätze") << "Anton is the data set's last record";
  view->setCurrentIndex(view->model()->index(2, 0));
  EXPECT_EQ(status(dialog, 0), "3/4 Sätze");
  // The focus stays on Caesar, who moves from index 2 to index 1 under the reversed sort.
  dialog->gMatch->SetSortOrderByField(QStringLiteral("BEZ"), soDescending, false);
  EXPECT_EQ(status(dialog, 0), "2/4 Sätze") << "Caesar, second from the end";
}

TEST_F(MatchDialogTest, TheFirstToggleEndsTheImplicitSelection) {
  mc.FieldList = QStringLiteral("BEZ;AUSWAHL");
  multi();
  TfrmMatchDlg *dialog = open(kAllRows);
  dialog->dsMatch->locate(QStringLiteral("SID"), Variant(3));
  // Space toggles the focused Caesar. The first toggle ends the implicit selection, and afterwards
  // only explicit marks count.
  press(dialog->gMatch->View(), Qt::Key_Space);
  EXPECT_FALSE(dialog->ImplicitSelection());
  EXPECT_EQ(status(dialog, 1), QStringLiteral("1 ausgewählt"));
  EXPECT_EQ(marks(dialog), QStringLiteral("0010"));
  // A row with AUSWAHL 0 does not toggle.
  dialog->dsMatch->locate(QStringLiteral("SID"), Variant(2));
  dialog->ToggleRow();
  EXPECT_EQ(marks(dialog), QStringLiteral("0010"));
  dialog->dsMatch->locate(QStringLiteral("SID"), Variant(3));
  dialog->ToggleRow();
  EXPECT_EQ(status(dialog, 1), QStringLiteral("0 ausgewählt"));
}

// Mode 0 marks every row that may be chosen and leaves Berta out, mode 1 clears all marks, and
// mode 2 inverts them, again without Berta. The focus stays on SID 4, and an unknown mode only
// writes a warning.
TEST_F(MatchDialogTest, SetSelectionLeavesRowsThatMayNotBeChosen) {
  mc.FieldList = QStringLiteral("BEZ;AUSWAHL");
  multi();
  TfrmMatchDlg *dialog = open(kAllRows);
  dialog->dsMatch->locate(QStringLiteral("SID"), Variant(4));
  struct Step {
    int mode;
    const char *marks, *status;
  } steps[] = {{0, "1011", "3 ausgewählt"}, {1, "0000", "0 ausgewählt"}, {2, "1011", "3 ausgewählt"},
               {2, "0000", "0 ausgewählt"}};
  for (const Step &step : steps) {
    dialog->SetSelection(step.mode);
    EXPECT_EQ(marks(dialog), QString::fromLatin1(step.marks)) << step.mode;
    EXPECT_EQ(status(dialog, 1), QString::fromUtf8(step.status)) << step.mode;
    EXPECT_FALSE(dialog->ImplicitSelection());
  }
  EXPECT_EQ(dialog->dsMatch->asString(QStringLiteral("SID")), QStringLiteral("4"));
  WarningLines warnings;
  dialog->SetSelection(7);
  EXPECT_TRUE(warnings.lines.value(0).startsWith(QStringLiteral("SetSelection : _Modus ungueltig")));
}

TEST_F(MatchDialogTest, PreMarkedRowsAreCountedAndShownOnlyOnRequest) {
  mc.FieldList = QStringLiteral("BEZ");
  multi();
  // Marks set on the control before the dialog opens are counted from the start, so the selection
  // is explicit.
  mc.SetMarked(QStringLiteral("2"), true);
  mc.SetMarked(QStringLiteral("4"), true);
  TfrmMatchDlg *dialog = open(QStringLiteral("select SID, BEZ, 0 as MULTI_SEL_KZ from KVD_A0101 order by SID"));
  EXPECT_FALSE(dialog->ImplicitSelection());
  EXPECT_EQ(status(dialog, 1), QStringLiteral("2 ausgewählt"));
  dialog->actShowSelectedOnlyExecute();
  EXPECT_EQ(dialog->dsMatch->RecordCount(), 2);
  dialog->actShowAllExecute();
  EXPECT_EQ(dialog->dsMatch->RecordCount(), 4);
  // After showing all rows again, the current row is SID 2, the first of the marked rows.
  EXPECT_EQ(dialog->dsMatch->asString(QStringLiteral("SID")), QStringLiteral("2"));
}

// With the scroll hook raising while controls are disabled, every walk over the marks throws.
// Afterwards the controls must be enabled again and the current row must be back on SID 2.
TEST_F(MatchDialogTest, WalksOverTheMarksThatRaiseLeaveTheControlsEnabledAndTheRowInPlace) {
  mc.FieldList = QStringLiteral("BEZ");
  multi();
  mc.SetMarked(QStringLiteral("3"), true);
  TfrmMatchDlg *dialog = open(kAllRows);
  TDataSet *rows = dialog->dsMatch->DataSet();
  const std::function<void()> walks[] = {[&] { dialog->SetSelection(0); }, [&] { dialog->InitMultiSelect(); },
                                         [&] { dialog->FocusFirstSelected(); }};
  for (const auto &walk : walks) {
    dialog->dsMatch->locate(QStringLiteral("SID"), Variant(2));
    raiseWhileControlsDisabled(rows);
    EXPECT_THROW(walk(), std::runtime_error);
    // Removes the raising scroll hook before the checks, which move the current row.
    rows->AfterScroll = nullptr;
    EXPECT_FALSE(dialog->dsMatch->ControlsDisabled());
    EXPECT_EQ(dialog->dsMatch->asString(QStringLiteral("SID")), QStringLiteral("2"));
  }
}

// The admin mask is 0 and the query mask holds two bits. The dialog must answer the query letters
// without adding any admin right.
TEST_F(MatchDialogTest, TheDialogAnswersTheFunctionAreaQuestionWithTheUsersDataLettersAndGrantsNothing) {
  nmqContext()->SetFBMask(flData, faAdmin, 0);
  nmqContext()->SetFBMask(flData, faQuery, 1 | 4);  // "H" and "F"
  TfrmMatchDlg *dialog = open(kAllRows);
  dialog->ActivateFormContext();
  EXPECT_EQ(dialog->grantAllDataFB(), QStringLiteral("HF"));
  EXPECT_EQ(nmqContext()->GetFBMask(flData, faAdmin), 0u);
}

// With IncludeInactive, the column Match_Aktiv_Inaktiv (DELETED) drives the filter, and mode 1
// (active only) is the start, hiding Caesar. Mode 2 shows only Caesar, and mode 0 shows all four.
// The action actShow_NurAktiv is checked exactly in mode 1.
TEST_F(MatchDialogTest, ActiveFilterModeFiltersByTheInactiveColumn) {
  mc.FieldList = QStringLiteral("BEZ");
  mc.IncludeInactive = true;
  TfrmMatchDlg *dialog = open(QStringLiteral(
      "select SID, BEZ, DELETED as Match_Aktiv_Inaktiv from KVD_A0101 order by SID"));
  EXPECT_EQ(dialog->ActiveFilterMode(), 1);
  EXPECT_EQ(dialog->dsMatch->RecordCount(), 3);
  struct Step {
    int mode, count;
    const char *status;
  } steps[] = {{2, 1, "nur inaktive anzeigen"}, {0, 4, "alle anzeigen (inaktive und aktive)"},
               {1, 3, "nur aktive anzeigen"}};
  for (const Step &step : steps) {
    dialog->SetActiveFilterMode(step.mode);
    EXPECT_EQ(dialog->dsMatch->RecordCount(), step.count) << step.mode;
    EXPECT_EQ(status(dialog, 2), QString::fromUtf8(step.status)) << step.mode;
    EXPECT_TRUE(dialog->Action(QStringLiteral("actShow_NurAktiv"))->isChecked() == (step.mode == 1));
  }
}

// Without the inactive column the action is disabled, and setting a mode filters nothing.
TEST_F(MatchDialogTest, WithoutTheInactiveColumnTheModeActionsAreOff) {
  mc.FieldList = QStringLiteral("BEZ");
  TfrmMatchDlg *dialog = open(kAllRows);
  EXPECT_FALSE(dialog->Action(QStringLiteral("actShow_NurAktiv"))->isEnabled());
  dialog->SetActiveFilterMode(2);
  EXPECT_EQ(dialog->dsMatch->RecordCount(), 4);
}

struct DropDownHost : QWidget, TMatchDropDownHost {
  // Records each close request with its accept flag.
  void CloseDropDown(bool accept) override { closes << accept; }
  QList<bool> closes;
};

TEST_F(MatchDialogTest, DropDownGridClosesTheEditsList) {
  mc.FieldList = QStringLiteral("BEZ");
  DropDownHost host;
  TfrmMatchDlg *dialog = fill(kAllRows);
  // Drop-down mode with a width of 120 and the host that is told to close.
  InitMatchDialog(QString(), true, 120, &host);
  EXPECT_TRUE(dialog->DropDown());
  // The grid keeps a width of at least 250 although 120 was asked, and it shows no header.
  EXPECT_GE(dialog->gMatch->width(), 250);
  EXPECT_FALSE(dialog->gMatch->Header()->isVisibleTo(dialog->gMatch));
  // Return closes the list accepting the row, and Escape closes it without.
  press(dialog->gMatch->View(), Qt::Key_Return);
  press(dialog->gMatch->View(), Qt::Key_Escape);
  EXPECT_EQ(host.closes, (QList<bool>{true, false}));
}

// The description is read for the current row by the key field CODE. The quote in "O'B" must not
// break the read, so no box may appear.
TEST_F(MatchDialogTest, TheDescriptionIsReadWithTheKeyBound) {
  mc.FieldList = QStringLiteral("BEZ");
  mc.RefKeyField = QStringLiteral("CODE");
  mc.ShowDescription = true;
  mc.HasDescriptionColumn = true;
  TfrmMatchDlg *dialog = open(QStringLiteral("select CODE, BEZ from KVD_A0101 order by SID"));
  EXPECT_TRUE(dialog->btnBeschreibung->isVisibleTo(dialog));
  dialog->dsMatch->locate(QStringLiteral("CODE"), Variant(QStringLiteral("O'B")));
  dialog->actBeschreibungExecute();
  EXPECT_EQ(dialog->edBeschreibung->toPlainText(), QStringLiteral("dritter"));
  // The button text changes to "<<" once the description is open.
  EXPECT_EQ(dialog->btnBeschreibung->text(), QStringLiteral("Beschreibung  <<"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QLatin1Char('|')).toStdString();
}

// Match fills the dialog itself. With VIP search only Anton is shown. All entries shows three,
// because the deleted Caesar stays out, and VIP again shows one.
TEST_F(MatchDialogTest, TheVipChoiceFetchesTheCandidatesAgain) {
  mc.FieldList = QStringLiteral("BEZ");
  mc.VIPSearch = true;
  mc.SetFilterFB = false;
  TMatchRunOutputs outputs;
  // Match answers 0 when the run succeeded.
  ASSERT_EQ(mc.Match(nullptr, nullptr, false, true, QString(), outputs), 0);
  TfrmMatchDlg *dialog = MatchDialog();
  InitMatchDialog(QString(), false, 0, nullptr);
  EXPECT_TRUE(dialog->panel_Optionen->isVisibleTo(dialog));
  EXPECT_TRUE(dialog->rbVIPEintraege->isChecked());
  EXPECT_EQ(dialog->dsMatch->RecordCount(), 1);  // Anton only
  dialog->rbAlleEintraege->click();
  EXPECT_FALSE(mc.VIPFilterOn);
  EXPECT_EQ(dialog->dsMatch->RecordCount(), 3);  // the inactive Caesar stays out
  dialog->rbVIPEintraege->click();
  EXPECT_EQ(dialog->dsMatch->RecordCount(), 1);
}

// Freeing runs each registered hook once. The control forgets its result data source and the
// active/inactive column, and the grid accessor answers null. The data source accessor throws,
// because there is no dialog.
TEST_F(MatchDialogTest, FreeingTheDialogClearsTheResultDataSource) {
  mc.FieldList = QStringLiteral("BEZ");
  open(kAllRows);
  ASSERT_TRUE(mc.ResultDataSource());
  int freed = 0;
  const int hook = addMatchDialogFreedHook([&] { ++freed; });
  FreeMatchDialog();
  removeMatchDialogFreedHook(hook);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(mc.ResultDataSource(), nullptr);
  EXPECT_FALSE(mc.HasActiveInactiveColumn());
  EXPECT_EQ(GetMatchGrid(), nullptr);
  EXPECT_ANY_THROW(GetMatchDataSource());
}

// Destroying the control clears the dialog's pointer to it. The mouse release must then be handled
// without reaching the freed control.
TEST_F(MatchDialogTest, TheDialogLetsGoOfAControlThatIsGone) {
  // The dialog outlives the runs; its handlers must not reach a freed control.
  auto other = std::make_unique<TMatchControl>();
  other->Assign(&mc);
  other->FieldList = QStringLiteral("BEZ");
  FreeMatchDialog();
  PrepareDialog(other.get());
  ASSERT_EQ(MatchDialog()->MatchControl(), other.get());
  other.reset();
  EXPECT_EQ(MatchDialog()->MatchControl(), nullptr);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(MatchDialog()->gMatch->View()->viewport(), &release);
}

// The filter grid is built when the dialog is shown. It sits above the list, repeats the list's
// columns and has one more column than the list.
TEST_F(MatchDialogTest, TheFilterGridStandsAboveTheListAndNarrowsTheCandidates) {
  mc.FieldList = QStringLiteral("BEZ;KURZB;AUSWAHL");
  mc.ColumnLabelList = QStringLiteral("Bezeichnung;Kurz");
  TfrmMatchDlg *dialog = open(kAllRows);
  EXPECT_FALSE(dialog->panelMatchFilterGrid->isVisibleTo(dialog)) << "set up when shown";
  const bool chosen = runShown(
      [](TfrmMatchDlg *d) {
        TnmqDBGrid *filter = d->gMatchFilterGrid;
        EXPECT_EQ(filter->objectName(), QStringLiteral("gMatchFilterGrid"));
        EXPECT_TRUE(filter->isVisible());
        EXPECT_EQ(filter->MasterControl, d->gMatch);
        EXPECT_EQ(d->gMatch->FilterGrid, filter);
        EXPECT_LE(d->panelMatchFilterGrid->geometry().bottom(), d->gMatch->geometry().top());
        ASSERT_EQ(filter->ColumnCount(), d->gMatch->ColumnCount() + 1);
        for (int i = 0; i < d->gMatch->ColumnCount(); ++i) {
          EXPECT_EQ(filter->Columns(i)->FieldName(), d->gMatch->Columns(i)->FieldName()) << i;
          EXPECT_EQ(filter->Columns(i)->Caption(), d->gMatch->Columns(i)->Caption()) << i;
          EXPECT_EQ(filter->Columns(i)->Visible(), d->gMatch->Columns(i)->Visible()) << i;
        }
        typeFilter(d, "BEZ", QStringLiteral("*a"));
        // "*a" keeps all four names.
        EXPECT_EQ(d->gMatch->Count(), 4);
        typeFilter(d, "KURZB", QStringLiteral("-Be"));
        // "-Be" on KURZB drops Berta, whose short name is "Be".
        EXPECT_EQ(d->gMatch->Count(), 3);
        typeFilter(d, "BEZ", QStringLiteral("*er"));
        EXPECT_EQ(d->gMatch->Count(), 0) << "Berta has the excluded short name";
        typeFilter(d, "KURZB", QString());
        ASSERT_EQ(d->dsMatch->RecordCount(), 1);
        // Berta's AUSWAHL 0 would refuse the OK. Setting it to 1 lets mrOk choose her.
        d->dsMatch->asString(QStringLiteral("AUSWAHL"), QStringLiteral("1"), true);
        d->dsMatch->post();
      },
      mrOk);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(dialog->dsMatch->asString(QStringLiteral("BEZ")), QStringLiteral("Berta"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QLatin1Char('|')).toStdString();
}

// The candidates come from a data set that the caller owns. The filter narrows that data set while
// the dialog runs, and freeing the dialog restores all four rows.
TEST_F(MatchDialogTest, FilterRowsLeaveASharedDataSetWithTheDialog) {
  TnmqDatasource ref;
  auto *rows = new TnmqClientDataSet(&ref);
  ref.SetDataSet(rows);
  ref.nmqStandardFieldParams()->Enabled = false;
  rows->SetRemoteServer(connection.get());
  ASSERT_EQ(data_request(connection.get(), &ref, kAllRows), 0);
  mc.FieldList = QStringLiteral("BEZ");
  mc.SetRefDataSource(&ref);
  TMatchRunOutputs outputs;
  ASSERT_EQ(mc.Match(nullptr, nullptr, false, true, QString(), outputs), 0);
  runShown([&](TfrmMatchDlg *d) {
    typeFilter(d, "BEZ", QStringLiteral("Dora"));
    EXPECT_EQ(rows->RecordCount(), 1);
  });
  FreeMatchDialog();
  EXPECT_EQ(rows->RecordCount(), 4);
  // Detaches the local data source before it goes out of scope, because mc is a fixture member.
  mc.SetRefDataSource(nullptr);
}

// The cross join gives 4×4×4 = 64 rows with unique SIDs from 111 to 444, and each row's KURZB
// joins three short names.
TEST_F(MatchDialogTest, TheSpacerStandsBesideTheFilterGridExactlyWhileTheListScrolls) {
  mc.FieldList = QStringLiteral("BEZ;KURZB");
  // 64 rows, each with its own short name ("AnBeCa").
  const QString many = QStringLiteral(
      "select a.SID * 100 + b.SID * 10 + c.SID as SID, a.BEZ as BEZ, a.KURZB || b.KURZB || c.KURZB as KURZB "
      "from KVD_A0101 a, KVD_A0101 b, KVD_A0101 c order by 1");
  struct Case {
    const char *name;
    QString sql;
    bool scrolls;
  } cases[] = {{"few", kAllRows, false}, {"many", many, true}};
  for (const Case &c : cases) {
    open(c.sql);
    runShown([&](TfrmMatchDlg *d) {
      EXPECT_EQ(d->gMatch->VScrollBarVisible(), c.scrolls) << c.name;
      EXPECT_EQ(d->panelMatchFilterGridScroll->isVisible(), c.scrolls) << c.name;
      if (c.scrolls) {
        // The spacer is exactly as wide as a scroll bar.
        EXPECT_EQ(d->panelMatchFilterGridScroll->width(), d->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
      }
      expectAligned(d, d->gMatch->View());
    });
  }
  // A filter that leaves few rows takes scroll bar and spacer away.
  open(many);
  runShown([](TfrmMatchDlg *d) {
    ASSERT_TRUE(d->panelMatchFilterGridScroll->isVisible());
    // "AnBe" leaves four rows, which fit without a scroll bar, so the spacer must disappear as
    // well.
    typeFilter(d, "KURZB", QStringLiteral("AnBe"));
    EXPECT_EQ(d->gMatch->Count(), 4);
    EXPECT_FALSE(d->gMatch->VScrollBarVisible());
    EXPECT_FALSE(d->panelMatchFilterGridScroll->isVisible());
    expectAligned(d, d->gMatch->View());
  });
}

TEST_F(MatchDialogTest, AColumnWidthChangedInTheListOrTheFilterGridAlignsTheOther) {
  mc.FieldList = QStringLiteral("BEZ;KURZB;CODE");
  open(kAllRows);
  runShown([](TfrmMatchDlg *d) {
    TnmqDBGrid *filter = d->gMatchFilterGrid;
    // Out of fit-to-width, so that single columns can change.
    d->gMatch->CalcOptWidthAllColumns();
    // Widths flow both ways: a section resized in the list resizes the filter column, and the
    // other way round. Hiding a list column hides its filter column too.
    d->gMatch->Header()->resizeSection(0, 170);
    EXPECT_EQ(filter->Columns(0)->Width(), 170);
    EXPECT_EQ(filter->Header()->sectionSize(0), 170);
    filter->Header()->resizeSection(1, 55);
    EXPECT_EQ(d->gMatch->Columns(1)->Width(), 55);
    EXPECT_EQ(d->gMatch->Header()->sectionSize(1), 55);
    d->gMatch->Columns(2)->SetVisible(false);
    EXPECT_FALSE(filter->Columns(2)->Visible());
    expectAligned(d, d->gMatch->View());
    EXPECT_TRUE(d->gMatch->isAncestorOf(d->focusWidget())) << "copied widths leave the focus in the list";
  });
}

// In tree mode the filter grid follows the tree list, and the grid has none. TV_POS stays hidden
// in the filter, the spacer stays hidden, and widths still flow from the tree to the filter.
TEST_F(MatchDialogTest, InTreeModeTheFilterGridStandsOverTheTreeList) {
  mc.FieldList = QStringLiteral("BEZ;KURZB;TV_POS");
  mc.ColumnLabelList = QStringLiteral("Bezeichnung;Kurz");
  mc.TreeListable = true;
  mc.TreeListActive = true;
  open(kAllRows);
  runShown([](TfrmMatchDlg *d) {
    TnmqDBGrid *filter = d->gMatchFilterGrid;
    EXPECT_EQ(filter->MasterControl, d->tvMatch);
    EXPECT_EQ(d->tvMatch->FilterGrid, filter);
    EXPECT_EQ(d->gMatch->FilterGrid, nullptr);
    ASSERT_EQ(filter->ColumnCount(), 4);
    EXPECT_EQ(filter->Columns(1)->Caption(), QStringLiteral("Kurz"));
    EXPECT_FALSE(filter->Columns(2)->Visible());
    EXPECT_FALSE(d->panelMatchFilterGridScroll->isVisible());
    d->tvMatch->CalcOptWidthAllColumns();
    d->tvMatch->View()->header()->resizeSection(0, 180);
    EXPECT_EQ(filter->Columns(0)->Width(), 180);
    expectAligned(d, d->tvMatch->View());
    typeFilter(d, "KURZB", QStringLiteral("Be"));
    // "Be" on KURZB leaves only Berta.
    EXPECT_EQ(d->dsMatch->RecordCount(), 1);
  });
}

}  // namespace
