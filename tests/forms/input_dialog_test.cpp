// The input dialog built at run time: item names and values, the built
// form, the Ok check of required entries and the exchange with a
// datasource over an in-memory dataset.
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "tests/raised_text.h"
#include "controls/bit_btn.h"
#include "controls/check_edit.h"
#include "controls/date_time_edit.h"
#include "controls/mask_edit.h"
#include "controls/panels.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "forms/input_dialog.h"
#include "forms/input_dialog_form.h"
#include "platform/dataset/field.h"
#include "platform/date_time_format.h"
#include <QLabel>

#include "controls/file_match_edit.h"
#include "platform/exceptions.h"
#include "tests/forms/forms_fixture.h"
#include "tests/text_in_view.h"

namespace {

// Fixture around one input dialog whose owner is a bare widget. ownerForm is declared before
// dialog, so the owner already exists when the dialog is built and outlives it on destruction.
class InputDialogTest : public FormsTest {
 protected:
  // Adds an item whose caption equals its name, in panel "Daten" and the left column unless told
  // otherwise. The returned pointer lets a test set a value, width or field name.
  TnmqInputControl *add(const char *name, TnmqDlgControlType kind, const char *panel = "Daten",
                        TnmqDlgColumn column = dcLeft) {
    TnmqInputControl *item = dialog.Controls().Add();
    item->SetName(QString::fromLatin1(name));
    item->ControlType = kind;
    item->Caption = QString::fromLatin1(name);
    item->Panel = QString::fromLatin1(panel);
    item->Column = column;
    return item;
  }
  // Runs Execute with a handler that works on the built form.
  bool execute(const std::function<int(TnmqInputDialogForm &form)> &handler) {
    // The scripted UI answers the dialog that Execute shows by running the handler on it. The
    // handler's int becomes the dialog's result. Execute then returns true after Ok and false
    // after Cancel, as the tests below show.
    ui->queueDialog([&](QDialog &dialog) { return handler(static_cast<TnmqInputDialogForm &>(dialog)); });
    return dialog.Execute();
  }
  // Returns the result right after Ok. It stays Rejected when the Ok check refuses a missing
  // required entry and the form stays open.
  static int clickOk(TnmqInputDialogForm &form) {
    form.btnOk->click();
    return form.result();
  }

  QWidget ownerForm;
  TnmqInputDialog dialog{&ownerForm};
};

TEST_F(InputDialogTest, ItemNamesAreUniqueTrimmedAndNotBlank) {
  EXPECT_EQ(dialog.Controls().Add()->Name(), "InputControl1");
  TnmqInputControl *second = dialog.Controls().Add();
  EXPECT_EQ(second->Name(), "InputControl2");
  // Names are trimmed before the duplicate check, so " InputControl1 " clashes with the first
  // item.
  EXPECT_EQ(raisedText([&] { second->SetName(QStringLiteral(" InputControl1 ")); }),
            "Ein Control mit dem Namen InputControl1 existiert bereits.");
  EXPECT_EQ(raisedText([&] { second->SetName(QStringLiteral("  ")); }), "Eigenschaft Name darf nicht leer sein");
  second->SetName(QStringLiteral("  Datum "));
  EXPECT_EQ(second->Name(), "Datum");
  // After deleting InputControl1, the only item left is named Datum. The next Add therefore gets
  // the freed number 1 again.
  dialog.Controls().Delete(0);
  EXPECT_EQ(dialog.Controls().Add()->Name(), "InputControl1");
}

TEST_F(InputDialogTest, ValuesByNameAndTheDisplayName) {
  TnmqInputControl *item = add("Bez", dctEdit, "Kopf", dcRight);
  dialog.SetValue(QStringLiteral("Bez"), QStringLiteral("abc"));
  EXPECT_EQ(dialog.GetValue(QStringLiteral("Bez")).ToString(), "abc");
  EXPECT_EQ(raisedText([&] { dialog.GetValue(QStringLiteral("Xyz")); }),
            "Ein Control mit dem Namen Xyz existiert nicht.");
  EXPECT_EQ(raisedText([&] { dialog.SetValue(QStringLiteral("Xyz"), 1); }),
            "Ein Control mit dem Namen Xyz existiert nicht.");
  // In one column the display name shows only panel and name. Switching to two columns prefixes
  // the column marker.
  EXPECT_EQ(item->DisplayName(), "[Kopf] Bez");
  dialog.ColumnStyle = dcsDouble;
  EXPECT_EQ(item->DisplayName(), "<Rechts> [Kopf] Bez");
  // Any negative width is stored as -1.
  item->SetWidth(-9);
  EXPECT_EQ(item->Width(), -1);
}

TEST_F(InputDialogTest, TheFormCarriesNamedPanelsGroupsAndEditors) {
  // The form's object name joins the owner's name and the dialog's name with an underscore, giving
  // frmMain_idlgOptions.
  ownerForm.setObjectName(QStringLiteral("frmMain"));
  dialog.setObjectName(QStringLiteral("idlgOptions"));
  dialog.ColumnStyle = dcsDouble;
  dialog.ShowHelpButton = true;
  dialog.Width = 400;
  // Width -1 makes this editor take the usable width of its column.
  add("Bez", dctEdit)->SetWidth(-1);
  add("Anzahl", dctSpinEdit, "Daten", dcRight);
  add("Aktiv", dctCheckBox, "Daten");
  add("Los", dctButton, "");
  int helpClicks = 0;
  dialog.OnHelp = [&](QObject *) { ++helpClicks; };
  TnmqInputControl *clicked = nullptr;
  dialog.OnButtonClick = [&](TnmqInputControl *sender) { clicked = sender; };
  EXPECT_FALSE(execute([&](TnmqInputDialogForm &form) {
    EXPECT_EQ(form.objectName(), "frmMain_idlgOptions");
    // Los has the blank panel, so the left column holds the "Daten" group and the blank group.
    // Anzahl alone fills the one group on the right.
    EXPECT_EQ(form.panelLeft->findChildren<QGroupBox *>().size(), 2);
    EXPECT_EQ(form.panelRight->findChildren<QGroupBox *>().size(), 1);
    // With Width 400 and two columns, the right column gets half, 200.
    EXPECT_EQ(form.panelRight->width(), 200);
    for (const char *name : {"edBez", "edAnzahl", "edAktiv", "btnLos", "panelButtons", "panelInput", "btnOk",
                             "btnCancel", "btnHelp"})
      EXPECT_NE(form.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    // The "Daten" group and the blank group, and the bar; a panel's name
    // is no title.
    EXPECT_EQ(form.findChild<QGroupBox *>(QStringLiteral("grpLeft1"))->title(), QString());
    // The left column's two groups are taller than the right column's single group, so they set
    // the height, plus the 40 of the bottom bar.
    EXPECT_EQ(form.height(), 19 + 24 + 24 + 19 + 24 + 40);
    // Width -1: the usable width of the left column, following the form.
    QWidget *bez = form.findChild<QWidget *>(QStringLiteral("edBez"));
    EXPECT_EQ(bez->x(), kInputEditorLeft);
    EXPECT_EQ(bez->width(), 200 - 16 - 96);
    form.resize(500, form.height());
    form.show();
    // Widened to 500, the right column keeps 200 and the left grows from 200 to 300. The -1 editor
    // grows by the same 100, so its width follows the form after resizing and showing.
    EXPECT_EQ(bez->width(), 300 - 16 - 96);
    // Help and the button item only call their handlers and leave the form open. Cancel then ends
    // Execute with false.
    form.btnHelp->click();
    form.findChild<QPushButton *>(QStringLiteral("btnLos"))->click();
    form.btnCancel->click();
    return form.result();
  }));
  EXPECT_EQ(helpClicks, 1);
  EXPECT_EQ(clicked, dialog.Controls().FindByName(QStringLiteral("Los")));
  // The built form exists only while Execute runs.
  EXPECT_EQ(dialog.Form(), nullptr);
}

TEST_F(InputDialogTest, DatesShowWholeInTheirEditorsOwnWidth) {
  // The dates go into the Variant as the double value of the encoded date.
  add("Datum", dctDate)->Value = Variant(double(EncodeDate(2026, 2, 15)));
  add("Termin", dctDateTime)->Value = Variant(double(EncodeDate(2024, 12, 31) + EncodeTime(23, 58, 0, 0)));
  execute([&](TnmqInputDialogForm &form) {
    const auto pair = [&](const char *name) { return form.findChild<TnmqDateTimeEdit *>(QString::fromLatin1(name)); };
    EXPECT_EQ(textInView(pair("edDatum")->DatePart()), "15.02.2026");
    EXPECT_EQ(textInView(pair("edTermin")->DatePart()), "31.12.2024");
    // The time part shows hours and minutes only, without seconds.
    EXPECT_EQ(textInView(pair("edTermin")->TimePart()->findChild<QLineEdit *>()), "23:58");
    return clickOk(form);
  });
}

TEST_F(InputDialogTest, ButtonsStandRightLeftwardsOrBottomUpwards) {
  add("Bez", dctEdit);
  dialog.ShowHelpButton = true;
  dialog.Width = 400;
  for (TnmqDlgButtonStyle style : {dbsBottom, dbsRight}) {
    dialog.ButtonStyle = style;
    execute([style](TnmqInputDialogForm &form) {
      const QRect bar = form.panelButtons->geometry();
      if (style == dbsBottom) {
        EXPECT_EQ(bar.height(), 40);
        // The bottom bar is 40 high, with buttons 91 by 25 at y 8. They are laid out leftwards
        // from the right edge in steps of 96. Ok, third from the right, sits at 400 - 288 = 112,
        // and Help at 304.
        EXPECT_EQ(form.btnOk->geometry(), QRect(400 - 3 * 96, 8, 91, 25));
        EXPECT_EQ(form.btnHelp->geometry(), QRect(400 - 96, 8, 91, 25));
      } else {
        EXPECT_EQ(bar.width(), 107);
        // The right-hand bar is 107 wide. Its buttons sit at x 8 and stack upwards from the bar's
        // bottom in steps of 29, with Ok third from the bottom.
        EXPECT_EQ(form.btnOk->geometry(), QRect(8, bar.height() - 3 * 29, 91, 25));
        EXPECT_EQ(form.btnHelp->geometry(), QRect(8, bar.height() - 29, 91, 25));
        // In one column the left panel takes all the width the bar leaves, 400 - 107 = 293.
        EXPECT_EQ(form.panelLeft->width(), 400 - 107);
      }
      return form.result();
    });
  }
}

TEST_F(InputDialogTest, AFreedDatasourceIsForgotten) {
  auto *ds = new TnmqDatasource;
  dialog.SetDatasource(ds);
  EXPECT_EQ(dialog.Datasource(), ds);
  // The dialog learns of the deletion, so Datasource returns null afterwards rather than the
  // deleted object.
  delete ds;
  EXPECT_EQ(dialog.Datasource(), nullptr);
}

TEST_F(InputDialogTest, CtrlEnterInAnEditorClosesWithOkAndReadsTheValuesBack) {
  add("Bez", dctEdit)->Value = QStringLiteral("alt");
  add("Aktiv", dctCheckBox);
  add("Tag", dctDate)->Value = TDateTime(EncodeDate(2026, 2, 15));
  EXPECT_TRUE(execute([](TnmqInputDialogForm &form) {
    auto *bez = form.findChild<TnmqMaskEdit *>(QStringLiteral("edBez"));
    EXPECT_EQ(bez->text(), "alt");
    EXPECT_EQ(form.findChild<TnmqDateTimeEdit *>(QStringLiteral("edTag"))->DatePart()->text(), "15.02.2026");
    bez->setText(QStringLiteral("neu"));
    form.findChild<TnmqCheckEdit *>(QStringLiteral("edAktiv"))->setChecked(true);
    // The handler never clicks Ok. A true result from Execute therefore shows that Ctrl+Return in
    // an editor accepts the form.
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(bez, &ctrlEnter);
    return form.result();
  }));
  // After closing, the editors' contents are written back into the item values, here without any
  // datasource.
  EXPECT_EQ(dialog.GetValue(QStringLiteral("Bez")).ToString(), "neu");
  EXPECT_TRUE(dialog.GetValue(QStringLiteral("Aktiv")).ToBool());
  EXPECT_EQ(dialog.GetValue(QStringLiteral("Tag")).ToDouble(), EncodeDate(2026, 2, 15));
}

TEST_F(InputDialogTest, AFileSelectChoosesThroughTheFileDialogAndReadsItsTextBack) {
  add("Datei", dctFileSelect)->Value = QStringLiteral("/daten/alt.txt");
  EXPECT_TRUE(execute([this](TnmqInputDialogForm &form) {
    auto *edit = form.findChild<TnmqFileMatchEdit *>(QStringLiteral("edDatei"));
    EXPECT_EQ(edit->text(), "/daten/alt.txt");
    // The file editor starts in the folder of the current value.
    EXPECT_EQ(edit->nmqFilePath, "/daten");
    EXPECT_TRUE(form.findChild<QLabel *>(QStringLiteral("lblDatei")));
    // Answers the next file dialog with a new path. The recorded call then shows that the dialog
    // opened in the value's folder.
    ui->queueFiles({QStringLiteral("/daten/neu.txt")});
    EXPECT_TRUE(edit->SelectFile());
    EXPECT_EQ(ui->records().last().file.folder, "/daten");
    return clickOk(form);
  }));
  EXPECT_EQ(dialog.GetValue(QStringLiteral("Datei")).ToString(), "/daten/neu.txt");
}

// ---- With a datasource -----------------------------------------------------------

class InputDialogDataTest : public InputDialogTest {
 protected:
  // The one row sets BEZ, GESPERRT to 5 and BIS, and leaves AKTIV and VON null. MergeChangeLog
  // makes that row the saved state, so ChangeCount starts at 0 for the Cancel test.
  void SetUp() override {
    InputDialogTest::SetUp();
    // The dataset is attached to the datasource before its fields are defined, and the datasource
    // is handed to the dialog only once the row is posted.
    ds.SetDataSet(cds);
    AddFieldDef(cds, ftString, QStringLiteral("BEZ"), 40);
    AddFieldDef(cds, ftInteger, QStringLiteral("AKTIV"), 0);
    AddFieldDef(cds, ftInteger, QStringLiteral("GESPERRT"), 0);
    AddFieldDef(cds, ftDateTime, QStringLiteral("BIS"), 0);
    AddFieldDef(cds, ftDateTime, QStringLiteral("VON"), 0);
    CreateMemDataSet(cds);
    cds->Append();
    cds->FieldByName(QStringLiteral("BEZ"))->SetAsString(QStringLiteral("Lager"));
    cds->FieldByName(QStringLiteral("GESPERRT"))->SetAsInteger(5);
    cds->FieldByName(QStringLiteral("BIS"))->SetAsDateTime(EncodeDate(2026, 3, 1));
    cds->Post();
    cds->MergeChangeLog();
    dialog.SetDatasource(&ds);
    add("Bez", dctEdit)->FieldName = QStringLiteral("BEZ");
    add("Aktiv", dctCheckBox)->FieldName = QStringLiteral("AKTIV");
    add("Gesperrt", dctCheckBox)->FieldName = QStringLiteral("GESPERRT");
    add("Bis", dctDate)->FieldName = QStringLiteral("BIS");
    TnmqInputControl *von = add("Von", dctDate);
    von->FieldName = QStringLiteral("VON");
    // An EmptyMessage makes Von required: Ok with an empty date shows this text and keeps the form
    // open.
    von->EmptyMessage = QStringLiteral("Bitte ein Anfangsdatum eingeben");
  }
  TField *field(const char *name) { return cds->FieldByName(QString::fromLatin1(name)); }

  TnmqDatasource ds;
  // The dataset is built with ds as its constructor argument. ds is declared first, so &ds already
  // refers to a constructed object here.
  TnmqClientDataSet *cds = new TnmqClientDataSet(&ds);
};

TEST_F(InputDialogDataTest, ARequiredEmptyDateKeepsTheDialogOpenUntilItIsGiven) {
  EXPECT_TRUE(execute([&](TnmqInputDialogForm &form) {
    EXPECT_EQ(clickOk(form), QDialog::Rejected);
    // Only the Von message appears, although Bis is bound too. Bis holds a loaded date and has no
    // EmptyMessage.
    EXPECT_EQ(boxes(), QStringList{"Bitte ein Anfangsdatum eingeben"});
    form.findChild<TnmqDateTimeEdit *>(QStringLiteral("edVon"))->DatePart()->setText(QStringLiteral("15.02.2026"));
    return clickOk(form);
  }));
  EXPECT_EQ(field("VON")->AsDateTime(), EncodeDate(2026, 2, 15));
}

TEST_F(InputDialogDataTest, ValuesComeFromTheFieldsAndGoBackWithChecksAsOneOrZeroAndEmptyDatesNull) {
  EXPECT_TRUE(execute([&](TnmqInputDialogForm &form) {
    // Loaded: a null integer field leaves the check box unchecked, 5 checks it.
    EXPECT_EQ(form.findChild<TnmqMaskEdit *>(QStringLiteral("edBez"))->text(), "Lager");
    EXPECT_FALSE(form.findChild<TnmqCheckEdit *>(QStringLiteral("edAktiv"))->isChecked());
    EXPECT_TRUE(form.findChild<TnmqCheckEdit *>(QStringLiteral("edGesperrt"))->isChecked());
    EXPECT_EQ(form.findChild<TnmqDateTimeEdit *>(QStringLiteral("edBis"))->DatePart()->text(), "01.03.2026");
    form.findChild<TnmqCheckEdit *>(QStringLiteral("edAktiv"))->setChecked(true);
    form.findChild<TnmqCheckEdit *>(QStringLiteral("edGesperrt"))->setChecked(false);
    form.findChild<TnmqDateTimeEdit *>(QStringLiteral("edBis"))->DatePart()->setText(QString());
    // The short form "2.1.2026" is read day first, so it becomes 2 January 2026.
    form.findChild<TnmqDateTimeEdit *>(QStringLiteral("edVon"))->DatePart()->setText(QStringLiteral("2.1.2026"));
    return clickOk(form);
  }));
  EXPECT_EQ(field("AKTIV")->AsInteger(), 1);
  EXPECT_EQ(field("GESPERRT")->AsInteger(), 0);
  // Unchecking writes 0 into the integer field rather than leaving it null.
  EXPECT_FALSE(field("GESPERRT")->IsNull());
  EXPECT_TRUE(field("BIS")->IsNull());
  // A cleared date writes null to the field and leaves the item's value empty.
  EXPECT_TRUE(dialog.GetValue(QStringLiteral("Bis")).IsEmpty());
  EXPECT_EQ(field("VON")->AsDateTime(), EncodeDate(2026, 1, 2));
  // BEZ was not edited and keeps its loaded text after Ok.
  EXPECT_EQ(field("BEZ")->AsString(), "Lager");
}

TEST_F(InputDialogDataTest, CancelWritesNothingAndKeepsTheLoadedValues) {
  EXPECT_FALSE(execute([&](TnmqInputDialogForm &form) {
    form.findChild<TnmqMaskEdit *>(QStringLiteral("edBez"))->setText(QStringLiteral("anders"));
    form.btnCancel->click();
    return form.result();
  }));
  EXPECT_EQ(field("BEZ")->AsString(), "Lager");
  // The item keeps the value loaded from the field, not the text typed before Cancel.
  EXPECT_EQ(dialog.GetValue(QStringLiteral("Bez")).ToString(), "Lager");
  // Nothing was written to the dataset, so no change is pending against the merged state.
  EXPECT_EQ(cds->ChangeCount(), 0);
}

}  // namespace
