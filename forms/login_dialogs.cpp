// TfrmLogin and TfrmLoginNew with the routines that show them.
#include "forms/login_dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include "controls/button_edit.h"
#include "controls/control_walkers.h"
#include "controls/match_edit.h"
#include "controls/nmq_edit.h"
#include "data/connect_with_login.h"
#include "data/match_control.h"
#include "forms/login_user.h"
#include "foundation/context_values.h"
#include "foundation/ui/form_placement.h"
#include "foundation/message_output.h"
#include "platform/ui/control_align.h"
#include "platform/ui_service.h"

namespace {

// Seconds the timed-out dialog waits; every key press in an edit starts the count again.
constexpr int kTimeOutSeconds = 10;
// The client row's height; ShowLoginDialog takes it off the form's height when it hides that row.
constexpr int kClientRowHeight = 41;

// Typed letters become capitals, as the login names and passwords are kept.
void makeUpperCase(QLineEdit *edit) {
  // textEdited fires only for user edits and not for setText, so the setText below does not call
  // back into this handler.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    // setText moves the cursor to the end, so the position is saved and put back.
    const int cursor = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(cursor);
  });
}

QLabel *newLabel(QWidget *parent, const char *name, const QString &text, int top) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  // The label sits 3 pixels lower than its row so that it lines up with the 21 pixel high editor.
  label->setGeometry(8, top + 3, 96, 16);
  return label;
}

template <class Edit>
Edit *newEdit(QWidget *parent, const char *name, int left, int top, int width) {
  auto *edit = new Edit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(left, top, width, 21);
  // Every edit made here converts to capitals, the password edits included.
  makeUpperCase(edit);
  return edit;
}

TnmqBitBtn *newButton(QWidget *parent, const char *name, const QString &caption, const QRect &bounds) {
  auto *button = new TnmqBitBtn(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(caption);
  button->setGeometry(bounds);
  // With autoDefault off, a focused button does not take Enter; Enter is handled by eventFilter
  // instead.
  button->setAutoDefault(false);
  return button;
}

TnmqPanel *newPanel(QWidget *parent, const char *name, TAlign align, int height) {
  auto *panel = new TnmqPanel(parent);
  panel->setObjectName(QLatin1String(name));
  panel->setFrameStyle(QFrame::NoFrame);
  panel->resize(parent->width(), height);
  setAlign(panel, align);
  return panel;
}

// The clients of kvd_s50 by their code; the code is the edit's value. The
// run needs the table's name beside the statement.
void defineClientLookup(TMatchControl *mc) {
  mc->RefTableName = QStringLiteral("kvd_s50");
  mc->RefSQL.SetText(QStringLiteral("select sid, code, bez from \r\nkvd_s50\r\nwhere skz = 1 and deleted = 0\r\norder by code"));
  mc->FieldList = QStringLiteral("code;bez");
  mc->SearchField = QStringLiteral("code");
  mc->ResultFields = QStringLiteral("code");
  mc->ColumnLabelList = QStringLiteral("Mandant;Bezeichnung");
  mc->ColumnWidthList = QStringLiteral("200;300");
  mc->Title = QStringLiteral("Mandant auswählen");
  mc->SetAAMatchDefDDCode(QStringLiteral("S50_01_LOGIN"));
}

QFont tahoma() {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  return font;
}

}  // namespace

// ---- TfrmLogin ------------------------------------------------------------------

TfrmLogin::TfrmLogin(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QStringLiteral("Login"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setProperty("BorderStyle", QStringLiteral("bsDialog"));
  setFont(tahoma());
  resize(224, 161);

  pnlMandant = newPanel(this, "pnlMandant", alTop, kClientRowHeight);
  pnlButtons = newPanel(this, "pnlButtons", alBottom, 33);
  // The main panel gets what the two other rows leave: 161 - 41 - 33 = 87 pixels.
  pnlMain = newPanel(this, "pnlMain", alClient, 161 - kClientRowHeight - 33);

  lblMandant = newLabel(pnlMandant, "lblMandant", QStringLiteral("Mandant................"), 12);
  edMandant = newEdit<TnmqMatchEdit>(pnlMandant, "edMandant", 104, 12, 90);
  defineClientLookup(edMandant->MatchControl());
  btnMandant = newButton(pnlMandant, "btnMandant", QStringLiteral("..."), QRect(196, 12, 21, 21));
  btnMandant->setToolTip(QStringLiteral("Mandant auswählen"));
  // The separate buttons start hidden; the password and server edits reach the same actions
  // through their own buttons in OnButtonClick.
  btnMandant->hide();
  connect(btnMandant, &QPushButton::clicked, this, &TfrmLogin::PickClient);

  lblUserName = newLabel(pnlMain, "lblUserName", QStringLiteral("Loginname.............."), 8);
  edUserName = newEdit<TnmqEdit>(pnlMain, "edUserName", 104, 8, 112);
  lblPassword = newLabel(pnlMain, "lblPassword", QStringLiteral("Passwort..................."), 33);
  edPassword = newEdit<TnmqButtonEdit>(pnlMain, "edPassword", 104, 33, 112);
  edPassword->setEchoMode(QLineEdit::Password);
  edPassword->OnButtonClick = [this](TnmqButtonEdit *, int) { ChangePassword(); };
  lblServer = newLabel(pnlMain, "lblServer", QStringLiteral("Server......................"), 58);
  edServer = newEdit<TnmqButtonEdit>(pnlMain, "edServer", 104, 58, 112);
  edServer->OnButtonClick = [this](TnmqButtonEdit *, int) { PickServer(); };
  lblAliasname = newLabel(pnlMain, "lblAliasname", QStringLiteral("Datenbank..............."), 83);
  edAliasname = newEdit<TnmqEdit>(pnlMain, "edAliasname", 104, 83, 112);
  // The database row starts hidden; ShowLoginDialog moves it onto the server row and shows it
  // there.
  lblAliasname->hide();
  edAliasname->hide();

  btnPassw = newButton(pnlMain, "btnPassw", QStringLiteral("..."), QRect(196, 33, 21, 21));
  btnPassw->setToolTip(QStringLiteral("Passwort ändern"));
  btnPassw->hide();
  connect(btnPassw, &QPushButton::clicked, this, &TfrmLogin::ChangePassword);
  btnServer = newButton(pnlMain, "btnServer", QStringLiteral("..."), QRect(196, 58, 21, 21));
  btnServer->setToolTip(QStringLiteral("Computer auswählen, Löschen durch Abbruch im Dialog"));
  btnServer->hide();
  connect(btnServer, &QPushButton::clicked, this, &TfrmLogin::PickServer);

  btnOk = newButton(pnlButtons, "btnOk", QStringLiteral("Login"), QRect(40, 4, 87, 25));
  btnCancel = newButton(pnlButtons, "btnCancel", QStringLiteral("Abbrechen"), QRect(131, 4, 87, 25));
  connect(btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TfrmLogin::timerTick);
  timerShow = new QTimer(this);
  timerShow->setObjectName(QStringLiteral("timerShow"));
  timerShow->setInterval(100);
  connect(timerShow, &QTimer::timeout, this, &TfrmLogin::showTick);

  // Key preview: every key of the edits passes the form first.
  for (QLineEdit *edit : findChildren<QLineEdit *>()) edit->installEventFilter(this);
}

void TfrmLogin::SetTimeOut(bool on) {
  timeOut_ = on;
  // The title is captured at this call, and every tick rebuilds the title from it, so a caption
  // set later is overwritten once the timer runs.
  seconds_ = kTimeOutSeconds;
  captionText_ = windowTitle();
  if (on)
    Timer1->start();
  else
    Timer1->stop();
}

void TfrmLogin::timerTick() {
  --seconds_;
  // The title shows one dot per remaining second: the first tick leaves 9 and shows 9 dots, and
  // qMax keeps the count from going below zero.
  setWindowTitle(captionText_ + QString(qMax(seconds_, 0), QLatin1Char('.')));
  if (seconds_ > 0) return;
  Timer1->stop();
  // Ten ticks of 1000 ms bring the count to 0, and the dialog then closes with Cancel.
  done(mrCancel);
}

void TfrmLogin::showTick() {
  timerShow->stop();
  // This runs once, 100 ms after the show; it marks the title with a dot and brings the window to
  // the front.
  setWindowTitle(windowTitle() + QLatin1Char('.'));
  raise();
  activateWindow();
}

void TfrmLogin::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  InitEditStyleController(this);
  // Focus goes to the client edit when its row is shown and empty, else to an empty login name,
  // else to the password.
  if (pnlMandant->isVisibleTo(this) && edMandant->text().isEmpty())
    edMandant->setFocus();
  else if (edUserName->text().isEmpty())
    edUserName->setFocus();
  else
    edPassword->setFocus();
  timerShow->start();
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    // Only a running timeout is reset; without one, seconds_ has no effect.
    if (timeOut_) seconds_ = kTimeOutSeconds;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Enter in the client edit belongs to its lookup, not to the login.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched != edMandant) {
      done(mrOk);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmLogin::SetConnection(TnmqCustomConnection *connection) {
  connection_ = connection;
  // The client lookup runs its query through the same connection as the password change.
  edMandant->MatchControl()->SetConnection(connection);
}

void TfrmLogin::PickClient() {
  edMandant->SetTextTyped(true);
  edMandant->DoMatch(true);
}

void TfrmLogin::PickServer() { edServer->setText(browseForComputer(this, QStringLiteral("Computer suchen"))); }

void TfrmLogin::ChangePassword() {
  // A login name and the current password must both be present before the old login can be
  // checked.
  if (edUserName->text().isEmpty()) {
    showInfo(QStringLiteral("Geben Sie bitte einen Nutzernamen ein"));
    edUserName->setFocus();
    return;
  }
  if (edPassword->text().isEmpty()) {
    showInfo(QStringLiteral("Geben Sie bitte Ihr bisheriges Passwort ein."));
    edPassword->setFocus();
    return;
  }
  // These globals are in/out values for LoginUser; they are written back only after it succeeds,
  // and a failure leaves them as they were and moves the focus to Cancel.
  QString alias = gloParamStr(QStringLiteral("GloAlias"));
  QString clientSid = gloParamStr(QStringLiteral("GloMandantSID"));
  QString userSid = gloParamStr(QStringLiteral("GloUserSID"));
  QString roleSid;
  if (!LoginUser(connection_, edUserName->text(), edPassword->text(), edAliasname->text(), edMandant->text(), alias,
                 clientSid, userSid, roleSid, false)) {
    btnCancel->setFocus();
    return;
  }
  setGloParamStr(QStringLiteral("GloUserSID"), userSid);
  setGloParamStr(QStringLiteral("GloMandantSID"), clientSid);
  setGloParamStr(QStringLiteral("GloAlias"), alias);
  QString name = edUserName->text(), password;
  // The new password dialog runs in mode "P", so the name cannot be changed there; the store uses
  // the client SID just written back.
  if (ShowNewPasswordDialog(name, password, false)) {
    if (StoreNewPassword(connection_, name, password, gloParamStr(QStringLiteral("GloMandantSID")))) {
      // ShowLoginNewDialog pads the password with spaces to 32 characters, so it is trimmed before
      // it goes back into the edit.
      edPassword->setText(password.trimmed());
      showInfo(QStringLiteral("Das neue Passwort wurde aktiviert."));
    } else {
      showInfo(QStringLiteral("Das neue Passwort konnte nicht gespeichert werden."));
    }
  }
  btnOk->setFocus();
}

bool ShowLoginDialog(QString &user, QString &password, QString &database, QString &server, const QString &caption,
                     bool databaseEditable) {
  TfrmLogin form;
  // The client row is hidden, so the form loses its 41 pixels: 161 becomes 120.
  form.resize(form.width(), form.height() - kClientRowHeight);
  form.pnlMandant->hide();
  form.edUserName->setText(user);
  form.edPassword->clear();
  form.edAliasname->setText(database);
  form.edServer->setText(server);
  // Without a connection there is nothing to change a password with.
  form.edPassword->Button(0)->setVisible(false);
  form.btnPassw->hide();
  form.btnServer->hide();
  form.edServer->hide();
  form.lblServer->hide();
  // The database row takes the place of the hidden server row at top 58.
  form.edAliasname->move(form.edServer->pos());
  form.lblAliasname->move(form.lblServer->pos());
  form.edAliasname->show();
  form.lblAliasname->show();
  if (!caption.isEmpty()) form.setWindowTitle(caption);
  // The database is locked only when one is given and it may not be edited; an empty database
  // always stays editable.
  if (!database.isEmpty() && !databaseEditable) form.edAliasname->setEnabled(false);
  form.edServer->setEnabled(false);
  // Any result other than Ok returns false and leaves all out values untouched.
  if (uiService().execDialog(form) != mrOk) return false;
  user = form.edUserName->text();
  password = form.edPassword->text();
  database = form.edAliasname->text();
  server = form.edServer->text();
  return true;
}

// ---- TfrmLoginNew ---------------------------------------------------------------

TfrmLoginNew::TfrmLoginNew(QWidget *owner) : TfrmnmqStdDialog(owner) {
  setObjectName(QStringLiteral("frmLoginNew"));
  setWindowTitle(QStringLiteral("Neuer Nutzer"));
  resize(371, 217);
  // The rows dock at the top in creation order: info, name, first password, confirmation.
  pnlInfo = newPanel(panelMain, "pnlInfo", alTop, 97);
  edText = new QPlainTextEdit(pnlInfo);
  edText->setObjectName(QStringLiteral("edText"));
  edText->setReadOnly(true);
  edText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edText->setBackgroundRole(QPalette::Button);
  edText->viewport()->setBackgroundRole(QPalette::Button);
  edText->setGeometry(4, 4, 261, 89);
  setAlign(edText, alClient);
  pnlName = newPanel(panelMain, "pnlName", alTop, 30);
  lblName = newLabel(pnlName, "lblName", QStringLiteral("Loginname..................................."), 4);
  lblName->setFixedWidth(150);
  // The labels are fixed at 150 pixels, so the editors start at left 150, beside them.
  edName = newEdit<TnmqEdit>(pnlName, "edName", 150, 4, 110);
  pnlPassw1 = newPanel(panelMain, "pnlPassw1", alTop, 30);
  lblPassw1 = newLabel(pnlPassw1, "lblPassw1", QStringLiteral("Passwort..............................."), 4);
  lblPassw1->setFixedWidth(150);
  edPassw1 = newEdit<TnmqEdit>(pnlPassw1, "edPassw1", 150, 4, 110);
  edPassw1->setEchoMode(QLineEdit::Password);
  pnlPassw2 = newPanel(panelMain, "pnlPassw2", alTop, 30);
  lblPassw2 = newLabel(pnlPassw2, "lblPassw2", QStringLiteral("Bestätigung................................"), 4);
  lblPassw2->setFixedWidth(150);
  edPassw2 = newEdit<TnmqEdit>(pnlPassw2, "edPassw2", 150, 4, 110);
  edPassw2->setEchoMode(QLineEdit::Password);
  btnOk->setDefault(true);
}

void TfrmLoginNew::ApplyMode(const QString &mode, const QString &info) {
  Mode = mode;
  // Only "C" and "M" set their own text; every other mode first passes the "Neuer Nutzer" branch,
  // and "P", "N", "L" and "LP" then adjust their rows below.
  if (mode == QLatin1String("C")) {
    setWindowTitle(QStringLiteral("Passwort ändern"));
    edText->setPlainText(QStringLiteral(
        "Geben Sie bitte den Loginname ein, für den Sie das Passwort ändern wollen. Für alle Benutzer mit diesem "
        "Loginnamen (außer Mandant SYSTEM) werden systemweit die Passwörter geändert.\r\nGeben Sie bitte danach das "
        "neue Passwort für den Loginnamen ein und bestätigen Sie das Passwort indem Sie es erneut eingeben."));
  } else if (mode == QLatin1String("M")) {
    setWindowTitle(QStringLiteral("Neuer Mandant"));
    lblName->setText(QStringLiteral("Mandant.............................."));
    edText->setPlainText(QStringLiteral(
        "Geben Sie einen Namen für den neuen Mandanten ein.\r\nEs wird automatisch eine Nutzergruppe 'admin' für "
        "diesen Mandanten, sowie ein Loginname 'admin' für die Gruppe 'admin' angelegt.\r\nGeben Sie bitte ein "
        "Passwort für den Nutzer 'admin' ein und bestätigen Sie das Passwort indem Sie es erneut eingeben."));
  } else {
    setWindowTitle(QStringLiteral("Neuer Nutzer"));
    // Without info text, the info panel is hidden and the form drops to 120 pixels high.
    if (info.isEmpty()) {
      pnlInfo->hide();
      resize(width(), 120);
    } else {
      edText->setPlainText(info);
    }
  }
  // "P" overwrites the title set just above and locks the name, so only the password can change.
  if (mode == QLatin1String("P")) {
    setWindowTitle(QStringLiteral("Neues Passwort"));
    edName->setEnabled(false);
  } else if (mode == QLatin1String("N")) {
    pnlPassw1->hide();
    pnlPassw2->hide();
  } else if (mode == QLatin1String("L")) {
    pnlPassw2->hide();
    resize(width(), 230);
  } else if (mode == QLatin1String("LP")) {
    edName->setEnabled(false);
    pnlPassw2->hide();
  }
  // For "L" with empty info the height goes from 120 to 230 and then to 100.
  if ((mode == QLatin1String("L") || mode == QLatin1String("LP")) && pnlInfo->isHidden())
    resize(width(), height() - 130);
}

void TfrmLoginNew::showEvent(QShowEvent *event) {
  TfrmnmqStdDialog::showEvent(event);
  // "P" and "LP" lock the name, so the focus starts at the first password instead.
  if (Mode == QLatin1String("P") || Mode == QLatin1String("LP"))
    edPassw1->setFocus();
  else
    edName->setFocus();
}

// The buttons keep their distance to the bottom edge when a mode changes
// the height.
void TfrmLoginNew::resizeEvent(QResizeEvent *event) {
  TfrmnmqStdDialog::resizeEvent(event);
  // The buttons are placed 64 and 33 pixels above the bottom edge, whatever height the mode sets.
  btnOk->move(btnOk->x(), height() - 64);
  btnCancel->move(btnCancel->x(), height() - 33);
}

bool TfrmLoginNew::CheckEntries() {
  // isHidden reads the panels' own hidden flag, which ApplyMode sets before the dialog is shown.
  const bool passwordsShown = !pnlPassw1->isHidden();
  const bool confirmationShown = !pnlPassw2->isHidden();
  const QString p1 = edPassw1->text(), p2 = edPassw2->text();
  const auto refuse = [](const QString &text, QWidget *focus) {
    showInfo(text);
    focus->setFocus();
    return false;
  };
  if (edName->text().isEmpty()) return refuse(QStringLiteral("Geben Sie bitte einen Namen ein."), edName);
  // An empty password is refused only when the password row is shown and empty passwords are not
  // allowed.
  if (passwordsShown && p1.isEmpty() && !AllowEmptyPassword)
    return refuse(QStringLiteral("Geben Sie bitte ein Passwort ein."), edPassw1);
  // A confirmation is asked for only when a password was typed and the confirmation row is shown.
  if (!p1.isEmpty() && p2.isEmpty() && confirmationShown)
    return refuse(QStringLiteral("Geben Sie bitte zur Bestätigung das Passwort erneut ein."), edPassw2);
  // Checked without a confirmation too: a longer password would be cut and
  // the next login with it would fail.
  if (!p1.isEmpty() && p1.size() > kMaxPasswordLength) {
    edPassw1->clear();
    edPassw2->clear();
    return refuse(QStringLiteral("Das Passwort darf nicht länger als ") + QString::number(kMaxPasswordLength) +
                      QStringLiteral(" Zeichen sein.\r\nGeben Sie bitte das Passwort erneut ein."),
                  edPassw1);
  }
  // This check needs both fields filled; an empty confirmation was already refused above.
  if (!p1.isEmpty() && !p2.isEmpty() && p1 != p2 && confirmationShown) {
    edPassw1->clear();
    edPassw2->clear();
    return refuse(QStringLiteral("Die Bestätigung stimmt nicht mit dem Passwort überein.\r\nGeben Sie bitte das "
                                 "Passwort erneut ein."),
                  edPassw1);
  }
  // This question comes last, after all other checks have passed; answering No keeps the dialog
  // open with the focus on the password.
  if (AllowEmptyPassword && p1.isEmpty() &&
      !askYesNo(QStringLiteral("Sie haben kein Passwort eingegeben. Für diesen Benutzer ist kein manuelles Login "
                               "möglich.\r\n\r\nWollen Sie trotzdem fortsetzen?"))) {
    edPassw1->setFocus();
    return false;
  }
  return true;
}

void TfrmLoginNew::done(int result) {
  // Only Ok runs the checks; Cancel and any other result close at once.
  if (result == mrOk && !CheckEntries()) return;
  TfrmnmqStdDialog::done(result);
}

bool ShowLoginNewDialog(QWidget *owner, const QString &caption, const QString &mode, QString &name,
                        QString &password, const QString &info, bool allowEmptyPassword) {
  TfrmLoginNew dialog(owner);
  dialog.AllowEmptyPassword = allowEmptyPassword;
  dialog.edName->setText(name);
  dialog.edPassw1->clear();
  dialog.edPassw2->clear();
  dialog.ApplyMode(mode, info);
  if (!caption.isEmpty()) dialog.setWindowTitle(caption);
  if (uiService().execDialog(dialog) != mrOk) return false;
  name = dialog.edName->text();
  // The password is cut to 32 characters and padded with spaces to exactly 32: "ABC" becomes "ABC"
  // followed by 29 spaces, and an empty password becomes 32 spaces.
  password = dialog.edPassw1->text().left(kMaxPasswordLength).leftJustified(kMaxPasswordLength, QLatin1Char(' '));
  return true;
}

bool ShowNewPasswordDialog(QString &name, QString &password, bool allowEmptyPassword) {
  // The dialog has no owner and no caption or info text of its own.
  return ShowLoginNewDialog(nullptr, QString(), QStringLiteral("P"), name, password, QString(), allowEmptyPassword);
}

void installLoginDialog() {
  setLoginDialogProc([](QString &user, QString &password, QString &database) {
    QString server;
    // The server is not passed back to the caller, and the database is editable only when none is
    // given.
    return ShowLoginDialog(user, password, database, server, QString(), database.isEmpty());
  });
}
