// TfrmInfoDlg, the framework's "Info" window: product, version, client and
// user, and a context menu of diagnostics.
#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class TnmqBitBtn;

class TfrmInfoDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmInfoDlg(QWidget *owner = nullptr);

  QLabel *Image1;
  QLabel *Label1;
  QLabel *Label2;
  QLabel *Label3;
  QLabel *lblMail;
  QLabel *lblWeb;
  TnmqBitBtn *BitBtn1;
  QLabel *StatusPanel1;
  QLabel *StatusPanel2;
  QMenu *popInfo;
  QAction *miSQLProt;

  // The menu item with that text; null when none.
  QAction *MenuItem(const QString &text) const;

  void VersionInfo();
  void MakerInfo();
  void SystemInfo();
  void FileInfo();
  void EnvironmentInfo();
  void ServerParameter();
  void ShowInternalWarnings();
  void RaiseTestException();
  void SaveScreenshot();
  void ModuleDirectory();
  void ToggleSqlProtocol();
  // An address of the contact block: opened with the shell when the
  // program runs as a local call, else copied to the clipboard.
  void OpenAddress(const QString &address, bool mail);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QString lastParameter_;
};

// The window without owner, shown modally.
void ShowInfoDlg();

// "System-Info": the connection, the components, the memory manager and
// the build switches, each under its heading.
QString systemInfoText();
// "Datei-Info": the files of both folders, sorted by name, as a table.
QString fileInfoText(const QString &programFolder, const QString &userFolder);
// The maker's contact text of the contact block.
QString getSupportContactText();
