// selectFileToOpen, selectFileToSave, confirmOverwrite.
#include "foundation/file_dialogs.h"

#include <QFileInfo>
#include <QStringList>

#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "foundation/token_routines.h"
#include "platform/string_list.h"
#include "platform/ui_service.h"

// Copied into the detailView of each request that the open and save routines build.
bool OpenDialogDetailDefault = false;

namespace {

// A ","-list split into trimmed parts, empty ones kept.
QStringList commaParts(const QString &text) {
  TStringList parts;
  strToList(&parts, text, QStringLiteral(","), true, true);
  return parts.toQStringList();
}

// A bare extension becomes a mask: "txt" gives "*.txt". A text with ".", "*" or "?" is taken as a
// mask already.
QString maskOf(const QString &extension) {
  if (extension.contains(QLatin1Char('.')) || extension.contains(QLatin1Char('*')) ||
      extension.contains(QLatin1Char('?')))
    return extension;
  return QStringLiteral("*.") + extension;
}

// With no extensions the list is just "*". The filter then holds only "Alle Dateien", and the
// default extension is "*".
QStringList openExtensions(const QString &extensions) {
  QStringList parts = commaParts(extensions);
  if (isEmpty(extensions)) parts = {QStringLiteral("*")};
  return parts;
}

// The given name wins. Otherwise, for example, "txt" proposes "*.txt" while "*.txt" is kept as it
// is. An empty first extension gives "*.".
QString proposedName(const QString &defaultFileName, const QString &firstExtension) {
  if (!defaultFileName.isEmpty()) return defaultFileName;
  if (firstExtension.contains(QLatin1Char('.'))) return firstExtension;
  return QStringLiteral("*.") + firstExtension;
}

// Backslash separators become "/" before the path reaches the dialog or QFileInfo.
QString localPath(const QString &path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

}  // namespace

// Description and extension are paired by position, so a skipped "*" still uses up its
// description. For example, "Texte" with "txt,csv" gives "Texte|*.txt|CSV-Dateien|*.csv|Alle
// Dateien|*.*". The entries are joined by "|", so names and masks alternate.
QString openDialogFilter(const QString &descriptions, const QString &extensions) {
  const QStringList descs = commaParts(descriptions);
  QStringList entries;
  const QStringList exts = openExtensions(extensions);
  for (qsizetype index = 0; index < exts.size(); ++index) {
    const QString &extension = exts[index];
    if (extension.isEmpty()) break;
    if (extension == QLatin1String("*")) continue;
    QString description = descs.value(index);
    if (description.isEmpty()) description = extension.toUpper() + QStringLiteral("-Dateien");
    entries << description + QLatin1Char('|') + maskOf(extension);
  }
  entries << QStringLiteral("Alle Dateien|*.*");
  return entries.join(QLatin1Char('|'));
}

QString selectFileToOpen(QObject *, const QString &title, const QString &initialFolder,
                         const QString &defaultFileName, const QString &descriptions,
                         const QString &extensions, TStringList *list) {
  // The first extension serves both as the default extension and as the basis of the proposed
  // name.
  const QString first = openExtensions(extensions).value(0);
  FileDialogRequest request;
  request.title = title;
  request.defaultExt = first;
  request.fileName = proposedName(defaultFileName, first);
  request.filter = openDialogFilter(descriptions, extensions);
  request.folder = localPath(initialFolder);
  // Several files can be chosen only when a list is passed to receive them.
  request.multiSelect = list != nullptr;
  request.detailView = OpenDialogDetailDefault;
  const QStringList chosen = uiService().fileDialog(request);
  // On cancel the list is left unchanged.
  if (chosen.isEmpty()) return QString();
  if (list) {
    list->Clear();
    list->AddStrings(chosen);
  }
  return chosen.first();
}

QString selectFolder(const QString &title, const QString &rootFolder) {
  FileDialogRequest request;
  request.chooseFolder = true;
  request.title = title;
  request.folder = localPath(rootFolder);
  const QStringList chosen = uiService().fileDialog(request);
  return chosen.isEmpty() ? QString() : chosen.first();
}

QString selectFileToSave(QObject *, const QString &title, const QString &initialFolder,
                         const QString &defaultFileName, const QString &description,
                         const QString &extension) {
  FileDialogRequest request;
  request.save = true;
  request.title = title;
  request.defaultExt = extension;
  // Without a name, "*." plus the extension is proposed, such as "*.txt".
  request.fileName =
      defaultFileName.isEmpty() ? QStringLiteral("*.") + extension : defaultFileName;
  // An empty description gives only the all-files entry. Otherwise the one mask "*." + extension
  // comes before it.
  request.filter = description.isEmpty()
                       ? QStringLiteral("Alle Dateien|*.*")
                       : description + QStringLiteral("|*.") + extension +
                             QStringLiteral("|Alle Dateien|*.*");
  request.folder = localPath(initialFolder);
  request.detailView = OpenDialogDetailDefault;
  const QStringList chosen = uiService().fileDialog(request);
  return chosen.isEmpty() ? QString() : chosen.first();
}

bool confirmOverwrite(const QString &fileName) {
  // Existence is tested on the "/"-separated path, while the question shows the name as passed.
  if (!QFileInfo::exists(localPath(fileName))) return true;
  return askYesNo(fileName + QStringLiteral(" ist bereits vorhanden.\r\nVorhandene Datei ersetzen?"));
}
