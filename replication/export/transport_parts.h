// The transport files of one definition line, each within the largest file
// its receiver unpacks (the unpack bounds, archives.h). The line's blocks
// go into its file until the next row or record tree would take the file
// beyond that size; then the file is closed and the line goes on in a new
// one. A block cut there keeps, in the file that holds its first rows, the
// count of those rows (its header is patched), and goes on in the next
// file under the same header with the count of the rest: every file is
// one a reader of the format takes as it is. A line that needs more than
// one file names them after its file with "_" and five digits from 00001
// ("REPLI_..._001_001_00001.trp", "..._00002.trp"), so that they sort and
// are imported in their order; a line that fits keeps its name.
//
// A unit is what must arrive in one file: a record tree with its details
// (the import marks deleted the details its file does not carry) or a
// block whose import deletes before it writes (modes 2, 4 and 5). Rows of
// other blocks are units of their own.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TStreamingDeflate;
class TTxtFile;

// The export's texts of a transport file that could not be made, or not
// written whole, with the system's reason (a general input or output
// error when none is given).
QString transportFileNotCreated(const QString &file);
QString transportFileNotWritten(const QString &file, const QString &reason);

class TTransportParts {
 public:
  // fileName: the line's file as the export writes it; shown turns a name
  // into the one messages show (the identity when empty). maxBytes: the
  // largest file (above 0).
  TTransportParts(const QString &fileName, qint64 maxBytes, std::function<QString(const QString &)> shown = {});
  // Removes every file of the line unless Finish succeeded: no part of a
  // line that failed may reach an importer.
  ~TTransportParts();
  TTransportParts(const TTransportParts &) = delete;
  TTransportParts &operator=(const TTransportParts &) = delete;

  // Opens the first file (through the temporary folder when the data layer
  // asks for it). False with error (the German text) when it cannot be.
  bool Open(QString &error);
  // The open file; null before Open and after Finish.
  TTxtFile *File() const { return file_.get(); }
  // The open file's name as messages show it.
  QString ShownName() const;
  qint64 MaxBytes() const { return maxBytes_; }

  // ---- Room -------------------------------------------------------------------
  // Bytes the open file holds or has been promised (rows queued for it).
  qint64 Used() const { return used_; }
  // Promises the bytes of one row or block header to the open file; false,
  // counting nothing, when they would take it beyond the largest file.
  bool Take(qint64 bytes);

  // ---- Blocks and units ------------------------------------------------------
  // A block begins at the open file's end: its header, written next, has
  // its count at a fixed place. mayCut: its rows may go on in the next file.
  void BeginBlock(bool mayCut);
  // Whether the block begun last may be cut: it may and no unit is open.
  bool MayCut() const { return mayCut_ && unitDepth_ == 0; }
  // Whether the block begun last starts the open file.
  bool BlockStartsFile() const { return blockStart_ == 0; }
  // A unit begins at the open file's end; units nest, the outermost counts.
  void BeginUnit();
  void EndUnit();
  bool InUnit() const { return unitDepth_ > 0; }
  // Whether the open unit starts the open file: then it fits in no file.
  bool UnitStartsFile() const { return unitStart_ == 0; }

  // Marks that a row did not fit where it could not be cut; what the
  // caller of the unit reads (Overflowed) before it gives up or moves the
  // unit to the next file. table and key name the row for the message.
  void SetOverflow(const QString &table, const QString &key);
  bool Overflowed() const { return overflowed_; }
  QString OverflowTable() const { return overflowTable_; }
  QString OverflowKey() const { return overflowKey_; }

  // The block begun last holds rows rows in the open file, fewer or more
  // than its header counts (the rows changed while they were read): its
  // count is rewritten when the file is closed.
  void SetBlockRows(int rows);
  // Closes the open file after the block's rows that it holds (rows: how
  // many, all written) and opens the next: the block's header gets that
  // count, or goes with the block into the next file when it holds none of
  // its rows. False with error when a file cannot be closed, delivered or
  // opened.
  bool CutBlock(int rows, QString &error);
  // Takes the open unit out of the open file (written whole, nothing of it
  // pending), closes the file and opens the next, where the unit is
  // written again. False with error as above.
  bool MoveUnit(QString &error);

  // Closes and delivers the last file. False with error when a file did
  // not reach the disk whole or its sidecar could not be written.
  bool Finish(QString &error);
  // The names (without folder) of the files delivered, in order.
  const QStringList &Names() const { return names_; }

 private:
  struct Patch {
    qint64 at;
    int count;
  };
  QString partName(int number) const;
  bool openPart(QString &error);
  bool closePart(qint64 truncateAt, bool last, QString &error);
  bool rewrite(qint64 truncateAt) const;
  bool streamTakesPatches(qint64 truncateAt);
  bool deliver(const QString &finalName, bool streamValid, QString &error);

  QString fileName_;
  qint64 maxBytes_;
  std::function<QString(const QString &)> shown_;
  int part_ = 0;  // the open file's number, from 1
  bool cut_ = false;  // the line needs more than one file
  QString working_, requested_;  // the open file as written and as delivered
  std::unique_ptr<TStreamingDeflate> deflate_;
  std::unique_ptr<TTxtFile> file_;
  qint64 used_ = 0;
  qint64 blockStart_ = -1;
  bool mayCut_ = false;
  int unitDepth_ = 0;
  qint64 unitStart_ = -1;
  bool overflowed_ = false;
  QString overflowTable_, overflowKey_;
  std::vector<Patch> patches_;  // counts to rewrite in the open file
  QStringList names_;
  QStringList delivered_;  // paths of the delivered files
  bool finished_ = false;
};

// The bound as a text for messages: "4096 MB" for whole megabytes, else
// the bytes ("1500 Bytes").
QString transportBoundText(qint64 bytes);
