// Copying the files of a folder that match a mask.
#include "replication/file_utils.h"

#include "foundation/file_routines.h"
#include "foundation/folder_routines.h"
#include "foundation/path_routines.h"
#include "platform/string_list.h"

bool copyFilesByMask(const QString &sourceFolder, const QString &targetFolder, const QString &mask) {
  // Both folders end in a backslash, so a listed name appended to either forms a path inside that
  // folder.
  const QString source = includeBackslash(sourceFolder);
  const QString target = includeBackslash(targetFolder);
  TStringList names;
  QString joined;
  listFiles(mask, source, names, true, joined);
  bool ok = true;
  // A failed copy does not stop the loop: the remaining files are still copied, and only the
  // result turns false.
  for (int i = 0; i < names.Count(); ++i)
    if (!copyFile(source + names[i], target + names[i], true)) ok = false;
  return ok;
}
