// The SQL log of a connection: lines to the SQL-log viewer window and to a
// daily log file, and commands to the viewer. Every line carries the
// connection's number as its data tag, so the viewer can tell connections
// apart.
#pragma once

#include <QString>

#include "platform/own_folder.h"

class TnmqConnectIni;

class TnmqSqlLog {
 public:
  // The settings are read at every call; nullptr (no settings loaded yet)
  // means the log is off.
  void setSettings(const TnmqConnectIni *settings) { settings_ = settings; }
  void setDataTag(int tag) { tag_ = tag; }
  int dataTag() const { return tag_; }

  // Nothing unless ProtUse is on. Then "1#" (counted) or "0#" + line goes to
  // the viewer, and with Prot2File the line goes to the file ProtFile +
  // "yyyy_mm_dd.txt": a counted line after the next line number padded to
  // ProtLfdnrLen, an uncounted one after as many blanks, then " ", the time
  // and three blanks. A missing folder of the file is made (mode 0700) and
  // held open: the file is written through it, never through a link put in
  // place of the folder or of the file. When the folder cannot be had or
  // the file cannot be written, that is said once as an internal warning
  // and the line goes to the viewer alone: the SQL log never fails the
  // statement it records. With raise an Exception "Fehler im PondoServer:"
  // CR LF CR LF + line follows.
  void write(const QString &line, bool counted, bool raise);
  // "COMMAND#" + command + CR LF + text to the viewer (never to the file),
  // when ProtUse is on.
  void sendCommand(const QString &command, const QString &text) const;

  // The file a line written now goes to.
  QString fileName() const;

 private:
  bool on() const;
  QString prefixed(const QString &line, bool counted);
  void appendToFile(const QString &line);
  bool holdFolderOf(const QString &file);
  void reportFileTrouble(const QString &text);

  const TnmqConnectIni *settings_ = nullptr;
  int tag_ = 0;
  int counter_ = 0;
  QString checkedFolder_;    // the file's folder as last looked at
  TOwnFolder folder_;        // it, held open when it could be had
  QString reportedTrouble_;  // the last trouble said
};
