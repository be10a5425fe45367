// One reading of a transport file before its import: the MD5 of its bytes,
// which the sidecar's check compares, the shape of its blocks, which
// chooses the import's road, and the sums of its chunks, against which the
// load reads it. So an import reads its file twice at most (three times
// where the temp-path setting copies it first): this reading and the load,
// which takes no byte this reading did not see.
#pragma once

#include <QString>
#include <functional>

#include "replication/file/transport_file_chunks.h"

class TnmqTransImpHeader;

class TTransportFileScan {
 public:
  explicit TTransportFileScan(const QString &fileName) : fileName_(fileName) {}

  // The file's MD5 as 32 lower-case hex digits; empty when it cannot be
  // opened or read to its end. The first call of any of these reads the
  // file; the others take what it found.
  const QString &Md5();
  // Every block is a version-2 block (the exact magic) in a mode of the
  // MERGE (7, 8 or 9) with an ID column, its header sound and its rows
  // within the data (skipped by their counts). False for a file that
  // cannot be read or is damaged.
  bool EveryBlockMerges();
  // The mode item of the first block's header, read as the row-wise
  // import reads a block (any letter case of the magic, version 1 too);
  // empty when the file holds no header that reads. Reads the file as
  // Md5 does; a first block without the exact magic has its header read
  // once more.
  QString FirstMode();
  // What this reading saw of the file, for the load to read it against
  // (openTransportFileForLoad); none while the file has not been read or
  // could not be opened: then no check saw it. Lives as long as the scan.
  TTransportFileChunks *Chunks();

 private:
  void scan();

  QString fileName_;
  bool scanned_ = false;
  bool opened_ = false;
  TTransportFileChunks chunks_;
  QString md5_;
  bool everyBlockMerges_ = false;
  QString firstMode_;  // the first block's, when it had the magic
};

// Gives the header of each block of the file to visit, in block order, the
// rows skipped by their counts. False where a header cannot be read (a
// damaged file or one still arriving, a block without the exact magic):
// visit then saw those read before it.
bool walkTransportHeaders(const QString &fileName, const std::function<void(const TnmqTransImpHeader &)> &visit);

// The tables the blocks of the file write, as their headers name them (in
// lower case, in block order, each once), the rows skipped by their
// counts. False where a header cannot be read (a damaged file or one still
// arriving, a block without the exact magic): tables then holds those
// read before it.
bool transportFileTables(const QString &fileName, QStringList &tables);
