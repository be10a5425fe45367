// The login dialogs: TfrmLogin asks for login name, password and database
// and can change the user's password; TfrmLoginNew asks for a name and a new
// password with its confirmation in several modes.
#pragma once

#include <QDialog>
#include <QString>

#include "forms/std_dialog.h"

class QLabel;
class QPlainTextEdit;
class QTimer;
class TnmqButtonEdit;
class TnmqCustomConnection;
class TnmqEdit;
class TnmqMatchEdit;

class TfrmLogin : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmLogin(QWidget *owner = nullptr);

  TnmqPanel *pnlMandant;
  TnmqPanel *pnlMain;
  TnmqPanel *pnlButtons;
  QLabel *lblMandant;
  TnmqMatchEdit *edMandant;
  TnmqBitBtn *btnMandant;
  QLabel *lblUserName;
  TnmqEdit *edUserName;
  QLabel *lblPassword;
  TnmqButtonEdit *edPassword;
  QLabel *lblServer;
  TnmqButtonEdit *edServer;
  QLabel *lblAliasname;
  TnmqEdit *edAliasname;
  TnmqBitBtn *btnOk;
  TnmqBitBtn *btnCancel;
  TnmqBitBtn *btnPassw;
  TnmqBitBtn *btnServer;
  QTimer *Timer1;
  QTimer *timerShow;

  // The connection the password change and the client lookup work with
  // (not owned).
  TnmqCustomConnection *Connection() const { return connection_; }
  void SetConnection(TnmqCustomConnection *connection);
  // Ten seconds without a key close the dialog with Cancel.
  void SetTimeOut(bool on);
  bool TimeOut() const { return timeOut_; }

  // The password change of the password button and F2.
  void ChangePassword();
  // The server button: the computer name box; a cancel empties the server.
  void PickServer();
  // The client button: the client lookup's dialog, searching for the text
  // of the client edit.
  void PickClient();

 protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void timerTick();
  void showTick();

  TnmqCustomConnection *connection_ = nullptr;
  bool timeOut_ = false;
  int seconds_ = 0;
  QString captionText_;
};

class TfrmLoginNew : public TfrmnmqStdDialog {
  Q_OBJECT

 public:
  explicit TfrmLoginNew(QWidget *owner = nullptr);

  QPlainTextEdit *edText;
  TnmqPanel *pnlInfo;
  TnmqPanel *pnlName;
  TnmqPanel *pnlPassw1;
  TnmqPanel *pnlPassw2;
  QLabel *lblName;
  TnmqEdit *edName;
  QLabel *lblPassw1;
  TnmqEdit *edPassw1;
  QLabel *lblPassw2;
  TnmqEdit *edPassw2;

  QString Mode;
  bool AllowEmptyPassword = false;

  // Sets the mode's captions, rows and height.
  void ApplyMode(const QString &mode, const QString &info);
  // The checks of OK in their order; False keeps the dialog open (after
  // the information and with the focus moved).
  bool CheckEntries();

 protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void done(int result) override;
};

// The longest password the user table's digest is built from.
constexpr int kMaxPasswordLength = 32;

bool ShowLoginDialog(QString &user, QString &password, QString &database, QString &server, const QString &caption,
                     bool databaseEditable);
bool ShowLoginNewDialog(QWidget *owner, const QString &caption, const QString &mode, QString &name,
                        QString &password, const QString &info, bool allowEmptyPassword);
bool ShowNewPasswordDialog(QString &name, QString &password, bool allowEmptyPassword);
// Lets ConnectWithLogin (data/connect_with_login.h) ask in ShowLoginDialog.
void installLoginDialog();
