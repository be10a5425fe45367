// The grid options dialog: hiding a column, the column grid's read-only
// and check-box columns, "Spaltentitel anpassen", Cancel, the call without
// a grid, and the documented component names.
#include "forms/grid_options_dialog.h"

#include <QCheckBox>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include "tests/controls/grid_commands_fixture.h"
#include "tests/raising_scroll.h"

namespace {

// Adds no members, so each test runs on the GridCommandsTest setup alone and builds its grid with
// makeGrid({}).
class GridOptionsDialogTest : public GridCommandsTest {};

// Two rounds on the same grid: the grid's config action with OK applies the edits and fires
// OnAfterConfig once, then ShowGridOptions with Cancel must leave both the column and the counter
// untouched.
TEST_F(GridOptionsDialogTest, ConfirmingHidesAColumnAndRunsOnAfterConfig) {
  grid = makeGrid({});
  int configured = 0;
  grid->OnAfterConfig = [&](QObject *, bool &) { ++configured; };
  // The queued callback acts on the shown dialog and returns its result; here that is whatever
  // actOk left in result().
  ui->queueDialog([](QDialog &dialog) {
    auto &options = static_cast<TfrmGridOptions &>(dialog);
    EXPECT_EQ(options.windowTitle(), "Eigenschaften");
    for (const char *name : {"gSpaltenOptionen", "dsCols", "cdsCols", "chkAutoWidth_New", "actDefaultCaptions",
                             "popupGridOptions"})
      EXPECT_NE(dialog.findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
    // Six columns, with the fourth (index 3, "Spaltentyp") hidden; the data set holds one record
    // per grid column, and the first is the NAME field, currently visible.
    EXPECT_EQ(options.gSpaltenOptionen->ColumnCount(), 6);
    EXPECT_FALSE(options.gSpaltenOptionen->Columns(3)->Visible()) << "Spaltentyp";
    TnmqDatasource *cols = options.dsCols;
    EXPECT_EQ(cols->RecordCount(), 2);
    cols->first();
    EXPECT_EQ(cols->asString(QStringLiteral("FELDNAME")), "NAME");
    EXPECT_EQ(cols->AsInteger(QStringLiteral("visible")), 1);
    // Edits go into the first record and are posted before OK, so the dialog has a committed
    // change to carry back to the grid.
    cols->asInteger(QStringLiteral("visible"), 0);
    cols->asString(QStringLiteral("bez"), QStringLiteral("Vorname"));
    cols->post();
    // Checking this box must switch on nmqFitColumnsInGridActive in the grid options, as the
    // assertion after the call checks.
    options.chkAutoWidth_New->setChecked(true);
    options.actOk->trigger();
    return options.result();
  });
  action("actGrid99GridConfig")->trigger();
  EXPECT_EQ(configured, 1);
  EXPECT_FALSE(grid->Columns(0)->Visible());
  EXPECT_EQ(grid->Columns(0)->Caption(), "Vorname");
  EXPECT_TRUE(grid->Columns(1)->Visible());
  EXPECT_TRUE(grid->nmqGridOptions().Contains(nmqFitColumnsInGridActive));
  // The pattern allows no '[' between "_Col_NAME]" and "Visible=0", so the flag must sit inside
  // the NAME column's own section of the stored layout.
  EXPECT_TRUE(grid->LayoutText().contains(QRegularExpression(QStringLiteral("_Col_NAME\\][^\\[]*Visible=0"))))
      << "the stored layout keeps it hidden";

  // Reverting visibility to 1 and then cancelling proves that an edit made in the dialog is
  // discarded unless it is confirmed.
  ui->queueDialog([](QDialog &dialog) {
    auto &options = static_cast<TfrmGridOptions &>(dialog);
    options.dsCols->first();
    options.dsCols->asInteger(QStringLiteral("visible"), 1);
    options.dsCols->post();
    return int(mrCancel);
  });
  EXPECT_EQ(ShowGridOptions(&form, grid), 0);
  EXPECT_FALSE(grid->Columns(0)->Visible()) << "Cancel changes nothing";
  EXPECT_EQ(configured, 1);
}

TEST_F(GridOptionsDialogTest, NumberAndFieldNameAreReadOnlyAndSichtbarIsACheckBoxPostedAtOnce) {
  grid = makeGrid({});
  // Built directly rather than modally: GridToDialog fills the column data set, and show() gives
  // the view real geometry so visualRect can aim the click below.
  TfrmGridOptions dialog(&form);
  dialog.GridToDialog(grid);
  dialog.show();
  QTreeView *view = dialog.gSpaltenOptionen->View();
  const QAbstractItemModel *model = view->model();
  struct Column {
    const char *caption;
    bool editable;
    Qt::Alignment header;
  };
  const Column columns[] = {{"Nr.", false, Qt::AlignRight}, {"Feldname", false, {}}, {"Bezeichnung", true, {}},
                            {"Spaltentyp", false, {}},      {"Breite", true, Qt::AlignRight}, {"sichtbar", true, Qt::AlignHCenter}};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(columns[c].caption));
    EXPECT_EQ(bool(model->index(0, c).flags() & Qt::ItemIsEditable), columns[c].editable) << columns[c].caption;
    // Only the horizontal bits are compared; an empty expectation means the header carries no
    // horizontal alignment flag at all.
    EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              columns[c].header)
        << columns[c].caption;
  }
  // The "sichtbar" column displays the stored integer as "Ja"/"Nein" instead of 1/0.
  EXPECT_EQ(model->index(0, 5).data().toString(), "Ja");
  // A single click on the cell toggles the value, with no editor opened first.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(0, 5)).center());
  // The data set is back in browse state right after the click, so no extra post is needed before
  // DialogToGrid.
  EXPECT_EQ(dialog.cdsCols->State(), dsBrowse) << "posted at once";
  dialog.dsCols->first();
  EXPECT_EQ(dialog.dsCols->AsInteger(QStringLiteral("visible")), 0);
  EXPECT_EQ(model->index(0, 5).data().toString(), "Nein");
  dialog.DialogToGrid(grid);
  EXPECT_FALSE(grid->Columns(0)->Visible());
}

TEST_F(GridOptionsDialogTest, DefaultCaptionsReplaceOnlyEmptyOrFieldNameCaptions) {
  grid = makeGrid({});
  // Three cases: a caption equal to the field name ("NAME") becomes "Name", an empty caption
  // becomes "Lfdnr", and a caption of its own ("Gelöscht?") stays.
  grid->Columns(0)->SetCaption(QStringLiteral("NAME"));
  grid->Columns(1)->SetCaption(QString());
  grid->AddColumn(QStringLiteral("DELETED"), QStringLiteral("Gelöscht?"));
  TfrmGridOptions dialog(&form);
  dialog.GridToDialog(grid);
  dialog.actDefaultCaptions->trigger();
  EXPECT_EQ(dialog.actDefaultCaptions->text(), "Spaltentitel anpassen");
  dialog.DialogToGrid(grid);
  EXPECT_EQ(grid->Columns(0)->Caption(), "Name");
  EXPECT_EQ(grid->Columns(1)->Caption(), "Lfdnr");
  EXPECT_EQ(grid->Columns(2)->Caption(), "Gelöscht?");
}

TEST_F(GridOptionsDialogTest, DefaultCaptionsThatRaiseLeaveTheControlsEnabled) {
  grid = makeGrid({});
  TfrmGridOptions dialog(&form);
  dialog.GridToDialog(grid);
  // The helper makes scrolling the column data set throw while its controls are disabled; the
  // action must re-enable them even when the exception passes through it.
  raiseWhileControlsDisabled(dialog.dsCols->DataSet());
  EXPECT_THROW(dialog.actDefaultCaptionsExecute(), std::runtime_error);
  // The handler is cleared before the check, so no later scroll throws.
  dialog.dsCols->DataSet()->AfterScroll = nullptr;
  EXPECT_FALSE(dialog.dsCols->ControlsDisabled());
}

TEST_F(GridOptionsDialogTest, TheCallWithoutAGridShowsTheErrorTwiceWhenConfirmed) {
  const QString error = QStringLiteral("Ungueltiger Aufruf Call_OptionsDialog : Tree und Grid sind nil");
  // With OK the error box appears twice, with Cancel only once more, making three in total; the
  // call returns 0 either way.
  ui->queueDialog([](QDialog &) { return int(mrOk); });
  EXPECT_EQ(Call_OptionsDialog(&form, nullptr), 0);
  EXPECT_EQ(boxTexts(), (QStringList{error, error}));
  ui->queueDialog([](QDialog &) { return int(mrCancel); });
  EXPECT_EQ(Call_OptionsDialog(&form, nullptr), 0);
  EXPECT_EQ(boxTexts().size(), 3);
}

}  // namespace
