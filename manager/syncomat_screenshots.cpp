// The manager's window in the screenshots: each picture starts the window
// on an installation of its own in a temporary folder (program ini,
// connection file, a database from the manager's schema with participants,
// definitions and protocol rows) and puts it into the state to be shown.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "controls/page_control.h"
#include "forms/info_dialog.h"
#include "forms/input_dialog.h"
#include "forms/input_dialog_form.h"
#include "forms/screenshot_registry.h"
#include "manager/syncomat_core.h"
#include "manager/syncomat_form.h"
#include "platform/command_line_args.h"

namespace {

// Rows for the fresh database, run as one batch after the schema: one group with a folder line
// (tv_img 0) and two definitions (tv_img 1), two participants with empty input and output folders
// and s50_sid -1, and three protocol rows stamped 3, 2 and 1 minutes before now, so they stay
// recent whenever the picture is taken.
const char kRows[] =
    "insert into kvd_S00 (id, sid, dat_id) values ('S00', 1, 1);"
    "insert into kvd_s17 (id, sid, bez) values ('S17', 20, 'Kunden');"
    "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img) values"
    " ('F1', 20, 'Stammdaten', null, 3, 'SYNCOMAT', -1, 1, 1, 0),"
    " ('D1', 21, 'Kunden', 20, 3, 'SYNCOMAT', 20, 2, 1, 1),"
    " ('D2', 22, 'Artikel', 20, 3, 'SYNCOMAT', 20, 2, 2, 1);"
    "insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, last_repli, next_repli, last_state,"
    " last_count, last_files, s50_sid, deleted) values"
    " ('P1', 1001, 'K01_Nord', 'Filiale Nord', '', '', '06:00;18:00', '2024-03-07 06:00:12', '2024-03-07 18:00:00',"
    " 0, 0, 0, -1, 0),"
    " ('P2', 1002, 'K02_Sued', 'Filiale Süd', '', '', '06:00;18:00', '2024-03-07 06:00:40', '2024-03-07 18:00:00',"
    " 0, 12, 2, -1, 0);"
    "insert into kvd_d1722 (id, bez, prot, code, coden, ins_date) values"
    " ('R1', 'Import für Filiale Nord - Import-Dateien: 2, Dauer: 00:00:01 - Ok', 'Datei 1 importiert', 'OK', 0,"
    " datetime('now','localtime','-3 minutes')),"
    " ('R2', 'Export für Filiale Nord - Export-Abfragen: 2, Sätze: 14, Dauer: 00:00:02 - Fehler', 'ORA-00942',"
    " 'FEHLER', 2, datetime('now','localtime','-2 minutes')),"
    " ('R3', 'Fehlerstatus zurückgesetzt', '', 'APP', 0, datetime('now','localtime','-1 minutes'));";

// The installation's folder; freed with the window it belongs to.
class Installation : public QObject {
 public:
  // QTemporaryDir removes its folder when destroyed, so the installation lives exactly as long as
  // this object, which startWindow makes a child of the form.
  QTemporaryDir dir;

  // False on any failure: an invalid temporary folder, an unreadable schema file, a failing open
  // or batch, or an ini file not fully written.
  bool create() {
    if (!dir.isValid()) return false;
    QFile schema(QStringLiteral(NMQ_MANAGER_SCHEMA));
    if (!schema.open(QIODevice::ReadOnly)) return false;
    const QString db = dir.filePath(QStringLiteral("syncomat.db"));
    sqlite3 *handle = nullptr;
    // The && chain stops at the first failure, so the rows are only inserted into a database whose
    // schema went in.
    bool ok = sqlite3_open(QFile::encodeName(db).constData(), &handle) == SQLITE_OK &&
              sqlite3_exec(handle, schema.readAll().constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(handle, kRows, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed whatever the outcome, since sqlite3_open can hand back a handle even when it fails.
    sqlite3_close(handle);
    // syncomat.ini points at conn.ini and sets inipath to the temporary folder; RepliDefs names
    // sids 20, 21 and 22, the sids of the kvd_s1711 rows above. conn.ini's alias is the database
    // file.
    return ok && write(QStringLiteral("syncomat.ini"), "[App]\nConnection=" + dir.filePath(QStringLiteral("conn.ini")).toUtf8() +
                                                       "\n[Replica]\nRepliDefs=20,21,22\n[userini]\ninipath=" +
                                                       dir.path().toUtf8() + "\n") &&
           write(QStringLiteral("conn.ini"), "[Login]\nuser=demo\nalias=" + db.toUtf8() + "\n");
  }

 private:
  bool write(const QString &name, const QByteArray &text) {
    QFile file(dir.filePath(name));
    // True only when every byte of text was written.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
  }
};

// The window started on a fresh installation, or null.
TfrmSyncomat *startWindow() {
  // Without a parent until the form exists, so each failure path deletes it by hand.
  auto *installation = new Installation;
  if (!installation->create()) {
    delete installation;
    return nullptr;
  }
  // CreateMainForm is called while the command line names the temporary folder as inipath, so the
  // form reads this installation.
  ScopedCommandLine commandLine(
      {QStringLiteral("syncomat"), QStringLiteral("inipath=") + installation->dir.path()});
  TfrmSyncomat *form = CreateMainForm();
  if (!form) {
    delete installation;
    return nullptr;
  }
  // As the form's child it is deleted with the form, and its temporary folder goes with it.
  installation->setParent(form);
  form->resize(980, 620);
  return form;
}

// A window that shows a part of the form: the form goes with it.
QWidget *keptWith(QWidget *window, TfrmSyncomat *form) {
  // The form is hidden but kept alive, since the shown window uses its actions or data; destroying
  // the window deletes the form and, through it, the installation.
  form->hide();
  QObject::connect(window, &QObject::destroyed, [form] { delete form; });
  return window;
}

// A missing form still yields a widget, an empty one, so every registered picture returns
// something.
QWidget *onPage(int page, const std::function<void(TfrmSyncomat &)> &prepare = {}) {
  TfrmSyncomat *form = startWindow();
  if (!form) return new QWidget;
  form->pc1->setCurrentIndex(page);
  if (prepare) prepare(*form);
  return form;
}

QWidget *protocolPage(TnmqCustomConnection *) { return onPage(0); }
QWidget *participantsPage(TnmqCustomConnection *) { return onPage(1); }
// The same window as the protocol page, with the timer as the form starts it; timerOn toggles it
// once.
QWidget *timerOff(TnmqCustomConnection *) { return onPage(0); }

QWidget *timerOn(TnmqCustomConnection *) {
  return onPage(0, [](TfrmSyncomat &form) { form.actTimeToggleExecute(); });
}

QWidget *errorState(TnmqCustomConnection *) {
  return onPage(0, [](TfrmSyncomat &form) {
    // An error protocol row, then the second timer's handler called directly, so the window shows
    // the error state at once instead of after the timer fires.
    form.Core().WriteProtocol(QStringLiteral("Fehler in doRepli()"), QStringLiteral("Anzeige"), true, QString());
    form.timer2Timer();
  });
}

QWidget *runInProgress(TnmqCustomConnection *) {
  // No run is started: the lock and the bars are set by hand, e.g. definition 1 of 2, 4 of 10
  // records and line bar at 60 of 100.
  return onPage(1, [](TfrmSyncomat &form) {
    TSyncomatCore &core = form.Core();
    form.SetLocked(true);
    core.ShowStatus(QStringLiteral("Export für Filiale Nord  -  01..."));
    core.pb1.SetMax(2);
    core.pb1.SetPosition(1);
    core.label1.SetCaption(QStringLiteral("1/2"));
    core.pb2.SetMax(10);
    core.pb2.SetPosition(4);
    core.label2.SetCaption(QStringLiteral("4/10"));
    core.pb3.SetMax(100);
    core.pb3.SetPosition(60);
    core.label3.SetCaption(QStringLiteral("kvd_d20"));
  });
}

QWidget *optionsDialog(TnmqCustomConnection *) {
  TfrmSyncomat *form = startWindow();
  if (!form) return new QWidget;
  form->LoadOptionsDialog();
  return keptWith(new TnmqInputDialogForm(*form->idlgOptions), form);
}

// A copy of one of the window's menus, as it pops up.
QWidget *menuOf(const char *name, QMenu *TfrmSyncomat::*menuMember) {
  TfrmSyncomat *form = startWindow();
  if (!form) return new QWidget;
  auto *menu = new QMenu;
  menu->setObjectName(QString::fromLatin1(name));
  // The menu gets the form's own actions, still owned by the form, which is why keptWith deletes
  // the form only when the menu is destroyed.
  menu->addActions((form->*menuMember)->actions());
  return keptWith(menu, form);
}

QWidget *participantsPopup(TnmqCustomConnection *) { return menuOf("popS1722", &TfrmSyncomat::popS1722); }

// The participants grid's own commands, under "Tabelle" in its popup menu,
// with the form's small icons.
QWidget *participantsTablePopup(TnmqCustomConnection *) {
  TfrmSyncomat *form = startWindow();
  if (!form) return new QWidget;
  auto *menu = new QMenu;
  menu->setObjectName(QStringLiteral("popGrid99Tabelle"));
  // Only the submenu titled "Tabelle" is copied; other entries of the popup are left out.
  for (QAction *item : form->popS1722->actions())
    if (item->menu() && item->text() == QLatin1String("Tabelle")) menu->addActions(item->menu()->actions());
  return keptWith(menu, form);
}

QWidget *extrasMenu(TnmqCustomConnection *) { return menuOf("Extras1", &TfrmSyncomat::Extras1); }

// The information window as the program opens it: its title and version.
QWidget *infoWindow(TnmqCustomConnection *) {
  TfrmSyncomat *form = startWindow();
  if (!form) return new QWidget;
  return keptWith(new TfrmInfoDlg, form);
}

}  // namespace

// Each name pairs a picture with the function that builds its window.
void registerManagerScreenshots() {
  registerScreenshot({QStringLiteral("syncomat_protocol"), protocolPage});
  registerScreenshot({QStringLiteral("syncomat_participants"), participantsPage});
  registerScreenshot({QStringLiteral("syncomat_timer_off"), timerOff});
  registerScreenshot({QStringLiteral("syncomat_timer_on"), timerOn});
  registerScreenshot({QStringLiteral("syncomat_error_state"), errorState});
  registerScreenshot({QStringLiteral("syncomat_run"), runInProgress});
  registerScreenshot({QStringLiteral("syncomat_options"), optionsDialog});
  registerScreenshot({QStringLiteral("syncomat_popup_participants"), participantsPopup});
  registerScreenshot({QStringLiteral("syncomat_popup_participants_table"), participantsTablePopup});
  registerScreenshot({QStringLiteral("syncomat_menu_extras"), extrasMenu});
  registerScreenshot({QStringLiteral("syncomat_info"), infoWindow});
}
