// The transport export: the rows of one open datasource as one block of a
// transport file (replication/file/transport_file.h), written into a file of
// its own (optionally through the temporary folder, with its ".md5" sidecar and
// a run protocol) or into a text file the caller holds open; and the routing of
// files through the temporary folder that the imports share.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class TnmqDatasource;
class TnmqProgressBar;
class TProtFile;
class TTransportParts;
class TTxtFile;

// True on success with GloError empty. On failure GloError holds
// "Der Export konnte nicht durchgeführt werden.\r\n(" + reason + ")" (or the
// routing's own text) and a file of its own is left as it was before: a new
// one removed, an appended one cut back with its old sidecar. A row that
// cannot be written, a file or protocol that does not reach the disk whole
// ("Datei ... konnte nicht vollständig geschrieben werden"), a failed move
// back and a sidecar that cannot be written ("Prüfsummen-Datei ... konnte
// nicht geschrieben werden") fail it. A cancel (the dialog's confirmed
// Cancel or GloCancel) fails with the reason "Abbruch durch Benutzer".
// GloCancel is cleared at the start.
//
// What one transport export writes and how. Only datasource and fileName
// (or openTarget) are needed; the rest keeps its default unless the caller
// means otherwise.
struct TransportExportRequest {
  TnmqDatasource *datasource = nullptr;
  // Gets ".TRP" when it has no extension "TRP" (own file only).
  QString fileName{};
  bool append = false;
  bool withProtocol = false;
  int mode = 0;  // 5 writes the header only
  QWidget *ownerForm = nullptr;
  // singleRecord exports the current record, selected in the header SQL by
  // keyField's value.
  QString keyField{}, linkField{}, linkValue{};
  QString protocolTitle{};
  bool protocolOption = false;
  bool showProgress = false;
  bool reportAtEnd = false;
  bool singleRecord = false;
  TnmqProgressBar *progressBar = nullptr;
  // With openTarget nothing is opened, moved or checksummed and
  // targetProtocol counts the rows.
  TTxtFile *openTarget = nullptr;
  TProtFile *targetProtocol = nullptr;
  // Given, the block holds only these records of the dataset (record
  // numbers from 1, in this order), so that a caller who read the rows of
  // many blocks in one query writes each block's share. Not with
  // singleRecord.
  const QList<int> *records = nullptr;
  // Not empty: the block's statement as written, instead of the
  // datasource's last SQL with its filter; the caller vouches that it
  // reads one table.
  QString blockSql{};
  // The caller found that the datasource's statement reads one table (a
  // tree writing a block per row of one set checks it once).
  bool oneTableChecked = false;
  // Given, the block goes into the parts' open file (openTarget is not
  // read) and each of its rows is promised to it first. A row that does
  // not fit cuts the block there and the rest goes into the next file,
  // where the block may be cut (TTransportParts::MayCut: not in a unit, not
  // of mode 2, 4 or 5); where it may not, or where the row fits in no file,
  // the export fails with TTransportParts::Overflowed set. A block whose
  // rows turn out more or fewer than its count gets the count of its rows.
  TTransportParts *parts = nullptr;
};
bool transportExport(const TransportExportRequest &request);

// Values whose text held characters outside Windows-1252: they travel with
// each such character as "?", so the file stays as peers read it, and every
// export adds one line per value here, naming table, key and column
// ("Tabelle T, Schlüssel K, Spalte C: ..."). The caller that reports them
// clears the list.
extern QStringList transportExportReplacedChars;

// With GloFileIOUseTempPath on: requestedName receives fileName, and
// fileName becomes the temporary folder's file of that name. With
// copyExisting an existing file and its sidecar are copied there; without,
// an old temporary file is deleted. False with GloError
// "Fehler beim Erzeugen der Temporär-Datei " + name + ":\r\n" + reason.
// With the option off nothing happens (requestedName = fileName) and the
// answer is True.
bool copyToTempPath(QString &fileName, QString &requestedName, bool copyExisting);
// Puts an export's own output file back as it was before the export: one
// it created (not appending) is removed with its sidecar; one it appended
// to is cut back to its old length and gets its old sidecar again, so an
// importer never takes a partial block.
class TOutputFileRestorer {
 public:
  // Notes the file's state; before anything writes it.
  void Note(const QString &fileName, bool append);
  // Nothing when nothing was noted. Empty when the file is as it was;
  // otherwise the text of what failed, with the system's reason (a sidecar
  // that cannot be put back is removed, never left beside a file it does
  // not speak for).
  QString Restore() const;

 private:
  QString name_;
  bool existed_ = false, hadSidecar_ = false;
  qint64 size_ = 0;
  QByteArray sidecar_;
};

// The working copy that copyToTempPath made of requestedName in the
// temporary folder, removed with its sidecar when the guard ends, however
// the routine that made it ends (a process that runs for weeks must not
// keep every file it moved). Nothing happens when no copy was made: the
// option was off, or both names are one file.
class TTempPathCopy {
 public:
  TTempPathCopy(const QString &workingName, const QString &requestedName)
      : working_(workingName), requested_(requestedName) {}
  ~TTempPathCopy();
  TTempPathCopy(const TTempPathCopy &) = delete;
  TTempPathCopy &operator=(const TTempPathCopy &) = delete;

 private:
  QString working_, requested_;
};

// Copies the temporary file back over requestedName (through a flushed
// ".tmp" beside it, then a rename) and sets fileName to requestedName.
// True without action when the names are equal or the option is off.
bool moveFromTempPath(QString &fileName, const QString &requestedName);
