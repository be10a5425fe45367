// The department lookup edit on the embedded engine: the "%" shortcut, the
// condition built per run from the user's departments, the marked
// departments collected in data order, the short names shown, a cleared
// edit that stays cleared, and the input dialog's lookup kinds.
#include <QPushButton>
#include <QTest>

#include "controls/fb_match_edit.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/match_control.h"
#include "forms/input_dialog.h"
#include "forms/match_dialog.h"
#include "foundation/fb_rights.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "tests/forms/forms_db_fixture.h"

namespace {

// Departments H, W and F share SKZ 6, and D has SKZ 5. The single REC row starts with FB 'W',
// which is the value the edit shows after SetUp.
const QString kSchema = QStringLiteral(
    "create table KVD_A0101 (ID varchar2(32), SID integer primary key, SKZ integer, CODE varchar2(10), BEZ varchar2(40), "
    "KURZB varchar2(10), DELETED integer);\r\n"
    "insert into KVD_A0101 values ('w', 1, 6, 'W', 'Wohnen', 'Wo', 0);\r\n"
    "insert into KVD_A0101 values ('h', 2, 6, 'H', 'Handel', 'Ha', 0);\r\n"
    "insert into KVD_A0101 values ('f', 3, 6, 'F', 'Finanzen', 'Fi', 0);\r\n"
    "insert into KVD_A0101 values ('d', 4, 5, 'D', 'Kein Bereich', 'Kb', 0);\r\n"
    "create table REC (ID integer primary key, FB varchar2(20));\r\n"
    "insert into REC values (1, 'W');\r\n");

// Bits of the department alphabet "HWFD...".
constexpr quint32 kH = 1, kW = 2, kF = 4;

// fbCurrentValue splits letters on spaces and semicolons and ends each one with ";". fbCondition
// turns each letter into a CODE comparison joined by OR, and an empty set gives (1=0), which
// matches no row. fbFilter ANDs a base filter with the bracketed condition, or wraps the condition
// alone in a second pair of brackets.
TEST(FbRules, LettersConditionAndFilter) {
  EXPECT_EQ(fbCurrentValue(QStringLiteral("H W;F")), QStringLiteral("H;W;F;"));
  EXPECT_EQ(fbCurrentValue(QString()), QString());
  EXPECT_EQ(fbCondition(QString()), QStringLiteral("(1=0)"));
  EXPECT_EQ(fbCondition(QStringLiteral("HW")), QStringLiteral(" (CODE = 'H') \r\n OR  (CODE = 'W') \r\n"));
  EXPECT_EQ(fbFilter(QStringLiteral("BEZ is not null"), QStringLiteral("H")),
            QStringLiteral("BEZ is not null AND \r\n( (CODE = 'H') \r\n)"));
  EXPECT_EQ(fbFilter(QString(), QString()), QStringLiteral("((1=0))"));
}

// Each test gets an edit bound to REC.FB through ds, with its lookup running on the embedded
// connection.
class FbMatchEdit : public FormsDbTest {
 protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    // Paired with FreeWinIO in TearDown, which releases in the reverse order of SetUp.
    CreateWinIO();
    openDatabase(kSchema);
    openRows(ds, cds, QStringLiteral("select * from REC"));
    edit = new TnmqFBMatchEdit;
    edit->setObjectName(QStringLiteral("edFB"));
    edit->MatchControl()->SetConnection(connection.get());
    edit->SetDataSource(&ds);
    edit->SetDatafield(QStringLiteral("FB"));
    // The user may read H, W and F but not D, so D is never offered in the dialog.
    letters(kH | kW | kF);
  }
  void TearDown() override {
    delete edit;
    FreeMatchDialog();
    FreeWinIO();
    FormsDbTest::TearDown();
  }
  void letters(quint32 mask) {
    // Write and admin masks are zeroed, so only the read mask decides which departments the user
    // has.
    for (TnmqFBAccess access : {faWrite, faAdmin}) nmqContext()->SetFBMask(flMenu, access, 0);
    nmqContext()->SetFBMask(flMenu, faRead, mask);
  }
  // Confirms the dialog after marking the rows of the given codes (none:
  // the marks as they came); answers the marks found on opening.
  QString confirm(const QStringList &codes = {}) {
    QString seen;
    // The handler runs when DoMatch(true) opens the dialog. It first records the rows already
    // marked, then changes the marks, then confirms.
    ui->queueDialog([this, codes, &seen](QDialog &d) {
      TnmqDatasource *m = MatchDialog()->dsMatch;
      TDataSet *data = m->DataSet();
      // The scan moves the dataset cursor, so the position is saved and restored. Locating and
      // confirming then start from the row the dialog had focused.
      m->saveRecno();
      for (data->First(); !data->Eof(); data->Next())
        if (edit->MatchControl()->CurrentRowMarked(data)) seen += data->FieldByName(QStringLiteral("CODE"))->AsString();
      m->resetRecno();
      if (!codes.isEmpty()) {
        MatchDialog()->SetSelection(1);
        for (const QString &code : codes) {
          // locate moves to the row with the given code, and ToggleRow flips that row's mark.
          m->locate(QStringLiteral("CODE"), Variant(code));
          MatchDialog()->ToggleRow();
        }
      }
      // The marks stay out of the departments' own deleted column.
      for (data->First(); !data->Eof(); data->Next())
        EXPECT_EQ(data->FieldByName(QStringLiteral("deleted"))->AsInteger(), 0);
      // Marking must leave the dialog's client dataset without pending changes.
      EXPECT_EQ(MatchDialog()->cdsMatch->ChangeCount(), 0);
      d.done(mrOk);
      return d.result();
    });
    edit->DoMatch(true);
    return seen;
  }

  TnmqDatasource ds;
  TnmqClientDataSet cds;
  TnmqFBMatchEdit *edit = nullptr;
};

TEST_F(FbMatchEdit, PercentMeansAllDepartmentsWithoutADialog) {
  // Until RefreshText runs, the edit shows the stored code. Afterwards it shows the department's
  // KURZB short name.
  EXPECT_EQ(edit->text(), QStringLiteral("W"));  // names only after RefreshText
  edit->RefreshText();
  EXPECT_EQ(edit->text(), QStringLiteral("Wo"));
  edit->selectAll();
  // Typing "%" replaces the whole text. DoMatch(false) then resolves it to all departments without
  // opening the dialog.
  QTest::keyClicks(edit, QStringLiteral("%"));
  edit->DoMatch(false);
  EXPECT_EQ(edit->Value(), QStringLiteral("%"));
  EXPECT_EQ(edit->text(), QStringLiteral("(Alle Fachbereiche)"));
  EXPECT_EQ(ds.asString(QStringLiteral("FB")), QStringLiteral("%"));
  // No records means no dialog was shown.
  EXPECT_TRUE(ui->records().isEmpty());
}

TEST_F(FbMatchEdit, MarkedDepartmentsBecomeTheValueInDataOrder) {
  edit->SetValue(QStringLiteral("F H"));
  // Value "F H" pre-marks F and H, but the marks are read back in the dialog's row order, H before
  // F. Several short names are joined with "-".
  EXPECT_EQ(confirm(), QStringLiteral("HF"));  // pre-marked, listed in data order
  EXPECT_EQ(edit->Value(), QStringLiteral("HF"));
  EXPECT_EQ(edit->text(), QStringLiteral("Ha-Fi"));
  EXPECT_EQ(ds.asString(QStringLiteral("FB")), QStringLiteral("HF"));

  // Marked F first, then W: the value follows the rows, not the clicks.
  confirm({QStringLiteral("F"), QStringLiteral("W")});
  // F was clicked first, yet W comes first in the value because the rows are in that order.
  EXPECT_EQ(edit->Value(), QStringLiteral("WF"));
  EXPECT_EQ(edit->text(), QStringLiteral("Wo-Fi"));
}

TEST_F(FbMatchEdit, ConfirmingWithoutMarksTakesTheFocusedDepartment) {
  edit->SetValue(QString());
  EXPECT_EQ(confirm(), QString());
  EXPECT_EQ(edit->Value(), QStringLiteral("F"));  // Finanzen, first by name
}

// The edit rebuilds its condition from the base filter on every run, so a second run must not
// append the condition again. With only H and F allowed, the stored W is not offered. The first
// confirm therefore takes the focused F, and the second run finds F marked.
TEST_F(FbMatchEdit, TheConditionIsBuiltForEachRunFromTheUsersDepartments) {
  edit->MatchControl()->Filter = QStringLiteral("BEZ is not null");
  letters(kH | kF);
  confirm();
  const QString filter = QStringLiteral("BEZ is not null AND \r\n( (CODE = 'H') \r\n OR  (CODE = 'F') \r\n)");
  EXPECT_EQ(edit->MatchControl()->Filter, filter);
  EXPECT_EQ(confirm(), QStringLiteral("F"));
  EXPECT_EQ(edit->MatchControl()->Filter, filter);
  EXPECT_EQ(edit->Value(), QStringLiteral("F"));
}

TEST_F(FbMatchEdit, AUserWithoutDepartmentsIsOfferedNothing) {
  letters(0);
  // With no departments the condition is (1=0), so the lookup finds nothing and shows the no-data
  // message instead of a dialog.
  edit->DoMatch(true);
  EXPECT_TRUE(edit->MatchControl()->Filter.endsWith(QStringLiteral("((1=0))")));
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Es wurden keine Daten gefunden.")});
  EXPECT_EQ(edit->Value(), QStringLiteral("W"));  // a failed run keeps the value
}

TEST_F(FbMatchEdit, ClearingKeepsTheValueCleared) {
  edit->SetValue(QStringLiteral("H"));
  confirm({QStringLiteral("H"), QStringLiteral("F")});
  ASSERT_EQ(edit->Value(), QStringLiteral("HF"));
  // Emptying the text and resolving without a dialog clears the value and the field. The text is
  // not refilled from the previous value.
  edit->setText(QString());
  edit->DoMatch(false);
  EXPECT_EQ(edit->Value(), QString());
  EXPECT_EQ(ds.asString(QStringLiteral("FB")), QString());
  EXPECT_EQ(edit->text(), QString());
}

}  // namespace

namespace {

// The input dialog's lookup kinds over the same tables.
TEST_F(FbMatchEdit, TheInputDialogPlacesLookupAndDepartmentEdits) {
  // Each control becomes a widget named "ed" plus the control's name, which is how the handler
  // finds "edFB" and "edBereich".
  QWidget owner;
  TnmqInputDialog dialog(&owner);
  dialog.SetConnection(connection.get());
  auto add = [&](const char *name, TnmqDlgControlType kind) {
    TnmqInputControl *item = dialog.Controls().Add();
    item->SetName(QString::fromLatin1(name));
    item->ControlType = kind;
    item->Caption = QString::fromLatin1(name);
    return item;
  };
  // The department control shows the short names of its preset value, here Ha-Fi for HF.
  add("FB", dctFBMatchEdit)->Value = QStringLiteral("HF");
  TnmqInputControl *person = add("Bereich", dctMatchEdit);
  // MatchFilter becomes the lookup's Filter as given, and MatchFBFilter set to tbFalse turns off
  // the department restriction.
  person->Properties().MatchFilter = QStringLiteral("SKZ = 6");
  person->Properties().MatchFBFilter = tbFalse;
  person->Properties().MatchDefaultValue = QStringLiteral("keiner");
  ui->queueDialog([&](QDialog &form) {
    auto *fb = form.findChild<TnmqFBMatchEdit *>(QStringLiteral("edFB"));
    EXPECT_EQ(fb->text(), QStringLiteral("Ha-Fi"));
    auto *lookup = form.findChild<TnmqMatchEdit *>(QStringLiteral("edBereich"));
    EXPECT_EQ(lookup->MatchControl()->Filter, QStringLiteral("SKZ = 6"));
    EXPECT_FALSE(lookup->MatchControl()->SetFilterFB);
    form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    return form.result();
  });
  // Ok is clicked without running the lookup. The unresolved lookup then answers its
  // MatchDefaultValue, and its KeyValue is expected to be -1.
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetValue(QStringLiteral("FB")).ToString(), QStringLiteral("HF"));
  EXPECT_EQ(dialog.GetValue(QStringLiteral("Bereich")).ToString(), QStringLiteral("keiner"));
  EXPECT_EQ(dialog.Controls().Items(1)->KeyValue.ToString(), QStringLiteral("-1"));
}

// Ok without running the lookup writes value and key back as they came,
// with and without a connection.
TEST_F(FbMatchEdit, TheInputDialogKeepsALookupsValueAndKeyWithoutALookup) {
  // The same round trip must hold whether or not the dialog has a database connection.
  for (bool withConnection : {true, false}) {
    SCOPED_TRACE(withConnection);
    TnmqDatasource row;
    auto *data = new TnmqClientDataSet(&row);
    row.SetDataSet(data);
    // The in-memory row holds the display text in ORT and the key in KEY_SID. The control reads
    // ORT through FieldName, and the key column's name is set through EditMask.
    AddFieldDef(data, ftString, QStringLiteral("ORT"), 40);
    AddFieldDef(data, ftInteger, QStringLiteral("KEY_SID"), 0);
    CreateMemDataSet(data);
    data->Append();
    data->FieldByName(QStringLiteral("ORT"))->SetAsString(QStringLiteral("Handel"));
    data->FieldByName(QStringLiteral("KEY_SID"))->SetAsInteger(123);
    data->Post();
    QWidget owner;
    TnmqInputDialog dialog(&owner);
    if (withConnection) dialog.SetConnection(connection.get());
    dialog.SetDatasource(&row);
    TnmqInputControl *item = dialog.Controls().Add();
    item->SetName(QStringLiteral("Ort"));
    item->ControlType = dctMatchEdit;
    item->FieldName = QStringLiteral("ORT");
    item->Properties().EditMask = QStringLiteral("KEY_SID");
    item->Properties().MatchKeyField = QStringLiteral("SID");
    ui->queueDialog([](QDialog &form) {
      EXPECT_EQ(form.findChild<TnmqMatchEdit *>(QStringLiteral("edOrt"))->text(), QStringLiteral("Handel"));
      form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
      return form.result();
    });
    // Confirming without a lookup must write back both columns unchanged, text and key alike.
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(data->FieldByName(QStringLiteral("ORT"))->AsString(), QStringLiteral("Handel"));
    EXPECT_EQ(data->FieldByName(QStringLiteral("KEY_SID"))->AsInteger(), 123);
  }
}

}  // namespace
