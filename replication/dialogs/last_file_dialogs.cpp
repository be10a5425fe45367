// File dialogs that remember the last file per form and key.
#include "replication/dialogs/last_file_dialogs.h"

#include <QObject>

#include "foundation/file_dialogs.h"
#include "foundation/path_routines.h"
#include "foundation/user_params.h"

namespace {

const QString kSection = QStringLiteral("Forms");

// The suffix, when given, replaces the caption in the key: caption "Transportstapel" without a
// suffix gives "LastfileTransportstapel", and with suffix "Batch" it gives "LastfileBatch".
QString keyOf(const QString &caption, const QString &suffix) {
  return QStringLiteral("Lastfile") + (suffix.isEmpty() ? caption : suffix);
}

// Without a form the owner name is empty, so every form-less dialog with the same key shares one
// remembered file.
QString ownerName(const QObject *form) { return form ? form->objectName() : QString(); }

QString remembered(const QObject *form, const QString &key) {
  QString value;
  return readUserParam(kSection, ownerName(form), key, value, QString());
}

void remember(const QObject *form, const QString &key, const QString &file) {
  // A cancelled dialog yields an empty name, which is not written, so the previous file stays
  // remembered.
  if (!file.isEmpty()) writeUserParam(kSection, ownerName(form), key, file);
}

}  // namespace

void openDialogLastfile(QObject *form, const QString &caption, const QString &startFolder,
                        QString &chosenFile, bool startInLastFolder, TStringList *list,
                        const QString &keySuffix, const QString &filterDescription,
                        const QString &extension, const QString &fileName) {
  const QString key = keyOf(caption, keySuffix);
  const QString last = remembered(form, key);
  QString folder = startFolder;
  QString name = fileName;
  // Example: with a remembered "C:/data/a.trp" and no file name, the dialog opens in that file's
  // folder with "a.trp" preselected. With a name and startInLastFolder, the remembered folder is
  // used with only the name part of the given file.
  if (fileName.isEmpty() || startInLastFolder) {
    if (!last.isEmpty()) folder = getFilePath(unixPath(last));
    name = fileName.isEmpty() ? getFileName(unixPath(last)) : getFileName(unixPath(fileName));
  } else if (folder.isEmpty()) {
    // Only an empty start folder is replaced by the remembered one here.
    folder = getFilePath(unixPath(last));
  }
  chosenFile = selectFileToOpen(form, caption, folder, name, filterDescription, extension, list);
  remember(form, key, chosenFile);
}

void openDialogLastfileSimple(QObject *form, const QString &caption, const QString &startFolder,
                              QString &chosenFile, const QString &filterDescription,
                              const QString &extension, const QString &fileName) {
  // No list and no suffix are passed, so the key is built from the caption.
  openDialogLastfile(form, caption, startFolder, chosenFile, false, nullptr, QString(), filterDescription,
                     extension, fileName);
}

void saveDialogLastfile(QObject *component, const QString &caption, const QString &startFolder,
                        QString &chosenFile, const QString &keySuffix,
                        const QString &filterDescription, const QString &extension,
                        const QString &fileName) {
  const QString key = keyOf(caption, keySuffix);
  const QString last = remembered(component, key);
  // Folder and name both come from the remembered file when one exists, so startFolder and
  // fileName matter only while nothing is remembered.
  const QString folder = last.isEmpty() ? startFolder : getFilePath(unixPath(last));
  const QString name = last.isEmpty() ? fileName : getFileName(unixPath(last));
  chosenFile = selectFileToSave(component, caption, folder, name, filterDescription, extension);
  remember(component, key, chosenFile);
}
