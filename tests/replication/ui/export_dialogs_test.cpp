// The two export dialogs render offscreen with their documented component
// names, and their controls follow the logic's rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "controls/db_grid.h"
#include "controls/grid_export.h"
#include "controls/match_edit.h"
#include "data/datasource.h"
#include "forms/match_dialog.h"
#include "foundation/context.h"
#include "foundation/ini_routines.h"
#include "platform/dataset/client_dataset.h"
#include "replication/dialogs/export_ds_logic.h"
#include "replication/dialogs/transie_logic.h"
#include "replication/ui/export_dialogs.h"
#include "tests/box_texts.h"
#include "tests/data/connection_test_fixture.h"

namespace {

class ExportDialogsTest : public ConnectionTest {
 protected:
  // The order matters: the base SetUp runs first; GloIniFile is set before any dialog exists, so
  // btnSave writes to the same file that setting() reads; the BEZ field is defined before
  // CreateDataSet, and the dataset exists before the datasource is pointed at it.
  void SetUp() override {
    ConnectionTest::SetUp();
    nmqContext()->SetGloParamStr(QStringLiteral("GloIniFile"), path(QStringLiteral("app.ini")));
    data.FieldDefs().Add(QStringLiteral("BEZ"), ftString, 10);
    data.CreateDataSet();
    source.SetDataSet(&data);
  }
  // Answers, in list order, each name that has no widget child with that objectName. An empty
  // result means every component is present, and a failing EXPECT prints exactly the absent names.
  static QStringList missing(const QWidget &form, const QStringList &names) {
    QStringList absent;
    for (const QString &name : names)
      if (!form.findChild<QWidget *>(name)) absent << name;
    return absent;
  }
  // A user types text into the lookup edit and leaves it.
  static void type(TnmqMatchEdit *edit, const QString &text) {
    // setText alone emits no textEdited, so the signal is emitted by hand to look like typing. The
    // FocusOut event is sent directly, so no shown window or real focus is needed to leave the
    // edit.
    edit->setText(text);
    emit edit->textEdited(text);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
  }
  // The next lookup dialog takes the row whose key column holds key.
  void pickNext(const QString &keyField, const QString &key) {
    // Key and field are captured by value because the callback runs later, inside the next modal
    // dialog, after pickNext has returned. It moves the match datasource to the row and closes
    // with mrOk, and that result stands in for the dialog's exec result.
    ui->queueDialog([keyField, key](QDialog &dialog) {
      GetMatchDataSource()->locate(keyField, Variant(key));
      dialog.done(mrOk);
      return dialog.result();
    });
  }
  // Reads a key from the Export section of the test's app.ini; the default "-" tells a missing key
  // apart from an empty value.
  QString setting(const QString &key) const {
    return readIni(path(QStringLiteral("app.ini")), QStringLiteral("Export"), key, QStringLiteral("-"));
  }
  TClientDataSet data;
  TnmqDatasource source;
};

// With no tree list rb1 stays disabled. Checking chkAutoEMail also checks chkAutoZip and disables
// chkAppend; choosing rb3 disables edFile and clears chkAutoZip again.
TEST_F(ExportDialogsTest, TransportReplicationDialog) {
  TfrmTransie form(nullptr, std::make_unique<TTransieLogic>(nullptr, nullptr, &source, QStringLiteral("frmTest"),
                                                            QStringLiteral("basis"), QString(), false));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Transport-Replikation"));
  EXPECT_EQ(missing(form, {"panelVon", "rb0", "rb1", "rb2", "rb3", "edStapel", "btnStapel", "chkAutoOpen", "panelExp",
                           "labelFile", "edFile", "btnFileOpen", "chkAppend", "chkAutoZip", "chkAutoEMail",
                           "edImportMode", "btnOk", "btnCancel"}),
            QStringList());
  EXPECT_FALSE(form.rb1->isEnabled());  // no tree list
  form.chkAutoEMail->click();
  EXPECT_TRUE(form.chkAutoZip->isChecked());
  EXPECT_FALSE(form.chkAppend->isEnabled());
  form.rb3->click();
  EXPECT_FALSE(form.edFile->isEnabled());
  EXPECT_FALSE(form.chkAutoZip->isChecked());
  // grab() renders the form without showing it, so a non-null picture shows it paints offscreen.
  EXPECT_FALSE(form.grab().isNull());
}

TEST_F(ExportDialogsTest, TransportImportModeIsPickedFromItsList) {
  TfrmTransie form(nullptr, std::make_unique<TTransieLogic>(nullptr, nullptr, &source, QStringLiteral("frmTest"),
                                                            QStringLiteral("basis"), QString(), false));
  // Value() is the mode key, while text() is the mode's caption.
  EXPECT_EQ(form.edImportMode->Value(), QStringLiteral("6"));
  EXPECT_EQ(form.edImportMode->text(), QStringLiteral("Vorhandene aktualisieren (immer), restliche anhängen"));
  // The pick has to be queued before DoMatch(true), because DoMatch opens the lookup dialog
  // modally.
  pickNext(QStringLiteral("wert"), QStringLiteral("4"));
  form.edImportMode->DoMatch(true);
  EXPECT_EQ(form.edImportMode->text(), QStringLiteral("Vorhandene löschen, alle anhängen"));
  EXPECT_EQ(form.logic().importMode, QStringLiteral("4"));
  // Value() still reads 4 after the refresh, which shows that the pick was stored in the logic and
  // not only in the edit.
  form.chkAppend->click();  // the controls follow the logic again
  EXPECT_EQ(form.edImportMode->Value(), QStringLiteral("4"));
  // A typed text that is no mode changes nothing.
  type(form.edImportMode, QStringLiteral("xyz"));
  // The only message box is the not-found notice for "xyz"; importMode keeps the picked 4.
  EXPECT_EQ(boxTexts(ui.ui()), QStringList({"Es wurden keine Daten gefunden."}));
  EXPECT_EQ(form.logic().importMode, QStringLiteral("4"));
  // Zero pending shows that DoMatch used the queued pick and that the typed text opened no further
  // lookup.
  EXPECT_EQ(ui->pending(), 0);
}

TEST_F(ExportDialogsTest, DatasetExportDialog) {
  // prepare() is given liste.csv before the logic is moved into the form, which then owns it.
  auto logic = std::make_unique<TExportDsLogic>(&source, nullptr);
  logic->prepare(0, path(QStringLiteral("liste.csv")), false);
  TfrmExportDs form(nullptr, std::move(logic));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Export"));
  EXPECT_EQ(missing(form, {"lst1", "edFile", "btnFileOpen", "panelAuswahl", "rbAuswahlCur", "rbAuswahlSel",
                           "rbAuswahlAll", "panelDetail", "cmbFeld", "cmbSatz", "cmbDeci", "cmbText", "chkCapt",
                           "cb_FixLen", "edLen", "chkAppend", "chkProtokoll", "cmbTextFormat", "chkClip",
                           "cmbImportmode", "btnOk", "btnCancel", "btnDetails", "chkAutoOpen", "btnSave",
                           "btnStandard", "chkAutoZip", "chkAutoEMail"}),
            QStringList());
  EXPECT_EQ(form.btnDetails->text(), QStringLiteral(">> Details"));
  // The Details button toggles its caption between ">>" and "<<" as the detail panel opens and
  // closes.
  form.btnDetails->click();
  EXPECT_EQ(form.btnDetails->text(), QStringLiteral("<< Details"));
  // Choosing row 2 swaps the file's extension, so liste.csv becomes liste.htm. It also disables
  // Details and folds the panel back, so the caption returns to ">>".
  form.lst1->setCurrentRow(2);
  EXPECT_EQ(form.edFile->text(), path(QStringLiteral("liste.htm")));
  EXPECT_FALSE(form.btnDetails->isEnabled());
  EXPECT_EQ(form.btnDetails->text(), QStringLiteral(">> Details"));
  EXPECT_FALSE(form.grab().isNull());
}

TEST_F(ExportDialogsTest, ExportPickListsShowTheSettingsAndSaveWhatWasChosen) {
  auto logic = std::make_unique<TExportDsLogic>(&source, nullptr);
  logic->prepare(0, path(QStringLiteral("liste.csv")), false);
  TfrmExportDs form(nullptr, std::move(logic));
  // Each pick edit is paired with the text it shows under the standard settings. The objectName is
  // streamed into the failure message so that a mismatch names the edit.
  const std::pair<TnmqMatchEdit *, const char *> standard[] = {
      {form.cmbFeld, "Semikolon"}, {form.cmbSatz, "CrLf"}, {form.cmbDeci, "."}, {form.cmbText, "\""},
      {form.cmbTextFormat, "Windows (ANSI)"}, {form.cmbImportmode, "Aktualisieren"}};
  for (const auto &[edit, text] : standard) EXPECT_EQ(edit->text(), QString::fromUtf8(text)) << edit->objectName().toStdString();
  // The caption "Aktualisieren" stands for import mode 3.
  EXPECT_EQ(form.cmbImportmode->Value(), QStringLiteral("3"));

  type(form.cmbFeld, QStringLiteral("~"));          // a separator of the user's own
  type(form.cmbDeci, QStringLiteral(","));          // an item, typed
  type(form.cmbTextFormat, QStringLiteral("UTF"));  // no item: refused
  // The lookups are keyed by different columns: the text quote by WERT and the import mode by ID.
  pickNext(QStringLiteral("WERT"), QStringLiteral("'"));
  form.cmbText->DoMatch(true);
  pickNext(QStringLiteral("ID"), QStringLiteral("1"));
  form.cmbImportmode->DoMatch(true);
  EXPECT_EQ(form.cmbImportmode->text(), QStringLiteral("Ergänzen"));
  // One box only: the one for the refused "UTF"; the typed "~" and "," raise none.
  EXPECT_EQ(boxTexts(ui.ui()), QStringList({"Es wurden keine Daten gefunden."}));
  form.chkAutoZip->click();  // the controls follow the logic again
  EXPECT_EQ(form.cmbFeld->text(), QStringLiteral("~"));
  // Saving writes the controls' values. Textformat stays "Windows (ANSI)" because "UTF" was
  // refused, and the picked mode Ergänzen is stored as "1".
  form.btnSave->click();
  EXPECT_EQ(QStringList({setting("TrennFeld"), setting("TrennDeci"), setting("TrennText"), setting("Textformat"),
                         setting("TransImportMode")}),
            QStringList({"~", ",", "'", "Windows (ANSI)", "1"}));
  // Standard puts the controls back to their defaults, Semikolon and mode 3.
  form.btnStandard->click();
  EXPECT_EQ(form.cmbFeld->Value(), QStringLiteral("Semikolon"));
  EXPECT_EQ(form.cmbImportmode->Value(), QStringLiteral("3"));
  EXPECT_EQ(ui->pending(), 0);
}

TEST_F(ExportDialogsTest, AGridsExportOpensTheDialogWithItsRows) {
  // installExportDialog makes grid.Export() open the real TfrmExportDs; setShowExportDialog({})
  // clears it again after the export.
  installExportDialog();
  TnmqDBGrid grid;
  grid.AddColumn(QStringLiteral("BEZ"), QStringLiteral("Bez"));
  grid.SetnmqGridModus(nmqShowGrid);
  grid.SetDatasource(&source);
  grid.InitForForm(true);
  bool selectionShown = false;
  ui->queueDialog([&](QDialog &dialog) {
    // isHidden() is used rather than isVisible(), since the dialog is never really shown and
    // isVisible() would be false even for a panel that is not hidden. Cancelling writes no file.
    selectionShown = !static_cast<TfrmExportDs &>(dialog).panelAuswahl->isHidden();
    return int(mrCancel);
  });
  grid.Export();
  setShowExportDialog({});
  EXPECT_TRUE(selectionShown);
  EXPECT_EQ(ui->pending(), 0);
}

TEST_F(ExportDialogsTest, ShowExportDialogRefusesInvalidSources) {
  QString file;
  bool open = false;
  // A null datasource makes ShowExportDialog answer false and record exactly one message.
  EXPECT_FALSE(ShowExportDialog(nullptr, nullptr, nullptr, 0, QString(), QString(), file, open));
  EXPECT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].message.text, QStringLiteral("Datasource ungültig"));
}

}  // namespace
