// Input folders that several participants read. A transport file does not
// name its sender: the folder it lies in tells it, and only a folder no
// other participant reads tells one. Paths are compared as the folders
// they name ("\" and "/", "." segments, a trailing separator, links on the
// way, and letter case as the file system treats it), not as texts.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TOwnFolder;

// A participant's code and its input folder as kvd_s1722 holds them.
struct TParticipantFolder {
  QString code, inPath;
};

// The codes, of participants, whose input folder is the open folder input
// (a participant without one reads none); in the order given.
QStringList participantsReading(const TOwnFolder &input, const QList<TParticipantFolder> &participants);

// An input folder two or more participants read: the folder as the first
// of them that opens it names it, and their codes in the order given.
struct TSharedInputFolder {
  QString folder;
  QStringList codes;
};

// Every input folder of the participants that two or more of them read.
// A folder that cannot be opened as it is named (missing, or a link in its
// place) is found only through another participant's path that opens.
QList<TSharedInputFolder> sharedInputFolders(const QList<TParticipantFolder> &participants);
