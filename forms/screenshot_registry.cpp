// The list of windows to render, and the framework's own entries.
#include "forms/screenshot_registry.h"

#include <QLabel>
#include <QLineEdit>

#include "controls/date_edit_screenshot.h"
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "data/odac_connection.h"
#include "forms/input_dialog_form.h"
#include "controls/db_grid.h"
#include "controls/grid_column.h"
#include "forms/grid_options_dialog.h"
#include "forms/std_dialog.h"
#include "forms/std_form_db.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/file_text.h"
#include "foundation/global_params.h"
#include "foundation/glo_ini_options.h"

namespace {

// A function-local static, so the list exists from the first call on, whichever register function
// runs first.
QList<TScreenshotEntry> &entries() {
  static QList<TScreenshotEntry> list;
  return list;
}

// AfterConstruction comes before the connection, data source and title are set; in the standard
// form it runs only once and takes its design-value backup from the parameters as they stand at
// that moment.
QWidget *dataForm(TnmqCustomConnection *connection) {
  auto *form = new TfrmnmqStdFormDB;
  form->setObjectName(QStringLiteral("frmDemo"));
  form->AfterConstruction();
  form->SetConnection(connection);
  // The client dataset is given the same connection before data_request fills ds0 with the
  // KVD_DEMO rows, ordered by CODE.
  form->cds0->SetRemoteServer(connection);
  data_request(connection, form->ds0, QStringLiteral("select * from KVD_DEMO order by CODE"));
  form->SetDataSource(form->ds0);
  form->nmqStdFormParamsObj().Title = QStringLiteral("Demonstration");
  form->nmqStdFormParamsObj().Localmessage = true;
  // With an empty suffix and withTitle true, the caption becomes the title alone, here
  // "Demonstration".
  form->ShowTitle(QString(), true);
  form->statusbar1->show();
  form->RefreshAll(false);
  return form;
}

// The connection is not used: a label and a line edit are placed by hand on panelMain at fixed
// coordinates, the edit named edBez.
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

// The grid is a local object filled with three columns, the third with an empty caption and
// hidden. GridToDialog then gets to show both visible columns and a hidden one.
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

// A linear scan by name: a second entry with a known name is dropped without notice, so the first
// registration of a name wins and the list keeps its registration order.
void registerScreenshot(const TScreenshotEntry &entry) {
  for (const TScreenshotEntry &known : entries())
    if (known.name == entry.name) return;
  entries().append(entry);
}

// The connection file names the in-memory database (alias ":memory:") and writes its protocol into
// folder. The result is null, and the connection is destroyed with its unique_ptr, if the file
// cannot be written, the connection does not open, or the schema script reports anything.
std::unique_ptr<TnmqODACConnection> screenshotDemoConnection(const QString &folder) {
  const QString file = folder + QStringLiteral("/demo.ini");
  // CRLF line ends, as an ini file of the framework has them.
  if (!saveStrToFile(file, QStringLiteral("[login]\r\nuser=nmq\r\nalias=:memory:\r\n[Debug]\r\nProtPath=") + folder +
                               QStringLiteral("\r\n")))
    return nullptr;
  auto connection = std::make_unique<TnmqODACConnection>();
  connection->setObjectName(QStringLiteral("connDemo"));
  connection->LoadFromConnectionFile(file);
  // exec_script's result is read as error text: any non-empty result counts as failure.
  if (!connection->openConnection(true, false) || !connection->exec_script(screenshotDemoSchema()).isEmpty())
    return nullptr;
  return connection;
}

// The storer is made first because the context is created on it. initGloVars then registers the
// global parameters anew, and the colours come from empty ini names.
TScreenshotScope::TScreenshotScope() : storer_(std::make_unique<TnmqContextStorer>()) {
  CreateNmqContext(storer_.get());
  initGloVars();
  // The colours a start-up without an ini gives, so a focused edit shows
  // as a user sees it.
  loadGloColours(*nmqContext(), QString(), QString());
}

// The body frees the context while storer_ still exists, because members are destroyed only after
// the destructor body. Clearing the default connection drops whatever connection the window left
// registered.
TScreenshotScope::~TScreenshotScope() {
  FreeNmqContext();
  SetDefaultConnection(nullptr);
}

// The window owns the datasource and the datasource owns its client dataset, both through the
// QObject parent, so freeing the window frees both.
TnmqDatasource *demoDatasource(QWidget *window, const QString &name) {
  auto *ds = new TnmqDatasource(window);
  ds->setObjectName(name);
  ds->SetDataSet(new TnmqClientDataSet(ds));
  ds->nmqStandardFieldParams()->Enabled = false;
  return ds;
}
// A reference to the live list, so entries registered after the call show up in it too.
const QList<TScreenshotEntry> &registeredScreenshots() { return entries(); }

// The order of these calls is the order of registeredScreenshots, and so the order in which the
// windows are rendered. A later call that reuses a name adds nothing.
void registerFrameworkScreenshots() {
  registerScreenshot({QStringLiteral("std_form_db"), dataForm});
  registerScreenshot({QStringLiteral("std_dialog"), standardDialog});
  registerInputDialogScreenshots();
  registerScreenshot({QStringLiteral("date_edit"), dateEditScreenshot});
  registerMemoScreenshots();
  registerHelpTextScreenshots();
  registerScreenshot({QStringLiteral("grid_options"), gridOptionsDialog});
  registerGridScreenshots();
  registerTreeScreenshots();
  registerFilterGridScreenshots();
  registerLookupScreenshots();
  registerMatchEditScreenshots();
  registerAttributeTreeScreenshots();
  registerFilterScreenshots();
  registerLoginScreenshots();
  registerInfoScreenshots();
}

// One script of statements, each ended by ";\r\n". Dates are given as dd.mm.yyyy strings and some
// values are null on purpose. In the tree tables, TV_OWN is either -1 or the SID of another row of
// the same table; for example, Köln-Nord and Köln-Süd point to SID 11, Köln.
QString screenshotDemoSchema() {
  return QStringLiteral(
      "create table KVD_DEMO (ID varchar2(32) primary key, CODE varchar2(10), BEZ varchar2(40), DELETED number(5));\r\n"
      "insert into KVD_DEMO values ('1', 'A', 'Erster Eintrag', 0);\r\n"
      "insert into KVD_DEMO values ('2', 'B', 'Zweiter Eintrag', 0);\r\n"
      "insert into KVD_DEMO values ('3', 'C', 'Dritter Eintrag', 0);\r\n"
      "create table KVD_A0018 (ID varchar2(32) primary key, SID number(10), BEZ varchar2(80), "
      "FOR_FORMULAR varchar2(40), INHALT blob, TV_OWN number(10), TV_LVL number(5), TV_POS number(5), "
      "TV_HC number(5), TV_IMG number(5), MANDANT number(5), INS_USER varchar2(30), UPD_USER varchar2(30), "
      "DEL_USER varchar2(30), DELETED number(5));\r\n"
      "insert into KVD_A0018 values ('tb1', 1, 'Briefe', 'frmDemo', null, -1, 1, 1, 1, 0, -1, '1', null, null, 0);\r\n"
      "insert into KVD_A0018 values ('tb2', 2, 'Gruss', 'frmDemo', null, 1, 2, 1, 0, 1, -1, '1', null, null, 0);\r\n"
      "insert into KVD_A0018 values ('tb3', 3, 'Absage', 'frmDemo', null, 1, 2, 2, 0, 1, -1, '1', null, null, 0);\r\n"
      "insert into KVD_A0018 values ('tb4', 4, 'Anrede', 'frmDemo', null, -1, 1, 2, 0, 1, -1, '1', null, null, 0);\r\n"
      "create table KVD_DEMO_GRID (ID varchar2(4) primary key, NAME varchar2(40), ORT varchar2(20), BETRAG number(10,2));\r\n"
      "insert into KVD_DEMO_GRID values ('01', 'Zora', 'Köln', 120.5);\r\n"
      "insert into KVD_DEMO_GRID values ('02', 'Änne', 'Bonn', 80);\r\n"
      "insert into KVD_DEMO_GRID values ('03', 'Anton', 'Köln', 42.25);\r\n"
      "insert into KVD_DEMO_GRID values ('04', 'Bert', 'Aachen', 300);\r\n"
      "insert into KVD_DEMO_GRID values ('05', 'Carla', 'Bonn', 15.75);\r\n"
      "insert into KVD_DEMO_GRID values ('06', 'Dora', 'Köln', 99);\r\n"
      "create table KVD_DEMO_TYPES (ID varchar2(4) primary key, NAME varchar2(40), AKTIV number(1), "
      "GEBOREN date, BETRAG number(10,2), NOTIZ varchar2(200));\r\n"
      "insert into KVD_DEMO_TYPES values ('01', 'Zora', 1, '14.02.1985', 1234.5, 'Ruft zurück');\r\n"
      "insert into KVD_DEMO_TYPES values ('02', 'Änne', 0, '03.11.1990', 80, null);\r\n"
      "insert into KVD_DEMO_TYPES values ('03', 'Anton', null, null, 42.25, 'Nur vormittags');\r\n"
      "insert into KVD_DEMO_TYPES values ('04', 'Bert', 1, '29.02.2000', -15, null);\r\n"
      "create table KVD_DEMO_TREE (SID integer primary key, TV_OWN integer, BEZ varchar2(40), CODE varchar2(10), "
      "TV_POS integer, TV_IMG integer);\r\n"
      "insert into KVD_DEMO_TREE values (1, -1, 'Länder', 'L', 0, 0);\r\n"
      "insert into KVD_DEMO_TREE values (2, 1, 'Deutschland', 'DE', 0, 1);\r\n"
      "insert into KVD_DEMO_TREE values (3, 1, 'Österreich', 'AT', 1, 1);\r\n"
      "insert into KVD_DEMO_TREE values (4, -1, 'Werkstoffe', 'W', 1, 0);\r\n"
      "insert into KVD_DEMO_TREE values (5, 4, 'Eisen', 'FE', 0, 1);\r\n"
      "insert into KVD_DEMO_TREE values (6, 4, 'Kupfer', 'CU', 1, 1);\r\n"
      "insert into KVD_DEMO_TREE values (7, 4, 'Leder', 'LE', 2, 1);\r\n"
      "create table KVD_S04 (ID varchar2(32) primary key, SID number(10), BEZ varchar2(80), FOR_FORMULAR varchar2(60), "
      "FOR_BLOCK varchar2(60), FOR_FIELD varchar2(60), INHALT blob, TV_OWN number(10), TV_LVL number(5), "
      "TV_POS number(5), TV_HC number(5), TV_IMG number(5), MANDANT number(10), INS_USER varchar2(30), "
      "UPD_USER varchar2(30), DEL_USER varchar2(30), DELETED number(5), FILECONTENT blob, FILENAME varchar2(255), "
      "FILETYPE varchar2(10));\r\n"
      "insert into KVD_S04 (ID, SID, BEZ, INHALT, TV_OWN, TV_LVL, TV_POS, TV_IMG, MANDANT, DELETED) values ('h1', 1, "
      "'Bedienung', '{\\rtf1\\ansi Tabulator wechselt das Feld, F2 setzt einen Textbaustein ein.}', -1, 0, 1, 1, -1, 0);\r\n"
      "insert into KVD_S04 (ID, SID, BEZ, FOR_FORMULAR, TV_OWN, TV_LVL, TV_POS, TV_IMG, MANDANT, DELETED) values ('h2', "
      "2, 'Einträge', 'frmDemo', -1, 0, 1, 0, -1, 0);\r\n"
      "insert into KVD_S04 (ID, SID, BEZ, FOR_FORMULAR, INHALT, TV_OWN, TV_LVL, TV_POS, TV_IMG, MANDANT, DELETED) values "
      "('h3', 3, 'Neuen Eintrag anlegen', 'frmDemo', '{\\rtf1\\ansi Neuen Eintrag anlegen:\\par 1. Code eingeben\\par "
      "2. Bezeichnung eingeben\\par 3. Speichern}', 2, 1, 1, 1, -1, 0);\r\n"
      "insert into KVD_S04 (ID, SID, BEZ, FOR_FORMULAR, TV_OWN, TV_LVL, TV_POS, TV_IMG, MANDANT, DELETED) values ('h4', "
      "4, 'Eintrag löschen', 'frmDemo', 2, 1, 2, 1, -1, 0);\r\n"
      "create table KVD_A0101 (ID varchar2(32), SID number(10), SKZ number(5), CODE varchar2(10), "
      "BEZ varchar2(40), KURZB varchar2(10), VIP number(2), SUCHB varchar2(40), BESCHREIBUNG varchar2(200), "
      "DELETED number(5), AUSWAHL number(2), TV_OWN number(10), TV_POS number(5), TV_IMG number(5));\r\n"
      "insert into KVD_A0101 values ('a', 1, 6, 'H', 'Handel', 'Ha', 0, 'HANDEL', 'Einkauf und Verkauf', 0, 1, -1, 1, 0);\r\n"
      "insert into KVD_A0101 values ('b', 2, 6, 'W', 'Wohnen', 'Wo', 0, 'WOHNEN', 'Vermietung', 0, 1, -1, 2, 0);\r\n"
      "insert into KVD_A0101 values ('c', 3, 6, 'F', 'Finanzen', 'Fi', 0, 'FINANZEN', 'Buchhaltung', 0, 1, -1, 3, 0);\r\n"
      "insert into KVD_A0101 values ('d', 11, 7, 'K', 'Köln', 'K', 1, 'KOELN', 'Standort', 0, 0, -1, 1, 0);\r\n"
      "insert into KVD_A0101 values ('e', 12, 7, 'KN', 'Köln-Nord', 'KN', 0, 'KOELN', 'Lager', 0, 1, 11, 1, 0);\r\n"
      "insert into KVD_A0101 values ('f', 13, 7, 'KS', 'Köln-Süd', 'KS', 0, 'KOELN', 'Büro', 0, 1, 11, 2, 0);\r\n"
      "insert into KVD_A0101 values ('g', 14, 7, 'B', 'Bonn', 'B', 1, 'BONN', 'Standort', 0, 1, -1, 2, 0);\r\n");
}
