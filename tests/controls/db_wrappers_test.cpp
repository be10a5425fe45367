// The data-aware check box, radio buttons and field binding on an
// in-memory dataset.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/db_check_radio.h"
#include "controls/db_edits.h"
#include "controls/edit_control.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "platform/dataset/field.h"
#include "tests/controls/controls_fixture.h"

namespace {

// Checks the data-aware check box, radio buttons, edit, spin edit and date edit against a client
// dataset reached through a TnmqDatasource with table name KVD_T. The set-up gives the dataset
// fields FLAG, ART, N and TAG and two posted records with ART "A" and "b", leaves every other
// field null, and starts on the first record. Each test binds a control by data source and field
// name, changes either the control or the field, and checks the other side. The dataset's state
// and which changes count as user clicks are checked as well.
class DBWrappersTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ds.SetDataSet(cds);
    ds.SetTableName(QStringLiteral("KVD_T"));
    AddFieldDef(cds, ftString, QStringLiteral("FLAG"), 1);
    AddFieldDef(cds, ftString, QStringLiteral("ART"), 10);
    AddFieldDef(cds, ftInteger, QStringLiteral("N"), 0);
    AddFieldDef(cds, ftDateTime, QStringLiteral("TAG"), 0);
    CreateMemDataSet(cds);
    for (const char *art : {"A", "b"}) {
      cds->Append();
      cds->FieldByName(QStringLiteral("ART"))->SetAsString(QString::fromLatin1(art));
      cds->Post();
    }
    cds->MergeChangeLog();
    cds->First();
  }
  TField *field(const char *name) { return cds->FieldByName(QString::fromLatin1(name)); }
  static void clickWithMouse(QWidget *box) {
    // x = 6 at half the height aims at the indicator, so the press and release toggle the box as a
    // user's click would.
    const QPointF centre(6, box->height() / 2);  // on the indicator
    QMouseEvent press(QEvent::MouseButtonPress, centre, box->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, box->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
  }

  TnmqDatasource ds;
  // cds takes ds's address as its owner, so ds must stay declared before it.
  TnmqClientDataSet *cds = new TnmqClientDataSet(&ds);
};

TEST_F(DBWrappersTest, CheckEditStoresOneAndZeroAndReportsOnlyUserClicks) {
  auto *check = new TnmqDBCheckEdit(&form);
  check->setGeometry(10, 10, 100, 21);
  check->Binding().SetDataSource(&ds);
  check->Binding().SetDataField(QStringLiteral("FLAG"));
  int userClicks = 0;
  check->OnUserClick = [&](QObject *sender) {
    EXPECT_EQ(sender, check);
    ++userClicks;
  };
  EXPECT_FALSE(check->isChecked());
  // The reported name joins the table name and the field name with a dot.
  EXPECT_EQ(check->ControlFieldName(), "KVD_T.FLAG");
  // A checked state set in code writes "1" to the field but is no user click.
  check->setChecked(true);
  EXPECT_EQ(field("FLAG")->AsString(), "1");
  EXPECT_EQ(userClicks, 0);
  form.show();
  // A real mouse click toggles back to "0" and counts once.
  clickWithMouse(check);
  EXPECT_EQ(field("FLAG")->AsString(), "0");
  EXPECT_EQ(userClicks, 1);
  // The next record's "1" checks the box without a user click.
  cds->Post();
  cds->Next();
  cds->Edit();
  field("FLAG")->SetAsString(QStringLiteral("1"));
  // Changing the field from the dataset side checks the box, still without a user click.
  EXPECT_TRUE(check->isChecked());
  EXPECT_EQ(userClicks, 1);
}

TEST_F(DBWrappersTest, ADisabledCheckEditIsReadOnlyAndIgnoresClicks) {
  auto *check = new TnmqDBCheckEdit(&form);
  check->setGeometry(10, 10, 100, 21);
  check->Binding().SetDataSource(&ds);
  check->Binding().SetDataField(QStringLiteral("FLAG"));
  int userClicks = 0;
  check->OnUserClick = [&](QObject *) { ++userClicks; };
  form.show();
  // Disabling makes the box read-only, so the click below leaves FLAG null and counts nothing.
  check->enable(false);
  EXPECT_TRUE(check->isReadOnly());
  EXPECT_FALSE(check->isEnabled());
  clickWithMouse(check);
  EXPECT_TRUE(field("FLAG")->IsNull());
  EXPECT_EQ(userClicks, 0);
  check->enable(true);
  EXPECT_TRUE(check->isEnabled());
}

TEST_F(DBWrappersTest, RadioButtonsOnOneFieldWriteTheirValueAndMatchExactly) {
  QList<TnmqDBRadioButton *> radios;
  for (const char *value : {"A", "B", "C"}) {
    auto *radio = new TnmqDBRadioButton(&form);
    radio->nmqValueChecked = QString::fromLatin1(value);
    radio->SetDataSource(&ds);
    radio->SetDataField(QStringLiteral("ART"));
    radios << radio;
  }
  auto checkedStates = [&] {
    QList<bool> states;
    for (auto *radio : radios) states << radio->isChecked();
    return states;
  };
  // The first record's "A" checks only the radio whose value is "A".
  EXPECT_EQ(checkedStates(), (QList<bool>{true, false, false}));
  // Checking a radio writes its value and unchecks the others on that field.
  radios[1]->setChecked(true);
  EXPECT_EQ(field("ART")->AsString(), "B");
  EXPECT_EQ(checkedStates(), (QList<bool>{false, true, false}));
  cds->Post();
  cds->Next();  // "b": the values compare with case
  EXPECT_EQ(checkedStates(), (QList<bool>{false, false, false}));
  // A closed dataset leaves every radio unchecked.
  cds->Close();
  EXPECT_EQ(checkedStates(), (QList<bool>{false, false, false}));
  EXPECT_FALSE(radios[0]->isChecked());
}

TEST_F(DBWrappersTest, EditShowsTheFieldAndWritesTypedTextWhenTheRecordIsPosted) {
  auto *edit = new TnmqDBEdit(&form);
  edit->Binding().SetDataSource(&ds);
  edit->Binding().SetDataField(QStringLiteral("ART"));
  EXPECT_EQ(edit->text(), "A");
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  // The keystroke puts the dataset in edit state, but the field keeps "A" until the post.
  QApplication::sendEvent(edit, &typed);
  EXPECT_EQ(cds->State(), dsEdit);
  EXPECT_EQ(field("ART")->AsString(), "A");  // written on posting
  cds->Post();
  EXPECT_EQ(field("ART")->AsString(), "Ax");
  cds->Next();
  EXPECT_EQ(edit->text(), "b");
  // A read-only dataset refuses the typing: the field's text comes back.
  cds->SetReadOnly(true);
  QApplication::sendEvent(edit, &typed);
  EXPECT_EQ(edit->text(), "b");
  EXPECT_EQ(cds->State(), dsBrowse);
}

TEST_F(DBWrappersTest, SpinAndDateEditsWriteTheirValuesAndNullForEmpty) {
  auto *spin = new TnmqDBSpinEdit(&form);
  // AllowNull lets an empty spin text write null rather than a number.
  spin->Properties().AllowNull = true;
  spin->Binding().SetDataSource(&ds);
  spin->Binding().SetDataField(QStringLiteral("N"));
  auto *date = new TnmqDBDateEdit(&form);
  date->Binding().SetDataSource(&ds);
  date->Binding().SetDataField(QStringLiteral("TAG"));
  EXPECT_TRUE(spin->Value().IsNull());
  EXPECT_EQ(date->text(), "");
  spin->SetValue(7);
  date->setText(QStringLiteral("15.02.2026"));
  // The typed date is posted and read back as midnight of that day.
  EXPECT_TRUE(date->ValidateEdit(false));
  cds->Post();
  EXPECT_EQ(field("N")->AsInteger(), 7);
  EXPECT_EQ(field("TAG")->AsDateTime(), EncodeDate(2026, 2, 15));
  // Empty texts in both controls validate and post as null fields.
  date->setText(QString());
  EXPECT_TRUE(date->ValidateEdit(false));
  spin->lineEdit()->setText(QString());
  EXPECT_TRUE(spin->ValidateEdit());
  cds->Post();
  EXPECT_TRUE(field("TAG")->IsNull());
  EXPECT_TRUE(field("N")->IsNull());
  // The next record shows its own (empty) values.
  cds->Next();
  EXPECT_TRUE(spin->Value().IsNull());
  EXPECT_EQ(date->text(), "");
}

}  // namespace
