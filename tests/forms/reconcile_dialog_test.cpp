// The reconcile dialog on rows that the embedded engine really refuses: its
// columns and actions per update kind, the filters of the grid, Cancel,
// Correct with edited values, and the answer when nobody can answer.
#include <gtest/gtest.h>

#include "../data/qstring_printer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "data/client_dataset.h"
#include "../data/embedded_p0.h"
#include "data/reconcile_error.h"
#include "forms/reconcile_dialog.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "platform/ui_service.h"

namespace {

// What the dialog showed when it came up.
struct Seen {
  // The headings are row 0 of the grid, one per column. The actions are the entries the dialog
  // offered.
  QStringList headings;
  QStringList actions;
  bool conflictsEnabled = false, conflictsChecked = false, changedEnabled = false;
  QString caption, updateType, error;
};

// SetUp switches GloReconcileActive on, so a refused row brings up the dialog. The last case shows
// that with it off no dialog is built.
class ReconcileDialogTest : public ::testing::Test {
 public:  // the cases' lambdas reach into the fixture
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
    nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), true);
    prepare();
  }

  // NAME is not null and unique. Changing Anna to Bernd breaks the unique rule, and appending a
  // row with only an ID breaks the not-null rule. Both give a refused row without any extra setup.
  void prepare() {
    env.exec(QStringLiteral("create table T (ID varchar2(10) primary key, NAME varchar2(20) not null unique)"));
    env.exec(QStringLiteral("insert into T (ID, NAME) values ('1', 'Anna')"));
    env.exec(QStringLiteral("insert into T (ID, NAME) values ('2', 'Bernd')"));
    cds.setObjectName(QStringLiteral("cdsT"));
    env.open(cds, QStringLiteral("select ID, NAME from T order by ID"));
  }

  // The first row's NAME becomes the second's: ORA-00001, the row is read back.
  void refuseModify(const QString &name = QStringLiteral("Bernd")) {
    // The refusal comes only when ApplyUpdates sends the change. Post just leaves it pending in
    // the dataset.
    cds.First();
    cds.Edit();
    cds.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    cds.Post();
  }

  // A dialog handler that records what it saw and answers result after
  // doing `act` on the shown dialog.
  ScriptedUiService::DialogHandler watch(Seen &seen, int result,
                                         std::function<void(TfrmReconcile &)> act = {}) {
    // seen is captured by reference, so it must outlive the ApplyUpdates call that runs the
    // handler. The form is shown before its states are read and hidden before the result is
    // returned.
    return [&seen, result, act](QDialog &dialog) {
      auto &form = static_cast<TfrmReconcile &>(dialog);
      form.show();
      for (int col = 0; col < form.ColCount(); ++col) seen.headings << form.Cells(col, 0);
      seen.actions = form.ActionItems();
      seen.conflictsEnabled = form.ConflictsOnly->isEnabled();
      seen.conflictsChecked = form.ConflictsOnly->isChecked();
      seen.changedEnabled = form.ChangedOnly->isEnabled();
      seen.caption = form.windowTitle();
      seen.updateType = form.UpdateType->text();
      seen.error = form.ErrorMsg->toPlainText();
      if (act) act(form);
      form.hide();
      return result;
    };
  }

  // gloText and gloCode read the global parameters that the reconcile path fills with the refused
  // row's error text and code.
  QString gloText() const { return nmqContext()->GetGloParam(QStringLiteral("GloReconcileText"), QString()); }
  int gloCode() const { return nmqContext()->GetGloParamInt(QStringLiteral("GloReconcileCode"), 0); }

  TnmqContextStorer storer;
  EmbeddedP0 env;
  TnmqClientDataSet cds;
  ScriptedUiGuard ui;
};

TEST_F(ReconcileDialogTest, ColumnsAndActionsFollowTheUpdateKindAndTheConflicts) {
  const QStringList all{QStringLiteral("Skip"), QStringLiteral("Cancel"), QStringLiteral("Correct"),
                        QStringLiteral("Refresh"), QStringLiteral("Merge")};
  const QStringList noServerRow{QStringLiteral("Skip"), QStringLiteral("Cancel"), QStringLiteral("Correct")};
  struct Case {
    const char *name;
    std::function<void(ReconcileDialogTest &)> refuse;
    QStringList headings;
    QStringList actions;
    bool conflicts;  // ConflictsOnly enabled and checked
    bool changedEnabled;
    const char *updateType;
  } cases[] = {
      {"modified, row read back", [](ReconcileDialogTest &t) { t.refuseModify(); },
       {"Field Name", "Modified Value", "Conflicting Value", "Original Value"}, all, true, true, "Modified"},
      {"inserted, no row on the server",
       [](ReconcileDialogTest &t) {
         t.cds.Append();
         t.cds.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("3"));
         t.cds.Post();  // NAME is NULL: refused
       },
       {"Field Name", "Inserted Value"}, noServerRow, false, true, "Inserted"},
      {"deleted, row still there",
       [](ReconcileDialogTest &t) {
         t.env.exec(QStringLiteral("create trigger KEEP before delete on T begin "
                                   "select raise(abort, 'ORA-02292: Kindsatz gefunden'); end"));
         t.cds.First();
         t.cds.Delete();
       },
       {"Field Name", "Original Value", "Conflicting Value"}, all, true, false, "Deleted"},
      {"deleted, row gone meanwhile",
       [](ReconcileDialogTest &t) {
         t.cds.First();
         t.cds.Delete();
         t.env.exec(QStringLiteral("delete from T where ID = '1'"));
       },
       {"Field Name", "Original Value"}, noServerRow, false, false, "Deleted"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The first case uses the table from SetUp. Each later case closes the dataset, drops T and
    // rebuilds it, so an earlier case's pending change and its KEEP trigger do not reach the next
    // case.
    if (&c != cases) {  // a fresh table and dataset per case
      cds.Close();
      env.exec(QStringLiteral("drop table T"));
      prepare();
    }
    Seen seen;
    // The service is cleared before queueing, so this case's handler is the only dialog answer
    // waiting.
    ui->clear();
    ui->queueDialog(watch(seen, mrCancel));
    // The inserted case gives only an Inserted Value column. The deleted case with the row still
    // there gets Original and Conflicting columns and all five actions. The case where the row was
    // removed meanwhile has no server row, so it keeps only Skip, Cancel and Correct and has no
    // conflicts filter.
    c.refuse(*this);
    cds.ApplyUpdates(-1);
    EXPECT_EQ(seen.headings, c.headings);
    EXPECT_EQ(seen.actions, c.actions);
    EXPECT_EQ(seen.conflictsEnabled, c.conflicts);
    EXPECT_EQ(seen.conflictsChecked, c.conflicts);
    EXPECT_EQ(seen.changedEnabled, c.changedEnabled);
    EXPECT_EQ(seen.updateType, c.updateType);
    EXPECT_EQ(seen.caption, QStringLiteral("Update Error - Delta"));
    EXPECT_EQ(seen.error, gloText());
  }
}

// Merge is selected, but the dialog returns mrCancel, and that aborts the apply. ApplyUpdates
// returns 1 and both pending changes stay, ChangeCount 2. The second row keeps Bernd on the server
// because it was never tried.
TEST_F(ReconcileDialogTest, CancelAbortsWhateverIsSelectedAndKeepsTheChange) {
  Seen seen;
  ui->queueDialog(watch(seen, mrCancel, [](TfrmReconcile &f) { EXPECT_TRUE(f.SelectAction(raMerge)); }));
  refuseModify();
  cds.Next();  // a second pending row after the refused one is not tried after Abort
  cds.Edit();
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Berta"));
  cds.Post();
  EXPECT_EQ(cds.ApplyUpdates(-1), 1);
  EXPECT_EQ(cds.ChangeCount(), 2);
  EXPECT_TRUE(gloText().startsWith(QStringLiteral("ORA-00001")));
  EXPECT_EQ(gloCode(), 1);
  TnmqClientDataSet check;
  env.open(check, QStringLiteral("select NAME from T where ID = '2'"));
  EXPECT_EQ(check.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Bernd"));
}

TEST_F(ReconcileDialogTest, GridShowsValuesPerActionAndFilters) {
  Seen seen;
  QStringList rows;
  // grid skips heading row 0. It joins the cells of one row with '|' and the rows with '/', one
  // string per call.
  auto grid = [&rows](TfrmReconcile &f) {
    QStringList lines;
    for (int row = 1; row < f.RowCount(); ++row) {
      QStringList cells;
      for (int col = 0; col < f.ColCount(); ++col) cells << f.Cells(col, row);
      lines << cells.join(QLatin1Char('|'));
    }
    rows << lines.join(QLatin1Char('/'));
  };
  ui->queueDialog(watch(seen, mrCancel, [&](TfrmReconcile &f) {
    grid(f);  // ConflictsOnly checked: both fields were read back
    // Clicking ChangedOnly leaves only NAME, the one field with a modified value. Refresh then
    // shows <Unchanged> as the new value and takes Anton as the original. After both filters are
    // clicked off again, Merge shows both fields, with Bernd as the new value against Anton.
    f.ChangedOnly->click();
    grid(f);
    f.SelectAction(raRefresh);
    grid(f);
    f.ConflictsOnly->click();
    f.ChangedOnly->click();
    f.SelectAction(raMerge);
    grid(f);
  }));
  refuseModify();
  // This runs after the local edit but before the apply, so the row read back carries Anton as the
  // conflicting value.
  env.exec(QStringLiteral("update T set NAME = 'Anton' where ID = '1'"));  // someone else's change
  cds.ApplyUpdates(-1);
  EXPECT_EQ(rows, QStringList({
                      "ID|<Unchanged>|1|1/NAME|Bernd|Anton|Anna",
                      "NAME|Bernd|Anton|Anna",
                      "NAME|<Unchanged>|Anton|Anton",
                      "ID|<Unchanged>|1|1/NAME|Bernd|Anton|Anton",
                  }));
}

TEST_F(ReconcileDialogTest, CorrectWritesTheEditedValuesBack) {
  Seen seen;
  ui->queueDialog(watch(seen, mrOk, [](TfrmReconcile &f) {
    f.SelectAction(raCorrect);
    // Cells counts the heading as row 0, so Cells(1, 2) is the same cell as UpdateData->item(1,
    // 1). The Correct action makes it editable and Cancel makes it read-only. The edited Carla is
    // kept while Cancel is shown and reappears under Correct.
    f.UpdateDataSelectCell(1, 2);
    EXPECT_NE(f.UpdateData->editTriggers(), QAbstractItemView::NoEditTriggers);
    f.UpdateData->item(1, 1)->setText(QStringLiteral("Carla"));  // row NAME, new-value column
    f.SelectAction(raCancel);
    f.UpdateDataSelectCell(1, 2);
    EXPECT_EQ(f.UpdateData->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(f.Cells(1, 2), QStringLiteral("<Unchanged>"));
    f.SelectAction(raCorrect);
    EXPECT_EQ(f.Cells(1, 2), QStringLiteral("Carla"));
  }));
  refuseModify();
  // ApplyUpdates still reports the one refusal, but the corrected change stays pending with NAME
  // Carla. A second apply returns 0 and writes Carla to the server.
  EXPECT_EQ(cds.ApplyUpdates(-1), 1);
  ASSERT_EQ(cds.ChangeCount(), 1);
  cds.First();
  EXPECT_EQ(cds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Carla"));
  EXPECT_EQ(cds.ApplyUpdates(-1), 0);
  TnmqClientDataSet check;
  env.open(check, QStringLiteral("select NAME from T where ID = '1'"));
  EXPECT_EQ(check.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Carla"));
}

TEST_F(ReconcileDialogTest, WithoutSomeoneToAnswerTheRowIsRecordedAndSkipped) {
  struct Case {
    const char *name;
    bool active;
    bool unattended;
  } cases[] = {{"GloReconcileActive off", false, false}, {"unattended run", true, true}};
  // Both cases record the error text and code and skip the row without asking. GloReconcileActive
  // switched off and an unattended UI service each lead to this. Neither the scripted records nor
  // the unattended log gets a line.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), c.active);
    // The text is emptied first, so the check below sees only this pass's error.
    nmqContext()->SetGloParamStr(QStringLiteral("GloReconcileText"), QString());
    ui->clear();
    // previous keeps the scripted service that was replaced, so it can be put back before the
    // records are checked.
    std::unique_ptr<UiService> previous;
    QStringList lines;
    if (c.unattended)
      previous = installUiService(std::make_unique<UnattendedUiService>([&](const QString &l) { lines << l; }));
    // CancelUpdates drops the change left by the first pass, so each pass has exactly one pending
    // change.
    cds.CancelUpdates();
    refuseModify();
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    if (c.unattended) installUiService(std::move(previous));
    EXPECT_TRUE(ui->records().isEmpty());
    EXPECT_TRUE(lines.isEmpty());  // no dialog was even built
    EXPECT_EQ(cds.ChangeCount(), 1);
    EXPECT_TRUE(gloText().startsWith(QStringLiteral("ORA-00001")));
    EXPECT_EQ(gloCode(), 1);
  }
}

TEST(ReconcileValueText, UnassignedBinaryAndPlainValues) {
  // An unassigned value reads <Unchanged>, and a blob field reads (Binary) whatever its value.
  // Other values come out as their plain text.
  EXPECT_EQ(reconcileValueText(Variant(), ftString), QStringLiteral("<Unchanged>"));
  EXPECT_EQ(reconcileValueText(Variant(QStringLiteral("x")), ftBlob), QStringLiteral("(Binary)"));
  EXPECT_EQ(reconcileValueText(Variant(42), ftInteger), QStringLiteral("42"));
}

}  // namespace
