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

class TnmqCustomConnection;

// Whether the files in a participant's input folder tell their sender, as
// the installation keeps it in its table kvd_d1728 (one row a participant:
// the folder it read last, by path and identity, and whether it tells).
// A folder read by another participant too tells none; nor, until a run of
// this participant alone leaves it empty (noteInputFolderEmptied), does a
// folder other than the one noted (a path re-pointed, a folder swapped or
// renamed) or one that told none before: files another participant's
// carrier put there may still lie in it. A participant without a row (an
// earlier version ran it) counts as re-pointed.

// Before the participant's run imports from the open folder input, which
// others read too where shared: told is whether its files tell their
// sender. The folder noted as telling, found shared, is noted as telling
// no more before its files are read; otherwise nothing is written. False
// with the database's reason in error; told is then false.
bool inputFolderTellsSender(TnmqCustomConnection *connection, const QString &code, const TOwnFolder &input,
                            bool shared, bool &told, QString &error);

// After a run of the participant that read the folder path alone (no
// other participant reads it) and whose files told no sender: when it
// holds no transport file, archive or taken file any longer, it is noted
// as the participant's folder, whose files tell their sender from now on.
// True also when nothing changed; false with the database's reason in
// error.
bool noteInputFolderEmptied(TnmqCustomConnection *connection, const QString &code, const QString &path,
                            QString &error);

// A pass found the participant's input folder read by others too: it
// tells no sender until a run of its own leaves the folder empty, also
// when it did not run while the folder was shared. False with the
// database's reason in error.
bool noteInputFolderShared(TnmqCustomConnection *connection, const QString &code, QString &error);
