// File utilities of the engine: copying the files of a folder that match a
// mask into another folder, and loading a file into a blob field.
#pragma once

#include <QString>

class TnmqDatasource;

// Copies every file of sourceFolder that matches mask (names compared
// without regard to case) over the same name in targetFolder, reporting a
// failed copy in a box; the source files stay. True when every copy
// succeeded (also when none matched). First removes from targetFolder the
// temporary files that killed copies left (platform/writer_temp_files.h).
bool copyFilesByMask(const QString &sourceFolder, const QString &targetFolder, const QString &mask);

// Loads the file into the blob field of the current record (packed into a
// zip archive first with packFirst) and sets the fields "filename" (the
// name given) and "filetype" (its extension in upper case) where the
// datasource has them. An empty name clears the blob and those two fields.
// False without the blob field, for a missing file or a failed packing.
bool loadBlobFromFile(TnmqDatasource *datasource, const QString &blobField, const QString &fileName,
                      bool packFirst);
