// Copying the files of a folder that match a mask, and loading a file into
// a blob field.
#include "replication/dialogs/file_utils.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "data/datasource.h"
#include "foundation/message_output.h"
#include "platform/dataset/field.h"
#include "replication/export/transport_export.h"
#include "replication/file/archives.h"

#include "foundation/file_routines.h"
#include "foundation/folder_routines.h"
#include "foundation/path_routines.h"
#include "platform/string_list.h"
#include "platform/writer_temp_files.h"

bool copyFilesByMask(const QString &sourceFolder, const QString &targetFolder, const QString &mask) {
  // The start time lets removeDeadWritersFiles tell older leftovers from the files of writers
  // still running.
  const QDateTime start = QDateTime::currentDateTime();
  const QString source = includeBackslash(sourceFolder);
  const QString target = includeBackslash(targetFolder);
  removeDeadWritersFiles(unixPath(target), start);  // what killed copies left there
  TStringList names;
  QString joined;
  listFiles(mask, source, names, true, joined);
  bool ok = true;
  // A failed copy does not stop the loop; every matching name is tried and ok remembers any
  // failure.
  for (int i = 0; i < names.Count(); ++i)
    if (!copyFile(source + names[i], target + names[i], true)) ok = false;
  return ok;
}

namespace {

QByteArray fileBytes(const QString &name) {
  QFile file(name);
  // A file that cannot be opened yields an empty array, the same as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets the field when the datasource has it.
void setOptional(TnmqDatasource *datasource, const QString &name, const QString &value) {
  if (TField *field = datasource->FindField(name)) {
    // An empty value clears the field instead of storing an empty string.
    if (value.isEmpty()) field->Clear();
    else field->SetAsString(value);
  }
}

}  // namespace

bool loadBlobFromFile(TnmqDatasource *datasource, const QString &blobField, const QString &fileName,
                      bool packFirst) {
  TField *blob = datasource ? datasource->FindField(blobField) : nullptr;
  // A null datasource or a missing blob field fails before anything is touched.
  if (!blob) return false;
  // An empty name puts the record in edit mode and clears the blob and both optional fields.
  if (fileName.isEmpty()) {
    datasource->edit();
    blob->Clear();
    setOptional(datasource, QStringLiteral("filename"), {});
    setOptional(datasource, QStringLiteral("filetype"), {});
    return true;
  }
  // A directory or a missing path fails here, before the hourglass is turned on, so the on/off
  // pair stays balanced.
  if (!QFileInfo(fileName).isFile()) return false;
  hourGlassOn();
  QString loadFrom = fileName, requested;
  // loadFrom may be redirected to a temporary working copy, while fileName stays the name recorded
  // below.
  bool ok = copyToTempPath(loadFrom, requested, true);
  const TTempPathCopy workingCopy(loadFrom, requested);
  if (ok) {
    datasource->edit();
    if (packFirst) {
      // After zipping, whatever loadFrom names is read into the blob and then removed.
      ok = zipFile(loadFrom, false, false, true, false);
      if (ok) {
        blob->SetAsBytes(fileBytes(loadFrom));
        QFile::remove(loadFrom);
      }
    } else {
      blob->SetAsBytes(fileBytes(loadFrom));
    }
  }
  if (ok) {
    // Only a successful load records the original name, and getFileExt's result in upper case, in
    // the optional fields.
    setOptional(datasource, QStringLiteral("filename"), fileName);
    setOptional(datasource, QStringLiteral("filetype"), getFileExt(fileName).toUpper());
  }
  hourGlassOff();
  return ok;
}
