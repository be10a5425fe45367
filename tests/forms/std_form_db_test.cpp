// The standard data form on the embedded engine: saving and deleting with
// their status texts, a failed save reported as failed, the standard and
// navigation actions after the data state, and the link entries.
#include <QTreeView>

#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/ora_session.h"
#include "controls/bit_btn.h"
#include "controls/db_grid.h"
#include "forms/std_form_db.h"
#include "foundation/ini_routines.h"
#include "platform/dataset/dataset.h"
#include "platform/shell_start.h"
#include "tests/forms/forms_db_fixture.h"
#include "tests/raised_text.h"

namespace {

// Three rows, all with DELETED 0. The statements are separated by ";\r\n".
const QString kTable = QStringLiteral(
    "create table KVD_K01 (ID varchar2(32) primary key, NAME varchar2(40), DELETED number(5) default 0);\r\n"
    "insert into KVD_K01 values ('A', 'Anna', 0);\r\n"
    "insert into KVD_K01 values ('B', 'Bernd', 0);\r\n"
    "insert into KVD_K01 values ('C', 'Carla', 0);\r\n");

class DataForm : public FormsDbTest {
 protected:
  // SetUp ties the form, its client dataset and its datasource to the test connection and gives
  // ds0 the KVD_K01 table name.
  void SetUp() override {
    FormsDbTest::SetUp();
    openDatabase(kTable);
    form.setObjectName(QStringLiteral("frmK01"));
    form.AfterConstruction();
    form.SetConnection(connection.get());
    form.nmqStdFormParamsObj().Localmessage = true;
    form.cds0->SetRemoteServer(connection.get());
    form.ds0->SetTableName(QStringLiteral("KVD_K01"));
    form.SetDataSource(form.ds0);
  }
  void TearDown() override {
    form.hide();
    FormsDbTest::TearDown();
  }
  // The select must return 0, or the case stops here.
  void open(const QString &where = QString()) {
    ASSERT_EQ(data_request(connection.get(), form.ds0, QStringLiteral("select * from KVD_K01 ") + where), 0);
    form.show();  // the changes count from the first showing on
  }
  // Panel 2 of the status bar holds the save text with its outcome appended.
  QString status() const { return form.statusbar1->PanelText(2); }
  // The stored value, read past the standard filters.
  QString stored(const QString &id, const QString &column) {
    auto statement = connection->Session()->Connection().prepare(QStringLiteral("select ") + column +
                                                                 QStringLiteral(" from KVD_K01 where ID = '") + id +
                                                                 QLatin1Char('\''));
    if (!statement || !statement->execute() || !statement->next()) return QStringLiteral("<none>");
    return statement->value(0).toText();
  }
  // The named action is dereferenced without a check, so the name must exist on the form.
  bool enabled(const char *name) { return form.Action(QString::fromLatin1(name))->isEnabled(); }

  TfrmnmqStdFormDB form;
};

TEST_F(DataForm, SaveWritesThePendingChangesAndShowsOk) {
  open();
  form.ds0->locate(QStringLiteral("ID"), QStringLiteral("B"));
  form.ds0->asString(QStringLiteral("NAME"), QStringLiteral("Berta"));
  // A save that succeeds returns 0, appends Ok and leaves the data controls enabled again.
  EXPECT_EQ(form.Save(QStringLiteral("j")), 0);
  EXPECT_EQ(status(), "Formulardaten speichern...Ok");
  EXPECT_EQ(stored(QStringLiteral("B"), QStringLiteral("NAME")), "Berta");
  EXPECT_FALSE(form.ds0->ControlsDisabled());
}

TEST_F(DataForm, ARefusedSaveShowsAbbruch) {
  open();
  // An OnCanSaveData handler that clears canSave makes Save return 99 and append Abbruch.
  form.OnCanSaveData = [](TfrmnmqStdForm *, bool &canSave) { canSave = false; };
  EXPECT_EQ(form.Save(QStringLiteral("j")), 99);
  EXPECT_EQ(status(), "Formulardaten speichern...Abbruch");
}

TEST_F(DataForm, ASaveThatRaisesIsReportedAndAnswersFailureSoTheFormStaysOpen) {
  open();
  form.ds0->asString(QStringLiteral("NAME"), QStringLiteral("Anja"));
  bool raise = true;
  // raise is never cleared, so every call throws. DefaultSaveData and Save both return -1 and each
  // shows a message box. Anna stays stored and the controls are enabled again.
  form.OnCheckChangecount = [&](TfrmnmqStdForm *, int &result, bool &done) {
    if (raise) throw EConvertError(QStringLiteral("kaputt"));
    result = 1;
    done = true;
  };
  EXPECT_EQ(form.DefaultSaveData(QStringLiteral("j")), -1);
  EXPECT_EQ(form.Save(QStringLiteral("j")), -1);
  EXPECT_EQ(status(), "Formulardaten speichern...Fehler");
  EXPECT_EQ(boxes().size(), 2);  // each failure reported
  EXPECT_TRUE(boxes().first().contains(QStringLiteral("kaputt")));
  EXPECT_EQ(stored(QStringLiteral("A"), QStringLiteral("NAME")), "Anna");
  EXPECT_FALSE(form.ds0->ControlsDisabled());
}

TEST_F(DataForm, DeleteMarksTheRowInactiveAndAnEmptySetRunsNoDeletion) {
  open();
  form.ds0->locate(QStringLiteral("ID"), QStringLiteral("C"));
  int deletions = 0;
  // Delete calls OnDelEntry once and drops the row from the list. The save then stores DELETED as
  // -1 instead of removing the row. On an empty result Delete still returns 0, does not call the
  // handler and leaves Deleting off.
  form.OnDelEntry = [&](TfrmnmqStdForm *, int &, bool &) { ++deletions; };
  EXPECT_EQ(form.Delete(), 0);
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(form.ds0->RecordCount(), 2);  // the inactive row leaves the list
  EXPECT_EQ(form.Save(QStringLiteral("J")), 0);
  EXPECT_EQ(stored(QStringLiteral("C"), QStringLiteral("DELETED")), "-1");
  // The form is hidden before reopening, because open shows it again and the changes count from
  // that showing.
  form.hide();
  open(QStringLiteral("where 1 = 0"));
  EXPECT_EQ(form.Delete(), 0);
  EXPECT_EQ(deletions, 1);
  EXPECT_FALSE(form.Deleting());
}

TEST_F(DataForm, ADeletionThatRaisesLeavesTheControlsEnabledAndDeletingOff) {
  open();
  form.OnDelEntry = [](TfrmnmqStdForm *, int &, bool &) { throw EConvertError(QStringLiteral("kaputt")); };
  // raisedText returns the text of the exception Delete lets through. Even so, the controls end up
  // enabled and Deleting off.
  EXPECT_EQ(raisedText([&] { form.Delete(); }), "kaputt");
  EXPECT_FALSE(form.ds0->ControlsDisabled());
  EXPECT_FALSE(form.Deleting());
}

TEST_F(DataForm, TheExitToolbarIsWideEnoughForItsCaptions) {
  // The exit toolbar's minimum width is at least its size hint and at least 65.
  EXPECT_GE(form.toolbarExit->minimumWidth(), form.toolbarExit->sizeHint().width());
  EXPECT_GE(form.toolbarExit->minimumWidth(), 65);
}

TEST_F(DataForm, StandardActionsFollowTheDataStateAndTheReadOnlyMode) {
  // With no data open, every listed action is disabled. After open the data actions turn on, and
  // ReadOnly leaves only Print and Export enabled.
  form.EnableStandardActions();
  for (const char *name : {"actNew", "actSave", "actOK", "actCancel", "actPrint", "actExport", "actEdit", "actDel"})
    EXPECT_FALSE(enabled(name)) << name;
  open();
  for (const char *name : {"actNew", "actSave", "actPrint", "actExport", "actEdit", "actDuplicate", "actDel"})
    EXPECT_TRUE(enabled(name)) << name;
  form.nmqStdFormParamsObj().ReadOnly = true;
  form.EnableStandardActions();
  for (const char *name : {"actPrint", "actExport"}) EXPECT_TRUE(enabled(name)) << name;
  for (const char *name : {"actNew", "actEdit", "actDuplicate", "actDel", "actSave", "actOK", "actCancel"})
    EXPECT_FALSE(enabled(name)) << name;
}

TEST_F(DataForm, NavigationActionsFollowTheRecordPositionAndTheStatusShowsIt) {
  open();
  // Navigate(0) is the first record, which disables First and Prior; Navigate(3) is the last,
  // which disables Next and Last. The status shows position/count. On an empty set all four are
  // disabled.
  form.Navigate(0);
  EXPECT_FALSE(enabled("actFirst"));
  EXPECT_FALSE(enabled("actPrior"));
  EXPECT_TRUE(enabled("actNext"));
  EXPECT_EQ(form.statusbar1->PanelText(0), "1/3 Sätze");
  form.Navigate(3);
  EXPECT_TRUE(enabled("actFirst"));
  EXPECT_FALSE(enabled("actNext"));
  EXPECT_FALSE(enabled("actLast"));
  EXPECT_EQ(form.statusbar1->PanelText(0), "3/3 Sätze");
  form.hide();
  open(QStringLiteral("where 1 = 0"));
  for (const char *name : {"actFirst", "actPrior", "actNext", "actLast"}) EXPECT_FALSE(enabled(name)) << name;
}

TEST_F(DataForm, TheStatusShowsThePositionAsTheFormsGridShowsTheRows) {
  auto *grid = new TnmqDBGrid(&form);
  grid->setObjectName(QStringLiteral("gK01"));
  grid->AddColumn(QStringLiteral("NAME"), QStringLiteral("Name"));
  grid->SetDatasource(form.ds0);
  form.InitComponents();
  open(QStringLiteral("order by ID"));
  // Sorted descending by NAME the grid shows Carla, Bernd, Anna. Anna, the dataset's first record,
  // is therefore the third grid row, and the status counts the grid row, 3/3.
  grid->SetSortOrderByField(QStringLiteral("NAME"), soDescending, false);
  form.Navigate(0);  // Anna, the data set's first record
  EXPECT_EQ(form.statusbar1->PanelText(0), "3/3 Sätze");
  QTreeView *view = grid->View();
  view->setCurrentIndex(view->model()->index(0, 0));  // Carla
  EXPECT_EQ(form.ds0->asString(QStringLiteral("NAME")), "Carla");
  EXPECT_EQ(form.statusbar1->PanelText(0), "1/3 Sätze");
  // A new order moves the focused row without a scroll of the data.
  grid->SetSortOrderByField(QStringLiteral("NAME"), soAscending, false);
  EXPECT_EQ(form.statusbar1->PanelText(0), "3/3 Sätze");
}

TEST_F(DataForm, OKSavesButLeavesTheFormOpen) {
  open();
  form.ds0->asString(QStringLiteral("NAME"), QStringLiteral("Carl"));
  // actOK writes the change, but the form stays visible.
  form.Action(QStringLiteral("actOK"))->trigger();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(stored(QStringLiteral("A"), QStringLiteral("NAME")), "Carl");
}

TEST_F(DataForm, LinkEntriesOpenAfterTheirFirstEqualsSignFromTheMenuButWholeFromTheButton) {
  QStringList opened;
  // The hook records each opened file and returns 42 instead of starting anything. The previous
  // hook is put back before the assertion.
  ShellStartHook before = installShellStartHook([&](const QString &, const QString &file, const QString &, const QString &) {
    opened << file;
    return 42;
  });
  setGlo("GloStdExternalLink", QStringLiteral("Web=https://a.example/?x=1;1;Startseite"));
  form.DefaultForminit();
  EXPECT_TRUE(form.Action(QStringLiteral("actLinks"))->isVisible());
  ASSERT_EQ(form.LinkList().size(), 1);
  // The menu entry opens what follows the first '=', keeping the '=' inside x=1. The toolbar
  // action opens the whole entry, Web= included.
  form.popLinks->actions().first()->trigger();
  form.actLinksExecute();
  installShellStartHook(before);
  EXPECT_EQ(opened, QStringList({QStringLiteral("https://a.example/?x=1"), QStringLiteral("Web=https://a.example/?x=1")}));
}

TEST_F(DataForm, SwitchingFlatmodeTwiceStoresZeroAndLeavesTheNormalLook) {
  form.nmqStdFormParamsObj().Inifile = dir.filePath(QStringLiteral("form.ini"));
  auto *button = new TnmqBitBtn(form.panelTitle);
  QStringList messages;
  // The callback collects the first parameter of each code 38 call. The two toggles give 1 and
  // then 0.
  form.SetCallBack([&](int code, TnmqParams &params) {
    if (code == 38) messages << params.value(0).ToString();
    return 0;
  });
  form.Action(QStringLiteral("actFlatmode"))->trigger();
  EXPECT_TRUE(button->nmqFlatmode());
  form.Action(QStringLiteral("actFlatmode"))->trigger();
  EXPECT_FALSE(button->nmqFlatmode());
  EXPECT_EQ(messages, QStringList({QStringLiteral("1"), QStringLiteral("0")}));
  // After the second toggle the ini file holds 0 under FormStyle/Flatmode, and the button in the
  // title panel is back to its normal look.
  EXPECT_EQ(readIni(form.nmqStdFormParamsObj().Inifile, QStringLiteral("FormStyle"), QStringLiteral("Flatmode"), QString()),
            "0");
}

}  // namespace
