// The program's start-up of the process-wide services: every seam is set,
// help opens the information window, and the export dialog of a grid
// exports its rows into a table of the embedded database.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "controls/db_grid.h"
#include "data/server_procedures.h"
#include "forms/info_dialog.h"
#include "manager/program_services.h"
#include "manager/syncomat_form.h"
#include "replication/ui/export_dialogs.h"
#include "tests/box_texts.h"
#include "tests/manager/manager_fixture.h"

namespace {

// Installs the program's services on top of the manager fixture and owns the main form a test
// opens, releasing it before the base fixture's tear-down.
class ProgramServices : public ManagerTest {
 public:
  void SetUp() override {
    ManagerTest::SetUp();
    installProgramServices(false);
  }
  // The form is reset first, so it is gone before the base fixture's own tear-down runs.
  void TearDown() override {
    form.reset();
    ManagerTest::TearDown();
  }
  // Clears the command line before the form is made, so it starts as without arguments; a second
  // call deletes the earlier form.
  TfrmSyncomat *open() {
    setCommandLine({});
    form.reset(CreateMainForm());
    return form.get();
  }
  std::unique_ptr<TfrmSyncomat> form;
};

TEST_F(ProgramServices, TheStartUpLeavesNoSeamUnset) {
  const QList<TProgramSeam> seams = programSeams();
  // At least 13 seams are expected, and an unset one fails naming itself.
  EXPECT_GE(seams.size(), 13);
  for (const TProgramSeam &seam : seams) EXPECT_TRUE(seam.isSet()) << seam.name.toStdString();
}

TEST_F(ProgramServices, HelpOfTheMainFormOpensTheInformationWindowOnTheProgramsTitleAndVersion) {
  createDatabase();
  ASSERT_NE(open(), nullptr);
  // Answers the next dialog: mrOk only for the information window, mrCancel for any other.
  ui->queueDialog([](QDialog &dialog) {
    auto &info = static_cast<TfrmInfoDlg &>(dialog);
    EXPECT_EQ(info.Label1->text(), QStringLiteral("syncomat"));
    EXPECT_TRUE(info.Label2->text().startsWith(QStringLiteral("Version 1.3.4, Stand "))) << info.Label2->text().toStdString();
    EXPECT_TRUE(getVersionInfoText().startsWith(QStringLiteral("Version : 1.3.4\r\nStand   : 27.11.2008\r\n")));
    EXPECT_FALSE(info.Image1->pixmap().isNull()) << "a picture, not an empty frame";
    return dialog.objectName() == QLatin1String("frmInfoDlg") ? mrOk : mrCancel;
  });
  form->Action(QStringLiteral("actHelp"))->trigger();
  // The last recorded dialog must be the information window, and no queued answer may be left
  // unused.
  ASSERT_FALSE(ui->records().isEmpty());
  EXPECT_EQ(ui->records().last().objectName, QStringLiteral("frmInfoDlg"));
  EXPECT_EQ(ui->pending(), 0);
}

TEST_F(ProgramServices, TheExportDialogExportsAGridIntoATableOfTheDatabase) {
  createDatabase();
  ASSERT_NE(open(), nullptr);
  ui->queueDialog([](QDialog &dialog) {
    auto &export_ = static_cast<TfrmExportDs &>(dialog);
    // Row 4 of the list is the export into a table; clicking OK sets the result the handler
    // returns.
    export_.lst1->setCurrentRow(4);
    EXPECT_EQ(export_.lst1->currentItem()->text(), QStringLiteral("Export in Tabelle"));
    export_.btnOk->click();
    return export_.result();
  });
  ui->queueDialog([](QDialog &input) {
    // The second dialog asks for the table's name.
    input.findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QStringLiteral("kvd_protokoll"));
    return int(mrOk);
  });
  form->gD1722->Export();  // a new table: nothing to empty, nothing asked
  EXPECT_EQ(ui->pending(), 0);
  // The grid held one row, the program's start, so the table gets that row and one message box
  // reports the count.
  EXPECT_EQ(rows(QStringLiteral("select bez from kvd_protokoll")), QStringList{QStringLiteral("Programmstart")});
  EXPECT_EQ(boxTexts(ui.ui()), QStringList{QStringLiteral("Es wurde 1 Datensatz in die Tabelle kvd_protokoll exportiert.")});
}

}  // namespace
