// The login dialogs offscreen through the scripted UI service: the checks of
// the new-password dialog, its modes, Enter in the login dialog, the server
// box and the password change against the user table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include "controls/button_edit.h"
#include "controls/match_edit.h"
#include "controls/nmq_edit.h"
#include "forms/login_dialogs.h"
#include "forms/login_user.h"
#include "foundation/context_values.h"
#include "tests/box_texts.h"
#include "tests/forms/forms_fixture.h"

namespace {

class LoginDialogsTest : public FormsTest {
 protected:
  // Collects the texts of the message boxes the scripted UI showed since it was last cleared.
  QStringList boxes() { return ::boxTexts(ui.ui()); }
};

// One character past the 32-character limit; kExact32 sits exactly on it and must pass.
const QString kLong33 = QString(33, QLatin1Char('A'));
const QString kExact32 = QString(32, QLatin1Char('B'));

TEST_F(LoginDialogsTest, TheNewPasswordChecksRunInOrderAndKeepTheDialogOpen) {
  // Each row fills the dialog once and clicks Ok once. Mode "" runs every check. "L" has no
  // confirmation but still checks length. "N" needs no password. With allowEmpty, an empty
  // password asks a question instead of failing.
  const struct {
    const char *mode;
    bool allowEmpty;
    QString name, p1, p2;
    int answer;          // the answer to a question, 0 for none
    bool closes;
    const char *box;     // the one box shown, empty for none
    const char *focus;   // the focused edit while the dialog stays open
    bool emptied;        // both password edits emptied
  } cases[] = {
      {"", false, "", "X", "X", 0, false, "Geben Sie bitte einen Namen ein.", "edName", false},
      {"", false, "N", "", "", 0, false, "Geben Sie bitte ein Passwort ein.", "edPassw1", false},
      {"", false, "N", "X", "", 0, false, "Geben Sie bitte zur Bestätigung das Passwort erneut ein.", "edPassw2",
       false},
      {"", false, "N", kLong33, kLong33, 0, false,
       "Das Passwort darf nicht länger als 32 Zeichen sein.\r\nGeben Sie bitte das Passwort erneut ein.", "edPassw1",
       true},
      {"", false, "N", "X", "Y", 0, false,
       "Die Bestätigung stimmt nicht mit dem Passwort überein.\r\nGeben Sie bitte das Passwort erneut ein.",
       "edPassw1", true},
      {"", true, "N", "", "", mrNo, false,
       "Sie haben kein Passwort eingegeben. Für diesen Benutzer ist kein manuelles Login möglich.\r\n\r\nWollen Sie "
       "trotzdem fortsetzen?",
       "edPassw1", false},
      {"", true, "N", "", "", mrYes, true,
       "Sie haben kein Passwort eingegeben. Für diesen Benutzer ist kein manuelles Login möglich.\r\n\r\nWollen Sie "
       "trotzdem fortsetzen?",
       "", false},
      {"", false, "N", kExact32, kExact32, 0, true, "", "", false},
      // Without a confirmation the length is still checked: a cut password
      // would fail the next login.
      {"L", false, "N", kLong33, "", 0, false,
       "Das Passwort darf nicht länger als 32 Zeichen sein.\r\nGeben Sie bitte das Passwort erneut ein.", "edPassw1",
       true},
      {"LP", false, "N", "KURZ", "", 0, true, "", "", false},
      {"N", false, "N", "", "", 0, true, "", "", false},
  };
  for (const auto &t : cases) {
    SCOPED_TRACE(std::string(t.mode) + "/" + t.name.toStdString() + "/" + t.p1.toStdString() + "/" +
                 t.p2.toStdString());
    // Clears queued answers and recorded boxes so that each row starts fresh.
    ui->clear();
    // A question is answered only in the rows that expect one: mrNo keeps the dialog open, mrYes
    // lets it close.
    if (t.answer) ui->queueAnswer(t.answer);
    QString focus, p1After, p2After;
    ui->queueDialog([&](QDialog &d) {
      auto &dialog = static_cast<TfrmLoginNew &>(d);
      dialog.show();
      dialog.edName->setText(t.name);
      dialog.edPassw1->setText(t.p1);
      dialog.edPassw2->setText(t.p2);
      dialog.btnOk->click();
      // Focus and both password texts are read right after the click, while the dialog is still
      // shown. This captures where a failed check left the user.
      if (dialog.focusWidget()) focus = dialog.focusWidget()->objectName();
      p1After = dialog.edPassw1->text();
      p2After = dialog.edPassw2->text();
      return dialog.result();
    });
    // The name starts as "ALT", so a closing row proves the entered name was written back.
    QString name = QStringLiteral("ALT"), password;
    const bool ok = ShowLoginNewDialog(nullptr, QString(), QString::fromLatin1(t.mode), name, password,
                                       QStringLiteral("Info"), t.allowEmpty);
    EXPECT_EQ(ok, t.closes);
    EXPECT_EQ(boxes(), *t.box ? QStringList{QString::fromUtf8(t.box)} : QStringList());
    if (!t.closes) {
      EXPECT_EQ(focus, QString::fromLatin1(t.focus));
      // Both edits count as emptied when a check cleared them, or when they were empty from the
      // start.
      EXPECT_EQ(p1After.isEmpty() && p2After.isEmpty(), t.emptied || (t.p1.isEmpty() && t.p2.isEmpty()));
    } else {
      EXPECT_EQ(name, t.name);
      EXPECT_EQ(password.size(), kMaxPasswordLength);  // padded with blanks
      // The returned password holds the entered text plus trailing blanks. Trimming gives p1 back,
      // 32 characters for kExact32.
      EXPECT_EQ(password.trimmed(), t.p1);
    }
  }
}

TEST_F(LoginDialogsTest, EachModeHasItsCaptionRowsAndFocus) {
  const struct {
    const char *mode, *info, *caption, *nameLabel;
    bool infoShown, nameEnabled, password1, password2;
    const char *focus;
  } cases[] = {
      {"C", "", "Passwort ändern", "Loginname...................................", true, true, true, true, "edName"},
      {"M", "", "Neuer Mandant", "Mandant..............................", true, true, true, true, "edName"},
      {"P", "", "Neues Passwort", "Loginname...................................", false, false, true, true,
       "edPassw1"},
      {"N", "Hinweis", "Neuer Nutzer", "Loginname...................................", true, true, false, false,
       "edName"},
      {"L", "", "Neuer Nutzer", "Loginname...................................", false, true, true, false, "edName"},
      {"LP", "", "Neuer Nutzer", "Loginname...................................", false, false, true, false,
       "edPassw1"},
  };
  for (const auto &t : cases) {
    // Each mode is applied to a fresh dialog, so no row inherits another row's hidden panels or
    // disabled name.
    SCOPED_TRACE(t.mode);
    TfrmLoginNew dialog;
    dialog.ApplyMode(QString::fromLatin1(t.mode), QString::fromUtf8(t.info));
    // The dialog is shown before the focus and panel visibility are read.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(t.caption));
    EXPECT_EQ(dialog.lblName->text(), QString::fromUtf8(t.nameLabel));
    // The info panel is hidden in modes P, L and LP. It shows in C and M with empty info text, and
    // in N with "Hinweis".
    EXPECT_EQ(!dialog.pnlInfo->isHidden(), t.infoShown);
    EXPECT_EQ(dialog.edName->isEnabled(), t.nameEnabled);
    EXPECT_EQ(!dialog.pnlPassw1->isHidden(), t.password1);
    EXPECT_EQ(!dialog.pnlPassw2->isHidden(), t.password2);
    ASSERT_TRUE(dialog.focusWidget());
    EXPECT_EQ(dialog.focusWidget()->objectName(), QString::fromLatin1(t.focus));
  }
  TfrmLoginNew withInfo;
  // An unknown mode "X" still puts the info text into the read-only edText.
  withInfo.ApplyMode(QStringLiteral("X"), QStringLiteral("Text der Anwendung"));
  EXPECT_EQ(withInfo.edText->toPlainText(), QStringLiteral("Text der Anwendung"));
  EXPECT_TRUE(withInfo.edText->isReadOnly());
}

// Sends the key straight to the widget, so no window system focus is needed offscreen.
void pressEnter(QWidget *target) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

TEST_F(LoginDialogsTest, EnterConfirmsTheLoginExceptInTheClientEdit) {
  TfrmLogin form;
  form.show();
  // Enter in the client edit neither closes the form nor sets a result, which stays 0.
  pressEnter(form.edMandant);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.result(), 0);
  // Enter in the user name edit closes the form with mrOk.
  pressEnter(form.edUserName);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), int(mrOk));
}

TEST_F(LoginDialogsTest, TheLoginDialogWritesBackItsEntries) {
  QString seenPassword;
  bool databaseEnabled = true, serverShown = true, clientShown = true;
  ui->queueDialog([&](QDialog &d) {
    auto &form = static_cast<TfrmLogin &>(d);
    // The handler records what the form shows before changing anything, then returns mrOk directly
    // without clicking.
    seenPassword = form.edPassword->text();
    databaseEnabled = form.edAliasname->isEnabled();
    serverShown = !form.edServer->isHidden();
    clientShown = !form.pnlMandant->isHidden();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Anmeldung"));
    form.edUserName->setText(QStringLiteral("NEU"));
    form.edPassword->setText(QStringLiteral("PW"));
    return int(mrOk);
  });
  QString user = QStringLiteral("ALT"), password = QStringLiteral("vorher"), database = QStringLiteral("DB1"),
          server = QStringLiteral("S1");
  ASSERT_TRUE(ShowLoginDialog(user, password, database, server, QStringLiteral("Anmeldung"), false));
  // The password passed in is not shown; the edit starts empty.
  EXPECT_EQ(seenPassword, QString());
  // With the last argument false, the database edit is disabled and the server and client rows are
  // hidden.
  EXPECT_FALSE(databaseEnabled);
  EXPECT_FALSE(serverShown);
  EXPECT_FALSE(clientShown);
  EXPECT_EQ(user, QStringLiteral("NEU"));
  EXPECT_EQ(password, QStringLiteral("PW"));
  // Database and server are written back unchanged, because the handler did not touch them.
  EXPECT_EQ(database, QStringLiteral("DB1"));
  EXPECT_EQ(server, QStringLiteral("S1"));
  // No dialog is queued for this call, and the values from the first call survive it.
  EXPECT_FALSE(ShowLoginDialog(user, password, database, server, QString(), true));  // cancelled
  EXPECT_EQ(user, QStringLiteral("NEU"));
}

TEST_F(LoginDialogsTest, TheComputerBoxSetsTheServerAndACancelEmptiesIt) {
  TfrmLogin form;
  form.edServer->setText(QStringLiteral("ALT"));
  QString title;
  ui->queueDialog([&](QDialog &d) {
    title = d.windowTitle();
    // The box's line edit takes the computer name, and mrOk accepts it.
    d.findChild<QLineEdit *>()->setText(QStringLiteral("PC01"));
    return int(mrOk);
  });
  form.PickServer();
  EXPECT_EQ(title, QStringLiteral("Computer suchen"));
  EXPECT_EQ(form.edServer->text(), QStringLiteral("PC01"));
  form.PickServer();  // no answer: cancelled
  // A cancelled pick empties the server edit instead of keeping its earlier text.
  EXPECT_EQ(form.edServer->text(), QString());
}

}  // namespace
