// The import of a participant's input folder: its archives unpacked and
// moved to "Archiv", then its transport files imported in name order and
// removed once imported.
#pragma once

#include <QString>

#include "replication/rules/replication_direction.h"

class QWidget;
class TnmqCustomConnection;
class TnmqProgressLabel;
class TnmqProgressBar;

// inputFolder ends with a separator. fileBar counts files; recordBar counts
// archives while unpacking, then files, and is each file's record bar.
// Information mode only sets repliFileCount to the waiting archives and
// files. True when every archive was unpacked and every file imported
// (also when there was none); False after a failure or a cancel, with
// repliResultText ending in "Fehler" or "Abbruch" (just "Fehler" when the
// run stopped before importing).
//
// An archive that cannot be unpacked, or holds an entry in a subfolder, is
// refused: it stays in the folder and the protocol text says why. A
// transport file is imported only with its sidecar. Before anything, what
// killed runs left is removed: temporary files of dead writers in the
// folder and in "Archiv", and a lone sidecar whose file was imported (its
// archive in "Archiv" holds the same sidecar).
//
// participant: the participant whose input folder this is; its code and
// the definitions this installation runs decide which of the
// installation's own tables its files may fill. Without one (a folder
// imported by hand) none.
//
// A file that writes a table whose rebuild waits (a trigger's write too)
// stays in the folder, said, and so do the later files that write one of
// its tables; the other files are imported. Then the result is False and
// held, when given, True where nothing else failed.
//
// identity: the installation's (sixteen hexadecimal digits); a file is
// taken under a name marked with it (see import_claims.h), so that the run
// of another database reading the same folder leaves it when this run is
// killed before its removal. Empty: files are not marked.
bool transportImportDir(QWidget *form, TnmqCustomConnection *remoteServer,
                        const QString &inputFolder, TnmqProgressBar *fileBar,
                        TnmqProgressBar *recordBar, TnmqProgressLabel *countLabel,
                        TnmqProgressLabel *messageLabel, bool infoMode, bool openRelations,
                        const TImportParticipant &participant = {}, const QString &identity = {},
                        bool *held = nullptr);
