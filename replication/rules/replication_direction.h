// Which way rows travel between a server and its clients: the participant
// that is the server, the direction a definition line names, and the
// participant whose input folder holds the files an import reads. The
// export decides by these which lines leave, the import's guard which of
// the installation's own tables a file may fill.
#pragma once

#include <QString>

// A participant whose code begins with "S" is the server; every other one
// is a client.
bool isServerParticipant(const QString &code);

// The value of "DIRECTION" in a line's parameters (name=value lines),
// upper-cased; "BOTH" when the line names none.
QString lineDirection(const QString &params);

// True when a line of that direction leaves the side serverSide names:
// a "TOSERVER" line leaves only a client, a "TOCLIENT" line only the
// server, any other leaves both.
bool lineLeavesSide(const QString &direction, bool serverSide);

// The participant whose input folder holds the files being imported. An
// empty code: none is known (a file imported by hand); then no table of
// the installation's own takes rows from a file.
struct TImportParticipant {
  QString code;       // its code in kvd_s1722
  QString repliDefs;  // the definitions this installation runs: RepliDefs of the program ini
  bool useInsDate = false;  // its exports select by ins_date (run setting use_ins_date)
  // No other participant reads its input folder, so the folder's files are
  // its own. False: they may be another's, and a record tree's file tells
  // nothing of what this participant holds.
  bool ownFolder = true;

  bool Known() const { return !code.trimmed().isEmpty(); }
};
