// Writing a whole file so that it is on the disk before it has its name:
// a file that fails half way never stands under the name, and one that
// succeeds survives a crash of the machine.
#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes as the whole content of fileName: into a new file beside it
// (the same folder, so the rename stays on one disk), every write checked,
// synced to the disk, renamed over whatever has the name, and the folder
// synced so that the new name lasts. A link under the name is replaced, not
// written through; a device or a pipe is written where it stands, and a
// folder is refused. An existing file's permissions go to the new one; a new
// file gets 0666 less the umask. True when all of it succeeded; otherwise
// false with the system's reason for the step that failed in reason (as
// systemErrorText gives it), the new file removed and the old one, when
// only the folder's sync failed, already replaced.
// With inPlace, where the folder lets no new file be made in it (no
// permission, as for a settings file in a folder only an administrator
// writes) but the file may be written, the file is written over where it
// stands: its new length is taken on the disk and synced before its content
// is touched, so a full disk leaves it unchanged (false with the reason),
// and the content is then written and synced.
bool writeFileDurably(const QString &fileName, const QByteArray &bytes, QString &reason, bool inPlace = false);
