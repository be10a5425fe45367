// The "Info" window and its diagnostics.
#include "forms/info_dialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>

#include "controls/bit_btn.h"
#include "data/custom_connection.h"
#include "data/default_connection.h"
#include "data/server_procedures.h"
#include "foundation/clipboard.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/controls_services.h"
#include "foundation/file_info.h"
#include "foundation/ui/form_placement.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/process_routines.h"
#include "foundation/system_information.h"
#include "platform/exception_barrier.h"
#include "platform/exceptions.h"
#include "platform/input_query.h"
#include "platform/ui_service.h"
#include "platform/zip_archive.h"
#include "platform/zip_extract.h"

namespace {

// Every line break in the texts built here is CR LF.
const QString kCrLf = QStringLiteral("\r\n");
// These values fill the contact labels and getSupportContactText. OpenAddress reads them back from
// the label text.
const QString kMail = QStringLiteral("support@hersteller.de");
const QString kWeb = QStringLiteral("www.hersteller.de");

// Strips every trailing CR and LF, for example "a\r\n\r\n" becomes "a". Each section then ends
// with exactly the breaks that systemInfoText adds.
QString withoutTrailingBreaks(QString text) {
  while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
  return text;
}

// An empty folder gives an empty list instead of QDir's current directory. The list holds files
// only (hidden ones included), sorted by name.
QFileInfoList filesOf(const QString &folder) {
  if (folder.isEmpty()) return {};
  return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The program's own icon; a computer, which stands for the system facts a
// click on it shows, when the program has none.
QIcon programPicture(const QStyle *style) {
  const QIcon own = QApplication::windowIcon();
  return own.isNull() ? style->standardIcon(QStyle::SP_ComputerIcon) : own;
}

// Labels are placed with fixed geometry, without any layout.
QLabel *newLabel(QWidget *parent, const char *name, const QString &text, const QRect &bounds) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(bounds);
  return label;
}

}  // namespace

QString getSupportContactText() {
  return QStringLiteral("Hersteller-Support") + kCrLf + QStringLiteral("E-Mail: ") + kMail + kCrLf +
         QStringLiteral("Internet: ") + kWeb;
}

// var reads a global variable, with an empty default. Each section is a heading, a dashed
// underline, the trimmed content and a blank line.
QString systemInfoText() {
  const auto var = [](const char *name) { return gloVarStr(QLatin1String(name), QString()); };
  return QStringLiteral("Connection:\r\n-----------\r\n") + withoutTrailingBreaks(var("ConnectionInfo")) + kCrLf + kCrLf +
         QStringLiteral("Komponenten:") + kCrLf + QStringLiteral("------------") + kCrLf +
         withoutTrailingBreaks(var("ComponentVersions")) + kCrLf + kCrLf + QStringLiteral("Speichermanager:") + kCrLf +
         QStringLiteral("----------------") + kCrLf + withoutTrailingBreaks(memoryManagerText()) + kCrLf + kCrLf +
         QStringLiteral("Compliler:") + kCrLf + QStringLiteral("----------") + kCrLf +
         withoutTrailingBreaks(BuildConfigurationText()) + kCrLf;
}

QString fileInfoText(const QString &programFolder, const QString &userFolder) {
  const QFileInfoList program = filesOf(programFolder), user = filesOf(userFolder);
  qsizetype width = 0;
  for (const QFileInfoList *list : {&program, &user})
    for (const QFileInfo &f : *list) width = qMax(width, f.fileName().size());
  const QString dashes = QString(width + 70, QLatin1Char('-'));
  const auto rows = [&](const QFileInfoList &files) {
    QString text;
    for (const QFileInfo &f : files)
      text += f.fileName().leftJustified(width + 10, QLatin1Char(' ')) +
              fileVersionText(f.absoluteFilePath()).leftJustified(20, QLatin1Char(' ')) +
              // An empty file shows no digits.
              (f.size() > 0 ? fileSizeText(f.absoluteFilePath(), 15) : QString(15, QLatin1Char(' ')))
                  .leftJustified(20, QLatin1Char(' ')) +
              fileDateText(f.absoluteFilePath()) + kCrLf + dashes + kCrLf;
    return text;
  };
  return programFolder + kCrLf + kCrLf + dashes + kCrLf + rows(program) + kCrLf + kCrLf + userFolder + kCrLf + kCrLf +
         dashes + kCrLf + rows(user);
}

// The layout is fixed at 434×285, and the status bar fills the bottom 20 pixels starting at y 265.
TfrmInfoDlg::TfrmInfoDlg(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmInfoDlg"));
  setWindowTitle(QStringLiteral("Info"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
  setProperty("BorderStyle", QStringLiteral("bsDialog"));
  setBackgroundRole(QPalette::Window);
  setFont(QFont(QStringLiteral("Arial"), 8));
  resize(434, 285);

  Image1 = newLabel(this, "Image1", QString(), QRect(12, 12, 64, 64));
  // A 48-pixel picture is centred inside the 64-pixel label.
  Image1->setPixmap(programPicture(style()).pixmap(48, 48));
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setCursor(Qt::PointingHandCursor);
  Label1 = newLabel(this, "Label1", gloParamStr(QStringLiteral("GloProject")), QRect(90, 12, 330, 27));
  QFont bold = Label1->font();
  bold.setBold(true);
  bold.setPointSize(12);
  Label1->setFont(bold);
  // Only the first ten characters of the date text are shown.
  Label2 = newLabel(this, "Label2",
                    QStringLiteral("Version ") + fileVersionText(QString()) + QStringLiteral(", Stand ") +
                        fileDateText(QString()).left(10),
                    QRect(90, 44, 330, 16));
  Label2->setToolTip(getVersionInfoText());
  Label2->setCursor(Qt::PointingHandCursor);
  Label3 = newLabel(this, "Label3", gloParamStr(QStringLiteral("GloCopyright")), QRect(90, 66, 330, 16));
  Label3->setToolTip(getSupportContactText());
  Label3->setCursor(Qt::PointingHandCursor);
  newLabel(this, "lblContact", QStringLiteral("Hersteller-Support"), QRect(90, 110, 330, 16));
  lblMail = newLabel(this, "lblMail", kMail, QRect(90, 130, 330, 16));
  lblWeb = newLabel(this, "lblWeb", kWeb, QRect(90, 150, 330, 16));
  for (QLabel *label : {lblMail, lblWeb}) label->setCursor(Qt::PointingHandCursor);
  // This tooltip appears only when a default connection exists, and it shows the info text up to
  // its first blank line.
  if (TnmqCustomConnection *connection = DefaultConnection())
    Image1->setToolTip(connection->GetInfoText().section(QStringLiteral("\r\n\r\n"), 0, 0));

  BitBtn1 = new TnmqBitBtn(this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setText(QStringLiteral("Ok"));
  BitBtn1->setDefault(true);
  BitBtn1->setGeometry(176, 220, 87, 25);
  // OK closes the dialog with mrOk.
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });

  auto *status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar1"));
  status->setSizeGripEnabled(false);
  status->setGeometry(0, 285 - 20, 434, 20);
  // The client panel has a fixed width, and the user panel stretches over the rest of the bar.
  StatusPanel1 = new QLabel(QStringLiteral("Mandant: ") + gloParamStr(QStringLiteral("GloMandant")), status);
  StatusPanel1->setFixedWidth(210);
  StatusPanel2 = new QLabel(QStringLiteral("Benutzer: ") + getUserDisplayName(), status);
  status->addWidget(StatusPanel1);
  status->addWidget(StatusPanel2, 1);

  popInfo = new QMenu(this);
  popInfo->setObjectName(QStringLiteral("popInfo"));
  // The helper adds an action bound to a member function and returns it, so that miSQLProt can be
  // kept.
  const auto item = [this](const QString &text, void (TfrmInfoDlg::*run)()) {
    QAction *action = popInfo->addAction(text);
    connect(action, &QAction::triggered, this, run);
    return action;
  };
  item(QStringLiteral("Versions-Info"), &TfrmInfoDlg::VersionInfo);
  item(QStringLiteral("KAVOR-Info"), &TfrmInfoDlg::MakerInfo);
  item(QStringLiteral("System-Info"), &TfrmInfoDlg::SystemInfo);
  item(QStringLiteral("Datei-Info"), &TfrmInfoDlg::FileInfo);
  popInfo->addSeparator();
  item(QStringLiteral("Umgebungsvariablen"), &TfrmInfoDlg::EnvironmentInfo);
  item(QStringLiteral("PondoServer Parameter lesen"), &TfrmInfoDlg::ServerParameter);
  item(QStringLiteral("'Internal Warning' anzeigen"), &TfrmInfoDlg::ShowInternalWarnings);
  item(QStringLiteral("Exception auslösen"), &TfrmInfoDlg::RaiseTestException);
  item(QStringLiteral("Screenshot speichern"), &TfrmInfoDlg::SaveScreenshot);
  item(QStringLiteral("Module-Verzeichnis"), &TfrmInfoDlg::ModuleDirectory);
  popInfo->addSeparator();
  miSQLProt = item(QStringLiteral("SQL-Protokollierung"), &TfrmInfoDlg::ToggleSqlProtocol);
  miSQLProt->setCheckable(true);
  // The check state starts from GloSQLProt (false when unset), and ToggleSqlProtocol writes it
  // back.
  miSQLProt->setChecked(gloParamBool(QStringLiteral("GloSQLProt"), false));
  // A right-click anywhere in the dialog opens popInfo at the click position.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { popInfo->popup(mapToGlobal(at)); });

  // These five labels react to clicks through eventFilter.
  for (QLabel *label : {Image1, Label2, Label3, lblMail, lblWeb}) label->installEventFilter(this);
}

// The search is linear by exact text and returns the first match.
QAction *TfrmInfoDlg::MenuItem(const QString &text) const {
  for (QAction *action : popInfo->actions())
    if (action->text() == text) return action;
  return nullptr;
}

// A release of any mouse button triggers the action. The event is then passed on to
// QDialog::eventFilter and is not consumed here.
bool TfrmInfoDlg::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == Label2) VersionInfo();
    if (watched == Label3) MakerInfo();
    if (watched == Image1) SystemInfo();
    if (watched == lblMail) OpenAddress(lblMail->text(), true);
    if (watched == lblWeb) OpenAddress(lblWeb->text(), false);
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmInfoDlg::VersionInfo() { ShowMemoDlg(QStringLiteral("Versions-Info"), getVersionInfoText(), false); }
void TfrmInfoDlg::MakerInfo() { ShowMemoDlg(QStringLiteral("KAVOR-Info"), getSupportContactText(), false); }
void TfrmInfoDlg::SystemInfo() { ShowMemoDlg(QStringLiteral("System-Info"), systemInfoText(), false); }

// The program folder is the folder of the application file. An empty GloUserPath gives an empty
// second table.
void TfrmInfoDlg::FileInfo() {
  const QString programFolder = QFileInfo(applicationFileName()).absolutePath();
  ShowMemoDlg(QStringLiteral("Datei-Info"), fileInfoText(programFolder, gloParamStr(QStringLiteral("GloUserPath"))),
              false);
}

void TfrmInfoDlg::EnvironmentInfo() { ShowMemoDlg(QStringLiteral("Umgebungsvariablen"), environmentText(), false); }

// lastParameter_ is handed to InputQuery and kept on this dialog between calls. Cancelling does
// nothing, and without a connection or with an empty value the information is shown instead.
void TfrmInfoDlg::ServerParameter() {
  if (!InputQuery(QStringLiteral("PondoServer-Parameter"), QStringLiteral("Parameter-Name:"), lastParameter_)) return;
  TnmqCustomConnection *connection = DefaultConnection();
  const QString value = connection ? connection->getAppParam(lastParameter_).ToString() : QString();
  if (value.isEmpty())
    showInfo(QStringLiteral("Der Parameter '") + lastParameter_ + QStringLiteral("' wird nicht vom PondoServer unterstützt."));
  else
    ShowMemoDlg(QStringLiteral("PondoServer-Parameter"), value, false);
}

// Nothing happens when nmqWinIO returns null.
void TfrmInfoDlg::ShowInternalWarnings() {
  if (TnmqWinIO *io = nmqWinIO()) io->ShowMessageWindow();
}

// The lambda's bool return type only matches deliverGuarded; the lambda always throws.
void TfrmInfoDlg::RaiseTestException() {
  // For testing the crash reporting: the barrier reports it, the program goes on.
  deliverGuarded([]() -> bool { throw ERangeError(QStringLiteral("Das ist ein Test für einen ERangeError.")); });
}

// Example: the bitmap "D:/s/Shot 1.bmp" gives the archive "D:/s/Shot_1_bmp.zip". The bitmap is
// deleted only when Add() returns 1. To show it afterwards, it is first extracted from the archive
// again into the same folder.
void TfrmInfoDlg::SaveScreenshot() {
  QString bitmap;
  saveScreenshot(QString(), bitmap);
  if (bitmap.isEmpty()) {
    showInfo(QStringLiteral("Der Screenshot konnte nicht gespeichert werden."));
    return;
  }
  const QFileInfo info(bitmap);
  const QString archive = info.absoluteDir().filePath(
      info.fileName().replace(QLatin1Char('.'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_')) +
      QStringLiteral(".zip"));
  TZipArchive zip(archive);
  zip.FileNames() << bitmap;
  // Unpacked, the bitmap itself stays as the answer.
  const bool packed = zip.Add() == 1;
  if (packed) QFile::remove(bitmap);
  const QString saved = packed ? archive : bitmap;
  if (!showInfoOnce(QStringLiteral("Der Screenshot wurde nach ") + saved + QStringLiteral(" gespeichert."),
                    QStringLiteral("Screenshot anzeigen")))
    return;
  if (packed) TZipExtract(archive).Extract(info.absolutePath());
  shellOpen(bitmap);
}

// The module's file name is shown as information.
void TfrmInfoDlg::ModuleDirectory() {
  QString name;
  if (!InputQuery(QStringLiteral("Module"), QStringLiteral("Name (XXX für xxx.dll):"), name)) return;
  showInfo(moduleFileName(name));
}

// Without a context the global parameter stays unchanged, while the menu check mark has already
// toggled.
void TfrmInfoDlg::ToggleSqlProtocol() {
  if (TnmqContext *context = nmqContext()) context->SetGloParam(QStringLiteral("GloSQLProt"), Variant(miSQLProt->isChecked()));
}

// When GloLocalAppCall is set, the shell opens the address, prefixed with "mailto:" for mail.
// Otherwise the address is copied to the clipboard and the user is told.
void TfrmInfoDlg::OpenAddress(const QString &address, bool mail) {
  if (gloParamBool(QStringLiteral("GloLocalAppCall"), false)) {
    shellOpen(mail ? QStringLiteral("mailto:") + address : address);
    return;
  }
  copyToClipboard(address);
  showInfo(QStringLiteral("Die Adresse ") + address + QStringLiteral(" wurde in die Zwischenablage kopiert."));
}

// The dialog lives on the stack without an owner and runs through the UI service.
void ShowInfoDlg() {
  TfrmInfoDlg dialog;
  uiService().execDialog(dialog);
}
