// The list of windows to render, and the framework's own entries.
#include "forms/screenshot_registry.h"

#include <QLabel>
#include <QLineEdit>

#include "controls/date_edit_screenshot.h"
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "forms/input_dialog_form.h"
#include "controls/db_grid.h"
#include "controls/grid_column.h"
#include "forms/grid_options_dialog.h"
#include "forms/std_dialog.h"
#include "forms/std_form_db.h"

namespace {

QList<TScreenshotEntry> &entries() {
  static QList<TScreenshotEntry> list;
  return list;
}

QWidget *dataForm(TnmqCustomConnection *connection) {
  auto *form = new TfrmnmqStdFormDB;
  form->setObjectName(QStringLiteral("frmDemo"));
  form->AfterConstruction();
  form->SetConnection(connection);
  form->cds0->SetRemoteServer(connection);
  data_request(connection, form->ds0, QStringLiteral("select * from KVD_DEMO order by CODE"));
  form->SetDataSource(form->ds0);
  form->nmqStdFormParamsObj().Title = QStringLiteral("Demonstration");
  form->nmqStdFormParamsObj().Localmessage = true;
  form->ShowTitle(QString(), true);
  form->statusbar1->show();
  form->RefreshAll(false);
  return form;
}

QWidget *standardDialog(TnmqCustomConnection *) {
  auto *dialog = new TfrmnmqStdDialog;
  dialog->setObjectName(QStringLiteral("dlgDemo"));
  dialog->setWindowTitle(QStringLiteral("Standarddialog"));
  auto *label = new QLabel(QStringLiteral("Bezeichnung:"), dialog->panelMain);
  label->move(16, 20);
  auto *edit = new QLineEdit(QStringLiteral("Erster Eintrag"), dialog->panelMain);
  edit->setObjectName(QStringLiteral("edBez"));
  edit->setGeometry(110, 16, 200, 22);
  return dialog;
}

QWidget *gridOptionsDialog(TnmqCustomConnection *) {
  auto *dialog = new TfrmGridOptions;
  TnmqDBGrid grid;
  grid.AddColumn(QStringLiteral("CODE"), QStringLiteral("CODE"), 60);
  grid.AddColumn(QStringLiteral("BEZ"), QStringLiteral("Bezeichnung"), 180);
  grid.AddColumn(QStringLiteral("DELETED"), QString(), 50)->SetVisible(false);
  dialog->GridToDialog(&grid);
  return dialog;
}

}  // namespace

void registerScreenshot(const TScreenshotEntry &entry) { entries().append(entry); }
const QList<TScreenshotEntry> &registeredScreenshots() { return entries(); }

void registerFrameworkScreenshots() {
  registerScreenshot({QStringLiteral("std_form_db"), dataForm});
  registerScreenshot({QStringLiteral("std_dialog"), standardDialog});
  registerInputDialogScreenshots();
  registerScreenshot({QStringLiteral("date_edit"), dateEditScreenshot});
  registerMemoScreenshots();
  registerScreenshot({QStringLiteral("grid_options"), gridOptionsDialog});
  registerGridScreenshots();
  registerLoginScreenshots();
  registerInfoScreenshots();
}

QString screenshotDemoSchema() {
  return QStringLiteral(
      "create table KVD_DEMO (ID varchar2(32) primary key, CODE varchar2(10), BEZ varchar2(40), DELETED number(5));\r\n"
      "insert into KVD_DEMO values ('1', 'A', 'Erster Eintrag', 0);\r\n"
      "insert into KVD_DEMO values ('2', 'B', 'Zweiter Eintrag', 0);\r\n"
      "insert into KVD_DEMO values ('3', 'C', 'Dritter Eintrag', 0);\r\n"
      "create table KVD_DEMO_GRID (ID varchar2(4) primary key, NAME varchar2(40), ORT varchar2(20), BETRAG number(10,2));\r\n"
      "insert into KVD_DEMO_GRID values ('01', 'Zora', 'Köln', 120.5);\r\n"
      "insert into KVD_DEMO_GRID values ('02', 'Änne', 'Bonn', 80);\r\n"
      "insert into KVD_DEMO_GRID values ('03', 'Anton', 'Köln', 42.25);\r\n"
      "insert into KVD_DEMO_GRID values ('04', 'Bert', 'Aachen', 300);\r\n"
      "insert into KVD_DEMO_GRID values ('05', 'Carla', 'Bonn', 15.75);\r\n"
      "insert into KVD_DEMO_GRID values ('06', 'Dora', 'Köln', 99);\r\n");
}
