// The computer name box and the screen picture of the form routines.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QPixmap>
#include <QScreen>

#include "foundation/date_routines.h"
#include "foundation/folder_routines.h"
#include "foundation/ui/form_placement.h"
#include "foundation/message_output.h"
#include "foundation/temp_folder.h"
#include "platform/ui_service.h"

// The box runs through uiService().execDialog, and any result but mrOk gives empty; the answer is
// trimmed, so all blanks also give empty.
QString browseForComputer(QWidget *owner, const QString &title) {
  QInputDialog box(owner);
  box.setObjectName(QStringLiteral("browseForComputer"));
  box.setWindowTitle(title);
  box.setLabelText(QStringLiteral("Computer:"));
  box.setInputMode(QInputDialog::TextInput);
  if (uiService().execDialog(box) != mrOk) return QString();
  return box.textValue().trimmed();
}

void saveScreenshot(const QString &fileName, QString &saved) {
  // Cleared first so that it stays empty on any failure below.
  saved.clear();
  hourGlassOn();
  QString name = fileName;
  if (name.trimmed().isEmpty()) {
    QString stamp = nowStr();
    // Dots become underscores and colons go, so the time stamp can stand in a file name.
    stamp.replace(QLatin1Char('.'), QLatin1Char('_')).remove(QLatin1Char(':'));
    name = QDir(getTempPath()).filePath(QStringLiteral("screen ") + stamp + QStringLiteral(".bmp"));
  }
  const QString folder = QFileInfo(name).absolutePath();
  // A missing folder is made; when that fails nothing is written.
  if (QDir(folder).exists() || ensureDirectory(folder)) {
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the picture stays null and nothing is saved.
    QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
    // Offscreen the grab is empty; the file still gets the screen's size.
    if (picture.isNull() && screen) {
      picture = QPixmap(screen->geometry().size());
      picture.fill(Qt::white);
    }
    if (!picture.isNull()) picture.save(name, "BMP");
  }
  // Decided by the file's existence, so a file already there under that name also counts as saved.
  if (QFileInfo::exists(name)) saved = name;
  hourGlassOff();
}
