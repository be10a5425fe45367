// Saving on the embedded engine: the save modes and the question, the
// record kept after a refresh, a refused row, direct mode, the client-side
// system columns, and the choice dialog before changes are lost.
#include <QRadioButton>
#include <QPushButton>

#include "data/apply_updates.h"
#include "foundation/ui/choice_dialog.h"
#include "tests/data/data_request_fixture.h"

namespace {

// Turns the reconcile dialog off so refused rows are only recorded, then loads KVD_K01 ordered by
// nr into ds for every test.
class ApplyUpdatesTest : public DataRequestTest {
 protected:
  void SetUp() override {
    DataRequestTest::SetUp();
    nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);
    ASSERT_EQ(data_request(c.get(), &ds, QStringLiteral("select * from KVD_K01 order by nr")), 0);
  }

  // Renames the second row (leaves it current).
  void renameSecond(const QString &name = QStringLiteral("Berta")) {
    cds.First();
    cds.Next();
    cds.Edit();
    cds.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
  }

  // Reads the committed name straight from the table, not from the dataset. Any non-empty error
  // text from open_sql gives "<error>".
  QString stored(const QString &id) {
    if (!c->open_sql("select name from KVD_K01 where id = '" + id + "'").isEmpty()) return QStringLiteral("<error>");
    return c->OpenSqlQuery()->FieldByName(QStringLiteral("NAME"))->AsString();
  }
};

// J and j save without asking, and N and n drop the changes by requesting the data again. Any
// other mode, including "" and "x", asks: Yes saves (0), No drops (1), and Cancel returns 99 with
// the one change still pending. In every case the current record stays 2.
TEST_F(ApplyUpdatesTest, ModesAndTheQuestion) {
  const struct {
    const char *mode;
    int answer;  // queued box answer, mrNone for none
    int result;
    const char *stored;
    int pending;  // changes left in the dataset
    int recNo;  // current record afterwards
  } cases[] = {
      {"J", mrNone, 0, "Berta", 0, 2},
      {"j", mrNone, 0, "Berta", 0, 2},   // requested again, same record
      {"N", mrNone, 1, "Bernd", 0, 2},  // dropped by requesting again
      {"n", mrNone, 1, "Bernd", 0, 2},
      {"", mrYes, 0, "Berta", 0, 2},
      {"x", mrNo, 1, "Bernd", 0, 2},
      {"", mrCancel, 99, "Bernd", 1, 2},
  };
  for (const auto &m : cases) {
    SCOPED_TRACE(m.mode);
    // Before each case, resets row B to Bernd and requests the data again (last argument true), so
    // every case starts from the same stored state.
    ASSERT_EQ(s(c->exec_sql(QStringLiteral("update KVD_K01 set name = 'Bernd' where id = 'B'"))), "");
    ASSERT_EQ(data_request(c.get(), &ds, QStringLiteral("select * from KVD_K01 order by nr"), {}, QString(), true), 0);
    ui->clear();
    if (m.answer != mrNone) ui->queueAnswer(m.answer);
    renameSecond();
    EXPECT_EQ(apply_updates(nullptr, &ds, QString::fromLatin1(m.mode)), m.result);
    EXPECT_EQ(stored(QStringLiteral("B")), QString::fromLatin1(m.stored));
    EXPECT_EQ(cds.ChangeCount(), m.pending);
    EXPECT_EQ(cds.RecNo(), m.recNo);
    const QStringList expectedBoxes =
        m.answer == mrNone ? QStringList() : QStringList({"Wollen Sie die Änderungen speichern?"});
    EXPECT_EQ(boxes(), expectedBoxes);
    // Throws away anything left pending, which here is the Cancel case, before the next case.
    cds.CancelUpdates();
  }
}

// With nothing pending, no box is shown and the result is 0. The GloReconcileText left by an
// earlier error is also cleared.
TEST_F(ApplyUpdatesTest, NothingPendingAsksNothingAndClearsTheErrorState) {
  setGlo(QStringLiteral("GloReconcileText"), QStringLiteral("ORA-00001: alt"));
  EXPECT_EQ(apply_updates(nullptr, &ds, QString()), 0);
  EXPECT_TRUE(ui->records().isEmpty());
  EXPECT_EQ(glo(QStringLiteral("GloReconcileText")), QString());
  EXPECT_EQ(apply_updates_ds(nullptr, &ds, true), 0);
}

TEST_F(ApplyUpdatesTest, ARefusedRowGivesItsCodeAndStaysPending) {
  // The unique index on name makes renaming B to "Anna" fail against the row that already has that
  // name.
  ASSERT_EQ(s(c->exec_sql(QStringLiteral("create unique index KVD_K01_NAME on KVD_K01 (name)"))), "");
  renameSecond(QStringLiteral("Anna"));
  // Returns 1 and keeps the change pending. GloReconcileNum counts one refused row, and
  // GloReconcileCode holds 1, the number taken from ORA-00001.
  EXPECT_EQ(apply_updates(c.get(), &ds, QStringLiteral("j")), 1);
  EXPECT_EQ(cds.ChangeCount(), 1);
  EXPECT_EQ(nmqContext()->GetGloParamInt(QStringLiteral("GloReconcileNum"), 0), 1);
  EXPECT_EQ(nmqContext()->GetGloParamInt(QStringLiteral("GloReconcileCode"), 0), 1);
  EXPECT_EQ(stored(QStringLiteral("B")), QStringLiteral("Bernd"));
}

// The last request bound :nr to "2". After saving, the request runs again with that value, so it
// still gives 2 rows. PendingParamValues lists the values, each followed by ';'.
TEST_F(ApplyUpdatesTest, ParametersOfTheLastRequestPrepareTheSave) {
  ASSERT_EQ(data_request(c.get(), &ds, QStringLiteral("select * from KVD_K01 where nr >= :nr order by nr"), {},
                         QStringLiteral("2")),
            0);
  cds.First();
  cds.Edit();
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Berta"));
  EXPECT_EQ(apply_updates(c.get(), &ds, QStringLiteral("j")), 0);
  EXPECT_EQ(stored(QStringLiteral("B")), QStringLiteral("Berta"));
  EXPECT_EQ(cds.RecordCount(), 2);  // requested again with the same value
  EXPECT_EQ(c->PendingParamValues(), QStringLiteral("2;"));
}

// Direct data mode (1) against the remote server is refused with -1 before anything is saved.
TEST_F(ApplyUpdatesTest, DirectModeIsRefused) {
  ds.SetRemoteServer(c.get());
  ds.SetDataMode(1);
  EXPECT_EQ(apply_updates(c.get(), &ds, QStringLiteral("J")), -1);
}

// On a new row, apply_updates_sysfields fills a 32-character ID, sets both user columns from
// GloUserSID in upper case (abc becomes ABC) and sets both dates from the fixture clock. On an
// existing row only UPD_USER and UPD_DATE change, and INS_USER keeps "X". SystemFields is on again
// afterwards.
TEST_F(ApplyUpdatesTest, SystemColumnsOnNewAndExistingRecords) {
  ASSERT_EQ(s(c->exec_script(QStringLiteral(
                "create table KVD_S01 (id varchar2(32) primary key, name varchar2(20), ins_user varchar2(20),"
                " upd_user varchar2(20), ins_date date, upd_date date);\r\n"
                "insert into KVD_S01 values ('OLD', 'alt', 'X', 'X', to_date('01.01.2020', 'dd.mm.yyyy'),"
                " to_date('01.01.2020', 'dd.mm.yyyy'));\r\n"))),
            "");
  setGlo(QStringLiteral("GloUserSID"), QStringLiteral("abc"));
  ASSERT_EQ(data_request(c.get(), &ds, QStringLiteral("select * from KVD_S01")), 0);
  cds.Append();
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("neu"));
  EXPECT_EQ(apply_updates_sysfields(c.get(), &ds), 0);
  EXPECT_TRUE(c->SystemFields());  // switched on again
  ASSERT_EQ(s(c->open_sql(QStringLiteral("select * from KVD_S01 where name = 'neu'"))), "");
  TDataSet *row = c->OpenSqlQuery();
  EXPECT_EQ(row->FieldByName(QStringLiteral("ID"))->AsString().size(), 32);
  EXPECT_EQ(row->FieldByName(QStringLiteral("INS_USER"))->AsString(), QStringLiteral("ABC"));
  EXPECT_EQ(row->FieldByName(QStringLiteral("UPD_USER"))->AsString(), QStringLiteral("ABC"));
  EXPECT_EQ(row->FieldByName(QStringLiteral("INS_DATE"))->AsDateTime(), clock.now());
  EXPECT_EQ(row->FieldByName(QStringLiteral("UPD_DATE"))->AsDateTime(), clock.now());

  ASSERT_EQ(data_request(c.get(), &ds, QStringLiteral("select * from KVD_S01 where id = 'OLD'"), {}, QString(), true), 0);
  cds.Edit();
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("geändert"));
  EXPECT_EQ(apply_updates_sysfields(c.get(), &ds), 0);
  ASSERT_EQ(s(c->open_sql(QStringLiteral("select * from KVD_S01 where id = 'OLD'"))), "");
  row = c->OpenSqlQuery();
  EXPECT_EQ(row->FieldByName(QStringLiteral("INS_USER"))->AsString(), QStringLiteral("X"));
  EXPECT_EQ(row->FieldByName(QStringLiteral("UPD_USER"))->AsString(), QStringLiteral("ABC"));
  EXPECT_EQ(row->FieldByName(QStringLiteral("UPD_DATE"))->AsDateTime(), clock.now());
}

// The dialog is titled Bestätigen, has option 1 preselected, hides its cancel button and offers
// three radio buttons. radioButtons() counts from 0, so value(1) is option 2, the "discard" option
// that returns 1. Option 1 returns 0, option 3 returns 99, and closing with mrCancel also returns
// 99.
TEST_F(ApplyUpdatesTest, AskSaveChangesThroughTheChoiceDialog) {
  for (int option : {1, 2, 3, 0}) {
    SCOPED_TRACE(option);
    ui->queueDialog([option](QDialog &dialog) {
      auto &choice = static_cast<TfrmAbfrageDlg &>(dialog);
      EXPECT_EQ(choice.windowTitle(), QStringLiteral("Bestätigen"));
      EXPECT_EQ(choice.checkedOption(), 1);
      EXPECT_FALSE(choice.btnCancel->isVisibleTo(&choice));
      EXPECT_EQ(choice.radioButtons().size(), 3);
      EXPECT_EQ(choice.radioButtons().value(1)->text(), QStringLiteral("Änderungen verwerfen und Weiter"));
      if (option == 0) return int(mrCancel);
      choice.checkOption(option);
      return int(mrOk);
    });
    EXPECT_EQ(AskSaveChanges(), option == 1 ? 0 : option == 2 ? 1 : 99);
  }
}

}  // namespace
